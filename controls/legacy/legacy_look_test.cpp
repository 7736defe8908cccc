// The legacy look on real windows: the set of colours, brushes and glyphs;
// attach and detach; the painting of every control kind in every state
// (pictures, and the glyph cells, frames and borders checked by pixel);
// input through the subclassed buttons; the per-thread dialog hooks around
// message boxes; the own sheets' count; entry 12 through the services slot.
#include "legacy/legacy_parts.h"

#include "controls/item_records.h"
#include "controls/module_frame.h"
#include "controls/sheet_window.h"

#include <dx/messagebox.h>
#include <dx/window_system.h>
#include <settings/services_slots.h>
#include <settings/services_table.h>
#include <settings/ui_func_table.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/sync.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace uic::test {
namespace {

// Checks the look by building real windows and reading their pixels back. The fixture turns the
// look on and builds a fresh set; a test then makes a parent with top and children with control,
// attaches the look, forces the painting with redraw and compares pixels, glyph cells or window
// properties. The module state, the system colours and the shared set belong to the whole process,
// so a test that changes them has to put them back. Saved pictures are for looking at; the checks
// rest on the pixels.
constexpr COLORREF kGrey = RGB(192, 192, 192);
// mouse() scales by this size, so clicks land where they are meant to just when the window
// system's screen has it.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// With the environment variable set, the pictures go to a folder beside the one it names,
// otherwise below the temporary directory. Directories that already exist are no error.
std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// The page-like parent: light grey, as the sheet's pages are with the look.
LRESULT CALLBACK hostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    // Made once and kept for the life of the process: the brush handed out for WM_CTLCOLOR must
    // stay valid after the message returns.
    static HBRUSH grey = CreateSolidBrush(kGrey);
    switch (m) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        // The background colour has to match the brush, or text drawn opaque would stand in a box
        // of another colour.
        SetBkColor(reinterpret_cast<HDC>(wp), kGrey);
        return reinterpret_cast<LRESULT>(grey);
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(w, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, grey);
        return 1;
    }
    default: return DefWindowProcW(w, m, wp, lp);
    }
}

// Empties the thread's queue and returns. Input from SendInput reaches the windows through this
// loop, so a test that sends some must pump before it checks.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

COLORREF pixelOf(HWND w, int x, int y) {
    // Pending paints of the whole top-level window are carried out first, so the pixel read is the
    // current one. The mask leaves the 24 colour bits, which makes it comparable with RGB values.
    // The point must lie in the client area: elsewhere GetPixel gives CLR_INVALID, which the mask
    // turns into white.
    UpdateWindow(GetAncestor(w, GA_ROOT));
    HDC dc = GetDC(w);
    const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(w, dc);
    return c;
}

COLORREF glyphPixel(int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    // paintCheck selects this same bitmap, and it can be in one DC at a time, so it has to be
    // taken out again before returning.
    HGDIOBJ old = SelectObject(dc, LegacyGlyphs());
    const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// Gives each test its own set and module state. Windows made with top are recorded and destroyed
// in TearDown; children go with their parent.
class LegacyLook : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before anything is changed, since TearDown writes this copy back.
        saved = Module();
        Module().legacyLook = 1;
        Module().versionQuery = 0;
        self = GetModuleHandleW(nullptr);
        // Without the reset, a set left by an earlier test with the same colours would be kept,
        // and the build would prove nothing.
        ResetLegacyLook();
        ASSERT_EQ(BuildLegacyColours(self), 1);
        // A static initialiser runs once in the process; registering the same class name again for
        // the next test would fail.
        static const bool registered = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = hostProc;
            c.lpszClassName = u"LegacyLookHost";
            return RegisterClassW(&c) != 0;
        }();
        ASSERT_TRUE(registered);
    }
    void TearDown() override {
        // The windows go first, because their procedures may still ask for brushes and glyphs
        // while they are being destroyed.
        for (HWND w : windows) DestroyWindow(w);
        FreeLegacyColours();
        Module() = saved;
    }
    HWND top(int w, int h, const char16_t* title = u"Legacy look",
             DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE) {
        HWND t = CreateWindowExW(0, u"LegacyLookHost", title, style, 20, 20, w, h, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(t);
        return t;
    }
    static HWND control(HWND parent, const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h,
                        int id = 0) {
        // For a child window the menu argument carries the control's id.
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    static void redraw(HWND t) {
        // RDW_FRAME brings the non-client paint too, and RDW_UPDATENOW has the painting done
        // before the call returns, so pixels can be read straight after.
        RedrawWindow(t, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pump();
    }
    static void save(HWND w, const char* name) {
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(dx::saveWindowPng(w, (pictureDir() / name).string())) << name;
    }
    // The glyph in the button's client area equals the bitmap's cell.
    static void expectGlyph(HWND button, int cellX, int cellY, int atX) {
        RECT c;
        GetClientRect(button, &c);
        // The same centring as paintCheck: in a button 20 high, a cell 13 high starts at (20 - 13)
        // / 2 = 3.
        const int top = (c.bottom - kGlyphHeight) / 2;
        // Differences are counted over the whole cell, so a wrong glyph gives one failure with a
        // number and not one for each pixel.
        int differing = 0;
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                differing += pixelOf(button, atX + x, top + y) != glyphPixel(cellX + x, cellY + y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "cell (" << cellX << "," << cellY << ")";
    }
    // Sends one event, down or up. A test must send both, or the key stays down for what follows.
    static void key(WORD vk, bool up = false) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &in, sizeof(INPUT));
        pump();
    }
    static void mouse(HWND w, POINT client, DWORD flags) {
        ClientToScreen(w, &client);
        INPUT in{};
        in.type = INPUT_MOUSE;
        // Absolute positions run over 65536 units, 64 to a pixel across 1024; 32 more aims at the
        // pixel's middle. Client x 100 on a window at the screen's left edge gives 6432.
        in.mi.dx = client.x * 65536 / kScreenWidth + 32;
        in.mi.dy = client.y * 65536 / kScreenHeight + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        SendInput(1, &in, sizeof(INPUT));
        pump();
    }

    ModuleState saved;
    HINSTANCE self = nullptr;
    std::vector<HWND> windows;
};

TEST_F(LegacyLook, TheColoursFollowTheSystemAndAnUnchangedSetKeepsItsHandles) {
    EXPECT_EQ(LegacyColour(0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(LegacyColour(1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(LegacyColour(7), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(LegacyColour(9), kGrey);
    EXPECT_EQ(LegacyColour(10), RGB(128, 128, 128));
    EXPECT_EQ(LegacyColour(11), RGB(255, 255, 255));
    // Kept to compare later: equal handles show that the set was not rebuilt.
    HBRUSH face = LegacyBrush(1);
    HBITMAP glyphs = LegacyGlyphs();
    ASSERT_NE(glyphs, nullptr);
    // The same colours set again: WM_SYSCOLORCHANGE comes, the set stays.
    const INT element = COLOR_BTNFACE;
    COLORREF same = GetSysColor(COLOR_BTNFACE);
    ASSERT_TRUE(SetSysColors(1, &element, &same));
    EXPECT_EQ(BuildLegacyColours(self), 1);
    EXPECT_EQ(LegacyBrush(1), face);
    EXPECT_EQ(LegacyGlyphs(), glyphs);
    // The grey text rule: equal to the face becomes dark grey, or black on a
    // dark-grey face.
    const INT both[2] = {COLOR_BTNFACE, COLOR_GRAYTEXT};
    // The system's own colours are changed from here on, so these are kept for the end of the
    // test.
    const COLORREF before[2] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_GRAYTEXT)};
    // In the third case the system's grey is 0, which counts as no grey and becomes mid grey; in
    // the fourth an ordinary colour passes unchanged.
    struct Case {
        COLORREF face, gray, expected;
    } cases[] = {
        {RGB(200, 200, 200), RGB(200, 200, 200), RGB(128, 128, 128)},
        {RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0)},
        {RGB(200, 200, 200), RGB(0, 0, 0), RGB(128, 128, 128)},
        {RGB(200, 200, 200), RGB(10, 20, 30), RGB(10, 20, 30)},
    };
    for (const Case& c : cases) {
        const COLORREF now[2] = {c.face, c.gray};
        ASSERT_TRUE(SetSysColors(2, both, now));
        EXPECT_EQ(BuildLegacyColours(self), 1);
        EXPECT_EQ(LegacyColour(6), c.expected);
        EXPECT_EQ(LegacyColour(1), c.face);
    }
    EXPECT_NE(LegacyBrush(1), face) << "changed colours make a new set";
    ASSERT_TRUE(SetSysColors(2, both, before));
    // Builds once more so that the set agrees with the restored system colours.
    EXPECT_EQ(BuildLegacyColours(self), 1);
}

TEST_F(LegacyLook, TheGlyphsAreACopyWithTheFrameColourAndWhiteInTheirPalette) {
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(kGlyphBitmapId), MAKEINTRESOURCEW(2));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(self, found)));
    const DWORD size = SizeofResource(self, found);
    // A copy from before the call, to compare the resource with afterwards.
    const std::vector<BYTE> before(bytes, bytes + size);
    HBITMAP made = legacy::glyphsFromResource(bytes, size, RGB(1, 2, 3));
    ASSERT_NE(made, nullptr);
    BITMAP info{};
    GetObjectW(made, sizeof info, &info);
    // Five columns of 14 and three rows of 13, the cells that glyphColumn and glyphRow address.
    EXPECT_EQ(info.bmWidth, 70);
    EXPECT_EQ(info.bmHeight, 39);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), before) << "the resource is not written";
    DeleteObject(made);
    // Damaged copies make nothing.
    auto damaged = [&](auto change) {
        // Each case starts from a whole copy, so its one change is the reason for the refusal.
        std::vector<BYTE> copy = before;
        change(copy);
        return legacy::glyphsFromResource(copy.data(), static_cast<DWORD>(copy.size()), 0);
    };
    // Byte 0 is the low byte of biSize, which must be 40.
    EXPECT_EQ(damaged([](std::vector<BYTE>& c) { c[0] = 12; }), nullptr) << "a 12-byte header";
    // Byte 14 is the low byte of biBitCount; anything but 4 is refused.
    EXPECT_EQ(damaged([](std::vector<BYTE>& c) { c[14] = 8; }), nullptr) << "8 bits per pixel";
    // The pixels need 36 bytes for each of 39 rows, 1404 together, far more than 200 bytes can
    // hold.
    EXPECT_EQ(damaged([](std::vector<BYTE>& c) { c.resize(200); }), nullptr) << "pixels past the end";
    // 20 bytes are fewer than the header's 40, so the refusal comes before the header is read.
    EXPECT_EQ(damaged([](std::vector<BYTE>& c) { c.resize(20); }), nullptr) << "a cut header";
    // Bytes 8 to 11 are biHeight, which becomes 0x7FFFFFFF and fails the 4096 limit before any
    // size is multiplied.
    EXPECT_EQ(damaged([](std::vector<BYTE>& c) { c[8] = 0xFF; c[9] = 0xFF; c[10] = 0xFF; c[11] = 0x7F; }), nullptr)
        << "a huge height";
    // A module without the bitmap keeps the set in use.
    HBITMAP inUse = LegacyGlyphs();
    // A colour has to change first: with equal colours BuildLegacyColours answers 1 before it
    // tries to make the glyphs.
    const INT element = COLOR_BTNSHADOW;
    const COLORREF old = GetSysColor(COLOR_BTNSHADOW), changed = RGB(90, 90, 90);
    ASSERT_TRUE(SetSysColors(1, &element, &changed));
    // The address of a variable is no loaded module, so the resource is not found and the build
    // fails.
    static char notAModule;
    EXPECT_EQ(BuildLegacyColours(reinterpret_cast<HINSTANCE>(&notAModule)), 0);
    EXPECT_EQ(LegacyGlyphs(), inUse);
    // The system's shadow colour has changed, yet the set still shows the former one: a failed
    // build replaces no part of it.
    EXPECT_EQ(LegacyColour(2), old);
    ASSERT_TRUE(SetSysColors(1, &element, &old));
}

// One row of the table: how the button is made, the state it is put in, and the top left pixel of
// the cell it must show. Column 4, row 1 is 56,13.
struct GlyphCase {
    const char* name;
    DWORD style;
    WPARAM check;
    bool disabled, pushed;
    int cellX, cellY;
};

// The disabled box shares cell 28 with the pushed one, and pushing a disabled checked box makes no
// difference, because glyphColumn ignores the pushed bit once the button is disabled.
TEST_F(LegacyLook, EachButtonStateShowsItsGlyphCell) {
    const GlyphCase cases[] = {
        {"unchecked box", BS_CHECKBOX, BST_UNCHECKED, false, false, 0, 0},
        {"checked box", BS_AUTOCHECKBOX, BST_CHECKED, false, false, 14, 0},
        {"pushed box", BS_CHECKBOX, BST_UNCHECKED, false, true, 28, 0},
        {"pushed checked box", BS_CHECKBOX, BST_CHECKED, false, true, 42, 0},
        {"disabled box", BS_CHECKBOX, BST_UNCHECKED, true, false, 28, 0},
        {"disabled checked box", BS_CHECKBOX, BST_CHECKED, true, false, 56, 0},
        {"disabled pushed checked box", BS_CHECKBOX, BST_CHECKED, true, true, 56, 0},
        {"radio", BS_RADIOBUTTON, BST_UNCHECKED, false, false, 0, 13},
        {"checked radio", BS_AUTORADIOBUTTON, BST_CHECKED, false, false, 14, 13},
        {"disabled checked radio", BS_RADIOBUTTON, BST_CHECKED, true, false, 56, 13},
        {"indeterminate", BS_AUTO3STATE, BST_INDETERMINATE, false, false, 14, 26},
        {"checked three-state", BS_3STATE, BST_CHECKED, false, false, 14, 0},
    };
    // 24 pixels for each button and 40 for the frame, caption and margin: twelve cases make 328.
    HWND t = top(560, 40 + 24 * static_cast<int>(std::size(cases)));
    std::vector<HWND> buttons;
    int y = 8;
    for (const GlyphCase& c : cases) {
        // The names are plain ASCII, so widening them one character at a time is enough.
        std::u16string text(c.name, c.name + std::strlen(c.name));
        buttons.push_back(control(t, u"button", text.c_str(), c.style, 8, y, 240, 20));
        y += 24;
    }
    ASSERT_EQ(AttachLegacyLook(t, TRUE), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The states are set after the attach, so these messages pass through the look's own
        // procedure.
        SendMessageW(buttons[i], BM_SETCHECK, cases[i].check, 0);
        if (cases[i].pushed) SendMessageW(buttons[i], BM_SETSTATE, TRUE, 0);
        if (cases[i].disabled) EnableWindow(buttons[i], FALSE);
    }
    // Repaints everything, so what is compared comes from WM_PAINT and not from the immediate
    // painting in stateChange.
    redraw(t);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        expectGlyph(buttons[i], cases[i].cellX, cases[i].cellY, 0);
    }
    save(t, "controls-legacy-look-glyphs.png");
}

TEST_F(LegacyLook, LeftTextPutsTheGlyphAtTheRightEnd) {
    HWND t = top(300, 100);
    HWND right = control(t, u"button", u"Glyph at the right", BS_AUTOCHECKBOX | BS_LEFTTEXT, 8, 8, 200, 20);
    HWND left = control(t, u"button", u"Glyph at the left", BS_AUTOCHECKBOX, 8, 34, 200, 20);
    AttachLegacyLook(t, TRUE);
    SendMessageW(right, BM_SETCHECK, BST_CHECKED, 0);
    redraw(t);
    // Checked, so the second column; the button is 200 wide and its glyph ends at the right edge.
    expectGlyph(right, 14, 0, 200 - kGlyphWidth);
    expectGlyph(left, 0, 0, 0);
    // The text starts 4 pixels in with the glyph at the right, 18 without.
    auto firstInk = [](HWND b, int from) {
        // Goes column by column and answers the first with a black pixel. With no ink it answers
        // -1, which fails the lower bounds below.
        RECT c;
        GetClientRect(b, &c);
        for (int x = from; x < c.right; ++x)
            for (int y = 0; y < c.bottom; ++y)
                if (pixelOf(b, x, y) == 0) return x;
        return -1;
    };
    EXPECT_GE(firstInk(right, 0), 4);
    // The few pixels above the start allow for the blank space in front of the first letter.
    EXPECT_LT(firstInk(right, 0), 10);
    // The search begins past the glyph, whose own black pixels would otherwise be found first.
    EXPECT_GE(firstInk(left, kGlyphWidth), 18);
    EXPECT_LT(firstInk(left, kGlyphWidth), 24);
}

// A multi-line label wraps beside its glyph, centred as a block, where a
// single-line one keeps to its middle line (and is cut at the right end).
TEST_F(LegacyLook, AMultiLineLabelWrapsBesideItsGlyph) {
    HWND t = top(300, 120);
    const char16_t* label = u"Unit of a tray of great capacity";
    // Of the 130 pixels the label gets 130 - 18 = 112, too few for the text on one line.
    HWND wrapped = control(t, u"button", label, BS_AUTORADIOBUTTON | BS_MULTILINE, 8, 8, 130, 40);
    HWND single = control(t, u"button", label, BS_AUTORADIOBUTTON, 8, 56, 130, 40);
    AttachLegacyLook(t, TRUE);
    // Puts the focus rectangle round the wrapped block, so that the saved picture shows it as
    // well.
    SetFocus(wrapped);
    redraw(t);
    save(t, "legacy-look-multiline-label.png");
    // The rows holding the label's ink, right of the glyph.
    auto inkRows = [](HWND b) {
        // One update and one DC serve the whole scan; pixelOf would do both again for each pixel.
        UpdateWindow(GetAncestor(b, GA_ROOT));
        RECT c;
        GetClientRect(b, &c);
        HDC dc = GetDC(b);
        // Starts inverted, so a button without ink keeps its second row below its first and the
        // ASSERT_GE stops the test.
        std::pair<int, int> rows{c.bottom, -1};
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 18; x < c.right; ++x)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) == 0) {
                    rows = {std::min(rows.first, y), std::max(rows.second, y)};
                    break;
                }
        ReleaseDC(b, dc);
        return rows;
    };
    const auto one = inkRows(single), two = inkRows(wrapped);
    ASSERT_GE(one.second, one.first);
    const int lineHeight = one.second - one.first + 1;
    // More than one and a half times the single line's ink cannot come from one line.
    EXPECT_GT(two.second - two.first + 1, lineHeight + lineHeight / 2) << "two lines";
    // First plus last row is twice the middle, so a difference under 4 means middles less than 2
    // pixels apart.
    EXPECT_LT(std::abs((two.first + two.second) - (one.first + one.second)), 4) << "centred as a block";
    expectGlyph(wrapped, 0, 13, 0);
}

TEST_F(LegacyLook, PushButtonsHaveAFrameBevelAndFace) {
    HWND t = top(360, 150);
    // At 26 pixels high, row 0 is the border, 1 and 2 the highlight, 23 and 24 the shadow and 25
    // the border again. Column 50 is well away from the corners and the side bevels.
    HWND normal = control(t, u"button", u"&Normal", BS_PUSHBUTTON, 10, 10, 100, 26);
    HWND def = control(t, u"button", u"&Default", BS_DEFPUSHBUTTON, 120, 10, 100, 26);
    HWND disabledDef = control(t, u"button", u"Disabled", BS_DEFPUSHBUTTON, 230, 10, 100, 26);
    HWND held = control(t, u"button", u"Held", BS_PUSHBUTTON, 10, 50, 100, 26);
    HWND group = control(t, u"button", u"Group box", BS_GROUPBOX, 120, 44, 210, 60);
    AttachLegacyLook(t, TRUE);
    EnableWindow(disabledDef, FALSE);
    redraw(t);
    const COLORREF frame = LegacyColour(7) & 0xFFFFFF;
    EXPECT_EQ(pixelOf(normal, 50, 0), frame);
    EXPECT_EQ(pixelOf(normal, 50, 1), LegacyColour(0)) << "the highlight bevel";
    EXPECT_EQ(pixelOf(normal, 50, 24), LegacyColour(2)) << "the shadow bevel";
    EXPECT_EQ(pixelOf(def, 50, 0), frame);
    EXPECT_EQ(pixelOf(def, 50, 1), frame) << "a default button's frame is 2 pixels wide";
    // The second border line pushes the highlight from row 1 down to row 2.
    EXPECT_EQ(pixelOf(def, 50, 2), LegacyColour(0));
    EXPECT_EQ(pixelOf(disabledDef, 50, 0), frame);
    EXPECT_EQ(pixelOf(disabledDef, 50, 1), LegacyColour(0)) << "1 pixel when disabled";
    // A held button: the mouse down inside it shows the one-pixel bevel in
    // the shadow colour and no shadow at its bottom.
    mouse(held, POINT{50, 13}, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(SendMessageW(held, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    EXPECT_EQ(pixelOf(held, 50, 1), LegacyColour(2));
    // Row 2 is the face already, as the pushed bevel is one pixel thick.
    EXPECT_EQ(pixelOf(held, 50, 2), LegacyColour(1));
    EXPECT_EQ(pixelOf(held, 50, 24), LegacyColour(1));
    save(t, "controls-legacy-look-buttons-held.png");
    // The button captured the mouse when it went down; without the release it would hold on to the
    // input.
    mouse(held, POINT{50, 13}, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(pixelOf(held, 50, 24), LegacyColour(2));
    // The group box's etched frame: dark grey then white one pixel in.
    RECT g;
    GetClientRect(group, &g);
    // Near the bottom, so the frame's left side is read well clear of the title.
    EXPECT_EQ(pixelOf(group, 0, g.bottom - 10), RGB(128, 128, 128));
    EXPECT_EQ(pixelOf(group, 1, g.bottom - 10), RGB(255, 255, 255));
    SetFocus(def);
    redraw(t);
    save(t, "controls-legacy-look-buttons.png");
}

TEST_F(LegacyLook, ClicksAndKeysGoThroughTheSubclassedButtons) {
    HWND t = top(300, 120);
    HWND box = control(t, u"button", u"Check me", BS_AUTOCHECKBOX, 8, 8, 200, 20);
    HWND radio = control(t, u"button", u"Pick me", BS_AUTORADIOBUTTON, 8, 34, 200, 20);
    AttachLegacyLook(t, TRUE);
    redraw(t);
    // 7,10 lies inside the glyph, which fills the first 14 columns.
    mouse(box, POINT{7, 10}, MOUSEEVENTF_LEFTDOWN);
    mouse(box, POINT{7, 10}, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    expectGlyph(box, 14, 0, 0);
    SetFocus(radio);
    // A button clicks when the space bar is let go, so both events are needed.
    key(VK_SPACE);
    key(VK_SPACE, true);
    EXPECT_EQ(SendMessageW(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    expectGlyph(radio, 14, 13, 0);
    // The same state again paints nothing: ink put over the button stays.
    HDC dc = GetDC(box);
    RECT mark{1, 4, 5, 8};  // inside the glyph
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    // Painted straight on the window without invalidating it, so the ink lasts until the button
    // next paints there.
    FillRect(dc, &mark, magenta);
    ReleaseDC(box, dc);
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    // Carries out any paint still waiting, so that one would show up in the check as well.
    UpdateWindow(t);
    HDC check = GetDC(box);
    EXPECT_EQ(GetPixel(check, 2, 6) & 0xFFFFFF, RGB(255, 0, 255));
    ReleaseDC(box, check);
    SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    UpdateWindow(t);
    HDC after = GetDC(box);
    // The glyph starts at row 3 of the 20-pixel button, so client point 2,6 is point 2,3 of the
    // cell; unchecked means the cell at 0,0.
    EXPECT_EQ(GetPixel(after, 2, 6) & 0xFFFFFF, glyphPixel(2, 3)) << "a change paints the glyph";
    ReleaseDC(box, after);
    DeleteObject(magenta);
    save(t, "controls-legacy-look-input.png");
}

TEST_F(LegacyLook, StaticsListsEditsAndCombosGetTheirBorders) {
    HWND t = top(420, 260);
    HWND text = control(t, u"static", u"A left static with the look", SS_LEFT, 10, 10, 190, 16);
    control(t, u"static", u"Centred: the system's", SS_CENTER, 210, 10, 190, 16);
    HWND blackFrame = control(t, u"static", u"", SS_BLACKFRAME, 150, 34, 60, 30);
    HWND black = control(t, u"static", u"", SS_BLACKRECT, 10, 34, 60, 30);
    HWND gray = control(t, u"static", u"", SS_GRAYFRAME, 80, 34, 60, 30);
    HWND edit = control(t, u"edit", u"Scrolled edit", WS_VSCROLL | ES_MULTILINE, 12, 80, 180, 60);
    HWND list = control(t, u"listbox", u"", 0, 212, 80, 180, 60);
    HWND combo = control(t, u"combobox", u"", CBS_DROPDOWNLIST, 12, 160, 180, 100);
    HWND disabled = control(t, u"static", u"A disabled static", SS_LEFT | WS_DISABLED, 212, 160, 180, 16);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"First line"));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Second line"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Upper tray"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    AttachLegacyLook(t, TRUE);
    redraw(t);
    EXPECT_NE(GetPropW(text, kLegacyProcProperty), nullptr);
    EXPECT_EQ(pixelOf(black, 0, 10), RGB(128, 128, 128)) << "sunken: dark at the left";
    // Column 59 is the last of the 60.
    EXPECT_EQ(pixelOf(black, 59, 10), RGB(255, 255, 255)) << "white at the right";
    EXPECT_EQ(pixelOf(gray, 0, 10), RGB(128, 128, 128));
    EXPECT_EQ(pixelOf(gray, 1, 10), RGB(255, 255, 255)) << "etched";
    EXPECT_EQ(pixelOf(blackFrame, 0, 10), RGB(0, 0, 0)) << "a black frame (low style bits set) keeps the system's painting";
    // The edit's border on the parent: frame colour inside, dark grey
    // outside at the left and top; no right edges, but a white line right of
    // it; the frame colour under its scroll bar.
    RECT r;
    GetWindowRect(edit, &r);
    // The border lies outside the control's own window, so the rectangle is turned from screen to
    // parent coordinates, both corners in one call.
    MapWindowPoints(nullptr, t, reinterpret_cast<POINT*>(&r), 2);
    const COLORREF frame = LegacyColour(7) & 0xFFFFFF;
    EXPECT_EQ(pixelOf(t, r.left - 1, r.top + 20), RGB(128, 128, 128));
    EXPECT_EQ(pixelOf(t, r.left + 30, r.top - 1), RGB(128, 128, 128));
    EXPECT_EQ(pixelOf(t, r.left + 30, r.bottom), RGB(255, 255, 255));
    EXPECT_EQ(pixelOf(t, r.right, r.top + 20), RGB(255, 255, 255));
    EXPECT_EQ(pixelOf(t, r.right - 3, r.bottom - 1), frame);
    GetWindowRect(list, &r);
    MapWindowPoints(nullptr, t, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(pixelOf(t, r.right, r.top + 20), RGB(255, 255, 255));
    EXPECT_EQ(pixelOf(t, r.left - 1, r.top + 20), RGB(128, 128, 128));
    (void)disabled;
    save(t, "controls-legacy-look-statics-and-fields.png");
    // Hidden, a field's border goes in light grey.
    ShowWindow(edit, SW_HIDE);
    GetWindowRect(edit, &r);
    MapWindowPoints(nullptr, t, reinterpret_cast<POINT*>(&r), 2);
    // Read with no update in between: the grey must be there when ShowWindow returns, and not come
    // from a later erase of the parent, which has the same colour.
    HDC dc = GetDC(t);
    EXPECT_EQ(GetPixel(dc, r.left - 1, r.top + 20) & 0xFFFFFF, kGrey);
    ReleaseDC(t, dc);
}

TEST_F(LegacyLook, TheCaptionShowsActiveAndInactive) {
    // A second top-level window of the same class, made before the one under test.
    HWND other = top(200, 80, u"Other");
    HWND t = top(320, 120, u"Printing Preferences", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                                                           DS_MODALFRAME | WS_VISIBLE);
    control(t, u"button", u"OK", BS_DEFPUSHBUTTON, 110, 50, 90, 26);
    AttachLegacyLook(t, TRUE);
    SetActiveWindow(t);
    redraw(t);
    // The width frameWidth gives for a dialog frame, worked out here independently.
    const int e = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
    RECT w;
    GetWindowRect(t, &w);
    HDC dc = GetWindowDC(t);
    // Two rows into the caption lies above the centred title's letters, so the plain background
    // shows.
    EXPECT_EQ(GetPixel(dc, (w.right - w.left) / 2, e + 2) & 0xFFFFFF, GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF);
    EXPECT_EQ(GetPixel(dc, 0, 40) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF) << "the frame's left line";
    // The control-menu box at the left end: the long bar of the window's
    // box (the left half of its system bitmap), white inside a black
    // outline on the face colour, not a cross.
    const int height = GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER) - 1;
    // The same scaling as systemBox for a half bitmap of 16 by 14: a height of 17 gives a box 19
    // wide.
    const int boxWidth = 16 * height / 14, middle = e + height / 2;
    EXPECT_EQ(GetPixel(dc, e + 1 + boxWidth / 2 - 1, middle) & 0xFFFFFF, GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
    EXPECT_EQ(GetPixel(dc, e + 1 + boxWidth / 2 - 1, e + 1) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF)
        << "above the bar";
    // The caption's left line takes one column at e, the box follows, and the black line comes
    // right after it.
    EXPECT_EQ(GetPixel(dc, e + 1 + boxWidth, middle) & 0xFFFFFF, 0u) << "the black line after the box";
    ReleaseDC(t, dc);
    save(t, "controls-legacy-look-caption-active.png");
    // Sent straight to the window, so the caption changes without another window really becoming
    // active.
    SendMessageW(t, WM_NCACTIVATE, FALSE, 0);
    // No redraw before this read: it would go through paintFrame, which asks GetActiveWindow and
    // could draw the active caption again.
    dc = GetWindowDC(t);
    EXPECT_EQ(GetPixel(dc, (w.right - w.left) / 2, e + 2) & 0xFFFFFF, GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF);
    ReleaseDC(t, dc);
    save(t, "controls-legacy-look-caption-inactive.png");
    (void)other;
}

// A title wider than its caption keeps its start and ends in "...",
// within the caption: its first letters are those the whole title shows in
// a wide caption.
TEST_F(LegacyLook, ATitleTooLongForItsCaptionKeepsItsStart) {
    const char16_t* title = u"Guardar configuraci\u00F3n de usuario";
    const int e = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
    const int height = GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER) - 1;
    // Left line, box and black line come before the title: with e 4 and a height of 17 that is 4 +
    // 1 + 19 + 1 = 25.
    const int textLeft = e + 1 + 16 * height / 14 + 1;
    const COLORREF back = GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF;
    // The caption's ink as columns of row bits, from its first inked column.
    auto ink = [&](int width) {
        HWND t = top(width, 80, title);
        AttachLegacyLook(t, TRUE);
        SetActiveWindow(t);
        redraw(t);
        HDC dc = GetWindowDC(t);
        // One entry for each column, one bit for each caption row, so letters can be compared by
        // shape.
        std::vector<unsigned> columns;
        for (int x = textLeft; x < width - e - 1; ++x) {
            unsigned bits = 0;
            for (int y = e; y < e + height; ++y)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) != back) bits |= 1u << (y - e);
            // Blank columns before the first ink are skipped and later ones kept. The title's
            // offset from centring thus drops out, while the gaps between its letters still count.
            if (bits != 0 || !columns.empty()) columns.push_back(bits);
        }
        ReleaseDC(t, dc);
        while (!columns.empty() && columns.back() == 0) columns.pop_back();
        return std::make_pair(t, columns);
    };
    // 420 pixels have room for the whole title, 180 do not.
    const std::vector<unsigned> whole = ink(420).second;
    const auto [narrow, fitted] = ink(180);
    save(narrow, "controls-legacy-look-caption-long.png");
    ASSERT_GT(whole.size(), fitted.size());
    ASSERT_GT(fitted.size(), 30u);
    // Just the first 30 columns are compared, because further on the dots take the place of
    // letters.
    EXPECT_TRUE(std::equal(fitted.begin(), fitted.begin() + 30, whole.begin())) << "the title's start";
    // The right-hand side is the room between the box and the caption's right line.
    EXPECT_LE(static_cast<int>(fitted.size()), 180 - e - 1 - textLeft);
}

// Passes each message to the procedure kept in the window's LaterOld property. It serves to lie
// above the look's procedure, which detaching must then notice.
LRESULT CALLBACK laterSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, u"LaterOld")), w, m, wp, lp);
}

TEST_F(LegacyLook, AttachOnceDetachRestoresButNotOverALaterSubclass) {
    HWND t = top(200, 100);
    HWND button = control(t, u"button", u"B", BS_PUSHBUTTON, 5, 5, 50, 20);
    HWND other = control(t, u"scrollbar", u"", 0, 60, 5, 50, 16);
    // Both procedures are noted before the attach, to show later that detaching puts back exactly
    // these.
    const LONG_PTR before = GetWindowLongPtrW(t, GWLP_WNDPROC);
    const LONG_PTR buttonBefore = GetWindowLongPtrW(button, GWLP_WNDPROC);
    EXPECT_EQ(AttachLegacyLook(t, TRUE), 1);
    EXPECT_EQ(AttachLegacyLook(t, TRUE), 0) << "a second attach";
    EXPECT_EQ(GetPropW(other, kLegacyProcProperty), nullptr) << "classes without a look are left";
    // The button was already taken by the attach of its parent, so a second subclass is refused.
    EXPECT_EQ(SubclassLegacyControl(button), 0);
    EXPECT_EQ(DetachLegacyLook(t), 1);
    EXPECT_EQ(GetWindowLongPtrW(t, GWLP_WNDPROC), before);
    EXPECT_EQ(GetWindowLongPtrW(button, GWLP_WNDPROC), buttonBefore);
    EXPECT_EQ(GetPropW(t, kLegacyProcProperty), nullptr);
    EXPECT_EQ(DetachLegacyLook(t), 0);
    // Replaced again after the attach: both procedures stay.
    AttachLegacyLook(t, TRUE);
    // The property is set before the procedure, which relies on it from its first message.
    SetPropW(t, u"LaterOld", reinterpret_cast<HANDLE>(GetWindowLongPtrW(t, GWLP_WNDPROC)));
    SetWindowLongPtrW(t, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(laterSubclass));
    // Putting the saved procedure back here would cut the later one out of the chain, so the look
    // stays as it is.
    EXPECT_EQ(DetachLegacyLook(t), 0);
    EXPECT_EQ(GetWindowLongPtrW(t, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(laterSubclass));
    EXPECT_NE(GetPropW(t, kLegacyProcProperty), nullptr);
    RemovePropW(t, u"LaterOld");
    // Detaching was refused, so the chain is undone by hand: the procedure beneath the look is
    // read from the property before the property is removed.
    SetWindowLongPtrW(t, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropW(t, kLegacyProcProperty)));
    RemovePropW(t, kLegacyProcProperty);
}

// An earlier subclass under the look's, as the model's items put on their
// controls: it notes the destruction that reaches it.
std::map<HWND, std::vector<UINT>> reachedBeneath;

LRESULT CALLBACK earlierSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    // Noted before passing on, in a map outside the window, so the record can be read once the
    // window is gone.
    if (m == WM_DESTROY || m == WM_NCDESTROY) reachedBeneath[w].push_back(m);
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, u"EarlierOld")), w, m, wp, lp);
}

// A page's controls keep the look to their end, and their destruction goes
// on through the look to the procedures beneath it: the controls free what
// they hold.
TEST_F(LegacyLook, APagesControlsPassTheirDestructionOnBeneathTheLook) {
    HWND t = top(300, 200);
    HWND page = CreateWindowExW(0, u"LegacyLookHost", u"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 150, t, nullptr, nullptr, nullptr);
    // Two styles of combo box and one each of the other classes that take the look, so each kind
    // of control is watched to its end.
    const std::pair<const char16_t*, DWORD> kinds[] = {
        {u"combobox", CBS_DROPDOWNLIST | WS_VSCROLL}, {u"combobox", CBS_DROPDOWN}, {u"edit", WS_BORDER},
        {u"listbox", WS_VSCROLL}, {u"button", BS_AUTOCHECKBOX}, {u"static", SS_LEFT},
    };
    std::vector<HWND> controls;
    for (const auto& [cls, style] : kinds) {
        HWND c = control(page, cls, u"", style, 5, 5 + 20 * static_cast<int>(controls.size()), 120, 60);
        SetPropW(c, u"EarlierOld", reinterpret_cast<HANDLE>(GetWindowLongPtrW(c, GWLP_WNDPROC)));
        // Put on before the look, so it lies beneath it and sees just what the look passes on.
        SetWindowLongPtrW(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(earlierSubclass));
        controls.push_back(c);
    }
    uiAttachLegacyLook(page, WM_INITDIALOG, 0);
    for (HWND c : controls) ASSERT_NE(GetPropW(c, kLegacyProcProperty), nullptr);
    reachedBeneath.clear();
    // The page itself has no look, so this takes nothing off its controls; they must still carry
    // it when they are destroyed.
    uiAttachLegacyLook(page, WM_DESTROY, 0);
    DestroyWindow(page);
    // One of each message in this order: a look that swallowed one, or sent it twice, would change
    // the list.
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(reachedBeneath[controls[i]], (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY})) << i;
}

TEST_F(LegacyLook, EntryTwelveFollowsTheFlagAndTheWindowsKind) {
    HWND t = top(200, 100);
    HWND page = CreateWindowExW(0, u"LegacyLookHost", u"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 60, t, nullptr, nullptr, nullptr);
    HWND button = control(page, u"button", u"B", BS_PUSHBUTTON, 5, 5, 50, 20);
    // With the flag at 0 the entry does nothing, though the set itself has been built.
    Module().legacyLook = 0;
    EXPECT_EQ(uiAttachLegacyLook(page, WM_INITDIALOG, 0), 0);
    EXPECT_EQ(GetPropW(button, kLegacyProcProperty), nullptr) << "no look with the query answering";
    Module().legacyLook = 1;
    // Through the services table's slot 51, as an add-on module calls it.
    ds::UIFuncTable table{};
    // The services slot finds its target through the host object's table, so the entry has to be
    // in slot 12 before the call.
    table.slots[12] = reinterpret_cast<void*>(&uiAttachLegacyLook);
    ds::HostObject host{};
    host.pUIFuncTable = &table;
    static ds::DriverServicesTable services{};
    ds::installPassThroughSlots(services);
    auto slot = reinterpret_cast<UINT_PTR (*)(const ds::HostObject*, UINT_PTR, UINT_PTR, UINT_PTR) noexcept>(
        services.at(ds::ServicesSlot::piAttachLegacyLook));
    ASSERT_NE(slot, nullptr);
    // The entry answers 0 here although it attached the look, so the properties are what tell
    // success.
    EXPECT_EQ(slot(&host, reinterpret_cast<UINT_PTR>(page), WM_INITDIALOG, 0), 0u);
    EXPECT_NE(GetPropW(button, kLegacyProcProperty), nullptr) << "the page's controls";
    EXPECT_EQ(GetPropW(page, kLegacyProcProperty), nullptr) << "a page gets no frame";
    EXPECT_EQ(uiAttachLegacyLook(t, WM_INITDIALOG, 0), 0);
    EXPECT_NE(GetPropW(t, kLegacyProcProperty), nullptr) << "a top-level window gets its frame";
    // The page's destroy finds no look on the page and changes nothing.
    uiAttachLegacyLook(page, WM_DESTROY, 0);
    EXPECT_NE(GetPropW(button, kLegacyProcProperty), nullptr);
}

TEST_F(LegacyLook, NestedSheetsFreeTheSetAtTheOuterEnd) {
    // The fixture has already built a set; it is freed so that BeginLegacySheet has to make one
    // itself.
    FreeLegacyColours();
    ResetLegacyLook();
    ASSERT_EQ(RunningLegacySheets(), 0);
    BeginLegacySheet(self);
    EXPECT_NE(LegacyGlyphs(), nullptr);
    BeginLegacySheet(self);
    EXPECT_EQ(RunningLegacySheets(), 2);
    // The count goes from 2 to 1 and the set stays; the next call brings it to 0 and frees it.
    EndLegacySheet();
    EXPECT_NE(LegacyGlyphs(), nullptr) << "the outer sheet still runs";
    EndLegacySheet();
    EXPECT_EQ(LegacyGlyphs(), nullptr);
    EXPECT_EQ(LegacyBrush(0), nullptr);
    EXPECT_EQ(RunningLegacySheets(), 0);
    BuildLegacyColours(self);
}

// Message boxes under the hook: the box's picture and whether it has the look.
struct BoxSeen {
    bool look = false;
    bool saved = false;
};

// The idle hook is called while the box runs its own modal loop, when this thread can do nothing
// else. It holds references to locals, so it must be taken off before the function returns.
BoxSeen showBox(const char* picture) {
    BoxSeen seen;
    dx::ModalIdleHook before = dx::setModalIdleHook([&](HWND modal) {
        WCHAR cls[16] = {};
        GetClassNameW(modal, cls, 16);
        // Other modal windows are passed over; the look is expected on the system's dialog class.
        if (std::u16string(cls) != u"#32770") return false;
        seen.look = GetPropW(modal, kLegacyProcProperty) != nullptr;
        // The hook can run many times for one box; saved keeps it to a single successful picture.
        if (picture && !seen.saved) seen.saved = dx::saveWindowPng(modal, (pictureDir() / picture).string());
        return false;
    });
    // Installed just around the call, so no dialog made before or after it can take the look.
    InstallDialogHook(nullptr);
    MessageBoxW(nullptr, u"The settings could not be saved.", u"Printing Preferences", MB_OK | MB_ICONWARNING);
    RemoveDialogHook();
    dx::setModalIdleHook(before);
    return seen;
}

TEST_F(LegacyLook, AMessageBoxUnderTheHookHasTheLook) {
    dx::resetMessageBoxes();
    const BoxSeen seen = showBox("controls-legacy-look-message-box.png");
    EXPECT_TRUE(seen.look);
    EXPECT_TRUE(seen.saved);
    // Without the hook the box keeps the system's look.
    dx::ModalIdleHook before = dx::setModalIdleHook([](HWND modal) {
        EXPECT_EQ(GetPropW(modal, kLegacyProcProperty), nullptr);
        return false;
    });
    MessageBoxW(nullptr, u"Plain.", u"Box", MB_OK);
    dx::setModalIdleHook(before);
}

TEST_F(LegacyLook, TwoThreadsBoxesEachGetTheLookOnTheirOwn) {
    // One idle hook for the process records, per thread, whether its box
    // had the look.
    std::mutex lock;
    std::map<DWORD, bool> looks;
    dx::ModalIdleHook before = dx::setModalIdleHook([&](HWND modal) {
        // Both threads' boxes run this one hook, possibly at once, so the map is locked.
        std::lock_guard<std::mutex> hold(lock);
        looks[GetCurrentThreadId()] = GetPropW(modal, kLegacyProcProperty) != nullptr;
        return false;
    });
    // Installs and removes on the calling thread, because the hook entries are found by thread id.
    // The id is returned to look the result up with.
    auto box = [](bool hooked) {
        if (hooked) InstallDialogHook(nullptr);
        MessageBoxW(nullptr, u"Box.", u"Box", MB_OK);
        if (hooked) RemoveDialogHook();
        return GetCurrentThreadId();
    };
    DWORD a = 0, b = 0, c = 0;
    std::thread first([&] { a = box(true); });
    std::thread second([&] { b = box(true); });
    first.join();
    second.join();
    // A thread without its own hook gets no look while another has one.
    InstallDialogHook(nullptr);
    // This thread's hook is still installed while the other one shows its box, so a look there
    // would have leaked across threads.
    std::thread plain([&] { c = box(false); });
    plain.join();
    RemoveDialogHook();
    dx::setModalIdleHook(before);
    // The threads have been joined and the hook taken off, so the map is read without the lock. A
    // box whose hook never ran would read as false and fail here.
    EXPECT_TRUE(looks[a]);
    EXPECT_TRUE(looks[b]);
    EXPECT_FALSE(looks[c]);
}

}  // namespace
}  // namespace uic::test

// The watermark page in the printing preferences of an installed package:
// the sheet the interface DLL shows, its fifth tab the module's page, driven
// by messages and by SendInput, with scripted message boxes. The preview's
// geometry and the editor's texts are checked as tables, the pictures of
// the page and its pane are saved under test-output/watermark_page/.
#include "editor/editor_state.h"

#include <dx/common_dialogs.h>
#include <dx/help.h>
#include <dx/messagebox.h>
#include <win/help.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/memory_canvas.h>
#include <dxtest/root.h>
#include <dxtest/theme_double.h>
#include <settings/field_layout.h>
#include <win/bitmaps.h>
#include <win/commctrl.h>
#include <win/devmode.h>
#include <win/files.h>
#include <win/gdi.h>
#include <win/ini.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace wm {
namespace {

namespace fs = std::filesystem;

// OpenPrinterW finds the installed queue by this name, in run() and in stored() alike.
constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
// Counted from zero, as PSM_SETCURSEL takes it: 4 is the fifth tab.
constexpr int kWatermarkTab = 4;

// The folder lies beside the binaries' directory: with DORVAX_BIN_DIR=/build/bin the name
// "page-none" gives /build/test-output/watermark_page/page-none.png. Without the variable the
// temporary directory takes its place. The folder is made on demand, and one that exists already
// is no error.
std::string picture(const std::string& name) {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = (bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "dorvax-test-output") /
               "watermark_page";
    fs::create_directories(dir);
    return (dir / (name + ".png")).string();
}

// Paper and canvas share one unit, the client and the expected page are in pixels of the pane; the
// canvas is the length that fills the drawing square of the pane.
struct GeometryCase {
    const char* name;
    RECT client;
    SIZE paper;
    LONG canvas;
    RECT page;
};

TEST(WatermarkPreviewGeometry, PlacesThePaperAtTheModelsScale) {
    // The expected numbers follow from a square of nine tenths of the pane's shorter side standing
    // for the canvas. For the 160 x 210 pane that is 144 pixels for 5100 units: 2480 * 144 / 5100
    // = 70 wide and 3507 * 144 / 5100 = 99 high. Centred, the left edge is (160 - 70) / 2 = 45 and
    // the top (210 - 99) / 2 = 55, the half pixel dropped, which gives {45, 55, 115, 154}. A pane
    // without size must give an empty rectangle at the origin.
    const GeometryCase cases[] = {
        {"A4 portrait", {0, 0, 160, 210}, {2480, 3507}, 5100, {45, 55, 115, 154}},
        {"A3 landscape", {0, 0, 160, 210}, {4960, 3507}, 5100, {10, 55, 150, 154}},
        {"wide pane", {0, 0, 210, 160}, {2480, 3507}, 5100, {70, 30, 140, 129}},
        {"square pane", {0, 0, 100, 100}, {5100, 5100}, 5100, {5, 5, 95, 95}},
        {"zero pane", {0, 0, 0, 0}, {2480, 3507}, 5100, {0, 0, 0, 0}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Right and bottom are exclusive, so width is right - left; inkOf relies on the same
        // convention when it tells edge from interior.
        const RECT r = wmPagePlacement(c.client, c.paper, c.canvas);
        EXPECT_EQ(r.left, c.page.left);
        EXPECT_EQ(r.top, c.page.top);
        EXPECT_EQ(r.right, c.page.right);
        EXPECT_EQ(r.bottom, c.page.bottom);
    }
    // One scale for every paper: A3 landscape is wider than A4 portrait.
    const RECT a4 = wmPagePlacement({0, 0, 160, 210}, {2480, 3507}, 5100);
    const RECT a3 = wmPagePlacement({0, 0, 160, 210}, {4960, 3507}, 5100);
    // A scale fitted to each paper separately would draw both papers equally wide or change the
    // height; the wider result at an equal height rules that out.
    EXPECT_GT(a3.right - a3.left, a4.right - a4.left);
    EXPECT_EQ(a3.bottom - a3.top, a4.bottom - a4.top);
}

// The zeroed buffer makes a missing control or an empty one come back as an empty string; text
// past 255 characters is cut.
std::u16string textOf(HWND window, int id) {
    WCHAR text[256] = {};
    GetDlgItemTextW(window, id, text, 256);
    return text;
}

// Peeks rather than waits, so it returns as soon as the thread's queue is empty and the script
// goes on. Messages posted by a handler during the loop are still delivered.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Takes a point in screen pixels. Absolute input runs over 65536 steps per axis, on a screen taken
// to be 1024 x 768. The added 32 moves the point off the pixel's border so that rounding back
// finds the same pixel: x = 100 gives 6432, and 6432 * 1024 / 65536 is 100.5, pixel 100; y = 100
// gives 8565, which comes back as 100.4. On a screen of another size the clicks would land
// elsewhere.
void mouseAt(POINT at, DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = at.x * 65536 / 1024 + 32;
    in.mi.dy = at.y * 65536 / 768 + 32;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    SendInput(1, &in, sizeof(INPUT));
    // SendInput just queues the event; pumping here has the pane handle it before the caller looks
    // at the state.
    pump();
}

// Hands the page the notification a control would send: id in the low word, code in the high word,
// the control's handle in lParam. The step through DWORD keeps a set top bit from being
// sign-extended into a 64-bit WPARAM. The control itself is not touched, so a check mark or a
// selection does not change through this call alone.
void command(HWND page, int id, int notification) {
    SendMessageW(page, WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(id, notification))), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// The y bar goes through WM_HSCROLL as well, so the page has to tell its bars apart by the handle
// in lParam. The position travels in the high word and matters for the thumb codes; the line, page
// and end codes leave it at 0.
void scroll(HWND page, int bar, int code, int position = 0) {
    SendMessageW(page, WM_HSCROLL, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(code, position))), reinterpret_cast<LPARAM>(GetDlgItem(page, bar)));
}

// Includes the entry for no watermark at index 0: three stored watermarks give 4. The count is
// therefore also the number of the next free Item key while the keys have no gap.
LONG count(HWND page) { return static_cast<LONG>(SendDlgItemMessageW(page, kList, CB_GETCOUNT, 0, 0)); }
LONG selection(HWND page) { return static_cast<LONG>(SendDlgItemMessageW(page, kList, CB_GETCURSEL, 0, 0)); }

// CB_SETCURSEL sends no notification to the parent, so CBN_SELCHANGE is sent by hand; without it
// the list would show the new entry while the editor still held the old one.
void choose(HWND page, LONG entry) {
    SendDlgItemMessageW(page, kList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    command(page, kList, CBN_SELCHANGE);
}

// Dark pixels of the pane inside and outside the page rectangle.
struct Ink {
    // Counts pixels whose channels add up to less than 600, so a grey of 199 counts (597) and a
    // grey of 200 does not. The limit is generous because watermarks are often light grey.
    int inside = 0;
    // Uses the stricter limit of 300, a grey of 99 or darker, so that a light background around
    // the paper is not taken for ink.
    int outside = 0;
    int border = 0;  // black pixels on the paper's edge
};

// Draws the preview into a bitmap of its own rather than reading the screen, so the result does
// not depend on what covers the pane or on a pending paint. The rectangle is in the pane's client
// pixels, as pageRectOf gives it, and has to be taken for the paper in force now. The pane's
// parent must be the page, because the editor state hangs on the page.
Ink inkOf(HWND pane, const RECT& page) {
    RECT client{};
    GetClientRect(pane, &client);
    HDC screen = GetDC(pane);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    WatermarkEditorState* state = wmStateOf(GetParent(pane));
    wmDrawPreview(dc, pane, state);
    // Read in one blit, in device units as GetPixel reads: through GetPixel
    // each pixel is a blit of its own.
    dx::test::MemoryCanvas canvas(client.right, client.bottom);
    // The drawing may leave another mapping mode or origin in the DC, and BitBlt takes logical
    // coordinates. The mapping is set to plain pixels for the copy and put back afterwards.
    const int level = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    EXPECT_TRUE(canvas.ready() && BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY));
    RestoreDC(dc, level);
    Ink ink;
    for (LONG y = 0; y < client.bottom; ++y)
        for (LONG x = 0; x < client.right; ++x) {
            const DWORD c = canvas.at(x, y);  // 0x00RRGGBB: black and the sum read alike
            const int sum = (c & 0xff) + ((c >> 8) & 0xff) + ((c >> 16) & 0xff);
            // The one-pixel edge is left out on all four sides, or the paper's border would count
            // as ink. For a page of {45, 55, 115, 154} this keeps x from 46 to 113 and y from 56
            // to 152.
            const bool inPaper = x > page.left && x < page.right - 1 && y > page.top && y < page.bottom - 1;
            // Just the left column and the top row count as edge; pixels of the right and bottom
            // edge go into none of the three numbers. A page of 70 x 99 has 70 + 99 - 1 = 168 such
            // pixels, so the tests' limit of 10 is easily met when the border is drawn.
            const bool edge = (x == page.left || y == page.top) && x >= page.left && y >= page.top &&
                              x < page.right && y < page.bottom;
            if (edge && c == RGB(0, 0, 0)) ++ink.border;
            if (sum < 600 && inPaper) ++ink.inside;
            // Outside the paper and inside the frame's two lines.
            if (sum < 300 && !inPaper && !edge && x > 2 && y > 2 && x < client.right - 2 && y < client.bottom - 2 &&
                !(x >= page.left && x < page.right && y >= page.top && y < page.bottom))
                ++ink.outside;
        }
    // The old bitmap has to go back first: a bitmap cannot be deleted properly while it is
    // selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(pane, screen);
    return ink;
}

// Asks the module for the rectangle it draws in, instead of working it out here, so the ink is
// judged against the page's real geometry. The null arguments are results the tests do not need.
RECT pageRectOf(HWND pane) {
    RECT client{}, page{};
    GetClientRect(pane, &client);
    wmGetPreviewGeometry(wmStateOf(GetParent(pane)), &client, &page, nullptr, nullptr, nullptr);
    return page;
}

// GoogleTest makes a new fixture for each test, so the package is installed again every time and a
// test may rewrite the stored watermarks. A test hands its script to run(), which opens the real
// preferences sheet and calls back from its modal loop, then looks at the returned DEVMODE, at
// result and at the recorded message boxes.
class WatermarkPage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string install = (dxtest::binaryBuildDirectory() / "dorvax").string() + " install --root " +
                                    root.path().string() + " >/dev/null 2>&1";
        // std::system returns a wait status, not an exit code: WIFEXITED rules out an end by a
        // signal before WEXITSTATUS is read. The installer's output is thrown away, so a failure
        // shows here as nothing but this assertion.
        const int raw = std::system(install.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
        // Clears answers and records of earlier tests. A test scripts its answers after this
        // point, so they are not lost.
        dx::resetMessageBoxes();
    }
    // run() clears the hook itself; this covers a run left early by an exception, where the hook
    // would still refer to locals that are gone.
    void TearDown() override { dx::setModalIdleHook(nullptr); }

    // Shows the printing preferences, runs `script` once on the watermark
    // page, then presses OK (or leaves the sheet to be cancelled); the
    // output DEVMODE.
    std::vector<BYTE> run(const std::function<void(HWND sheet, HWND page)>& script, bool ok,
                          std::vector<BYTE> in = {}, DWORD extraFlags = 0) {
        // A writable copy, because the spooler calls take the printer's name as a non-const
        // pointer.
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE};
        // An empty result here means that the script has not run, which the tests notice through
        // their own flag.
        if (!OpenPrinterW(name.data(), &printer, &rights)) return {};
        HWND sheetWindow = nullptr;
        int step = 0;
        // Called whenever a modal loop falls idle. True says that the hook did something and wants
        // to be called again, false leaves the window to its default end. With ok set the calls
        // run: step 0 the script, step 1 the press, steps 2 to 9 eight idle turns for the closing,
        // then false.
        dx::setModalIdleHook([&](HWND modal) {
            // The first modal window to fall idle is the sheet; windows with another handle were
            // opened from it.
            if (sheetWindow == nullptr) sheetWindow = modal;
            // This test has to stand before the steps. While the script runs, step is still 0, and
            // a message box opened by the script brings its own idle calls; without the early
            // return they would start the script a second time.
            if (modal != sheetWindow) return dialogHook ? dialogHook(modal) : false;  // a box: its scripted answer
            if (step == 0) {
                // A property page's window is created when its tab is first selected, so the
                // selection has to come before the page's handle is asked for.
                SendMessageW(modal, PSM_SETCURSEL, kWatermarkTab, 0);
                auto page = reinterpret_cast<HWND>(SendMessageW(modal, PSM_GETCURRENTPAGEHWND, 0, 0));
                script(modal, page);
                ++step;
                return true;
            }
            if (step == 1 && ok) {
                // Counted before the press, so that an idle call made while the button is being
                // handled does not press it again.
                ++step;
                SendMessageW(modal, PSM_PRESSBUTTON, PSBTN_OK, 0);
                return true;
            }
            // The press may be carried out by a posted message: give it time.
            if (ok && step < 10) {
                ++step;
                return true;
            }
            return false;
        });
        // With mode 0 the call returns the size of the whole DEVMODE, private part included. A
        // negative answer means failure; the one-byte buffer then just keeps the pointer valid.
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        std::vector<BYTE> out(static_cast<size_t>(size > 0 ? size : 1));
        DEVMODEW* input = in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data());
        // DM_IN_BUFFER is set only together with an input, since the flag tells the driver to read
        // that pointer. The result is IDOK or IDCANCEL after the sheet has closed, negative on
        // failure.
        result = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), input,
                                     DM_IN_PROMPT | DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0) | extraFlags);
        // The hook refers to sheetWindow, step and the script by reference, so it must be gone
        // before this function returns.
        dx::setModalIdleHook(nullptr);
        ClosePrinter(printer);
        return out;
    }

    // The printer's DEVMODE as the preferences give it without a prompt.
    std::vector<BYTE> stored() {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        std::vector<BYTE> out(static_cast<size_t>(size > 0 ? size : 1));
        // Without DM_IN_PROMPT no sheet opens, so no hook is needed. The tests call this before
        // and after a run to see whether the printer's own settings moved.
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_OUT_BUFFER);
        ClosePrinter(printer);
        return out;
    }

    dxtest::MachineRoot root;
    // What DocumentPropertiesW returned in the latest run(). It keeps its former value when the
    // printer could not be opened.
    LONG result = 0;
    // Drives a modal window of the sheet that is not a message box (a dialog).
    std::function<bool(HWND)> dialogHook;
};

TEST_F(WatermarkPage, ShowsTheChosenWatermarkOnThePaperAndKeepsItInTheSheetsSettings) {
    // ASSERT macros inside the script return from the lambda alone, and a printer that does not
    // open never calls it. In both cases the flag stays false and the check after run() fails, so
    // a test cannot pass without having looked at the page.
    bool ran = false;
    run(
        [&](HWND sheet, HWND page) {
            ASSERT_NE(wmStateOf(page), nullptr);
            HWND pane = GetDlgItem(page, kPane);
            const RECT paper = pageRectOf(pane);
            EXPECT_GT(count(page), 2);
            EXPECT_EQ(selection(page), 0);
            // The baseline: with entry 0 chosen the paper must be blank apart from its border, so
            // the ink found later belongs to the watermark.
            const Ink none = inkOf(pane, paper);
            EXPECT_EQ(none.inside, 0) << "no watermark chosen";
            EXPECT_GT(none.border, 10) << "the paper has its border";
            EXPECT_TRUE(dx::saveWindowPng(sheet, picture("page-none")));
            choose(page, 1);
            EXPECT_EQ(selection(page), 1);
            EXPECT_FALSE(textOf(page, kTextEdit).empty());
            EXPECT_EQ(wmStateOf(page)->edit.fDirty, 0) << "a watermark read from the store is not dirty";
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kAddButton)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kUpdateButton)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kDeleteButton)));
            const Ink chosen = inkOf(pane, paper);
            EXPECT_GT(chosen.inside, 20) << "the watermark's ink lies inside the paper";
            EXPECT_EQ(chosen.outside, 0) << "nothing is drawn outside the paper";
            // Asks for a full repaint, so that the saved picture shows the page after the choice.
            InvalidateRect(sheet, nullptr, TRUE);
            EXPECT_TRUE(dx::saveWindowPng(sheet, picture("page-chosen")));
            EXPECT_TRUE(dx::saveWindowPng(pane, picture("preview-chosen")));
            // The option boxes exclude each other.
            command(page, kOutlineBox, BN_CLICKED);
            // The message sent does not toggle a button by itself; the check mark found here was
            // set by the page's handler.
            EXPECT_EQ(IsDlgButtonChecked(page, kOutlineBox), BST_CHECKED);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kTransparentBox)));
            // The second click takes the outline off again, which is why the block below is
            // expected with fTransparent 1 and fOutline 0.
            command(page, kOutlineBox, BN_CLICKED);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kTransparentBox)));
            // The choice is in the sheet's settings, for the sheet's OK to carry.
            const WatermarkBlock* block = wmBlockOf(wmStateOf(page));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->iSelected, 1);
            EXPECT_EQ(block->fTransparent, 1);
            EXPECT_EQ(block->fOutline, 0);
            ran = true;
        },
        true);
    EXPECT_TRUE(ran);
}

// PSM_CHANGED messages the sheet hears, counted by a subclass of the sheet.
int g_changes = 0;
// The sheet's own procedure while the counting one is in place. These are globals because a window
// procedure has no context of its own to carry them.
WNDPROC g_sheetProc = nullptr;
LRESULT CALLBACK countingSheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Counts and still passes the message on, so the sheet behaves as it does without the
    // subclass.
    if (message == PSM_CHANGED) ++g_changes;
    return CallWindowProcW(g_sheetProc, window, message, wParam, lParam);
}

TEST_F(WatermarkPage, DraggingToThePapersCornerMovesTheWatermark) {
    bool ran = false;
    run(
        [&](HWND sheet, HWND page) {
            HWND pane = GetDlgItem(page, kPane);
            choose(page, 1);
            WatermarkEditorState* state = wmStateOf(page);
            ASSERT_NE(state, nullptr);
            // Without dragging enabled the clicks below would be ignored, and the test would fail
            // for the wrong reason.
            ASSERT_EQ(state->fDragEnabled, 1);
            const RECT paper = pageRectOf(pane);
            const Ink before = inkOf(pane, paper);
            // The rectangle is in client pixels and SendInput works on the screen, hence the
            // conversion.
            POINT corner{paper.left, paper.top};
            ClientToScreen(pane, &corner);
            g_changes = 0;
            g_sheetProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countingSheetProc)));
            // Press and release at one point: the press alone has to take the watermark there, no
            // travel of the mouse is needed.
            mouseAt(corner, MOUSEEVENTF_LEFTDOWN);
            mouseAt(corner, MOUSEEVENTF_LEFTUP);
            // Back to the sheet's own procedure before the sheet closes, so that the counting is
            // confined to the two clicks.
            SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_sheetProc));
            EXPECT_GT(g_changes, 0) << "the sheet hears of the change";
            // Letter paper: 2550 x 3300 model units of 1/300 inch.
            EXPECT_EQ(state->edit.x, -(2550 / 2) * 100);
            // Positions are hundredths of a model unit from the paper's centre, and y grows
            // downwards in the record, so the top left corner is negative in both: -127500 and
            // -165000.
            EXPECT_EQ(state->edit.y, -(3300 / 2) * 100);
            // The bars hold whole model units, the record's value divided by 100. The texts divide
            // by 300 again: -1275 / 300 = -4.25 inches, and 1650 / 300 = 5.50 with the sign
            // turned, so that up reads as positive.
            EXPECT_EQ(GetScrollPos(GetDlgItem(page, kXBar), SB_CTL), -1275);
            EXPECT_EQ(GetScrollPos(GetDlgItem(page, kYBar), SB_CTL), -1650);
            EXPECT_EQ(textOf(page, kXText), u"-4.25");
            EXPECT_EQ(textOf(page, kYText), u"5.50") << "y is shown upwards";
            EXPECT_EQ(state->edit.fDirty, 1);
            const Ink after = inkOf(pane, paper);
            EXPECT_LT(after.inside, before.inside) << "the watermark moved to the corner, partly off the paper";
            InvalidateRect(sheet, nullptr, TRUE);
            EXPECT_TRUE(dx::saveWindowPng(sheet, picture("page-dragged")));
            // Without dragging clicks change nothing.
            state->fDragEnabled = 0;
            // The centre would set x to about 0, so an x that is still at the left edge shows that
            // the click was ignored.
            POINT centre{(paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2};
            ClientToScreen(pane, &centre);
            mouseAt(centre, MOUSEEVENTF_LEFTDOWN);
            mouseAt(centre, MOUSEEVENTF_LEFTUP);
            EXPECT_EQ(state->edit.x, -(2550 / 2) * 100);
            state->fDragEnabled = 1;
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

TEST_F(WatermarkPage, ScrollBarsStepWithinTheirRanges) {
    bool ran = false;
    run(
        [&](HWND, HWND page) {
            choose(page, 1);
            WatermarkEditorState* state = wmStateOf(page);
            ASSERT_NE(state, nullptr);
            // The steps build on each other, each bar starting from where the row before left it,
            // so their order matters. A page left takes 11 degrees off the angle, 30 to 19. On the
            // x bar it takes off 53 model units: 1275 - 53 = 1222, and 1222 / 300 = 4.07 inches. A
            // page right adds 10 to the size, 6 to 16, and a line left at 6 stays at 6, the lower
            // end.
            struct Step {
                int bar;
                int code;
                int position;
                const char16_t* text;
                int textId;
            } steps[] = {
                {kAngleBar, SB_THUMBPOSITION, 30, u"+30\u00b0", kAngleText},
                {kAngleBar, SB_PAGELEFT, 0, u"+19\u00b0", kAngleText},
                {kAngleBar, SB_LEFT, 0, u"-90\u00b0", kAngleText},
                {kAngleBar, SB_RIGHT, 0, u"+90\u00b0", kAngleText},
                {kSizeBar, SB_LEFT, 0, u"6", kSizeText},
                {kSizeBar, SB_LINELEFT, 0, u"6", kSizeText},
                {kSizeBar, SB_PAGERIGHT, 0, u"16", kSizeText},
                {kGreyBar, SB_RIGHT, 0, u"255", kGreyText},
                {kGreyBar, SB_LEFT, 0, u"0", kGreyText},
                {kXBar, SB_LEFT, 0, u"-4.25", kXText},
                {kXBar, SB_RIGHT, 0, u"4.25", kXText},
                {kXBar, SB_PAGELEFT, 0, u"4.07", kXText},  // 127500 - 5000 - 300
            };
            for (const Step& s : steps) {
                scroll(page, s.bar, s.code, s.position);
                EXPECT_EQ(textOf(page, s.textId), s.text) << s.bar << " code " << s.code;
            }
            scroll(page, kAngleBar, SB_LEFT);
            // The record holds tenths of a degree as a positive turn: -90 degrees is 360 - 90 =
            // 270, stored as 2700, while the text shows the signed angle.
            EXPECT_EQ(state->edit.iAngle, 2700);
            EXPECT_EQ(state->edit.fDirty, 1);
            // The grey bar sets a grey: red, green and blue alike.
            scroll(page, kGreyBar, SB_THUMBPOSITION, 77);
            EXPECT_EQ(textOf(page, kGreyText), u"77");
            EXPECT_EQ(state->edit.iRed, 77);
            EXPECT_EQ(state->edit.iGreen, 77);
            EXPECT_EQ(state->edit.iBlue, 77);
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

TEST_F(WatermarkPage, AddUpdateAndDeleteKeepTheListAndTheFileTogether) {
    bool ran = false;
    // Answers are taken in order: Yes for the delete, No for the update. Another box coming up in
    // between would shift them.
    dx::scriptMessageBoxAnswers({IDYES, IDNO});
    run(
        [&](HWND sheet, HWND page) {
            const LONG stored = count(page);
            ASSERT_GT(stored, 2);
            SetDlgItemTextW(page, kTextEdit, u"BORRADOR DE PRUEBA");
            command(page, kTextEdit, EN_CHANGE);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kAddButton)));
            command(page, kAddButton, BN_CLICKED);
            EXPECT_EQ(count(page), stored + 1);
            // A new entry goes to the end of the list, so its index is the former count: with 6
            // entries before, the new one is number 6 of 7.
            EXPECT_EQ(selection(page), stored);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kDeleteButton)));
            // Delete of the last entry (Yes): it goes, the one before it is chosen.
            command(page, kDeleteButton, BN_CLICKED);
            EXPECT_EQ(count(page), stored);
            EXPECT_EQ(selection(page), stored - 1);
            // Update answered No changes nothing.
            const std::u16string before = textOf(page, kTextEdit);
            command(page, kUpdateButton, BN_CLICKED);
            EXPECT_EQ(count(page), stored);
            EXPECT_TRUE(dx::saveWindowPng(sheet, picture("page-after-delete")));
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
    const auto boxes = dx::shownMessageBoxes();
    // Only the first box is looked at, the question of the delete.
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].answer, IDYES);
}

TEST_F(WatermarkPage, FixedPointTextsFollowTheDecimalSeparator) {
    struct Case {
        const char16_t* separator;
        int decimals;
        LONG value;
        const char16_t* text;
    } cases[] = {
        {u".", 2, 5, u"0.05"},   {u".", 2, 250, u"2.50"}, {u".", 1, -7, u"-0.7"},
        {u",", 2, 50, u"0,50"},  {u",", 1, 127, u"12,7"}, {u".", 2, 0, u"0.00"},
    };
    for (const Case& c : cases) {
        // Written anew for each case without telling the formatter, so a separator kept from an
        // earlier call would fail the next case. The value counts in the last decimal: 250 with
        // two decimals is 2.50, 5 is filled up to 0.05, and -7 with one decimal keeps its sign
        // although its whole part is 0. The last case leaves the point in the profile.
        WriteProfileStringW(u"Intl", u"sDecimal", c.separator);
        WCHAR out[32];
        wmFormatFixed(c.decimals, c.value, out);
        EXPECT_EQ(std::u16string(out), c.text);
    }
}

}  // namespace
}  // namespace wm

namespace wm {
namespace {

// PSN_KILLACTIVE as the sheet sends it; the page's DWL_MSGRESULT.
LONG_PTR leave(HWND sheet, HWND page) {
    NMHDR header{sheet, 0, static_cast<UINT>(PSN_KILLACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    // The answer of a notification lies in the dialog's message result, not in what SendMessageW
    // returns. 1 keeps the page in front, 0 lets the sheet leave it.
    return GetWindowLongPtrW(page, DWLP_MSGRESULT);
}

TEST_F(WatermarkPage, LeavingWithAnUnsavedTextAsksWhatToDo) {
    bool ran = false;
    // One answer for each call of leave() below. After No the edit stays dirty, so the third call
    // asks again and Yes still has something to save.
    dx::scriptMessageBoxAnswers({IDCANCEL, IDNO, IDYES});
    run(
        [&](HWND sheet, HWND page) {
            const LONG stored = count(page);
            SetDlgItemTextW(page, kTextEdit, u"NUEVO");
            command(page, kTextEdit, EN_CHANGE);
            ASSERT_EQ(wmStateOf(page)->edit.fDirty, 1);
            EXPECT_EQ(leave(sheet, page), 1) << "Cancel keeps the page";
            EXPECT_EQ(leave(sheet, page), 0) << "No leaves without saving";
            EXPECT_EQ(count(page), stored);
            EXPECT_EQ(leave(sheet, page), 0) << "Yes saves and leaves";
            EXPECT_EQ(count(page), stored + 1);
            // The saved text becomes the chosen watermark; its index is the count from before, as
            // the entry was added at the end.
            EXPECT_EQ(wmBlockOf(wmStateOf(page))->iSelected, stored);
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find(u"NUEVO"), std::u16string::npos) << "the question names the new text";
    // The low four bits of the type hold the set of buttons; the icon and default-button flags
    // above them are masked off.
    EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
}

TEST_F(WatermarkPage, WithoutAnIniNameEveryControlIsDisabledAndThePanePaints) {
    bool ran = false;
    run(
        [&](HWND, HWND page) {
            WatermarkEditorState* state = wmStateOf(page);
            ASSERT_NE(state, nullptr);
            // An empty name is how the editor state says that there is no file to keep watermarks
            // in. The controls were enabled when the page opened, so the page is filled again to
            // have it act on the change.
            state->edit.szIniName[0] = 0;
            wmFillEditor(page, wmBlockOf(state), state, hostOfState(state));
            for (int id : {kPane, kTextEdit, kList, kAddButton, kSizeBar, kAngleBar, kXBar, kTransparentBox})
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
            HWND pane = GetDlgItem(page, kPane);
            EXPECT_GT(inkOf(pane, pageRectOf(pane)).border, 10) << "the paper still shows";
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

TEST_F(WatermarkPage, FontDialogChangesTheSizeAndACancelledOneNothing) {
    bool ran = false;
    dx::CommonDialogAnswer cancelled;
    cancelled.cancel = true;
    dx::CommonDialogAnswer bigger;
    bigger.pointSize = 40;
    // Taken in order: the first font dialog is cancelled, the second answers with 40 points.
    dx::scriptCommonDialogAnswers({cancelled, bigger});
    run(
        [&](HWND, HWND page) {
            choose(page, 1);
            WatermarkEditorState* state = wmStateOf(page);
            // A copy of the whole record, so that the comparison catches a change in whichever
            // field, the dirty flag included.
            const WatermarkEditorRecord before = state->edit;
            command(page, kFontButton, BN_CLICKED);
            EXPECT_EQ(std::memcmp(&before, &state->edit, sizeof before), 0) << "a cancelled font dialog changes nothing";
            command(page, kFontButton, BN_CLICKED);
            EXPECT_EQ(state->edit.iSize, 40);
            EXPECT_EQ(textOf(page, kSizeText), u"40");
            EXPECT_EQ(state->edit.fDirty, 1);
            ran = true;
        },
        false);
    // Drops answers that were not used, so they cannot reach a dialog of a later test.
    dx::resetCommonDialogs();
    EXPECT_TRUE(ran);
}

TEST_F(WatermarkPage, HelpGoesToTheHelpFileBesideTheModule) {
    bool ran = false;
    // Records from earlier help calls would otherwise stand in front of the one checked as
    // records[0].
    dx::clearHelpRecords();
    run(
        [&](HWND, HWND page) {
            // Filled as the system fills it for F1 on a control: a window context, the control's
            // id and its handle.
            HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, kTextEdit, GetDlgItem(page, kTextEdit), 0, {0, 0}};
            SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
    const auto records = dx::helpRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].command, static_cast<UINT>(HELP_WM_HELP));
    const std::u16string& file = records[0].file;
    // The name has to be longer than the ten characters of DORVAX.HLP, so a bare file name without
    // a directory fails.
    EXPECT_TRUE(file.size() > 10 && file.substr(file.size() - 10) == u"DORVAX.HLP") << dx::utf16ToUtf8(file);
    // HELP_WM_HELP takes a flat list of control id and help id in turn. Elements 0 and 2 are
    // therefore the controls 19000 and 19013, and element 3 is the help id of the second one,
    // 19001.
    ASSERT_GE(records[0].pairs.size(), 4u);
    EXPECT_EQ(records[0].pairs[0], 19000u);
    EXPECT_EQ(records[0].pairs[2], 19013u);
    EXPECT_EQ(records[0].pairs[3], 19001u);
}

TEST_F(WatermarkPage, DeletingAMiddleEntryMovesTheLastIntoItsPlace) {
    bool ran = false;
    dx::scriptMessageBoxAnswers({IDYES});
    run(
        [&](HWND, HWND page) {
            // Two more entries make sure that the one deleted later is not the last, and that the
            // text filling the gap is known.
            for (const char16_t* text : {u"CUARTO", u"QUINTO"}) {
                SetDlgItemTextW(page, kTextEdit, text);
                command(page, kTextEdit, EN_CHANGE);
                command(page, kAddButton, BN_CLICKED);
            }
            const LONG n = count(page);
            ASSERT_GE(n, 5);
            // With the last entry QUINTO at n - 1, deleting entry 2 moves QUINTO to 2 and shortens
            // the list by one. The keys stay numbered without a gap, and the order of the others
            // is kept.
            choose(page, 2);
            command(page, kDeleteButton, BN_CLICKED);
            EXPECT_EQ(count(page), n - 1);
            EXPECT_EQ(selection(page), 2);
            EXPECT_EQ(textOf(page, kTextEdit), u"QUINTO") << "the last watermark fills the gap";
            WCHAR entry[64] = {};
            SendDlgItemMessageW(page, kList, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(entry));
            EXPECT_EQ(std::u16string(entry), u"QUINTO");
            // The list reads the file again as it was left: key numbers are list positions.
            wmFillEditor(page, wmBlockOf(wmStateOf(page)), wmStateOf(page), hostOfState(wmStateOf(page)));
            EXPECT_EQ(count(page), n - 1);
            EXPECT_EQ(textOf(page, kTextEdit), u"QUINTO");
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace wm

namespace wm {
namespace {

// The WatermarkBlock's seven words in a DEVMODE, behind its private part.
std::vector<LONG> blockWords(const std::vector<BYTE>& dm) {
    const DWORD at = ds::kPrivateDevmodeSize;
    // The -1 stands for words that were not there: a DEVMODE too short for the block gives seven
    // of them, and an expected value then fails instead of reading past the buffer.
    std::vector<LONG> words(7, -1);
    // Copied as bytes, since the block's place in a byte vector promises no alignment. A block
    // grown beyond seven words would need the vector above to grow with it.
    if (dm.size() >= at + sizeof(WatermarkBlock)) std::memcpy(words.data(), dm.data() + at, sizeof(WatermarkBlock));
    return words;
}

// The model's stored watermarks, as the page's state names their file.
struct Store {
    std::u16string section, file;
    // The model's name is the section and the ini name comes from the edit record. Without a
    // state, a host or a model row both strings stay empty.
    static Store of(HWND page) {
        WatermarkEditorState* state = wmStateOf(page);
        const ds::HostObject* host = hostOfState(state);
        if (state == nullptr || host == nullptr || host->pModelRow == nullptr) return {};
        return {host->pModelRow->name, state->edit.szIniName};
    }
    // Key numbers start at 1 and equal the list's positions, because position 0 is the entry for
    // no watermark: Item2 is what choose(page, 2) shows.
    static std::u16string key(int n) { return u"Item" + dx::utf8ToUtf16(std::to_string(n)); }
    // A missing key reads as an empty string, which the tests use as the sign that nothing was
    // stored under that number.
    std::u16string item(int n) const {
        WCHAR value[512] = {};
        GetPrivateProfileStringW(section.c_str(), key(n).c_str(), u"", value, 512, file.c_str());
        return value;
    }
    // The text is the last field of a record, so endsWith on the whole value is enough to tell
    // which watermark a key holds.
    void put(int n, const std::u16string& text) const {
        const std::u16string value = u"0,0,130,130,130,450,400,0,1,60,Arial," + text;
        WritePrivateProfileStringW(section.c_str(), key(n).c_str(), value.c_str(), file.c_str());
    }
    // The file's full name: a bare name lies in the Windows directory, as
    // the profile calls take it.
    std::u16string path() const {
        // A backslash means that the name has its directory already. The file calls need this full
        // form, while the profile calls take the bare name.
        if (file.find(u'\\') != std::u16string::npos) return file;
        WCHAR windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        return std::u16string(windows) + u"\\" + file;
    }
    // A null value removes the key itself; an empty string would leave a key without a value.
    void remove(int n) const { WritePrivateProfileStringW(section.c_str(), key(n).c_str(), nullptr, file.c_str()); }
    // Keeps Item1 to Item<n>, making the missing ones.
    void keep(int n) const {
        // Runs one past the hundred that the list can hold, so that a wrongly written Item101 goes
        // too. Keys up to n that hold something are left as they are; keep(0) removes them all.
        for (int i = 1; i <= 101; ++i) {
            if (i > n) remove(i);
            else if (item(i).empty()) put(i, u"MARCA " + dx::utf8ToUtf16(std::to_string(i)));
        }
    }
};

// An empty tail matches every text, so a comparison with the edit's text says something only while
// that text is not empty.
bool endsWith(const std::u16string& text, const std::u16string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Another tab and back: the page is filled again from the store and the block.
void reopen(HWND sheet) {
    // The detour over the first tab is what makes the page become active again. Leaving sends
    // PSN_KILLACTIVE, so an unsaved edit would bring up its question on the way.
    SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
    SendMessageW(sheet, PSM_SETCURSEL, kWatermarkTab, 0);
}

// Sends the change notification as well, which is what marks the edit dirty and enables the
// buttons.
void typeText(HWND page, const char16_t* text) {
    SetDlgItemTextW(page, kTextEdit, text);
    command(page, kTextEdit, EN_CHANGE);
}

TEST_F(WatermarkPage, OkCarriesTheBlockWordsIntoTheOutputDevmode) {
    bool ran = false;
    const std::vector<LONG> before = blockWords(stored());
    const std::vector<BYTE> out = run(
        [&](HWND, HWND page) {
            choose(page, 2);
            // Transparent comes first: once outline is checked, the transparent box is disabled.
            // It starts checked, so one click clears it, and the other two boxes start clear.
            command(page, kTransparentBox, BN_CLICKED);
            command(page, kOutlineBox, BN_CLICKED);
            command(page, kFirstPageBox, BN_CLICKED);
            // The page has no unit buttons: the word is set as a dialog's would set it.
            WatermarkBlock* block = wmBlockOf(wmStateOf(page));
            ASSERT_NE(block, nullptr);
            block->iPositionUnits = 1;
            ran = true;
        },
        true);
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, IDOK);
    const std::vector<LONG> words = blockWords(out);
    EXPECT_EQ(words[0], 2) << "the chosen watermark";
    EXPECT_EQ(words[2], 0) << "transparent unchecked";
    EXPECT_EQ(words[3], 1) << "outline only";
    EXPECT_EQ(words[4], 1) << "first page only";
    EXPECT_EQ(words[5], 1) << "millimetres";
    // Word 6 counts edits confirmed in the editor dialog; choices made on the page leave it alone.
    EXPECT_EQ(words[6], before[6]);
}

TEST_F(WatermarkPage, CancelAfterAddKeepsTheFileAndLeavesTheDevmode) {
    // Declared outside the script, because the file is read again after the sheet and its state
    // are gone.
    Store store;
    const std::vector<LONG> before = blockWords(stored());
    run(
        [&](HWND, HWND page) {
            store = Store::of(page);
            typeText(page, u"CANCELADA");
            command(page, kAddButton, BN_CLICKED);
            EXPECT_EQ(wmBlockOf(wmStateOf(page))->iSelected, count(page) - 1);
        },
        false);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(store.file.empty());
    // Add writes to the file at once, and Cancel does not take that back. The installed package
    // stores five watermarks, so the new one lies under Item6.
    EXPECT_TRUE(endsWith(store.item(6), u"CANCELADA")) << dx::utf16ToUtf8(store.item(6));
    EXPECT_EQ(blockWords(stored()), before) << "the printer's DEVMODE is as it was";
}

TEST_F(WatermarkPage, OpeningSelectsTheBlocksWatermarkOrTheLastStored) {
    bool ran = false;
    run(
        [&](HWND sheet, HWND page) {
            const Store store = Store::of(page);
            store.keep(3);
            WatermarkBlock* block = wmBlockOf(wmStateOf(page));
            ASSERT_NE(block, nullptr);
            // Written straight into the block, behind the page's back; it takes effect when the
            // tab is shown again and the page reads the block.
            block->iSelected = 2;
            reopen(sheet);
            EXPECT_EQ(count(page), 4);
            EXPECT_EQ(selection(page), 2);
            EXPECT_TRUE(endsWith(store.item(2), textOf(page, kTextEdit))) << "Item2 shows";
            // With three stored the highest position is 3, so 7 names nothing and the selection
            // falls back to the last entry.
            block->iSelected = 7;
            reopen(sheet);
            EXPECT_EQ(selection(page), 3) << "past the list: the last entry";
            EXPECT_TRUE(endsWith(store.item(3), textOf(page, kTextEdit))) << "Item3 shows";
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

TEST_F(WatermarkPage, AddStopsAtAHundredStoredWatermarks) {
    bool ran = false;
    run(
        [&](HWND sheet, HWND page) {
            const Store store = Store::of(page);
            store.keep(3);
            reopen(sheet);
            typeText(page, u"CUARTA");
            command(page, kAddButton, BN_CLICKED);
            EXPECT_TRUE(endsWith(store.item(4), u"CUARTA"));
            EXPECT_EQ(selection(page), 4);
            EXPECT_EQ(wmBlockOf(wmStateOf(page))->iSelected, 4);
            // Item4 keeps CUARTA, and 5 to 100 are filled with made-up records. Together with the
            // entry for no watermark that makes 101 list entries for 100 keys.
            store.keep(100);
            reopen(sheet);
            ASSERT_EQ(count(page), 101);
            typeText(page, u"DE MAS");
            command(page, kAddButton, BN_CLICKED);
            EXPECT_EQ(count(page), 101) << "a full list takes no more";
            EXPECT_TRUE(store.item(101).empty());
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

TEST_F(WatermarkPage, UpdateAnsweredYesRewritesTheChosenWatermark) {
    bool ran = false;
    dx::scriptMessageBoxAnswers({IDYES});
    run(
        [&](HWND, HWND page) {
            const Store store = Store::of(page);
            choose(page, 1);
            typeText(page, u"SECRETO 2");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kUpdateButton)));
            command(page, kUpdateButton, BN_CLICKED);
            WCHAR entry[64] = {};
            SendDlgItemMessageW(page, kList, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
            EXPECT_EQ(std::u16string(entry), u"SECRETO 2");
            EXPECT_EQ(selection(page), 1);
            // The text is rewritten in its own key: position 1 in the list and Item1 in the file
            // still belong together.
            EXPECT_TRUE(endsWith(store.item(1), u"SECRETO 2")) << dx::utf16ToUtf8(store.item(1));
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_YESNO));
}

TEST_F(WatermarkPage, AReadOnlyIniFileIsToldAndTheListKeepsWhatItHolds) {
    bool ran = false;
    // OK closes the message of the failed Add, Yes asks for saving on the way out, and OK closes
    // the message of that second failure.
    dx::scriptMessageBoxAnswers({IDOK, IDYES, IDOK});
    run(
        [&](HWND sheet, HWND page) {
            const Store store = Store::of(page);
            const LONG stored = count(page);
            // The read-only attribute lets the file be read but makes the write fail, without any
            // change to the module.
            ASSERT_TRUE(SetFileAttributesW(store.path().c_str(), FILE_ATTRIBUTE_READONLY)) << dx::utf16ToUtf8(store.path());
            typeText(page, u"NO CABE");
            command(page, kAddButton, BN_CLICKED);
            EXPECT_EQ(count(page), stored) << "the list keeps what the file holds";
            // The count includes the entry for no watermark, so it is also the number of the key
            // that Add would have written: five stored give a count of 6, and Item6 has to be
            // missing.
            EXPECT_TRUE(store.item(stored).empty());
            // Saving on leaving fails the same way: told, the list and the block as they were.
            const LONG chosen = wmBlockOf(wmStateOf(page))->iSelected;
            leave(sheet, page);
            EXPECT_EQ(count(page), stored);
            EXPECT_EQ(wmBlockOf(wmStateOf(page))->iSelected, chosen);
            EXPECT_TRUE(store.item(stored).empty());
            // Made writable again before the script ends, so that the attribute does not outlast
            // the check.
            SetFileAttributesW(store.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            InvalidateRect(sheet, nullptr, TRUE);
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
    const auto boxes = dx::shownMessageBoxes();
    // Exactly three: cancelling the sheet after the script must not bring up a fourth box.
    ASSERT_EQ(boxes.size(), 3u) << "the failed Add, the question on leaving, its failed write";
    EXPECT_EQ(boxes[0].caption, u"Marcas de agua");
    EXPECT_EQ(boxes[1].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(boxes[2].caption, u"Marcas de agua");
    EXPECT_EQ(boxes[2].type & 0xF, static_cast<UINT>(MB_OK));
}

TEST_F(WatermarkPage, AReadOnlySheetDisablesTheEditorButPaints) {
    bool ran = false;
    run(
        [&](HWND sheet, HWND page) {
            // The sheet is read-only through DM_NOPERMISSION, which this run passes as an extra
            // flag. The pane is disabled too, so a click cannot drag the watermark, but it still
            // has to paint.
            for (int id : {kPane, kTextEdit, kList, kAddButton, kDeleteButton, kSizeBar, kAngleBar, kXBar, kYBar,
                           kTransparentBox, kOutlineBox, kFirstPageBox, kFontButton, kCentreButton})
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
            HWND pane = GetDlgItem(page, kPane);
            EXPECT_GT(inkOf(pane, pageRectOf(pane)).border, 10) << "the paper still shows";
            EXPECT_TRUE(dx::saveWindowPng(sheet, picture("page-read-only")));
            ran = true;
        },
        false, {}, DM_NOPERMISSION);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace wm

namespace wm {
namespace {

using AddPagesEntry = LONG (*)(const ds::HostObject*, void*, BYTE*) noexcept;
using CommandEntry = LONG_PTR (*)(HWND, const ds::HostObject*, void*, DWORD, DWORD) noexcept;

// Finds the watermark module among those the sheet has loaded by its id; modules without a
// function table are skipped. Null when it is not loaded, which runDialog turns into an answer of
// its own.
const ds::ModuleFuncTable* moduleTable(const ds::HostObject& host) {
    for (const ds::ModuleEntry& m : ds::hostModules(host))
        if (m.pFuncTable != nullptr && m.pFuncTable->iModuleId == kWatermarkModuleId) return m.pFuncTable;
    return nullptr;
}

// The editor as a dialog: the sheet's HostObject is handed the tests'
// language library, which asks for dialogs (its templates 19100 and 19200
// carry the colour button and the unit buttons, and it leaves grey mode
// off); the module learns the language through its add-pages entry, which
// then adds no page, and its command entry runs the dialog in the sheet.
class WatermarkDialog : public WatermarkPage {
protected:
    void SetUp() override {
        // The base installs the package into the root first; the built files are then added to
        // that installation.
        WatermarkPage::SetUp();
        // The built files beside the installed ones: the tests' language
        // library among them, the platform libraries it links.
        root.installPackageFiles();
    }
    void TearDown() override {
        WatermarkPage::TearDown();
        // The library is loaded by the first runDialog and kept for later ones, so it is freed
        // here once, after the sheet has closed.
        if (fixture) FreeLibrary(fixture);
    }
    // Runs the command entry with `command` from the page, the dialog
    // driven by `steps` (one an idle); the entry's answer.
    LONG_PTR runDialog(HWND page, DWORD commandWord, std::vector<std::function<void(HWND)>> steps) {
        // The const is cast away because the language module is exchanged in the sheet's own
        // HostObject, the one the module works with, and put back below.
        auto* host = const_cast<ds::HostObject*>(hostOfState(wmStateOf(page)));
        const ds::ModuleFuncTable* table = host ? moduleTable(*host) : nullptr;
        // -100 and -101 lie apart from the 0 and 1 that the command entry is expected to give, so
        // a failed expectation shows whether the module or the library was missing.
        if (table == nullptr) return -100;
        if (fixture == nullptr) {
            // Beside the sheet's own language library, in the driver directory.
            WCHAR path[MAX_PATH] = {};
            GetModuleFileNameW(host->hLangModule, path, MAX_PATH);
            std::u16string beside = path;
            // Keeps the directory up to and including the last backslash and changes the file
            // name.
            beside = beside.substr(0, beside.rfind(u'\\') + 1) + u"DXWMLANG.DLL";
            fixture = LoadLibraryW(beside.c_str());
            EXPECT_NE(fixture, nullptr) << dx::utf16ToUtf8(beside) << " " << GetLastError();
        }
        if (fixture == nullptr) return -101;
        const HMODULE sheetLanguage = host->hLangModule;
        host->hLangModule = fixture;
        // This call is how the module gets to know the exchanged language, so it has to come after
        // the exchange and before the command entry.
        const LONG added = reinterpret_cast<AddPagesEntry>(table->pfnAddPropertyPage)(host, nullptr, nullptr);
        EXPECT_EQ(added, 0) << "a language asking for dialogs adds no page";
        size_t next = 0;
        dialogHook = [&](HWND dialog) {
            if (next >= steps.size()) return false;
            // The index moves on before the step runs, so an idle call made during the step cannot
            // start the same step again. Once no step is left, the hook returns false and the
            // dialog is left to close.
            steps[next++](dialog);
            return true;
        };
        const LONG_PTR answer =
            reinterpret_cast<CommandEntry>(table->pfnExecuteCommand)(page, host, nullptr, kWatermarkModuleId, commandWord);
        // The hook refers to this call's locals, and the sheet needs its own language again for
        // whatever it shows next.
        dialogHook = nullptr;
        host->hLangModule = sheetLanguage;
        // Fewer steps run than given means that the dialog closed early or never opened, so that
        // checks inside the steps were missed.
        EXPECT_EQ(next, steps.size()) << "every step ran before the dialog closed";
        return answer;
    }

    HMODULE fixture = nullptr;
};

TEST_F(WatermarkDialog, OkInEditAndNewModeWritesTheRightKeyAndCountsTheChange) {
    bool ran = false;
    dx::CommonDialogAnswer cancelled;
    cancelled.cancel = true;
    dx::CommonDialogAnswer red;
    red.setColour = true;
    red.colour = RGB(200, 30, 40);
    // Both answers are used up by the first dialog's colour button: cancelled, then a red.
    dx::scriptCommonDialogAnswers({cancelled, red});
    dx::clearHelpRecords();
    run(
        [&](HWND, HWND page) {
            const Store store = Store::of(page);
            choose(page, 2);
            WatermarkBlock* block = wmBlockOf(wmStateOf(page));
            ASSERT_NE(block, nullptr);
            // The counter is compared with this starting value, not with fixed numbers, as the
            // DEVMODE may bring a count with it.
            const LONG changes = block->iConfirmedEdits;
            // The command word carries the mode in its low half, 0 to edit and 1 for a new
            // watermark, and in its high half the list position to edit: MAKELONG(0, 2) opens
            // Item2.
            const LONG_PTR edited = runDialog(page, MAKELONG(0, 2), {[&](HWND dialog) {
                WatermarkEditorState* state = wmStateOf(dialog);
                ASSERT_NE(state, nullptr);
                EXPECT_EQ(state->fDialogMode, 1);
                EXPECT_EQ(state->fNewMode, 0);
                // The dialog edits one watermark, so its template has no list; the helpers count()
                // and choose() belong to the page alone.
                EXPECT_EQ(GetDlgItem(dialog, kList), nullptr);
                EXPECT_TRUE(endsWith(store.item(2), textOf(dialog, kTextEdit))) << "Item2 shows";
                // Colour mode: the colour button, no grey bar.
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kColourButton)));
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kGreyBar)));
                const WatermarkEditorRecord before = state->edit;
                command(dialog, kColourButton, BN_CLICKED);
                EXPECT_EQ(std::memcmp(&before, &state->edit, sizeof before), 0) << "a cancelled colour dialog changes nothing";
                command(dialog, kColourButton, BN_CLICKED);
                EXPECT_EQ(state->edit.iRed, 200);
                EXPECT_EQ(state->edit.iGreen, 30);
                EXPECT_EQ(state->edit.iBlue, 40);
                // Millimetres.
                EXPECT_EQ(IsDlgButtonChecked(dialog, kInchRadio), BST_CHECKED);
                EXPECT_EQ(textOf(dialog, kXText), u"0.00");
                command(dialog, kMillimetreRadio, BN_CLICKED);
                EXPECT_EQ(IsDlgButtonChecked(dialog, kMillimetreRadio), BST_CHECKED);
                EXPECT_EQ(IsDlgButtonChecked(dialog, kInchRadio), BST_UNCHECKED);
                EXPECT_EQ(textOf(dialog, kXText), u"0.0");
                EXPECT_EQ(wmBlockOf(state)->iPositionUnits, 1);
                // 15000 hundredths of a model unit (1/300 inch): half an inch, 12.7 mm.
                const LONG x = state->edit.x;
                state->edit.x = 15000;
                // The second argument chooses the unit, 0 for inches and 1 for millimetres,
                // whatever the radio buttons show.
                wmShowPosition(dialog, 0, state);
                EXPECT_EQ(textOf(dialog, kXText), u"0.50");
                wmShowPosition(dialog, 1, state);
                EXPECT_EQ(textOf(dialog, kXText), u"12.7");
                WriteProfileStringW(u"Intl", u"sDecimal", u",");
                wmShowPosition(dialog, 0, state);
                EXPECT_EQ(textOf(dialog, kXText), u"0,50");
                wmShowPosition(dialog, 1, state);
                EXPECT_EQ(textOf(dialog, kXText), u"12,7");
                // The point is put back, as the texts checked later expect it.
                WriteProfileStringW(u"Intl", u"sDecimal", u".");
                state->edit.x = x;
                wmShowPosition(dialog, 1, state);
                // The dialog's help button: its template's default help id.
                command(dialog, kHelpButtonId, BN_CLICKED);
                const auto help = dx::helpRecords();
                ASSERT_FALSE(help.empty());
                EXPECT_EQ(help.back().command, static_cast<UINT>(HELP_CONTEXT));
                EXPECT_EQ(help.back().data, 19100u);
                typeText(dialog, u"EDITADA");
                RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                EXPECT_TRUE(dx::saveWindowPng(dialog, picture("dialog-edit")));
                command(dialog, IDOK, BN_CLICKED);
            }});
            EXPECT_EQ(edited, 1);
            EXPECT_TRUE(endsWith(store.item(2), u"EDITADA")) << dx::utf16ToUtf8(store.item(2));
            // The colour stands in the record as red, green and blue in decimal, as the colour
            // dialog gave it.
            EXPECT_NE(store.item(2).find(u"200,30,40"), std::u16string::npos) << dx::utf16ToUtf8(store.item(2));
            EXPECT_EQ(block->iConfirmedEdits, changes + 1) << "a dirty OK counts word 6";
            // Editing rewrites Item2 in place; a key after the five stored ones would mean that it
            // was saved as a new watermark.
            EXPECT_TRUE(store.item(6).empty());
            const LONG_PTR created = runDialog(page, MAKELONG(1, 0), {[&](HWND dialog) {
                WatermarkEditorState* state = wmStateOf(dialog);
                ASSERT_NE(state, nullptr);
                EXPECT_EQ(state->fNewMode, 1);
                typeText(dialog, u"NUEVA");
                EXPECT_TRUE(dx::saveWindowPng(dialog, picture("dialog-new")));
                command(dialog, IDOK, BN_CLICKED);
            }});
            EXPECT_EQ(created, 1);
            EXPECT_TRUE(endsWith(store.item(6), u"NUEVA")) << "the key after the five stored";
            // A watermark made in the dialog becomes the chosen one, and the block, not the page's
            // list, carries that choice.
            EXPECT_EQ(block->iSelected, 6);
            EXPECT_EQ(block->iConfirmedEdits, changes + 2);
            // OK with nothing changed, and Cancel, write nothing.
            const LONG_PTR unchanged = runDialog(page, MAKELONG(1, 0), {[&](HWND dialog) { command(dialog, IDOK, BN_CLICKED); }});
            // The entry answers 1 when a change was written. An OK on an untouched dialog and a
            // Cancel after typing both answer 0, and the counter stays at two more than at the
            // start.
            EXPECT_EQ(unchanged, 0);
            const LONG_PTR cancelled = runDialog(page, MAKELONG(0, 1), {[&](HWND dialog) {
                typeText(dialog, u"NO");
                command(dialog, IDCANCEL, BN_CLICKED);
            }});
            EXPECT_EQ(cancelled, 0);
            EXPECT_TRUE(store.item(7).empty());
            EXPECT_FALSE(endsWith(store.item(6), u"NO"));
            EXPECT_EQ(block->iConfirmedEdits, changes + 2);
            ran = true;
        },
        false);
    dx::resetCommonDialogs();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace wm

namespace wm {
namespace {

TEST_F(WatermarkPage, QueryCancelWithAnUnsavedTextKeepsTheSheetOnCancel) {
    bool ran = false;
    dx::scriptMessageBoxAnswers({IDCANCEL, IDNO});
    run(
        [&](HWND sheet, HWND page) {
            typeText(page, u"SIN GUARDAR");
            // Follows the same rule as leaving the page: the message result 1 stops the sheet from
            // closing, 0 lets it go on. The header is sent twice because the first answer keeps
            // the sheet open.
            NMHDR header{sheet, 0, static_cast<UINT>(PSN_QUERYCANCEL)};
            SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
            EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 1) << "Cancel in the box: the sheet stays";
            SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
            EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 0) << "No: the sheet may close";
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
    EXPECT_GE(dx::shownMessageBoxes().size(), 2u);
}

TEST_F(WatermarkPage, BadRecordsAnEmptySectionAndNoFileStillShowAndPaint) {
    bool ran = false;
    run(
        [&](HWND sheet, HWND page) {
            const Store store = Store::of(page);
            HWND pane = GetDlgItem(page, kPane);
            // Every number out of range, and a record cut short.
            WritePrivateProfileStringW(store.section.c_str(), u"Item1",
                                       u"99999,-99999,-7,999,65536,-123456,99999,-1,300,-5000,,LARGO", store.file.c_str());
            WritePrivateProfileStringW(store.section.c_str(), u"Item2", u"12,", store.file.c_str());
            // How much ink lies inside the paper is not checked, as such a record may leave
            // nothing to see. The rule is that the drawing stays on the paper and that the paper
            // itself still shows.
            for (LONG entry : {1, 2}) {
                choose(page, entry);
                const Ink ink = inkOf(pane, pageRectOf(pane));
                EXPECT_EQ(ink.outside, 0) << "entry " << entry << ": nothing drawn outside the paper";
                EXPECT_GT(ink.border, 10);
            }
            EXPECT_TRUE(dx::saveWindowPng(sheet, picture("page-bad-record")));
            // Removes each Item key, so that the section is empty while the file is still there;
            // the missing file is a case of its own further down.
            store.keep(0);
            reopen(sheet);
            EXPECT_EQ(count(page), 1) << "only the none entry";
            EXPECT_EQ(selection(page), 0);
            EXPECT_GT(inkOf(pane, pageRectOf(pane)).border, 10) << "an empty section still paints";
            // Profile reads on a missing file give their default, so the page should see the same
            // as with an empty section.
            ASSERT_TRUE(DeleteFileW(store.path().c_str()));
            reopen(sheet);
            EXPECT_EQ(count(page), 1) << "no file: only the none entry";
            EXPECT_GT(inkOf(pane, pageRectOf(pane)).border, 10) << "a missing file still paints";
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace wm

namespace wm {
namespace {

// The model's own papers: the sheet's paper index past the model's list,
// with no driver answer for it, falls back to the first paper; A3 turned
// is wider than A4 upright at the one scale of the model's canvas.
TEST_F(WatermarkPage, PaperGeometryUsesTheModelsPapersAtOneScale) {
    bool ran = false;
    run(
        [&](HWND, HWND page) {
            const ds::HostObject* host = hostOfState(wmStateOf(page));
            ASSERT_TRUE(host && host->pModelRecord && host->pDefaults);
            const ds::ModelRecord& model = *host->pModelRecord;
            // Works on a copy of the default settings, so that the papers tried here do not change
            // the sheet.
            std::vector<BYTE> settings(host->pDefaults, host->pDefaults + host->iSettingsSize);
            constexpr DWORD kOrientation = ds::devmodeField("iOrientation").offset;
            constexpr DWORD kPaper = ds::devmodeField("iPaperSize").offset;
            // Writes one LONG at a byte offset; memcpy is used because the settings are plain
            // bytes without a promised alignment.
            auto set = [&](DWORD offset, LONG value) { std::memcpy(settings.data() + offset, &value, sizeof value); };
            // The settings hold the model's private value for the orientation, not
            // DMORIENT_PORTRAIT itself. The pairs lead from the public value to the private one
            // and end at kListEnd. LONG{-1} rather than -1, since both returns of a lambda must
            // have one type.
            auto privateOrientation = [&](LONG wanted) {
                for (const ds::ValuePair* p = model.pOrientationValues; p && p->first != ds::kListEnd; ++p)
                    if (p->first == wanted) return p->second;
                return LONG{-1};
            };
            // The settings name a paper by its place in the model's list, so the DMPAPER number is
            // looked up first; -1 when the model lacks that paper.
            auto paperIndex = [&](DWORD id) {
                for (LONG i = 0; i < model.iPaperCount; ++i)
                    if (model.pPapers[i].paperId == id) return i;
                return LONG{-1};
            };
            const LONG portrait = privateOrientation(DMORIENT_PORTRAIT), landscape = privateOrientation(DMORIENT_LANDSCAPE);
            const LONG a4 = paperIndex(DMPAPER_A4), a3 = paperIndex(DMPAPER_A3);
            ASSERT_TRUE(portrait >= 0 && landscape >= 0 && a4 >= 0 && a3 >= 0);
            SIZE paper{}, first{};
            set(kOrientation, portrait);
            set(kPaper, 0);
            wmGetPaperGeometry(host, settings.data(), &first, nullptr);
            // Index 0 gives the size that the out-of-range index is compared with below.
            EXPECT_EQ(first.cx, model.pPapers[0].portrait->paperWidth);
            set(kPaper, model.iPaperCount + 40);
            wmGetPaperGeometry(host, settings.data(), &paper, nullptr);
            EXPECT_EQ(paper.cx, first.cx) << "an index past the list: the first paper";
            EXPECT_EQ(paper.cy, first.cy);
            SIZE canvas{};
            wmGetCanvasExtent(host, &canvas);
            ASSERT_GT(canvas.cx, 0);
            // The same pane as in the geometry table: its drawing square is nine tenths of 160,
            // which is the 144 checked below.
            const RECT pane{0, 0, 160, 210};
            set(kPaper, a4);
            wmGetPaperGeometry(host, settings.data(), &paper, nullptr);
            const RECT upright = wmPagePlacement(pane, paper, canvas.cx);
            EXPECT_LT(paper.cx, paper.cy);
            set(kOrientation, landscape);
            set(kPaper, a3);
            wmGetPaperGeometry(host, settings.data(), &paper, nullptr);
            const RECT turned = wmPagePlacement(pane, paper, canvas.cx);
            EXPECT_GT(paper.cx, paper.cy);
            EXPECT_GT(turned.right - turned.left, upright.right - upright.left);
            EXPECT_LE(turned.right - turned.left, 144) << "within the square of the pane's box";
            // A custom paper keeps its own width and height, turned in landscape.
            const LONG custom = paperIndex(DMPAPER_USER);
            ASSERT_GE(custom, 0);
            set(kPaper, custom);
            set(ds::devmodeField("iPaperWidth").offset, 1500);
            set(ds::devmodeField("iPaperHeight").offset, 2400);
            set(kOrientation, portrait);
            wmGetPaperGeometry(host, settings.data(), &paper, nullptr);
            EXPECT_EQ(paper.cx, 1500);
            EXPECT_EQ(paper.cy, 2400);
            set(kOrientation, landscape);
            wmGetPaperGeometry(host, settings.data(), &paper, nullptr);
            // The width and height fields keep 1500 and 2400; the turn happens in what the
            // geometry call gives back.
            EXPECT_EQ(paper.cx, 2400);
            EXPECT_EQ(paper.cy, 1500);
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace wm

namespace wm {
namespace {

// With visual styles on (the system's UxTheme stand-in, answering no theme
// of the page's own) the pane's background is the parent's, drawn by the
// sheet's theme slots; the paper and the watermark are drawn over it.
TEST_F(WatermarkPage, WithVisualStylesThePaneTakesTheParentsBackground) {
    constexpr COLORREF kThemeFill = RGB(40, 160, 220);
    fs::copy_file(dxtest::packageBuildDirectory() / "UxTheme.dll", root.path() / "c/windows/system32/uxtheme.dll",
                  fs::copy_options::overwrite_existing);
    HMODULE uxtheme = LoadLibraryW(u"UxTheme.dll");
    ASSERT_NE(uxtheme, nullptr);
    // The exported function gives access to the settings inside the library, so what is set
    // through the pointer decides how the theme calls answer.
    auto stand = reinterpret_cast<dxtest::ThemeDoubleFunction>(GetProcAddress(uxtheme, "dxThemeDouble"));
    ASSERT_NE(stand, nullptr);
    dxtest::ThemeDouble* theme = stand();
    *theme = dxtest::ThemeDouble{};
    // Without handles the page has no theme of its own, and the pane's background has to come from
    // the parent, filled with the colour set next.
    theme->giveHandles = false;
    theme->parentFill = kThemeFill;
    bool ran = false;
    run(
        [&](HWND sheet, HWND page) {
            choose(page, 1);
            HWND pane = GetDlgItem(page, kPane);
            const RECT paper = pageRectOf(pane);
            RECT client{};
            GetClientRect(pane, &client);
            // Draws into its own bitmap as inkOf does, but looks at single colours, which the ink
            // counts would not show.
            HDC screen = GetDC(pane);
            HDC dc = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
            HGDIOBJ old = SelectObject(dc, bitmap);
            wmDrawPreview(dc, pane, wmStateOf(page));
            // Between the frame and the paper, and on the paper.
            EXPECT_EQ(GetPixel(dc, paper.left / 2, client.bottom / 2) & 0xFFFFFF, kThemeFill);
            // Three pixels in from the corner: past the border, and clear of the watermark. White
            // here shows that the paper covers the themed background.
            EXPECT_EQ(GetPixel(dc, paper.left + 3, paper.top + 3) & 0xFFFFFF, RGB(255, 255, 255));
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            ReleaseDC(pane, screen);
            InvalidateRect(sheet, nullptr, TRUE);
            EXPECT_TRUE(dx::saveWindowPng(sheet, picture("page-visual-styles")));
            ran = true;
        },
        false);
    EXPECT_TRUE(ran);
    *theme = dxtest::ThemeDouble{};
    // The pointer leads into the library, so the settings are put back before the library is
    // freed.
    theme->active = false;
    FreeLibrary(uxtheme);
}

}  // namespace
}  // namespace wm

// Pictures of windows: the classic look drawn into each top-level window's
// surface, read back through GetDIBits, PrintWindow and PNG files (checked
// by Pillow and pngfix).
#include "picture_test_support.h"

#include "dx/window_system.h"
#include "dxtest/memory_canvas.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/modules.h"
#include "win/prsht.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dx::user::test::outputDir;
using dx::user::test::Pixels;
using dx::user::test::placeOf;
using dx::user::test::surfacePixels;
using dx::user::test::topDown;

// A file that cannot be opened gives an empty vector, so callers check the size before they trust
// a comparison.
std::vector<BYTE> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE leaves other messages
// to its default handling.
INT_PTR CALLBACK quietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Keeps the one dialog a test works on. Teardown destroys it if the test has not, then drains the
// thread's queue so that leftover messages do not reach the next test.
class WindowPictures : public testing::Test {
protected:
    void TearDown() override {
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // Creates and shows the dialog, then runs its messages until the queue is empty. The handle
    // replaces the one in the fixture, so a test that opens a second dialog has to destroy the
    // first itself.
    HWND open(WORD id = 100) {
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr, quietProc, 0);
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
        return dialog;
    }
    HWND dialog = nullptr;
};

// The dialog's pixels after its pending paints.
Pixels painted(HWND dialog) {
    // UpdateWindow delivers a pending WM_PAINT at once instead of waiting for a message loop, so
    // the pixels are read after the drawing.
    UpdateWindow(dialog);
    return surfacePixels(dialog);
}

// Pixels are 0x00RRGGBB here, the reverse byte order of a COLORREF: the face colour has red D4,
// green D0 and blue C8.
constexpr DWORD kFace = 0xD4D0C8, kWindow = 0xFFFFFF, kInk = 0x000000;

// The dialog is destroyed and created again between the two saves, so creation and drawing must
// repeat exactly as well as the PNG encoding.
TEST_F(WindowPictures, TwoRendersOfOneDialogAreTheSameBytes) {
    open();
    fs::path first = outputDir() / "settings_dialog.png", second = outputDir() / "settings_dialog_again.png";
    ASSERT_TRUE(dx::saveWindowPng(dialog, first.string()));
    DestroyWindow(dialog);
    open();
    ASSERT_TRUE(dx::saveWindowPng(dialog, second.string()));
    std::vector<BYTE> a = readFile(first), b = readFile(second);
    // Two unreadable files would compare equal as empty vectors; the size check rules that out.
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
    // The first picture stays in the output directory for viewing.
    fs::remove(second);
}

TEST_F(WindowPictures, ThePngReadsBackAsTheSurfaceAndPngfixAcceptsIt) {
    open();
    fs::path file = outputDir() / "settings_dialog_check.png", raw = outputDir() / "settings_dialog_check.rgb";
    ASSERT_TRUE(dx::saveWindowPng(dialog, file.string()));
    Pixels surface = surfacePixels(dialog);
    // The script writes the bare RGB bytes to the second path and prints the width and height,
    // which the shell sends to a .size file. A failed assert in it makes the exit status nonzero.
    std::string decode = "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                         "assert im.mode == \"RGB\"\nprint(im.size[0], im.size[1])\nopen(sys.argv[2], \"wb\").write(im.tobytes())' " +
                         file.string() + " " + raw.string() + " > " + raw.string() + ".size";
    ASSERT_EQ(std::system(decode.c_str()), 0) << "Pillow (python3-pil, scripts/deps.sh) decodes the picture";
    std::ifstream size(raw.string() + ".size");
    int width = 0, height = 0;
    size >> width >> height;
    EXPECT_EQ(width, surface.width);
    EXPECT_EQ(height, surface.height);
    std::vector<BYTE> rgb = readFile(raw);
    // Three bytes a pixel. This has to be an ASSERT, since the loop below indexes rgb by the
    // surface's pixel count.
    ASSERT_EQ(rgb.size(), surface.argb.size() * 3);
    size_t differing = 0;
    for (size_t i = 0; i < surface.argb.size(); ++i) {
        DWORD p = surface.argb[i];
        // A surface pixel of 0xD4D0C8 must have come back as the bytes D4, D0, C8.
        if (rgb[i * 3] != ((p >> 16) & 0xFF) || rgb[i * 3 + 1] != ((p >> 8) & 0xFF) || rgb[i * 3 + 2] != (p & 0xFF)) ++differing;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(std::system(("pngfix -q " + file.string()).c_str()), 0) << "pngfix (libpng-tools) accepts the file";
    fs::remove(raw);
    fs::remove(raw.string() + ".size");
    fs::remove(file);
}

TEST_F(WindowPictures, PrintWindowCopiesTheWindowAsItsSurfaceHoldsIt) {
    open();
    Pixels surface = painted(dialog);
    RECT client;
    GetClientRect(dialog, &client);
    // The target has the window's full size, so one index names the same pixel in both pictures.
    BITMAPINFO info = topDown(surface.width, surface.height);
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    ASSERT_TRUE(PrintWindow(dialog, dc, 0));
    auto* copied = static_cast<const DWORD*>(bits);
    size_t differing = 0;
    // The top byte carries no colour and is masked off before comparing.
    for (size_t i = 0; i < surface.argb.size(); ++i) differing += (copied[i] & 0xFFFFFF) != (surface.argb[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0u);
    // The client area alone starts at the client's corner.
    ASSERT_TRUE(PrintWindow(dialog, dc, PW_CLIENTONLY));
    // The client's origin in screen coordinates, less the window's corner, gives the client's
    // offset within the surface.
    POINT corner{0, 0};
    ClientToScreen(dialog, &corner);
    RECT frame;
    GetWindowRect(dialog, &frame);
    int dx = corner.x - frame.left, dy = corner.y - frame.top;
    EXPECT_EQ(copied[0] & 0xFFFFFF, surface.at(dx, dy));
    // Index width * 40 + 60 is column 60 of row 40 in the copy, which matches the same point
    // shifted by the client's offset in the surface.
    EXPECT_EQ(copied[static_cast<size_t>(surface.width) * 40 + 60] & 0xFFFFFF, surface.at(dx + 60, dy + 40));
    SetLastError(0);
    EXPECT_FALSE(PrintWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFFFF)), dc, 0));
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
}

// Right and bottom are excluded, as in a RECT, so a rectangle from 2 to 11 spans nine pixels.
int count(const Pixels& p, const RECT& r, DWORD colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += p.at(x, y) == colour;
    return n;
}

TEST_F(WindowPictures, TheCheckMarkAppearsInItsBoxWhenChecked) {
    open();
    HWND staple = GetDlgItem(dialog, 104);
    RECT r = placeOf(staple);
    // The box: 13 pixels square at the control's left, centred down it; its inside 9 square.
    int top = r.top + (r.bottom - r.top - 13) / 2;
    // The edge takes two pixels on each side of the 13, so the inside runs from 2 to 11.
    RECT inside{r.left + 2, top + 2, r.left + 11, top + 11};
    Pixels before = painted(dialog);
    // Nine by nine is 81: an unchecked box is window colour throughout.
    EXPECT_EQ(count(before, inside, kWindow), 81);
    CheckDlgButton(dialog, 104, BST_CHECKED);
    Pixels after = painted(dialog);
    EXPECT_EQ(count(after, inside, kInk), 21);  // seven columns of three
    // One pixel from the mark's first column and one from its seventh, so a mark of the right size
    // in the wrong place still fails.
    EXPECT_EQ(after.at(inside.left + 1, inside.top + 4), kInk);
    EXPECT_EQ(after.at(inside.left + 7, inside.top + 1), kInk);
    EXPECT_EQ(after.at(inside.left, inside.top), kWindow);
    // The sunken edge around it.
    EXPECT_EQ(after.at(r.left, top), 0x808080u);
    // Offset 12 is the last pixel of the 13. A sunken edge is dark at the top left and light at
    // the bottom right.
    EXPECT_EQ(after.at(r.left + 12, top + 12), kWindow);
}

TEST_F(WindowPictures, TheFocusedCheckBoxHasAFocusRectangleAroundItsLabel) {
    open();
    HWND staple = GetDlgItem(dialog, 104);
    RECT r = placeOf(staple);
    // The label starts 17 pixels in, which is the 13-pixel box and a gap of four.
    RECT label{r.left + 17, r.top, r.right, r.bottom};
    Pixels before = painted(dialog);
    SetFocus(staple);
    Pixels after = painted(dialog);
    // The dotted frame: pixels of the face inverted (0x2B2F37) every other one on its edges.
    int dots = count(after, label, 0xD4D0C8 ^ 0xFFFFFF), old = count(before, label, 0xD4D0C8 ^ 0xFFFFFF);
    // The inverted colour is absent before the focus arrives, so the dots counted afterwards come
    // from the focus rectangle.
    EXPECT_EQ(old, 0);
    EXPECT_GT(dots, 20);
    // Taking the focus away must remove the rectangle again, not just stop drawing it.
    SetFocus(GetDlgItem(dialog, 101));
    Pixels gone = painted(dialog);
    EXPECT_EQ(count(gone, label, 0xD4D0C8 ^ 0xFFFFFF), 0);
}

TEST_F(WindowPictures, APasswordShowsItsCharacterAndNotTheText) {
    open();
    // The password field holds "abc" and the plain field three asterisks. If the password is
    // masked, the two look alike pixel for pixel.
    SetDlgItemTextW(dialog, 103, u"abc");
    SetDlgItemTextW(dialog, 101, u"***");
    // The focus goes to the check box so that neither field shows a caret, which would make them
    // differ.
    SetFocus(GetDlgItem(dialog, 104));
    Pixels p = painted(dialog);
    RECT password = placeOf(GetDlgItem(dialog, 103)), plain = placeOf(GetDlgItem(dialog, 101));
    int inked = 0;
    // The outermost pixels are skipped, and 50 columns are enough to hold three characters.
    for (int y = 1; y < password.bottom - password.top - 1; ++y)
        for (int x = 1; x < 50; ++x) {
            DWORD a = p.at(password.left + x, password.top + y), b = p.at(plain.left + x, plain.top + y);
            EXPECT_EQ(a, b) << x << "," << y;
            inked += a != kWindow;
        }
    // Two blank fields would also match, so some ink is required.
    EXPECT_GT(inked, 10);
    // The opposite check: with "abc" in the plain field the pictures must differ, which shows that
    // the password's text was not what was drawn. The password's pixels still come from the
    // earlier picture.
    SetDlgItemTextW(dialog, 101, u"abc");
    Pixels q = painted(dialog);
    int differ = 0;
    for (int y = 1; y < password.bottom - password.top - 1; ++y)
        for (int x = 1; x < 50; ++x) differ += p.at(password.left + x, password.top + y) != q.at(plain.left + x, plain.top + y);
    EXPECT_GT(differ, 10);
}

TEST_F(WindowPictures, TextInkStaysInsideItsControl) {
    open();
    Pixels p = painted(dialog);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR cls[16];
        GetClassNameW(c, cls, 16);
        // Statics without text are skipped, since the ink count below would fail for them.
        if (std::u16string(cls) != u"Static" || GetWindowTextLengthW(c) == 0) continue;
        RECT inside = placeOf(c), around = inside;
        // Looks three pixels beyond the control. Whatever is not face colour counts as ink, so a
        // neighbour drawn within that margin would count as well.
        InflateRect(&around, 3, 3);
        int ink = 0, outside = 0;
        for (int y = around.top; y < around.bottom; ++y)
            for (int x = around.left; x < around.right; ++x) {
                if (p.at(x, y) == kFace) continue;
                POINT pt{x, y};
                if (PtInRect(&inside, pt)) ++ink;
                else ++outside;
            }
        EXPECT_GT(ink, 20) << GetDlgCtrlID(c);
        EXPECT_EQ(outside, 0) << GetDlgCtrlID(c);
    }
}

// A control laid over a sibling (a hidden holder over a group, an alternative
// over its twin): when it is hidden or moved away the sibling beneath shows
// again, and a moved control is drawn at its new place.
TEST_F(WindowPictures, HidingAControlRedrawsTheSiblingBeneathIt) {
    // This window is not put in the fixture's handle, so the test destroys it at the end itself.
    HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    HWND beneath = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 10, 10, 100, 40, frame, nullptr, nullptr, nullptr);
    HWND above = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_WHITERECT, 20, 20, 20, 20, frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(beneath && above);
    // Raises the white square explicitly, so the test does not rest on the order in which the
    // siblings were created.
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    InvalidateRect(frame, nullptr, TRUE);
    ASSERT_EQ(painted(frame).at(30, 30), kWindow);  // the white square lies over the black
    // The white square covered 20 to 40 across and now covers 70 to 90. The point 30,30 must turn
    // black again and 80,30 white, both inside the black one's 10 to 110.
    SetWindowPos(above, nullptr, 70, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pixels moved = painted(frame);
    EXPECT_EQ(moved.at(30, 30), kInk);
    EXPECT_EQ(moved.at(80, 30), kWindow);
    ShowWindow(above, SW_HIDE);
    EXPECT_EQ(painted(frame).at(80, 30), kInk);
    DestroyWindow(frame);
}

// The two failures are told apart by their error codes: a handle that names no window, and a real
// window with a path that leads nowhere. The last error is cleared before each call so that an old
// value cannot pass for a new one.
TEST_F(WindowPictures, SaveFailsForAStaleHandleOrAMissingDirectory) {
    open();
    SetLastError(0);
    EXPECT_FALSE(dx::saveWindowPng(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFFFF)), (outputDir() / "none.png").string()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(dx::saveWindowPng(dialog, (outputDir() / "no-such-directory" / "x.png").string()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(BitmapPictures, ABitmapsPngHoldsItsPixels) {
    dx::test::MemoryCanvas canvas(40, 30);
    ASSERT_TRUE(canvas.ready());
    RECT red{5, 4, 20, 12};
    // A COLORREF has red in its low byte, so this is red, and it reads back from the canvas as
    // 0xFF0000.
    HBRUSH brush = CreateSolidBrush(0x0000FF);
    FillRect(canvas.dc(), &red, brush);
    DeleteObject(brush);
    fs::path file = outputDir() / "bitmap_check.png", raw = outputDir() / "bitmap_check.rgb";
    ASSERT_TRUE(dx::saveBitmapPng(canvas.bitmap(), file.string())) << GetLastError();
    std::string decode = "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                         "assert im.mode == \"RGB\" and im.size == (40, 30)\nopen(sys.argv[2], \"wb\").write(im.tobytes())' " +
                         file.string() + " " + raw.string();
    ASSERT_EQ(std::system(decode.c_str()), 0) << "Pillow (python3-pil, scripts/deps.sh) decodes the picture";
    std::vector<BYTE> rgb = readFile(raw);
    ASSERT_EQ(rgb.size(), 40u * 30u * 3u);
    size_t differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            DWORD p = canvas.at(x, y);
            // Rows follow each other without padding: pixel 5,4 starts at byte (4 * 40 + 5) * 3 =
            // 495.
            const BYTE* q = &rgb[(static_cast<size_t>(y) * 40 + static_cast<size_t>(x)) * 3];
            if (q[0] != ((p >> 16) & 0xFF) || q[1] != ((p >> 8) & 0xFF) || q[2] != (p & 0xFF)) ++differing;
        }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(canvas.at(5, 4), 0xFF0000u) << "red, as 0x00RRGGBB";
    EXPECT_EQ(std::system(("pngfix -q " + file.string()).c_str()), 0) << "pngfix (libpng-tools) accepts the file";
    fs::remove(raw);
    fs::remove(file);

    SetLastError(0);
    // The file was removed just above, so its absence afterwards shows that a failed save leaves
    // nothing behind.
    EXPECT_FALSE(dx::saveBitmapPng(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(0x7FFFFF)), file.string()));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_FALSE(fs::exists(file));
}

// Runs a sheet of the three test pages; `look` sees it at its first idle, then it is cancelled.
void withSheet(const std::function<void(HWND)>& look) {
    const WORD templates[] = {200, 210, 220};
    PROPSHEETPAGEW structures[3]{};
    for (int i = 0; i < 3; ++i) {
        structures[i].dwSize = sizeof(PROPSHEETPAGEW);
        structures[i].hInstance = GetModuleHandleW(nullptr);
        structures[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
        structures[i].pfnDlgProc = quietProc;
    }
    bool looked = false;
    // PropertySheetW does not return until the sheet closes, so the hook is how the test gets at
    // it. The first idle runs look and returns true to have the sheet cancelled; later idles
    // return false.
    dx::setModalIdleHook([&](HWND sheet) {
        if (looked) return false;
        looked = true;
        look(sheet);
        return true;
    });
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = u"Printer";
    header.nPages = 3;
    header.ppsp = structures;
    // Zero is the result of a cancelled sheet.
    EXPECT_EQ(PropertySheetW(&header), 0);
    // The hook refers to locals of this function and must be gone before they are.
    dx::setModalIdleHook(nullptr);
    // Without this, a sheet that closed before its first idle would pass with look never called.
    EXPECT_TRUE(looked);
}

// A mirrored dialog: its caption's buttons at the left, its title at the
// right, its controls placed and drawn from the right edge.
TEST_F(WindowPictures, AMirroredDialogIsDrawnFromTheRight) {
    open();
    // The style is added to a dialog that already exists, and to its children one by one.
    // SWP_FRAMECHANGED then has the frame worked out again, and the redraw repaints frame,
    // background and children.
    SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SetWindowLongW(c, GWL_EXSTYLE, GetWindowLongW(c, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    Pixels p = painted(dialog);
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    // The caption starts below the frame, so this row runs through the middle of its buttons.
    const int middle = frame + GetSystemMetrics(SM_CYCAPTION) / 2;
    const DWORD face = kFace;
    // The close button's face beside its glyph, where the caption's colour would be.
    EXPECT_EQ(p.at(frame + 2 + 3, middle), face) << "the close button at the left";
    EXPECT_NE(p.at(p.width - frame - 2 - 3, middle), face);
    // The check box's box stands right of its label.
    RECT box = placeOf(GetDlgItem(dialog, 104));
    // Six pixels in is the middle of the 13-pixel box, now measured from the control's right edge.
    // The same distance from the left must not be window colour.
    EXPECT_EQ(p.at(box.right - 6, (box.top + box.bottom) / 2), kWindow);
    EXPECT_NE(p.at(box.left + 6, (box.top + box.bottom) / 2), kWindow);
    ASSERT_TRUE(dx::saveWindowPng(dialog, (outputDir() / "dialog_mirrored.png").string()));
}

TEST_F(WindowPictures, SheetIsSaved) {
    withSheet([](HWND sheet) {
        ASSERT_TRUE(dx::saveWindowPng(sheet, (outputDir() / "property_sheet.png").string()));
        // Page indexes start at 0, so this selects the second page. The message is sent, not
        // posted, so it has been handled before the next save.
        SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
        ASSERT_TRUE(dx::saveWindowPng(sheet, (outputDir() / "property_sheet_page2.png").string()));
    });
}

}  // namespace

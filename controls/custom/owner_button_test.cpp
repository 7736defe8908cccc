// The bitmap push button: clicks by the mouse and the space key, dialog
// codes and states over its styles, the focus it keeps, a parent that draws
// it, its pictures (a disabled one in two system colours) and a button
// without its data block.
#include "custom/custom_test.h"

#include <set>

namespace uic::test {
namespace {

// The two fills the tests tell apart at (5, 5): a pixel there shows which of the button's bitmaps
// is drawn.
constexpr COLORREF kNormal = RGB(160, 200, 255);
constexpr COLORREF kPressed = RGB(60, 90, 200);
constexpr int kId = 70;

class OwnerButton : public ControlTest {
protected:
    // The default rectangle makes a 40 x 24 button, and the fixed points in the tests depend on
    // that size: (10, 10) is inside, (70, 10) is 30 pixels past the right edge and (20, 12) is the
    // centre. The pictures arrive by a message sent after creation.
    HWND button(DWORD style, RECT at = RECT{20, 20, 60, 44}) {
        HWND w = control(kOwnerButtonSuffix, style, at, kId);
        EXPECT_NE(w, nullptr);
        SendMessageW(w, OBM_SETBITMAPS, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(u"1300,1301,1302"));
        return w;
    }
    static size_t clicks() {
        size_t n = 0;
        // Compares the whole command word, identifier low and notification high. BN_CLICKED is 0,
        // so the word sought is 70. The cast to DWORD comes before the widening to WPARAM so that
        // a LONG with its top bit set would not be sign-extended in a 64-bit build.
        for (WPARAM c : Host::commands) n += c == static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(kId, BN_CLICKED)));
        return n;
    }
    // Gives the focus somewhere else to be. The window stands at (300, 200), clear of the button's
    // rectangle, so a click on one cannot land on the other.
    HWND elsewhere() {
        HWND other = CreateWindowExW(0, u"BUTTON", u"x", WS_CHILD | WS_VISIBLE, 300, 200, 30, 20, host, nullptr,
                                     nullptr, nullptr);
        windows.push_back(other);
        return other;
    }
};

TEST_F(OwnerButton, AClickIsAPressAndAReleaseInside) {
    HWND w = button(0);
    input(w, POINT{10, 10}, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(pixel(w, 5, 5), kPressed);
    EXPECT_EQ(GetFocus(), w);
    // A move with the button still held: the picture must follow the pointer before any release.
    // The release at the same outside point reaches the button because it holds the capture.
    input(w, POINT{70, 10}, 0);
    EXPECT_NE(pixel(w, 5, 5), kPressed) << "drawn released once the pointer leaves";
    input(w, POINT{70, 10}, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(clicks(), 0u) << "released outside";
    // The capture has to go even when the click is dropped, or later mouse input would still be
    // sent to this button.
    EXPECT_EQ(GetCapture(), nullptr);
    click(w, POINT{10, 10});
    EXPECT_EQ(clicks(), 1u);
    // With clicks() at 1, a total of 1 shows that neither the abandoned press nor the click sent
    // the parent any other command.
    EXPECT_EQ(Host::commands.size(), 1u);
}

TEST_F(OwnerButton, TheSpaceKeyClicksWithItsStyle) {
    for (DWORD style : {DWORD{0}, DWORD{kOwnerButtonSpaceClicks}}) {
        SCOPED_TRACE(style);
        // The command list is shared by both rounds and outlives the window, so it is emptied for
        // each style.
        Host::commands.clear();
        HWND w = button(style);
        SetFocus(w);
        key(VK_SPACE);
        EXPECT_EQ(clicks(), style ? 1u : 0u);
        EXPECT_NE(pixel(w, 5, 5), kPressed) << "drawn released after the click";
        DestroyWindow(w);
    }
}

TEST_F(OwnerButton, DialogCodesAndStates) {
    // The order of precedence shows in the combined rows: the default style wins over the no-focus
    // style, so 'default and no focus' answers DLGC_DEFPUSHBUTTON and not DLGC_STATIC, while the
    // space style adds DLGC_WANTCHARS to whatever the others gave.
    const struct {
        DWORD style;
        LRESULT code;
    } cases[] = {{0, DLGC_BUTTON},
                 {kOwnerButtonDefault, DLGC_DEFPUSHBUTTON},
                 {kOwnerButtonNoFocus, DLGC_STATIC},
                 {kOwnerButtonDefault | kOwnerButtonNoFocus, DLGC_DEFPUSHBUTTON},
                 {kOwnerButtonSpaceClicks, DLGC_BUTTON | DLGC_WANTCHARS},
                 {kOwnerButtonNoFocus | kOwnerButtonSpaceClicks, DLGC_STATIC | DLGC_WANTCHARS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        HWND w = button(c.style);
        EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), c.code);
        EXPECT_EQ(SendMessageW(w, BM_GETSTATE, 0, 0), 0);
        SetFocus(w);
        // SetFocus is called for each style, yet a no-focus button must not report the focus in
        // its state. For the others BST_FOCUS (8) stands alone and becomes 12 once BST_PUSHED (4)
        // joins it.
        const LRESULT focused = (c.style & kOwnerButtonNoFocus) ? 0 : BST_FOCUS;
        EXPECT_EQ(SendMessageW(w, BM_GETSTATE, 0, 0), focused) << "focused and released: the focus alone";
        SendMessageW(w, BM_SETSTATE, 1, 0);
        EXPECT_EQ(SendMessageW(w, BM_GETSTATE, 0, 0), focused | BST_PUSHED);
        SendMessageW(w, BM_SETSTATE, 0, 0);
        DestroyWindow(w);
    }
    HWND w = button(0);
    // The three sends act on one window in turn, so their order matters: the default code of the
    // first is gone after the second, while DLGC_WANTCHARS, answered after the second, is still
    // there after the third.
    SendMessageW(w, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), DLGC_DEFPUSHBUTTON);
    SendMessageW(w, BM_SETSTYLE, 128, TRUE);
    EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_WANTCHARS);
    SendMessageW(w, BM_SETSTYLE, 64, TRUE);
    EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), DLGC_STATIC | DLGC_WANTCHARS);
    // The default window procedure would turn SC_CLOSE into WM_CLOSE and destroy the window, so
    // the button has to swallow the command itself.
    EXPECT_EQ(SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(OwnerButton, TheNoFocusStyleLeavesTheFocusWhereItWas) {
    HWND other = elsewhere();
    HWND w = button(kOwnerButtonNoFocus);
    // The focus is placed on the other window first; otherwise finding it there after the click
    // would prove nothing.
    SetFocus(other);
    click(w, POINT{10, 10});
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(OwnerButton, AParentThatDrawsGetsEveryChange) {
    // A nonzero answer from the parent tells the button that the drawing has been done, so it must
    // leave its own pictures out.
    Host::drawAnswer = 1;
    HWND w = button(0);
    // Runs the paint still pending from creation before the list is cleared; otherwise its request
    // would stand ahead of the five expected ones.
    UpdateWindow(host);
    EXPECT_EQ(pixel(w, 5, 5), sys(COLOR_BTNFACE)) << "the button drew nothing itself";
    Host::draws.clear();
    input(w, POINT{10, 10}, MOUSEEVENTF_LEFTDOWN);
    input(w, POINT{10, 10}, MOUSEEVENTF_LEFTUP);
    EnableWindow(w, FALSE);
    // Disabling leaves a repaint pending; this flushes it so that the closing ODA_DRAWENTIRE is in
    // the list before it is read.
    UpdateWindow(host);
    std::vector<std::pair<UINT, UINT>> seen;
    for (const auto& d : Host::draws) {
        EXPECT_EQ(d.CtlType, ODT_BUTTON);
        EXPECT_EQ(d.CtlID, UINT{kId});
        EXPECT_EQ(d.hwndItem, w);
        EXPECT_EQ(d.rcItem.right, 40);
        seen.emplace_back(d.itemAction, d.itemState);
    }
    // In order: the press takes the focus, then shows selected; the release drops ODS_SELECTED and
    // keeps the focus; disabling loses the focus with ODS_DISABLED already set, and the repaint
    // follows. The vectors compare by position, so a swapped pair fails too.
    const std::vector<std::pair<UINT, UINT>> expected = {{ODA_FOCUS, ODS_FOCUS},
                                                         {ODA_SELECT, ODS_FOCUS | ODS_SELECTED},
                                                         {ODA_SELECT, ODS_FOCUS},
                                                         {ODA_FOCUS, ODS_DISABLED},
                                                         {ODA_DRAWENTIRE, ODS_DISABLED}};
    EXPECT_EQ(seen, expected) << "disabling takes the focus away";
    EXPECT_EQ(pixel(w, 5, 5), sys(COLOR_BTNFACE));
}

TEST_F(OwnerButton, ADisabledButtonShowsInTwoSystemColours) {
    HWND w = button(0);
    EnableWindow(w, FALSE);
    // Gathers the colours of all 960 pixels. Comparing the set for equality rules out a third
    // colour anywhere, which the three single probes below could not.
    std::set<COLORREF> colours;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) colours.insert(pixel(w, x, y));
    EXPECT_EQ(colours, (std::set<COLORREF>{sys(COLOR_BTNSHADOW), sys(COLOR_BTNFACE)}));
    EXPECT_EQ(pixel(w, 5, 5), sys(COLOR_BTNFACE)) << "the light fill";
    EXPECT_EQ(pixel(w, 0, 5), sys(COLOR_BTNSHADOW)) << "the dark border";
    EXPECT_EQ(pixel(w, 20, 12), sys(COLOR_BTNSHADOW)) << "the black arrow";
}

TEST_F(OwnerButton, WithoutItsDataBlockItFillsTheWindowColour) {
    HWND w = button(0);
    auto* block = reinterpret_cast<OwnerButtonData*>(GetWindowLongPtrW(w, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->size, sizeof(OwnerButtonData));
    // The bitmap handles are read out of the block, so they are deleted before it is freed. The
    // window's pointer is then cleared, or the messages below would reach freed memory.
    for (HBITMAP b : {block->normalBitmap, block->pressedBitmap, block->focusBitmap}) DeleteObject(b);
    LocalFree(block);
    SetWindowLongPtrW(w, 0, 0);
    EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), 0);
    EXPECT_EQ(SendMessageW(w, BM_GETSTATE, 0, 0), 0);
    click(w, POINT{10, 10});
    SendMessageW(w, WM_CHAR, u' ', 0);
    // Forces a new paint without an erase; the picture drawn while the block existed could
    // otherwise still be on screen.
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_EQ(pixel(w, 5, 5), sys(COLOR_WINDOW));
    EXPECT_EQ(clicks(), 0u);
}

// The four looks: normal, pressed, focused, disabled; and a default button.
TEST_F(OwnerButton, Picture) {
    HWND normal = button(0, RECT{20, 20, 60, 44});
    // The no-focus style lets this button be pressed while the focus stays on the third one, so
    // both looks can be in one picture.
    HWND pressed = button(kOwnerButtonNoFocus, RECT{80, 20, 120, 44});
    HWND focused = button(kOwnerButtonDefault, RECT{140, 20, 180, 44});
    HWND disabled = button(0, RECT{200, 20, 240, 44});
    EnableWindow(disabled, FALSE);
    SetFocus(focused);
    input(pressed, POINT{10, 10}, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(pixel(normal, 5, 5), kNormal);
    EXPECT_EQ(pixel(pressed, 5, 5), kPressed);
    EXPECT_EQ(pixel(focused, 0, 0), RGB(255, 200, 0)) << "the focus bitmap's border";
    save(host, "controls_ownerbutton.png");
    // Released only after the picture is saved, since the release redraws the button; leaving it
    // held would leave the capture set as well.
    input(pressed, POINT{10, 10}, MOUSEEVENTF_LEFTUP);
}

}  // namespace
}  // namespace uic::test

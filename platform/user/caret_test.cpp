// The thread's caret: an edit makes it at the focus and draws it only while
// it is not hidden; HideCaret and ShowCaret count and answer for the owner.
#include "picture_test_support.h"

#include "win/user.h"
#include "win/user_windows.h"

#include <gtest/gtest.h>

namespace {

using dx::user::test::surfacePixels;

// Dark pixels in the edit's row of text, where the empty edit's caret stands.
int darkPixels(HWND top) {
    UpdateWindow(top);
    auto p = surfacePixels(top);
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += p.at(x, y) == 0 ? 1 : 0;
    return n;
}

TEST(Carets, AnEditShowsItsCaretUnlessItIsHidden) {
    HWND top = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 40, nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, top, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    EXPECT_FALSE(HideCaret(edit)) << "no caret before the focus";
    SetFocus(edit);
    const int shown = darkPixels(top);
    EXPECT_GT(shown, 0);
    EXPECT_FALSE(HideCaret(other));
    EXPECT_TRUE(HideCaret(edit));
    EXPECT_TRUE(HideCaret(nullptr));
    InvalidateRect(edit, nullptr, TRUE);
    EXPECT_EQ(darkPixels(top), 0);
    EXPECT_TRUE(ShowCaret(edit));
    InvalidateRect(edit, nullptr, TRUE);
    EXPECT_EQ(darkPixels(top), 0) << "hidden twice, shown once";
    EXPECT_TRUE(ShowCaret(nullptr));
    EXPECT_FALSE(ShowCaret(edit)) << "nothing left hidden";
    InvalidateRect(edit, nullptr, TRUE);
    EXPECT_EQ(darkPixels(top), shown);
    SetFocus(other);
    EXPECT_FALSE(HideCaret(edit)) << "the caret goes with the focus";
    DestroyWindow(top);
}

}  // namespace

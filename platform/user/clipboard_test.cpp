// The process clipboard and the edit control's line, cut, copy and paste.
#include "win/clipboard.h"
#include "win/errors.h"
#include "win/memory.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

HGLOBAL textBlock(std::u16string_view text) {
    // One unit more for the terminator, which a string_view does not promise to have.
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    auto* p = static_cast<WCHAR*>(GlobalLock(m));
    std::memcpy(p, text.data(), text.size() * sizeof(WCHAR));
    p[text.size()] = 0;
    GlobalUnlock(m);
    return m;
}

// A failed ASSERT_TRUE leaves only this helper; the test that called it goes on.
void putText(std::u16string_view text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, textBlock(text)));
    CloseClipboard();
}

std::u16string clipText() {
    std::u16string out;
    // A marker no test puts on the clipboard, so a failed open is not mistaken for empty text.
    if (!OpenClipboard(nullptr)) return u"<closed>";
    if (HGLOBAL m = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied while the clipboard is open, since the block may be freed by whoever
        // opens it next.
        out = static_cast<const WCHAR*>(GlobalLock(m));
        GlobalUnlock(m);
    }
    CloseClipboard();
    return out;
}

TEST(Clipboard, OneOpenerAtATimeAndOnlyWhileOpen) {
    SetLastError(0);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, textBlock(u"x")), nullptr) << "leaks nothing: refused before taking it";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    ASSERT_TRUE(OpenClipboard(nullptr));
    bool other = true;
    // A second thread is needed because the same thread would be allowed to open again; join makes
    // the result ready before it is read.
    std::thread([&] { other = OpenClipboard(nullptr) != FALSE; }).join();
    EXPECT_FALSE(other);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr) << "no delayed rendering";
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    putText(u"first");
    putText(u"second");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(clipText(), u"second");
}

class EditClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        edit = CreateWindowExW(0, u"Edit", u"12345", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override { DestroyWindow(edit); }
    std::u16string text() {
        WCHAR b[64];
        GetWindowTextW(edit, b, 64);
        return b;
    }
    HWND edit = nullptr;
};

TEST_F(EditClipboard, GetLineTakesItsSizeFromTheFirstWord) {
    // EM_GETLINE reads the buffer's first word as its capacity, here 3. The z units show how far
    // the control writes.
    WCHAR line[8] = {3, 0, 0, 0, u'z', u'z', u'z', u'z'};
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 3);
    EXPECT_EQ(std::u16string(line, 3), u"123");
    EXPECT_EQ(line[3], 0) << "the size word's second half, untouched";
    // Claims more than the buffer's 8 units, which works because the text has only 5.
    line[0] = 40;
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 5);
    EXPECT_EQ(line[5], u'z') << "no terminator is written";
}

TEST_F(EditClipboard, CutCopyPasteAndClear) {
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(clipText(), u"23");
    EXPECT_EQ(text(), u"12345");
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(text(), u"145");
    // The caret goes to the end of 145, so the pasted 23 gives 14523.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text(), u"14523");
    // Pasting stops at the line break: 67 replaces the selected 1 and 89 is dropped.
    putText(u"67\r\n89");
    SendMessageW(edit, EM_SETSEL, 0, 1);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text(), u"674523") << "one line only";
    SendMessageW(edit, EM_SETSEL, 0, 2);
    SendMessageW(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(text(), u"4523");
    // Four units are there already, so a limit of 6 leaves room for two of the thousand nines.
    // They land at position 0, where WM_CLEAR left the caret.
    SendMessageW(edit, EM_LIMITTEXT, 6, 0);
    putText(std::u16string(1000, u'9'));
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text(), u"994523") << "the limit holds, at the caret";
}

TEST_F(EditClipboard, APasswordIsNeverCopied) {
    // Known text is put there first, to show that the refused cut does not empty the clipboard
    // either.
    putText(u"kept");
    SendMessageW(edit, EM_SETPASSWORDCHAR, u'*', 0);
    // From 0 to -1 selects everything, so the cut would have something to take.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(clipText(), u"kept");
    EXPECT_EQ(text(), u"12345");
}

}  // namespace

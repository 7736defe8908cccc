// The smaller USER services: beeps, grayed strings, drawing outside the
// update region, tick counts on the message clock, last active pop-ups and
// threads sharing input.
#include "picture_test_support.h"

#include "dx/messagebox.h"
#include "dx/window_system.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/regions.h"
#include "win/sync.h"
#include "win/time.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Exercises small USER calls against state that outlives a single test: the list of recorded
// beeps, the message clock and the window surfaces. Tests that depend on such state reset it or
// settle it first, then compare exact values. Drawing is judged by reading pixels back, either
// from the memory bitmap in Page or from a window's surface. The input test runs a second thread
// that stays alive only until the checks on it are done.
TEST(MessageBeeps, EachIsRecordedAndABoxBeepsItsIcon) {
    // The record is compared as a whole list, so beeps left by earlier tests would make the
    // comparison fail.
    dx::resetMessageBoxes();
    EXPECT_TRUE(MessageBeep(0xFFFFFFFFu));
    EXPECT_TRUE(MessageBeep(MB_OK));
    // Each box is expected to add one beep with the value of its icon flag, after the two direct
    // calls.
    for (UINT icon : {MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK}) MessageBoxW(nullptr, u"t", u"c", icon);
    EXPECT_EQ(dx::heardMessageBeeps(),
              (std::vector<UINT>{0xFFFFFFFFu, MB_OK, MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK}));
    dx::resetMessageBoxes();
    EXPECT_TRUE(dx::heardMessageBeeps().empty());
}

// A white 32-bit DIB section selected into a memory DC.
struct Page {
    static constexpr int kWidth = 80, kHeight = 30;
    // Member initialisers run before the constructor body, so the DC exists by the time the bitmap
    // is created and selected into it.
    HDC dc = CreateCompatibleDC(nullptr);
    DWORD* bits = nullptr;
    HBITMAP bitmap = nullptr;
    Page() {
        BITMAPINFO info = dx::user::test::topDown(kWidth, kHeight);
        void* p = nullptr;
        // The pixel memory belongs to the bitmap, so bits is valid only until the destructor
        // deletes it.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<DWORD*>(p);
        SelectObject(dc, bitmap);
        for (int i = 0; i < kWidth * kHeight; ++i) bits[i] = 0xFFFFFF;
    }
    ~Page() {
        // The DC goes first because a bitmap still selected into a DC cannot be deleted.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Rows of 32-bit pixels have no padding, so at(3, 4) reads bits[4 * 80 + 3], which is
    // bits[323]. The mask drops the unused high byte.
    DWORD at(int x, int y) const { return bits[y * kWidth + x] & 0xFFFFFF; }
};

// Draws at the origin of the DC it is given; moving the text to its place on the page is left to
// GrayStringW.
BOOL drawDisabled(HDC dc, LPARAM data, int count) { return TextOutW(dc, 0, 0, reinterpret_cast<LPCWSTR>(data), count); }
BOOL refuse(HDC, LPARAM, int) { return FALSE; }

TEST(GrayStrings, EveryOtherPixelOfTheTextTakesTheBrush) {
    // With no procedure the data is itself the string, and the zero count and zero size ask
    // GrayStringW to measure it.
    struct Case {
        GRAYSTRINGPROC proc;
        int count;
        BOOL result;
    } cases[] = {{nullptr, 0, TRUE}, {drawDisabled, 8, TRUE}, {refuse, 8, FALSE}};
    for (const auto& c : cases) {
        // A fresh white page for each case keeps one case's pixels out of the next one's counts.
        Page page;
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        EXPECT_EQ(GrayStringW(page.dc, red, c.proc, reinterpret_cast<LPARAM>(u"Disabled"), c.count, 3, 4, c.proc ? 70 : 0, c.proc ? 20 : 0),
                  c.result);
        DeleteObject(red);
        int reds = 0, others = 0;
        for (int y = 0; y < Page::kHeight; ++y)
            for (int x = 0; x < Page::kWidth; ++x) {
                DWORD p = page.at(x, y);
                // The brush colour has red in its low byte, but a 32-bit DIB pixel has it in bits
                // 16 to 23, so red reads back as 0xFF0000.
                if (p == 0xFF0000) {
                    ++reds;
                    // The pattern is counted from the text's origin (3, 4): that pixel gives 0 and
                    // may be red, (4, 4) gives 1 and may not, (4, 5) gives 2 and may.
                    EXPECT_EQ((x - 3 + y - 4) % 2, 0) << "a half-tone: " << x << "," << y;
                } else if (p != 0xFFFFFF) {
                    ++others;
                }
            }
        EXPECT_EQ(others, 0) << "nothing of the text is drawn in its own ink";
        if (c.result) {
            // A loose lower bound, so that the test does not depend on the exact shapes of a
            // font's glyphs.
            EXPECT_GT(reds, 20);
        } else {
            EXPECT_EQ(reds, 0) << "a refusing procedure draws nothing";
        }
    }
    Page page;
    EXPECT_FALSE(GrayStringW(nullptr, nullptr, nullptr, reinterpret_cast<LPARAM>(u"x"), 0, 0, 0, 0, 0));
    EXPECT_FALSE(GrayStringW(page.dc, nullptr, nullptr, 0, 0, 0, 0, 0, 0));
}

TEST(UpdateRegions, DrawingOutsideThePaintLeavesTheUpdateRegion) {
    HWND window = CreateWindowExW(0, u"STATIC", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Settles the first paint, so that the rectangle invalidated next is the whole update region.
    UpdateWindow(window);
    RECT stale{10, 10, 30, 30};
    InvalidateRect(window, &stale, FALSE);
    HDC dc = GetDC(window);
    EXPECT_NE(ExcludeUpdateRgn(dc, window), ERROR);
    RECT all{0, 0, 100, 60};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The fill covers the full client area, so only the clipping set by ExcludeUpdateRgn can keep
    // (20, 20) from turning red.
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(window, dc);
    auto p = dx::user::test::surfacePixels(window);
    EXPECT_EQ(p.at(5, 5), 0xFF0000u);
    EXPECT_EQ(p.at(50, 40), 0xFF0000u);
    EXPECT_NE(p.at(20, 20), 0xFF0000u) << "the update region is left for WM_PAINT";
    EXPECT_EQ(ExcludeUpdateRgn(dc, reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFFF0))), ERROR);
    DestroyWindow(window);
}

TEST(MessageClockTicks, TickCountsAndSleepFollowTheMessageClockWhenAsked) {
    dx::followMessageClock(true);
    DWORD start = dx::messageClock();
    EXPECT_EQ(GetTickCount(), start);
    // Static because the timer callback must be a lambda without captures to convert to a function
    // pointer; it is cleared since it would survive a repeated run.
    static std::vector<UINT_PTR> fired;
    fired.clear();
    // Without a window the passed id is not used, so the returned one must be kept for the
    // comparison and for KillTimer.
    UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); });
    Sleep(250);
    EXPECT_EQ(GetTickCount(), start + 250);
    EXPECT_EQ(GetTickCount64(), static_cast<ULONGLONG>(start + 250));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // A period of 200 fits once into the 250 slept, so exactly one call is expected.
    EXPECT_EQ(fired, std::vector<UINT_PTR>{timer}) << "the sleep moved the clock past the timer";
    KillTimer(nullptr, timer);
    dx::followMessageClock(false);
    DWORD host = GetTickCount();
    Sleep(20);
    // Less than the 20 slept, because the host's tick count moves in coarse steps.
    EXPECT_GE(GetTickCount() - host, 15u) << "the host's clock again";
    EXPECT_EQ(dx::messageClock(), start + 250);
}

TEST(Popups, TheLastActivePopupIsTheOwnedWindowLastActive) {
    HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"STATIC", u"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetLastActivePopup(owner), owner) << "it owns nothing yet";
    HWND popup = CreateWindowExW(0, u"STATIC", u"popup", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, owner, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"STATIC", u"other", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, owner, nullptr, nullptr, nullptr);
    SetActiveWindow(popup);
    EXPECT_EQ(GetLastActivePopup(owner), popup);
    SetActiveWindow(owner);
    EXPECT_EQ(GetLastActivePopup(owner), popup) << "still the pop-up last active";
    SetActiveWindow(other);
    EXPECT_EQ(GetLastActivePopup(owner), other);
    EXPECT_EQ(GetLastActivePopup(other), other) << "an owned window answers itself";
    EXPECT_EQ(GetLastActivePopup(child), child);
    // The answer falls back to the owner itself, not to the other pop-up, which is still visible.
    ShowWindow(other, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(owner), owner) << "a hidden pop-up is not answered";
    // Destroying the owner also destroys its child and the pop-ups it owns, so they need no calls
    // of their own.
    DestroyWindow(owner);
    // Cleared so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(GetLastActivePopup(owner), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(ThreadInput, ThreadsWithQueuesAttachAndDetach) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue
    std::atomic<DWORD> worker{0};
    std::atomic<bool> stop{false};
    std::thread thread([&] {
        MSG m;
        // Peeking creates the thread's message queue, which AttachThreadInput requires of both
        // threads.
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
        // Stored only after the queue exists; the main thread waits for a nonzero id and so cannot
        // try to attach too early.
        worker = GetCurrentThreadId();
        while (!stop) Sleep(1);
    });
    while (!worker) Sleep(1);
    DWORD self = GetCurrentThreadId();
    EXPECT_FALSE(AttachThreadInput(self, self, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(AttachThreadInput(self, 0x7FFFFFF0u, TRUE)) << "no such thread";
    EXPECT_FALSE(AttachThreadInput(self, worker, FALSE)) << "not attached";
    EXPECT_TRUE(AttachThreadInput(self, worker, TRUE));
    EXPECT_TRUE(AttachThreadInput(self, worker, FALSE));
    EXPECT_FALSE(AttachThreadInput(self, worker, FALSE));
    // Must come before the join, or the worker would loop forever. The checks above use EXPECT, so
    // a failed one still reaches the join that std::thread needs before it is destroyed.
    stop = true;
    thread.join();
}

}  // namespace

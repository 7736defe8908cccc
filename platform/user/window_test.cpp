/*
 * Drives the window system through its Win32 calls and checks what the windows are told, in which
 * order, and what state is left. Most tests use a fixture whose window class records the messages
 * it receives in one global list under a mutex. A test creates windows, clears the list, acts, and
 * compares the list with the expected one. Queued messages move only when a test pumps them, and
 * timers move only when it advances the message clock. Hook tests keep lists of their own, which
 * are global too because a hook procedure carries no context, so each test clears them before use.
 */
#include "input_test_support.h"

#include "dx/window_system.h"
#include "win/bitmaps.h"
#include "win/commctrl.h"
#include "win/gdi_drawing.h"
#include "win/errors.h"
#include "win/sync.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The lParam is left out on purpose to note: for messages such as WM_NCCREATE it points at data
// that is good only during the call. The thread is the one the procedure ran on, not the sender's,
// which is what the cross-thread tests compare.
struct Record {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    DWORD thread;
};

// Every message any window of the recording class receives, in order.
std::mutex recordMutex;
// Filled from whichever thread runs the procedure, workers included, so it is guarded by
// recordMutex. It outlives each test, which is why SetUp empties it.
std::vector<Record> records;
// The window that destroys itself on WM_COMMAND. Null matches no window, so the branch is off
// until a test sets it, and TearDown turns it off again.
HWND destroyOnCommand = nullptr;

// Records first and acts afterwards, so a message stands in the list before any messages its
// handling causes. A WM_COMMAND that destroys the window is therefore listed ahead of the
// WM_DESTROY and WM_NCDESTROY it leads to.
LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        // The lock must end with this block. DestroyWindow and DefWindowProcW below can call this
        // procedure again on the same thread, and std::mutex may not be locked twice by one
        // thread.
        std::lock_guard lock(recordMutex);
        records.push_back({hwnd, message, wParam, GetCurrentThreadId()});
    }
    if (message == WM_COMMAND && hwnd == destroyOnCommand) {
        DestroyWindow(hwnd);
        // The window is gone, but this call goes on: its handle answers nothing.
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        // A value that DefWindowProcW would not give for WM_COMMAND, so a caller that gets 7 knows
        // this branch ran to its end after the window was destroyed.
        return 7;
    }
    // Gives the send tests an answer that depends on the argument: 21 comes back as 42. An answer
    // of 0 for a non-zero argument therefore means that the send failed.
    if (message == WM_USER + 5) return static_cast<LRESULT>(wParam * 2);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Returns a copy taken under the lock, so the caller may compare it while windows go on recording.
// It also works for a destroyed window, as the records keep the handle value and handles are not
// used twice.
std::vector<UINT> messagesOf(HWND hwnd) {
    std::lock_guard lock(recordMutex);
    std::vector<UINT> out;
    for (const Record& r : records)
        if (r.hwnd == hwnd) out.push_back(r.message);
    return out;
}

// Walks the records outside and the wanted messages inside, so the result keeps the order of
// arrival across different windows. The order of `only` has no effect, but a message listed there
// twice would come out twice.
std::vector<std::pair<HWND, UINT>> recorded(std::initializer_list<UINT> only) {
    std::lock_guard lock(recordMutex);
    std::vector<std::pair<HWND, UINT>> out;
    for (const Record& r : records)
        for (UINT m : only)
            if (r.message == m) out.emplace_back(r.hwnd, r.message);
    return out;
}

// Serves as the key a local class is registered under. Registering, creating and unregistering
// must all pass the same value, because the class is not found from another instance, as the class
// table test shows with 0x8000.
const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x7000));

// Registers the recording class before each test and removes it after, so that a test starts with
// an empty record list and no windows of the class. Windows should be made through make(), or
// added to `made`, or the class cannot be unregistered at the end.
class Windows : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = recordingProc;
        // Room for two pointer-sized values, at offsets 0 and sizeof(LONG_PTR). The window data
        // test uses the second one and then an index just past it.
        wc.cbWndExtra = 2 * sizeof(LONG_PTR);
        wc.hInstance = kInstance;
        wc.lpszClassName = u"Recorder";
        atom = RegisterClassExW(&wc);
        ASSERT_NE(atom, 0);
        std::lock_guard lock(recordMutex);
        records.clear();
    }
    // The order matters: the windows go first, because UnregisterClassW fails while the class
    // still has any, and the queue is emptied after that, so that messages caused by the
    // destruction go too.
    void TearDown() override {
        // Parents usually stand before their children here, and destroying a parent takes its
        // children along. The IsWindow check skips those already gone.
        for (HWND w : made)
            if (IsWindow(w)) DestroyWindow(w);
        MSG msg;
        // The messages are taken and dropped without dispatch. The tests share one thread and so
        // one queue, and anything left here would turn up in the next test's pump.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_TRUE(UnregisterClassW(u"Recorder", kInstance));
        destroyOnCommand = nullptr;
    }
    // The rectangle gives edges, not a size: the default {10, 20, 210, 170} makes a window 200
    // wide and 150 high. The id travels in the menu argument, which for a child window is its
    // control id. The class name is in lower case although it was registered as "Recorder", so
    // each call also relies on names being matched without case.
    HWND make(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0, RECT r = {10, 20, 210, 170}) {
        HWND w = CreateWindowExW(0, u"recorder", u"title", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), kInstance, nullptr);
        EXPECT_NE(w, nullptr);
        made.push_back(w);
        return w;
    }
    void clear() {
        std::lock_guard lock(recordMutex);
        records.clear();
    }
    ATOM atom = 0;
    std::vector<HWND> made;
};

TEST_F(Windows, CreationSendsItsMessagesInOrder) {
    HWND top = make();
    // WM_GETMINMAXINFO comes even before WM_NCCREATE for an overlapped window; the plain child
    // below gets none. The window lacks WS_VISIBLE, so no showing or activating messages follow.
    EXPECT_EQ(messagesOf(top), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    clear();
    HWND child = make(WS_CHILD, top, 42, {5, 6, 55, 36});
    EXPECT_EQ(messagesOf(child), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    // The parent hears of the child through this one message. Its wParam holds the event in the
    // low word and the child's id, 42, in the high word.
    ASSERT_EQ(messagesOf(top), (std::vector<UINT>{WM_PARENTNOTIFY}));
    EXPECT_EQ(records.back().wParam, static_cast<WPARAM>(MAKELONG(WM_CREATE, 42)));
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetDlgItem(top, 42), child);
    EXPECT_EQ(GetParent(child), top);
    WCHAR text[16];
    // The length counts the five letters of "title" without the terminating zero.
    EXPECT_EQ(GetWindowTextW(top, text, 16), 5);
    EXPECT_EQ(std::u16string(text), u"title");
}

// The whole list is compared, so one message more or fewer fails. WM_PAINT is not in it, since
// nothing has pumped the queue or asked for an update yet.
TEST_F(Windows, AVisibleWindowIsShownAndActivatedAfterItsCreation) {
    HWND top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    auto m = messagesOf(top);
    std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                               WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS};
    EXPECT_EQ(m, expected);
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
    EXPECT_TRUE(IsWindowVisible(top));
}

// The two messages run in opposite directions: each parent hears WM_DESTROY while its children
// still exist, and WM_NCDESTROY only after they have had theirs. Filtering to these two keeps
// other messages sent on the way out of the comparison.
TEST_F(Windows, DestructionGoesDownWithWmDestroyAndBackUpWithWmNcDestroy) {
    HWND top = make();
    HWND child = make(WS_CHILD, top, 1);
    HWND grandchild = make(WS_CHILD, child, 2);
    clear();
    ASSERT_TRUE(DestroyWindow(top));
    auto order = recorded({WM_DESTROY, WM_NCDESTROY});
    std::vector<std::pair<HWND, UINT>> expected{{top, WM_DESTROY},         {child, WM_DESTROY},   {grandchild, WM_DESTROY},
                                                {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND w : {top, child, grandchild}) EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, AWindowDestroyedInItsOwnHandlerLivesUntilTheHandlerReturns) {
    HWND top = make();
    destroyOnCommand = top;
    clear();
    // The send runs the procedure directly, and that destroys the window in mid-call. The 7 can
    // come back only if the window's object outlasts its handle, which callProcedure ensures by
    // holding a shared pointer.
    EXPECT_EQ(SendMessageW(top, WM_COMMAND, 1, 0), 7);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(messagesOf(top), (std::vector<UINT>{WM_COMMAND, WM_DESTROY, WM_NCDESTROY}));
    // The same through the queue.
    HWND other = make();
    destroyOnCommand = other;
    ASSERT_TRUE(PostMessageW(other, WM_COMMAND, 2, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // DispatchMessageW hands back the procedure's result, even though the handle in the message
    // has become invalid by the time it returns.
    EXPECT_EQ(DispatchMessageW(&msg), 7);
    EXPECT_FALSE(IsWindow(other));
}

// A handle that was reused would let a late caller reach a stranger's window. Twenty new windows
// are made after the first has gone, and none may take its value.
TEST_F(Windows, StaleHandlesAreNeverReusedAndAnswerInvalidHandle) {
    HWND first = make();
    ASSERT_TRUE(DestroyWindow(first));
    for (int i = 0; i < 20; ++i) {
        HWND next = make();
        EXPECT_NE(next, first);
        // Below 0x80000000 the top bit of the low 32 is clear, so a handle kept in a signed 32-bit
        // value widens back to the same handle.
        EXPECT_LT(reinterpret_cast<UINT_PTR>(next), 0x80000000u);
    }
    // The error is reset before each checked call, because a call that succeeds need not clear it
    // and an old code could pass for a new one.
    SetLastError(0);
    EXPECT_FALSE(IsWindow(first));
    // A live window would answer 1 * 2 = 2, so 0 shows that the procedure was not reached.
    EXPECT_EQ(SendMessageW(first, WM_USER + 5, 1, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(first, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    RECT r;
    EXPECT_FALSE(GetWindowRect(first, &r));
    EXPECT_EQ(SetWindowLongPtrW(first, GWLP_USERDATA, 5), 0);
}

TEST_F(Windows, TheClassTableFollowsItsErrors) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = u"RECORDER";
    SetLastError(0);
    // The name differs from the fixture's only in case and the instance is the same, so it counts
    // as a duplicate.
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    HWND w = make();
    SetLastError(0);
    // One live window is enough to block this. The same call succeeds in TearDown once the windows
    // have been destroyed.
    EXPECT_FALSE(UnregisterClassW(u"Recorder", kInstance));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(u"NoSuchClass", kInstance));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    // A local class is the instance's own; a global one is found from any instance.
    auto other = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x8000));
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"Recorder", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, other, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    wc.lpszClassName = u"GlobalRecorder";
    wc.style = CS_GLOBALCLASS;
    ATOM global = RegisterClassExW(&wc);
    ASSERT_NE(global, 0);
    // The class is named by its atom and asked for from an instance that did not register it. Both
    // work because CS_GLOBALCLASS lifts the tie to the instance that failed for "Recorder" just
    // above.
    HWND g = CreateWindowExW(0, MAKEINTRESOURCEW(global), nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, other, nullptr);
    EXPECT_NE(g, nullptr);
    WCHAR name[32];
    EXPECT_EQ(GetClassNameW(g, name, 32), 14);
    EXPECT_EQ(std::u16string(name), u"GlobalRecorder");
    // This window was not made through make(), so it is destroyed here; otherwise the
    // unregistering on the next line would fail.
    DestroyWindow(g);
    EXPECT_TRUE(UnregisterClassW(u"globalrecorder", kInstance));
}

TEST_F(Windows, WindowDataHoldsPointerSizedExtraBytesAndChecksItsIndex) {
    HWND w = make();
    // Wider than 32 bits, so a store that kept only the low half would be noticed when the value
    // is read back.
    LONG_PTR big = static_cast<LONG_PTR>(0x123456789abcLL);
    // The setter returns the value that was there before; 0 shows that extra bytes start out
    // cleared.
    EXPECT_EQ(SetWindowLongPtrW(w, static_cast<int>(sizeof(LONG_PTR)), big), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, static_cast<int>(sizeof(LONG_PTR))), big);
    SetLastError(0);
    // With 8-byte pointers the window has 16 extra bytes. A read at 9 would end at 17, one past
    // the end, so it is refused rather than cut short.
    EXPECT_EQ(GetWindowLongPtrW(w, static_cast<int>(sizeof(LONG_PTR)) + 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 99);
    clear();
    SetWindowLongW(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
    // Changing the style sends this pair and nothing else: the window is not moved, and its client
    // area is not worked out again until SetWindowPos is asked to.
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)), WS_POPUP | WS_BORDER);
    // Properties by name without case, and by atom.
    EXPECT_TRUE(SetPropW(w, u"Data", reinterpret_cast<HANDLE>(5)));
    EXPECT_TRUE(SetPropW(w, MAKEINTRESOURCEW(3), reinterpret_cast<HANDLE>(6)));
    EXPECT_EQ(GetPropW(w, u"DATA"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropW(w, MAKEINTRESOURCEW(3)), reinterpret_cast<HANDLE>(6));
    EXPECT_EQ(RemovePropW(w, u"data"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropW(w, u"Data"), nullptr);
}

// Alters wParam and passes the message on through DefSubclassProc, so the effect of each link in
// the chain shows in the final answer. The last link is recordingProc, which doubles what arrives.
LRESULT addOne(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_USER + 5) return DefSubclassProc(hwnd, message, wParam + 1, lParam);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}
LRESULT addTen(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_USER + 5) return DefSubclassProc(hwnd, message, wParam + 10, lParam);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

TEST_F(Windows, SubclassesMayBeRemovedOutOfOrder) {
    HWND w = make();
    // Kept to show that the window has its own procedure back once the last subclass is removed.
    auto original = GetWindowLongPtrW(w, GWLP_WNDPROC);
    ASSERT_TRUE(SetWindowSubclass(w, addOne, 1, 0));
    ASSERT_TRUE(SetWindowSubclass(w, addTen, 2, 0));
    EXPECT_EQ(SendMessageW(w, WM_USER + 5, 0, 0), 22);  // (0 + 10 + 1) * 2
    ASSERT_TRUE(RemoveWindowSubclass(w, addOne, 1));     // the older one first
    // With addOne gone, only addTen is left in front of the procedure: (0 + 10) * 2 = 20. Taking
    // out the older link must not break the newer one's way to the window.
    EXPECT_EQ(SendMessageW(w, WM_USER + 5, 0, 0), 20);
    EXPECT_FALSE(RemoveWindowSubclass(w, addOne, 1));
    ASSERT_TRUE(RemoveWindowSubclass(w, addTen, 2));
    EXPECT_EQ(SendMessageW(w, WM_USER + 5, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), original);
}

TEST_F(Windows, AMessagePostedFromAWorkerIsDispatchedOnTheWindowsThread) {
    HWND w = make();
    std::thread worker([&] { EXPECT_TRUE(PostMessageW(w, WM_USER + 1, 17, 0)); });
    // Joining first means the message is already queued, so GetMessageW below has something to
    // return and does not wait.
    worker.join();
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.wParam, 17u);
    clear();
    DispatchMessageW(&msg);
    // Taken only after the dispatch, because recordingProc locks the same mutex on this thread.
    std::lock_guard lock(recordMutex);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].thread, GetCurrentThreadId());
}

// The worker stays blocked in SendMessageW until this thread looks at its queue, so the pump has
// to run before the join; the other way round, both would wait for ever. GetMessageW handles the
// sent message inside itself and does not return it. The posted WM_USER + 2 follows the answer and
// ends the loop.
TEST_F(Windows, SendMessageAcrossThreadsRunsOnTheReceiversThread) {
    HWND w = make();
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        answer = SendMessageW(w, WM_USER + 5, 21, 0);
        PostMessageW(w, WM_USER + 2, 0, 0);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != WM_USER + 2) DispatchMessageW(&msg);
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    std::lock_guard lock(recordMutex);
    for (const Record& r : records) {
        if (r.message == WM_USER + 5) {
            EXPECT_EQ(r.thread, GetCurrentThreadId());
        }
    }
}

// The window belongs to the worker, which sleeps on a condition variable and never pumps. The send
// can end only by its time limit.
TEST_F(Windows, SendMessageTimeoutToAThreadThatNeverPumpsReturnsInTime) {
    std::mutex m;
    std::condition_variable cv;
    bool created = false, release = false;
    HWND target = nullptr;
    std::thread worker([&] {
        HWND w = CreateWindowExW(0, u"Recorder", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, kInstance, nullptr);
        std::unique_lock lock(m);
        target = w;
        created = true;
        cv.notify_all();
        // Waiting gives up the mutex, which lets the test thread see `created` and later set
        // `release`. The predicate keeps a stray wake-up from ending the wait early.
        cv.wait(lock, [&] { return release; });  // never looks at its queue
        DestroyWindow(w);
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return created; });
    }
    auto start = std::chrono::steady_clock::now();
    DWORD_PTR result = 99;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(target, WM_USER + 5, 1, 0, SMTO_NORMAL, 100, &result), 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // The limit was 100 ms; 90 leaves room for rounding between clocks. The upper bound is wide so
    // that a busy machine does not fail the test, yet a send that never gives up still would.
    EXPECT_GE(elapsed, std::chrono::milliseconds(90));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    {
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    }
    worker.join();
    // WM_USER + 5 is missing from the list: the message that timed out was not delivered later
    // either, not even while the worker destroyed its window. The join above makes the list final
    // before it is read.
    EXPECT_TRUE(messagesOf(target) == (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                                                         WM_MOVE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Windows, SendNotifyMessageDoesNotWaitAndBroadcastReachesEveryTopLevelWindow) {
    HWND a = make();
    HWND b = make();
    UINT registered = RegisterWindowMessageW(u"Dorvax.TestMessage");
    // Registered messages start at 0xC000, above the WM_USER and WM_APP ranges, so they cannot
    // collide with the numbers used directly in these tests.
    EXPECT_GE(registered, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"DORVAX.testmessage"), registered);
    clear();
    // Both windows belong to this thread, so the broadcast has reached them by the time the call
    // returns, once each.
    SendMessageW(HWND_BROADCAST, registered, 3, 0);
    EXPECT_EQ(messagesOf(a), (std::vector<UINT>{registered}));
    EXPECT_EQ(messagesOf(b), (std::vector<UINT>{registered}));
    clear();
    std::thread worker([&] { EXPECT_TRUE(SendNotifyMessageW(a, WM_USER + 3, 0, 0)); });
    worker.join();  // returned without this thread handling it
    EXPECT_TRUE(messagesOf(a).empty());
    MSG msg;
    // False, because a sent message is never handed out as a queued one. Looking at the queue is
    // still what runs it, as the next line shows.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // handled while looking
    EXPECT_EQ(messagesOf(a), (std::vector<UINT>{WM_USER + 3}));
}

// The quit request is kept as a flag on the thread's queue, not as a queued message. That is why
// WM_USER, posted after it, still comes out first. GetMessageW then returns false for WM_QUIT,
// with the exit code 3 in wParam.
TEST_F(Windows, QuitComesAfterPostedMessages) {
    HWND w = make();
    PostQuitMessage(3);
    PostMessageW(w, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

// The clock is moved by hand, so the test needs no sleeping and the edge is exact: nothing at 99
// ms, due at 100.
TEST_F(Windows, TimersFireOnTheMessageClock) {
    HWND w = make();
    ASSERT_TRUE(SetTimer(w, 5, 100, nullptr));
    MSG msg;
    dx::advanceMessageClock(99);
    EXPECT_FALSE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    dx::advanceMessageClock(1);
    ASSERT_TRUE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    // A late timer fires once, not once for every period missed.
    dx::advanceMessageClock(1000);
    // Ten periods of 100 ms pass in one step, yet only one message is waiting, and the second look
    // finds none.
    EXPECT_TRUE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(KillTimer(w, 5));
    dx::advanceMessageClock(1000);
    EXPECT_FALSE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(Windows, InvalidAreasArePaintedOnceThroughBeginPaint) {
    HWND w = make(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 100, 80});
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // the first paint
    // Starts from a window with nothing to paint, so the update area seen below comes from
    // InvalidateRect alone.
    EXPECT_FALSE(PeekMessageW(&msg, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    RECT area{10, 10, 30, 20};
    InvalidateRect(w, &area, TRUE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &area));
    // Peeking does not use up the paint request. It stands as long as the update area is not
    // empty, and BeginPaint is what empties it, as the peek after EndPaint confirms.
    ASSERT_TRUE(PeekMessageW(&msg, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &area));
    EXPECT_EQ(WindowFromDC(dc), w);
    EndPaint(w, &ps);
    EXPECT_FALSE(PeekMessageW(&msg, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    InvalidateRect(w, nullptr, FALSE);
    clear();
    // Sends WM_PAINT straight to the procedure without the queue. The area was marked with erase
    // FALSE, so no WM_ERASEBKGND comes with it.
    UpdateWindow(w);
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(Windows, PositionsZOrderAndDeferredMoves) {
    HWND parent = make(WS_POPUP, nullptr, 0, {100, 100, 400, 300});
    HWND a = make(WS_CHILD | WS_VISIBLE, parent, 1, {0, 0, 10, 10});
    HWND b = make(WS_CHILD | WS_VISIBLE, parent, 2, {20, 0, 30, 10});
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);  // creation order is z-order
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    // The two flags make the zero position and size count for nothing; only the z-order changes.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), b);
    clear();
    ASSERT_TRUE(SetWindowPos(a, nullptr, 5, 6, 50, 40, SWP_NOZORDER));
    // Both size and place change here, so the client area is worked out again between the two
    // position messages, and WM_SIZE and WM_MOVE follow. SWP_NOZORDER keeps the null second
    // argument from being read as a place in the z-order.
    EXPECT_EQ(messagesOf(a), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    RECT r;
    GetWindowRect(a, &r);
    // The window was placed in its parent's client coordinates, but GetWindowRect answers for the
    // screen: 100 + 5 = 105 on the left, and 105 + 50 = 155 on the right.
    EXPECT_EQ(r.left, 105);
    EXPECT_EQ(r.top, 106);
    EXPECT_EQ(r.right, 155);
    POINT pt{0, 0};
    ClientToScreen(a, &pt);
    EXPECT_EQ(pt.x, 105);
    HDWP dwp = BeginDeferWindowPos(2);
    dwp = DeferWindowPos(dwp, a, nullptr, 1, 1, 5, 5, SWP_NOZORDER);
    dwp = DeferWindowPos(dwp, b, nullptr, 2, 2, 6, 6, SWP_NOZORDER);
    ASSERT_TRUE(EndDeferWindowPos(dwp));
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, 102);
    EXPECT_EQ(r.right, 108);
    // Ending the batch uses up its handle, so a second call is refused and the windows are not
    // moved again.
    EXPECT_FALSE(EndDeferWindowPos(dwp));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DWP_HANDLE));
}

// A mirrored window's client x runs from its right edge: its children sit
// mirrored on the screen, points map through that edge, a two-point rectangle
// stays ordered, and its children are mirrored too unless it forbids that.
TEST_F(Windows, AMirroredWindowPlacesAndMapsFromItsRightEdge) {
    // Like make(), but with an extended style, which must be there at creation for the layout to
    // be inherited. It adds the window to `made`, so TearDown destroys it.
    auto made2 = [&](DWORD ex, DWORD style, HWND parent, RECT r) {
        HWND w = CreateWindowExW(ex, u"recorder", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                 nullptr, kInstance, nullptr);
        EXPECT_NE(w, nullptr);
        made.push_back(w);
        return w;
    };
    HWND top = made2(WS_EX_LAYOUTRTL, WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 400, 300});
    HWND child = made2(0, WS_CHILD | WS_VISIBLE, top, {10, 20, 60, 40});
    EXPECT_TRUE(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);  // inherited
    RECT r;
    GetWindowRect(child, &r);
    // The parent's client is 300 wide and starts at 100. The child's 10 to 60 turns into 300 - 60
    // = 240 to 300 - 10 = 290, which is 340 to 390 on the screen. Only x is turned round; the top
    // is 100 + 20.
    EXPECT_EQ(r.left, 400 - 60);
    EXPECT_EQ(r.right, 400 - 10);
    EXPECT_EQ(r.top, 120);
    POINT pt{10, 5};
    ClientToScreen(top, &pt);
    EXPECT_EQ(pt.x, 390);
    EXPECT_EQ(pt.y, 105);
    ScreenToClient(top, &pt);
    EXPECT_EQ(pt.x, 10);
    POINT corners[2] = {{0, 0}, {50, 20}};  // the child's client rectangle
    MapWindowPoints(child, nullptr, corners, 2);
    // The child's x 0 lies at its right edge, 390 on the screen, and its x 50 at 340. Mapped one
    // by one the points would come out as 390 and 340; a call with exactly two points is taken as
    // a rectangle and its sides are swapped back into order.
    EXPECT_EQ(corners[0].x, 340);  // mirrored twice over the screen: still left to right
    EXPECT_EQ(corners[1].x, 390);
    POINT inTop[2] = {{0, 0}, {50, 20}};
    MapWindowPoints(child, top, inTop, 2);  // both mirrored: the child's place as given
    EXPECT_EQ(inTop[0].x, 10);
    EXPECT_EQ(inTop[1].x, 60);
    EXPECT_EQ(WindowFromPoint(POINT{345, 125}), child);
    // An unmirrored child would cover 110 to 160, so this point would hit it if the layout were
    // ignored.
    EXPECT_NE(WindowFromPoint(POINT{115, 125}), child);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    INPUT click[] = {dx::user::test::mouseInput({345, 125}, MOUSEEVENTF_LEFTDOWN),
                     dx::user::test::mouseInput({345, 125}, MOUSEEVENTF_LEFTUP)};
    ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2u);
    ASSERT_TRUE(PeekMessageW(&msg, child, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    // The child's right edge is at 390 on the screen, so a click at 345 is 390 - 345 = 45 in its
    // client. The y is not mirrored: 125 - 120 = 5.
    EXPECT_EQ(static_cast<short>(LOWORD(msg.lParam)), 45) << "the mouse's client x runs from the right edge too";
    EXPECT_EQ(static_cast<short>(HIWORD(msg.lParam)), 5);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Empties the parent's update area, so what GetUpdateRect reports next was added by the move
    // alone.
    ValidateRect(top, nullptr);
    SetWindowPos(child, nullptr, 100, 20, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    RECT left{};
    GetUpdateRect(top, &left, FALSE);
    EXPECT_EQ(left.left, 300 - 60) << "the place the child left is drawn again where it was on the screen";
    EXPECT_EQ(left.right, 300 - 10);
    // WS_EX_NOINHERITLAYOUT works one level down: this window still takes the layout from its
    // parent, but its own child does not take it from it.
    HWND plain = made2(WS_EX_NOINHERITLAYOUT, WS_CHILD | WS_VISIBLE, child, {0, 0, 5, 5});
    HWND below = made2(0, WS_CHILD, plain, {0, 0, 2, 2});
    EXPECT_TRUE(GetWindowLongW(plain, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_FALSE(GetWindowLongW(below, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    // The same rectangles without mirroring, for comparison: the child's left edge is simply 100 +
    // 10 = 110.
    HWND unmirrored = made2(0, WS_POPUP, nullptr, {100, 100, 400, 300});
    HWND ltrChild = made2(0, WS_CHILD, unmirrored, {10, 20, 60, 40});
    EXPECT_FALSE(GetWindowLongW(ltrChild, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    GetWindowRect(ltrChild, &r);
    EXPECT_EQ(r.left, 110);
}

// A mirrored window's DC is mirrored about its client area: what it draws
// at its client's left lands at the client's right on the surface, beside
// where the window system put its children. Its frame's DC is not mirrored,
// nor is the DC of a child that does not inherit the layout.
TEST_F(Windows, AMirroredWindowsDcDrawsFromItsRightEdge) {
    HWND top = make(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 60, 40});
    // Set after creation, because make() passes no extended style. The client is 60 wide without a
    // border, so surface x is 60 minus client x.
    SetWindowLongW(top, GWL_EXSTYLE, WS_EX_LAYOUTRTL);
    HWND child = make(WS_CHILD | WS_VISIBLE, top, 1, {10, 5, 30, 25});
    SetWindowLongW(child, GWL_EXSTYLE, WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT);
    HWND grandchild = make(WS_CHILD | WS_VISIBLE, child, 2, {0, 0, 4, 4});
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetLayout(dc), LAYOUT_RTL);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT band{0, 0, 4, 40};
    FillRect(dc, &band, red);
    ReleaseDC(top, dc);
    HDC inner = GetDC(child);
    EXPECT_EQ(GetLayout(inner), LAYOUT_RTL);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT spot{0, 0, 2, 2};
    FillRect(inner, &spot, blue);
    ReleaseDC(child, inner);
    HDC below = GetDC(grandchild);
    EXPECT_EQ(GetLayout(below), 0u) << "WS_EX_NOINHERITLAYOUT on its parent";
    ReleaseDC(grandchild, below);
    HDC frame = GetWindowDC(top);
    EXPECT_EQ(GetLayout(frame), 0u);
    // The frame DC reads the surface's pixels as they lie.
    EXPECT_EQ(GetPixel(frame, 59, 10) & 0xffffff, static_cast<COLORREF>(RGB(255, 0, 0)));
    EXPECT_EQ(GetPixel(frame, 56, 10) & 0xffffff, static_cast<COLORREF>(RGB(255, 0, 0)));
    EXPECT_NE(GetPixel(frame, 55, 10) & 0xffffff, static_cast<COLORREF>(RGB(255, 0, 0)));
    EXPECT_NE(GetPixel(frame, 0, 10) & 0xffffff, static_cast<COLORREF>(RGB(255, 0, 0)));
    // The child lies at 60 - 30 .. 60 - 10; its client's first two pixels at its right.
    EXPECT_EQ(GetPixel(frame, 49, 5) & 0xffffff, static_cast<COLORREF>(RGB(0, 0, 255)));
    EXPECT_EQ(GetPixel(frame, 48, 6) & 0xffffff, static_cast<COLORREF>(RGB(0, 0, 255)));
    EXPECT_NE(GetPixel(frame, 47, 5) & 0xffffff, static_cast<COLORREF>(RGB(0, 0, 255)));
    ReleaseDC(top, frame);
    // What is still to paint counts from the right edge too: ExcludeUpdateRgn
    // leaves the mirrored place alone.
    ValidateRect(top, nullptr);
    // Client x 0 to 10 is surface 50 to 60. The fill below covers the full width, so only the
    // excluded part may stay as it was: 55 is not blue, while 49 and 5 are.
    RECT pending{0, 30, 10, 40};
    InvalidateRect(top, &pending, FALSE);
    HDC again = GetDC(top);
    EXPECT_NE(ExcludeUpdateRgn(again, top), ERROR);
    RECT all{0, 30, 60, 40};
    FillRect(again, &all, blue);
    ReleaseDC(top, again);
    frame = GetWindowDC(top);
    EXPECT_NE(GetPixel(frame, 55, 35) & 0xffffff, static_cast<COLORREF>(RGB(0, 0, 255))) << "still to paint";
    EXPECT_EQ(GetPixel(frame, 49, 35) & 0xffffff, static_cast<COLORREF>(RGB(0, 0, 255)));
    EXPECT_EQ(GetPixel(frame, 5, 35) & 0xffffff, static_cast<COLORREF>(RGB(0, 0, 255)));
    ReleaseDC(top, frame);
    DeleteObject(red);
    DeleteObject(blue);
}

// A mirrored window's own bars: the vertical one at its left, the
// horizontal one starting at its right, where its left arrow moves it on.
TEST_F(Windows, AMirroredWindowsOwnBarsStartAtItsRight) {
    // Runs the same steps for a plain and a mirrored window, with the click at the same end of the
    // bar both times, so any difference in the outcome comes from the layout.
    for (DWORD ex : {DWORD{0}, DWORD{WS_EX_LAYOUTRTL}}) {
        SCOPED_TRACE(ex);
        HWND w = make(WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, nullptr, 0, {0, 0, 200, 100});
        SetWindowLongW(w, GWL_EXSTYLE, static_cast<LONG>(ex));
        // The style was changed after creation, so SWP_FRAMECHANGED is needed to have the client
        // area worked out again with the vertical bar on its new side. Nothing else about the
        // window changes.
        SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
        SetScrollInfo(w, SB_HORZ, &info, TRUE);
        SetScrollInfo(w, SB_VERT, &info, TRUE);
        UpdateWindow(w);
        RECT client;
        GetClientRect(w, &client);
        RECT onScreen = client;
        MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
        const bool mirrored = ex != 0;
        // The window's left edge is at 0, so its client starts further right only when the
        // vertical bar lies before it.
        EXPECT_EQ(onScreen.left > 0, mirrored) << "the vertical bar at the left";
        clear();
        // Just below the client area is the horizontal bar, and four pixels in from its left end
        // is the arrow there.
        const int y = onScreen.bottom + 4;
        INPUT click[] = {dx::user::test::mouseInput({onScreen.left + 4, y}, MOUSEEVENTF_LEFTDOWN),
                         dx::user::test::mouseInput({onScreen.left + 4, y}, MOUSEEVENTF_LEFTUP)};
        ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2u);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::vector<WPARAM> codes;
        {
            std::lock_guard lock(recordMutex);
            for (const Record& r : records)
                if (r.hwnd == w && r.message == WM_HSCROLL) codes.push_back(LOWORD(r.wParam));
        }
        ASSERT_FALSE(codes.empty());
        // The left end of a mirrored bar is its far end, so the arrow there moves the position on
        // instead of back. Only the first code is checked, as others may follow when the button
        // goes up.
        EXPECT_EQ(codes.front(), static_cast<WPARAM>(mirrored ? SB_LINERIGHT : SB_LINELEFT));
        DestroyWindow(w);
    }
}

// The list is cleared after the first SetFocus and SetCapture, so it holds only what the change
// from one child to the other sends: the one that loses the focus or the capture is told.
TEST_F(Windows, FocusAndCaptureTellTheWindowsTheyLeave) {
    HWND top = make(WS_POPUP | WS_VISIBLE);
    HWND a = make(WS_CHILD | WS_VISIBLE, top, 1);
    HWND b = make(WS_CHILD | WS_VISIBLE, top, 2);
    SetFocus(a);
    clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(messagesOf(a), (std::vector<UINT>{WM_KILLFOCUS}));
    EXPECT_EQ(messagesOf(b), (std::vector<UINT>{WM_SETFOCUS}));
    EXPECT_EQ(GetFocus(), b);
    SetCapture(a);
    clear();
    SetCapture(b);
    EXPECT_EQ(messagesOf(a), (std::vector<UINT>{WM_CAPTURECHANGED}));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // Hiding the focus window gives the focus to its parent.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetFocus(), top);
}

std::vector<std::pair<int, WPARAM>> hookCalls;
// A return value other than 0 discards the message, so the reader of the queue never sees X. The
// call is recorded before that, which lets the test see swallowed keys as well.
LRESULT CALLBACK keyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    hookCalls.emplace_back(code, wParam);
    if (wParam == 'X') return 1;  // swallowed
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INPUT key(WORD vk, bool up) { return dx::user::test::keyInput(vk, up); }

TEST_F(Windows, KeysReachTheFocusThroughTheKeyboardHooksAndSetTheKeyState) {
    HWND w = make(WS_POPUP | WS_VISIBLE);
    SetFocus(w);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    hookCalls.clear();
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, keyboardHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    INPUT inputs[] = {key('X', false), key('X', true), key('A', false)};
    ASSERT_EQ(SendInput(3, inputs, sizeof(INPUT)), 3u);
    // Injecting a key does not change what GetKeyState reports. That state follows the messages
    // taken from the queue, so A counts as down only after the peek below has removed its
    // WM_KEYDOWN.
    EXPECT_FALSE(GetKeyState('A') & 0x8000);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_TRUE(GetKeyState('A') & 0x8000);
    // Puts the character in the queue as a message of its own, which the next peek finds. Shift is
    // not down, so the key 'A' gives a small 'a'.
    EXPECT_TRUE(TranslateMessage(&msg));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
    std::vector<std::pair<int, WPARAM>> expected{{HC_ACTION, 'X'}, {HC_ACTION, 'X'}, {HC_ACTION, 'A'}};
    EXPECT_EQ(hookCalls, expected);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
    // The key state is shared by the whole process, so A is released and the message taken;
    // otherwise it would still count as down in later tests.
    INPUT up = key('A', true);
    SendInput(1, &up, sizeof(INPUT));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_FALSE(GetKeyState('A') & 0x8000);
}

// A copy of the values the tests need, since the structure a hook is given is only good during the
// call.
struct MouseHookCall {
    int code;
    UINT message;
    POINT pt;
    HWND hwnd;
    UINT hit;
};
std::vector<MouseHookCall> mouseHookCalls;
LRESULT CALLBACK mouseHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    mouseHookCalls.push_back({code, static_cast<UINT>(wParam), info->pt, info->hwnd, info->wHitTestCode});
    if (wParam == WM_RBUTTONDOWN) return 1;  // swallowed
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
int outerMouseHookCalls = 0;
LRESULT CALLBACK outerMouseHook(int code, WPARAM wParam, LPARAM lParam) {
    ++outerMouseHookCalls;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Windows, MouseMessagesPassTheMouseHooksWhichMayDiscardThem) {
    HWND w = make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{100, 100, 300, 300});
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    mouseHookCalls.clear();
    outerMouseHookCalls = 0;
    // Despite the names, `outer` is installed second and so runs first. It passes each call on to
    // `inner`, which is why the two counts must be equal at the end.
    HHOOK inner = SetWindowsHookExW(WH_MOUSE, mouseHook, nullptr, GetCurrentThreadId());
    HHOOK outer = SetWindowsHookExW(WH_MOUSE, outerMouseHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(inner && outer);
    INPUT inputs[] = {dx::user::test::mouseInput({150, 160}, MOUSEEVENTF_RIGHTDOWN),
                      dx::user::test::mouseInput({150, 160}, MOUSEEVENTF_LEFTDOWN)};
    ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
    ASSERT_TRUE(PeekMessageW(&msg, w, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    ASSERT_FALSE(mouseHookCalls.empty());
    // Looking without removing also runs the hook, but with HC_NOREMOVE. The same click is
    // reported again with HC_ACTION when the loop below takes it.
    EXPECT_EQ(mouseHookCalls.back().code, HC_NOREMOVE);
    std::vector<UINT> taken;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) taken.push_back(msg.message);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), WM_RBUTTONDOWN), 0) << "the hook swallowed it";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), WM_LBUTTONDOWN), 1);
    // Searched for by message and code instead of by position, because the hook has also heard the
    // peek and may have heard other mouse messages.
    const auto left = std::find_if(mouseHookCalls.begin(), mouseHookCalls.end(),
                                   [](const MouseHookCall& c) { return c.message == WM_LBUTTONDOWN && c.code == HC_ACTION; });
    ASSERT_NE(left, mouseHookCalls.end());
    EXPECT_EQ(left->pt.x, 150);
    EXPECT_EQ(left->pt.y, 160);
    EXPECT_EQ(left->hwnd, w);
    EXPECT_EQ(left->hit, static_cast<UINT>(HTCLIENT));
    EXPECT_EQ(outerMouseHookCalls, static_cast<int>(mouseHookCalls.size())) << "the newest hook runs first, then the chain";
    EXPECT_TRUE(UnhookWindowsHookEx(outer));
    EXPECT_TRUE(UnhookWindowsHookEx(inner));
    // Lets go of both buttons, whose state would otherwise stay down for the tests after this one.
    // The hooks are already gone, so nothing is swallowed.
    INPUT up[] = {dx::user::test::mouseInput({150, 160}, MOUSEEVENTF_LEFTUP),
                  dx::user::test::mouseInput({150, 160}, MOUSEEVENTF_RIGHTUP)};
    SendInput(2, up, sizeof(INPUT));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

std::vector<std::pair<WPARAM, UINT>> messageHookCalls;
// lParam points at the message about to be returned, so writing to it changes what the caller
// gets. The entry is recorded before the change and shows what was in the queue.
LRESULT CALLBACK messageHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    messageHookCalls.emplace_back(wParam, msg->message);
    if (msg->message == WM_USER + 1) msg->message = WM_USER + 2;  // a hook may change the message
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Windows, GetAndPeekMessageHandTheirMessageToTheMessageHooks) {
    HWND w = make(WS_POPUP);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    messageHookCalls.clear();
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, messageHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostMessageW(w, WM_USER + 3, 0, 0);
    // The hook changes only the copy handed out; the queue keeps WM_USER + 1. That is why the hook
    // meets the same number again when GetMessageW removes the message.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "an empty queue calls no hook";
    const std::vector<std::pair<WPARAM, UINT>> expected{
        {PM_NOREMOVE, WM_USER + 1}, {PM_REMOVE, WM_USER + 1}, {PM_REMOVE, WM_USER + 3}};
    EXPECT_EQ(messageHookCalls, expected);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    PostMessageW(w, WM_USER + 1, 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u) << "unhooked";
    EXPECT_EQ(messageHookCalls.size(), 3u);
    EXPECT_EQ(SetWindowsHookExW(10 /* WH_SHELL */, messageHook, nullptr, GetCurrentThreadId()), nullptr) << "a kind not built";
}

TEST(WindowMetrics, AreTheClassicLookAt96Dpi) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
    RECT r{0, 0, 100, 50};
    // The top grows by the 3-pixel frame and the 19-pixel caption, 22 in all; the left side by the
    // frame alone.
    AdjustWindowRectEx(&r, WS_CAPTION | WS_SYSMENU, FALSE, 0);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, -22);
}

TEST(WindowImages, StockIconsAndCursorsAreSharedAndSized) {
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), icon);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(arrow, &info));
    EXPECT_FALSE(info.fIcon);
    // Asked for without LR_SHARED, this icon belongs to the caller, who destroys it exactly once.
    // The stock icons above come back as the same handle each time and are not destroyed here.
    auto small = static_cast<HICON>(LoadImageW(nullptr, IDI_HAND, IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_FALSE(DestroyIcon(small));
    SetLastError(0);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace

namespace {

TEST_F(Windows, AWindowsDcDrawsIntoItsTopLevelSurfaceAtItsClientAndNoFurther) {
    HWND top = make(WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 0, {0, 0, 60, 40});
    HWND child = make(WS_CHILD | WS_VISIBLE, top, 1, {10, 5, 30, 25});
    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Reaches far beyond the child on all sides, so the colour found outside it would show that
    // the DC is not clipped to the client area.
    RECT all{-100, -100, 100, 100};
    SetLastError(0);
    if (!FillRect(dc, &all, red) && GetLastError() == ERROR_NOT_SUPPORTED) {
        ReleaseDC(child, dc);
        DeleteObject(red);
        GTEST_SKIP() << "memory DCs do not blit yet";
    }
    auto surface = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 60;
    // A negative height asks for the rows from the top down, so that at(x, y) can find a pixel at
    // y * 60 + x.
    info.bmiHeader.biHeight = -40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(60 * 40);
    ASSERT_EQ(GetDIBits(dc, surface, 0, 40, pixels.data(), &info, DIB_RGB_COLORS), 40);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 60 + x] & 0xffffff; };
    // The child's client area starts at the border (1) plus its place (10, 5).
    EXPECT_EQ(at(11, 6), 0xff0000u);
    EXPECT_EQ(at(30, 25), 0xff0000u);
    EXPECT_NE(at(10, 6), 0xff0000u);
    EXPECT_NE(at(31, 6), 0xff0000u);
    EXPECT_NE(at(11, 26), 0xff0000u);
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    // The first release ended the DC, so a second one finds nothing to release and returns 0.
    EXPECT_EQ(ReleaseDC(child, dc), 0);
    DeleteObject(red);
}

}  // namespace

namespace {

// What a WH_CBT hook and a window procedure heard, in order.
std::vector<std::string> cbtHeard;
int cbtRefuse = -1;  // the code the hook refuses, -1 none

// Notes the code and refuses it when it equals cbtRefuse, since a value other than 0 stops the
// action. It does not pass the call on, so its answer is final. The width goes into the creation
// entry to show that the hook is given the real arguments.
LRESULT CALLBACK cbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        auto* cbt = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
        cbtHeard.push_back("create " + std::to_string(cbt->lpcs->cx));
    } else if (code == HCBT_DESTROYWND) {
        cbtHeard.push_back("destroy");
    } else if (code == HCBT_ACTIVATE) {
        cbtHeard.push_back("activate");
    } else if (code == HCBT_SETFOCUS) {
        cbtHeard.push_back("focus");
    }
    (void)wParam;
    return code == cbtRefuse ? 1 : 0;
}

LRESULT CALLBACK cbtWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) cbtHeard.push_back("WM_NCCREATE");
    if (message == WM_NCDESTROY) cbtHeard.push_back("WM_NCDESTROY");
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// Uses no fixture and so cleans up after itself: the refusal must be back at -1 before the window
// can be destroyed, and the window must be gone before its class is unregistered.
TEST(CbtHooks, HearCreationBeforeNcCreateAndMayRefuse) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = cbtWindow;
    wc.lpszClassName = u"CbtHookWindow";
    RegisterClassW(&wc);
    HHOOK hook = SetWindowsHookExW(WH_CBT, cbtHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    cbtHeard.clear();
    HWND w = CreateWindowExW(0, u"CbtHookWindow", u"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(cbtHeard.size(), 2u);
    EXPECT_EQ(cbtHeard[0], "create 40");
    EXPECT_EQ(cbtHeard[1], "WM_NCCREATE");
    cbtHeard.clear();
    ShowWindow(w, SW_SHOW);
    SetFocus(w);
    EXPECT_EQ(std::count(cbtHeard.begin(), cbtHeard.end(), "activate"), 1);
    EXPECT_EQ(cbtHeard.back(), "focus");
    cbtRefuse = HCBT_DESTROYWND;
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_TRUE(IsWindow(w)) << "a refused destruction leaves the window";
    cbtRefuse = HCBT_SETFOCUS;
    SetFocus(nullptr);
    EXPECT_EQ(GetFocus(), w) << "a refused focus change leaves the focus";
    cbtRefuse = HCBT_CREATEWND;
    cbtHeard.clear();
    // The hook hears of the creation before the window gets any message, so after a refusal the
    // list holds the hook's entry and no WM_NCCREATE.
    EXPECT_EQ(CreateWindowExW(0, u"CbtHookWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(cbtHeard, (std::vector<std::string>{"create 10"})) << "a refused creation sends the window nothing";
    cbtRefuse = -1;
    cbtHeard.clear();
    EXPECT_TRUE(DestroyWindow(w));
    // The hook is asked before anything is torn down, and the window's last message comes at the
    // very end.
    EXPECT_EQ(cbtHeard.front(), "destroy");
    EXPECT_EQ(cbtHeard.back(), "WM_NCDESTROY");
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    UnregisterClassW(u"CbtHookWindow", nullptr);
}

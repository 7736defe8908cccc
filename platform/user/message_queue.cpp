// The queue of each thread: posted messages, messages sent from other
// threads, WM_QUIT, and the WM_PAINT and WM_TIMER messages made when the
// queue holds nothing else, in the order Windows takes them.
#include "input_state.h"
#include "scroll_bars.h"
#include "window_state.h"

#include "dx/clock.h"
#include "dx/text.h"
#include "dx/window_system.h"
#include "win/errors.h"
#include "win/sync.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace dx::user {
namespace {

#ifndef ERROR_MESSAGE_SYNC_ONLY
// The error for a message that may only be sent: one that carries a pointer but is posted, or one
// dispatched from a thread that does not own the window.
constexpr DWORD kMessageSyncOnly = 1159;
#else
constexpr DWORD kMessageSyncOnly = ERROR_MESSAGE_SYNC_ONLY;
#endif

// A range of 0 to 0 means no filter; otherwise both ends belong to the range. With 0x100 to 0x108,
// WM_CHAR (0x102) passes and WM_TIMER (0x113) does not.
bool inRange(UINT message, UINT low, UINT high) { return (low == 0 && high == 0) || (message >= low && message <= high); }

bool forWindow(HWND target, HWND filter) {
    if (!filter) return true;
    // A filter of -1 takes only messages without a window, as PostThreadMessageW posts them.
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return target == nullptr;
    return target == filter;
}

}  // namespace

// Climbs the parents: a window counts as visible only if it and all its ancestors have WS_VISIBLE.
// A parent that is no longer found makes it hidden.
bool isVisible(const Window& window) {
    for (const Window* w = &window;;) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!w->parent) return true;
        auto parent = windowOf(w->parent);
        if (!parent) return false;
        w = parent.get();
    }
}

namespace {

// The signed difference keeps working when the clock wraps. A timer due at 0xFFFFFFF0 with the
// clock at 5 gives 0x15, or 21, and is due, where a plain comparison would call it early. This
// holds while the two are less than 2^31 milliseconds apart.
bool due(const Timer& timer, DWORD clock) { return static_cast<LONG>(clock - timer.due) >= 0; }

// Handles every message other threads sent to this one, in their order.
void handleIncoming(Lock& lock, ThreadQueue& queue) {
    State& s = state();
    while (!queue.incoming.empty()) {
        // Taken off the queue before it is handled, because the procedure may itself send or wait
        // and so come back here for the same queue; the message must not be found twice.
        auto sent = queue.incoming.front();
        queue.incoming.pop_front();
        LRESULT result = 0;
        // If the window has gone, the answer is 0. The message still becomes done below, or its
        // sender would wait for ever.
        if (auto window = windowOf(sent->hwnd)) {
            WNDPROC proc = window->proc;
            // A stack, since handling can nest. InSendMessage asks whether it is empty, and
            // ReplyMessage answers its last entry.
            queue.handling.push_back(sent);
            // The procedure runs without the lock, as the functions it calls take that lock
            // themselves. `window` keeps the object alive even if the procedure destroys the
            // window.
            lock.unlock();
            result = callProcedure(window, proc, sent->message, sent->wParam, sent->lParam);
            lock.lock();
            queue.handling.pop_back();
        }
        // Already done when ReplyMessage answered early or the sender's time ran out; the
        // procedure's own result is then dropped.
        if (!sent->done) {
            sent->result = result;
            sent->done = true;
        }
        // The sender is looked up by its thread id, because its queue may have gone while the
        // procedure ran.
        if (auto sender = s.queues.find(sent->sender); sender != s.queues.end()) sender->second->wake.notify_all();
    }
}

// The next message for the filter, or false when there is none (and `wait` is false).
bool nextMessage(Lock& lock, ThreadQueue& queue, MSG& msg, HWND filter, UINT low, UINT high, bool remove, bool wait) {
    State& s = state();
    // Each pass begins again with the sent messages, then takes posted ones, WM_QUIT, WM_PAINT and
    // WM_TIMER. The order matters: a posted message overtakes a pending repaint, and a timer fires
    // only when nothing before it matches the filter.
    for (;;) {
        handleIncoming(lock, queue);
        bool discarded = false;
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!forWindow(it->hwnd, filter) || !inRange(it->message, low, high)) continue;
            msg = *it;
            // `it` is not used after this point. The erase makes it invalid, and the hooks below
            // are given the lock, so the queue need not be the same after them. Both ways out
            // leave the loop.
            if (remove) queue.posted.erase(it);
            if ((isKeyMessage(msg.message) && keyboardHooksDiscard(lock, queue, msg, remove)) ||
                mouseHooksDiscard(lock, queue, msg, remove)) {
                // When only peeking, the discarded message is still queued and would be met again
                // on every pass. It is found by its content, as the iterator is no longer relied
                // on.
                if (!remove) eraseMessage(queue, msg);
                discarded = true;
                break;
            }
            if (remove) noteMessageTaken(msg);
            // Kept for GetMessageTime and GetMessagePos, which report on the last message taken or
            // peeked from here.
            queue.messageTime = msg.time;
            queue.messagePos = msg.pt;
            return true;
        }
        if (discarded) continue;
        // WM_QUIT is a flag and not a queue entry, so it waits until no posted message matches.
        // The window filter is not applied to it, and a peek leaves the flag set.
        if (queue.quit && inRange(WM_QUIT, low, high)) {
            msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, s.clock, s.cursor};
            if (remove) queue.quit = false;
            return true;
        }
        if (inRange(WM_PAINT, low, high)) {
            for (auto& [value, window] : s.windows) {
                if (window->gone || window->thread != queue.thread || !forWindow(window->handle, filter)) continue;
                // WM_PAINT is made from the update region and nothing is removed for it. It
                // therefore comes again on each call until the region is emptied.
                if (IsRectEmpty(&window->update) || !isVisible(*window)) continue;
                msg = MSG{window->handle, WM_PAINT, 0, 0, s.clock, s.cursor};
                return true;
            }
        }
        if (inRange(WM_TIMER, low, high)) {
            for (Timer& timer : s.timers) {
                if (timer.thread != queue.thread || !forWindow(timer.hwnd, filter) || !due(timer, s.clock)) continue;
                msg = MSG{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), s.clock, s.cursor};
                // Counted from now, not from the missed time, so late ticks merge into one. With
                // an interval of 100, due at 100 and a clock at 350, one message comes and the
                // next is due at 450. A peek leaves the timer due.
                if (remove) timer.due = s.clock + timer.elapse;
                queue.messageTime = s.clock;
                return true;
            }
        }
        if (!wait) return false;
        // Releases the lock while it sleeps. Posts, sends and a move of the clock wake it, and a
        // wake without cause only costs another pass.
        queue.wake.wait(lock);
    }
}

// Hands a message to another thread's queue; null when that thread is gone.
std::shared_ptr<SentMessage> sendToQueue(const std::shared_ptr<ThreadQueue>& target, SentMessage message) {
    // The caller holds the lock, so the queue cannot end between this check and the push.
    if (!target || !target->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Shared by the sender and the queue: a sender that gives up may leave while the other thread
    // is still handling the message.
    auto sent = std::make_shared<SentMessage>(message);
    target->incoming.push_back(sent);
    target->wake.notify_all();
    return sent;
}

// Delivers a message and waits for its answer, handling meanwhile what other
// threads send to this one. False on a bad window or when the time is up.
bool deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::optional<std::chrono::milliseconds> timeout,
             LRESULT& result) {
    State& s = state();
    Lock lock(s.mutex);
    auto window = checkedWindow(hwnd);
    if (!window) return false;
    auto self = currentQueue();
    // A window of the calling thread is called directly. No queue is involved, and the timeout has
    // no effect.
    if (window->thread == self->thread) {
        WNDPROC proc = window->proc;
        lock.unlock();
        result = callProcedure(window, proc, message, wParam, lParam);
        return true;
    }
    auto target = queueOf(window->thread);
    auto sent = sendToQueue(target, SentMessage{hwnd, message, wParam, lParam, 0, false, false, self->thread});
    if (!sent) return false;
    auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        // Answers incoming messages before each wait. Otherwise two threads that send to each
        // other would both sleep, each waiting for the other.
        handleIncoming(lock, *self);
        if (sent->done) break;
        if (!timeout) {
            self->wake.wait(lock);
        } else if (self->wake.wait_until(lock, deadline) == std::cv_status::timeout && !sent->done) {
            // Not handled in time: a message not yet started is withdrawn, so
            // that nothing later reads what the caller passed.
            auto& pending = target->incoming;
            // A message whose handling has begun has already left this list, and the search then
            // finds nothing.
            for (auto it = pending.begin(); it != pending.end(); ++it)
                if (*it == sent) {
                    pending.erase(it);
                    break;
                }
            // Tells a handler still at work that nobody is waiting: its result is not stored, and
            // ReplyMessage returns FALSE.
            sent->done = true;
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
    }
    result = sent->result;
    return true;
}

// Returns a copy, so the lock is free while the messages go out and the procedures may create or
// destroy windows. One destroyed meanwhile fails by itself without stopping the broadcast.
std::vector<HWND> broadcastTargets() {
    Lock lock(state().mutex);
    return state().topLevel;
}

// The unnamed parameter makes the caller show that it holds the lock.
bool post(Lock&, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    auto window = checkedWindow(hwnd);
    if (!window) return false;
    auto queue = queueOf(window->thread);
    if (!queue || !queue->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Stamped with the time and cursor of the posting; these are what GetMessageTime and
    // GetMessagePos report after the message is taken.
    queue->posted.push_back(MSG{hwnd, message, wParam, lParam, s.clock, s.cursor});
    queue->wake.notify_all();
    return true;
}

}  // namespace

// Waits without limit. A failed delivery returns 0, which the caller cannot tell from an answer of
// 0.
LRESULT sendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    deliver(hwnd, message, wParam, lParam, std::nullopt, result);
    return result;
}

bool postToQueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Lock lock(state().mutex);
    return post(lock, hwnd, message, wParam, lParam);
}

bool postAhead(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    auto queue = window ? queueOf(window->thread) : nullptr;
    if (!queue || !queue->alive) return false;
    // Posted messages keep their place; the input still waiting comes after.
    auto isInput = [](const MSG& m) {
        return (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) || (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
               (m.message >= WM_NCMOUSEMOVE && m.message <= 0x00ADu);
    };
    // Finds the first key or mouse message and inserts before it: WM_APP, WM_KEYDOWN, WM_CHAR
    // becomes WM_APP, the new one, WM_KEYDOWN, WM_CHAR. Without waiting input the position is the
    // end, as for an ordinary post.
    auto at = std::find_if(queue->posted.begin(), queue->posted.end(), isInput);
    queue->posted.insert(at, MSG{hwnd, message, wParam, lParam, state().clock, state().cursor});
    queue->wake.notify_all();
    return true;
}

// Removes the first entry with the same window, message and parameters. Time and position are not
// compared, and a second equal entry stays.
void eraseMessage(ThreadQueue& queue, const MSG& msg) {
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it)
        if (it->hwnd == msg.hwnd && it->message == msg.message && it->wParam == msg.wParam && it->lParam == msg.lParam) {
            queue.posted.erase(it);
            return;
        }
}

bool takeMessage(MSG& msg, HWND filter, UINT low, UINT high, bool remove, bool wait) {
    Lock lock(state().mutex);
    auto queue = currentQueue();
    return nextMessage(lock, *queue, msg, filter, low, high, remove, wait);
}

// Takes no lock of its own, so the caller must hold it.
void forgetTimersOf(HWND hwnd) {
    auto& timers = state().timers;
    std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace dx::user

using namespace dx::user;

// Has three results: -1 for a bad argument, FALSE for WM_QUIT and TRUE otherwise. A loop that
// tests only for nonzero goes on after an error.
DX_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) noexcept {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // The result needs no check, since a waiting call returns only with a message.
    takeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
    // Runs after takeMessage has let go of the lock, so hooks are free to call back in here.
    runGetMessageHooks(*lpMsg, true);
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

DX_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) noexcept {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool removing = (wRemoveMsg & PM_REMOVE) != 0;
    // Without PM_REMOVE the same message comes back next time. WM_QUIT gives TRUE here, unlike in
    // GetMessageW.
    if (!takeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, removing, false)) return FALSE;
    runGetMessageHooks(*lpMsg, removing);
    return TRUE;
}

DX_API BOOL WaitMessage() noexcept {
    MSG msg;
    // A peek that waits: the message stays where it is for the next GetMessageW or PeekMessageW,
    // and a due timer is not started anew.
    takeMessage(msg, nullptr, 0, 0, false, true);
    return TRUE;
}

DX_API LRESULT DispatchMessageW(const MSG* lpMsg) noexcept {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        DWORD now;
        {
            Lock lock(state().mutex);
            // Only a procedure a live timer names is called.
            bool known = false;
            for (const Timer& t : state().timers)
                if (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam && reinterpret_cast<LPARAM>(t.proc) == lpMsg->lParam) known = true;
            // The timer may have been killed between the taking of its message and this call.
            if (!known) return 0;
            now = state().clock;
        }
        // Called after the block above has released the lock, so the procedure may set or kill
        // timers.
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, now);
        return 0;
    }
    // A message posted to a thread has no window to go to.
    if (!lpMsg->hwnd) return 0;
    if (takenByScrollTracking(*lpMsg)) return 0;
    std::shared_ptr<Window> window;
    WNDPROC proc;
    {
        Lock lock(state().mutex);
        window = checkedWindow(lpMsg->hwnd);
        if (!window) return 0;
        // A window procedure runs only on the thread that owns the window.
        if (window->thread != GetCurrentThreadId()) {
            SetLastError(kMessageSyncOnly);
            return 0;
        }
        proc = window->proc;
    }
    return callProcedure(window, proc, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

DX_API void PostQuitMessage(int nExitCode) noexcept {
    Lock lock(state().mutex);
    auto queue = currentQueue();
    // Sets a flag on the caller's own queue, so no thread needs waking. A second call before
    // WM_QUIT is taken replaces the exit code.
    queue->quit = true;
    queue->quitCode = nExitCode;
}

DX_API DWORD GetQueueStatus(UINT flags) noexcept {
    Lock lock(state().mutex);
    auto queue = currentQueue();
    DWORD status = 0;
    if (!queue->posted.empty()) status |= QS_POSTMESSAGE;
    if (!queue->incoming.empty()) status |= QS_SENDMESSAGE;
    for (auto& [value, window] : state().windows)
        if (!window->gone && window->thread == queue->thread && !IsRectEmpty(&window->update)) status |= QS_PAINT;
    for (const Timer& t : state().timers)
        if (t.thread == queue->thread && due(t, state().clock)) status |= QS_TIMER;
    status &= flags;
    // Both halves carry the same bits: a due timer alone, QS_TIMER or 0x10, gives 0x00100010.
    return (status << 16) | status;
}

DX_API DWORD GetMessageTime() noexcept {
    Lock lock(state().mutex);
    return currentQueue()->messageTime;
}

DX_API DWORD GetMessagePos() noexcept {
    Lock lock(state().mutex);
    POINT pt = currentQueue()->messagePos;
    // Each coordinate is cut to 16 bits, so a negative x does not spill into y: (-1, 2) gives
    // 0x0002FFFF.
    return static_cast<DWORD>(static_cast<WORD>(pt.x)) | (static_cast<DWORD>(static_cast<WORD>(pt.y)) << 16);
}

DX_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    // A post returns at once, and what a pointer refers to may be gone before the message is
    // handled.
    if (carriesPointer(Msg)) {
        SetLastError(kMessageSyncOnly);
        return FALSE;
    }
    if (hWnd == HWND_BROADCAST) {
        // Windows that refuse the message are passed over; a broadcast reports success in any
        // case.
        for (HWND target : broadcastTargets()) postToQueue(target, Msg, wParam, lParam);
        return TRUE;
    }
    if (!hWnd) return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
    return postToQueue(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

DX_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (carriesPointer(Msg)) {
        SetLastError(kMessageSyncOnly);
        return FALSE;
    }
    Lock lock(state().mutex);
    // Called only for its effect, so that the lookup below finds a queue when a thread posts to
    // itself.
    if (idThread == GetCurrentThreadId()) currentQueue();
    auto queue = queueOf(idThread);
    if (!queue || !queue->alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    queue->posted.push_back(MSG{nullptr, Msg, wParam, lParam, state().clock, state().cursor});
    queue->wake.notify_all();
    return TRUE;
}

DX_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (hWnd == HWND_BROADCAST) {
        // One window after the other, each answered before the next is reached.
        for (HWND target : broadcastTargets()) sendTo(target, Msg, wParam, lParam);
        return 0;
    }
    return sendTo(hWnd, Msg, wParam, lParam);
}

DX_API LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   DWORD_PTR* lpdwResult) noexcept {
    (void)fuFlags;
    auto timeout = std::chrono::milliseconds(uTimeout);
    LRESULT result = 0;
    if (hWnd == HWND_BROADCAST) {
        // Every window gets the whole timeout, so three stalled windows and 100 milliseconds can
        // take about 300.
        for (HWND target : broadcastTargets()) deliver(target, Msg, wParam, lParam, timeout, result);
        if (lpdwResult) *lpdwResult = 0;
        return TRUE;
    }
    // On failure `lpdwResult` is left as the caller had it.
    if (!deliver(hWnd, Msg, wParam, lParam, timeout, result)) return 0;
    if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(result);
    return TRUE;
}

DX_API BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (hWnd == HWND_BROADCAST) {
        for (HWND target : broadcastTargets()) SendNotifyMessageW(target, Msg, wParam, lParam);
        return TRUE;
    }
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return FALSE;
    auto self = currentQueue();
    // On its own thread the message is handled before the return, as with SendMessageW. Pointers
    // are therefore refused only further down, where the call does not wait.
    if (window->thread == self->thread) {
        WNDPROC proc = window->proc;
        lock.unlock();
        callProcedure(window, proc, Msg, wParam, lParam);
        return TRUE;
    }
    if (carriesPointer(Msg)) {
        SetLastError(kMessageSyncOnly);
        return FALSE;
    }
    // The returned pointer is dropped; the receiving queue keeps the message alive until it is
    // handled.
    return sendToQueue(queueOf(window->thread), SentMessage{hWnd, Msg, wParam, lParam, 0, false, true, self->thread}) ? TRUE : FALSE;
}

DX_API BOOL InSendMessage() noexcept {
    Lock lock(state().mutex);
    return currentQueue()->handling.empty() ? FALSE : TRUE;
}

DX_API BOOL ReplyMessage(LRESULT lResult) noexcept {
    Lock lock(state().mutex);
    auto queue = currentQueue();
    // A message can be answered once, and not after its sender has given up.
    if (queue->handling.empty() || queue->handling.back()->done) return FALSE;
    auto& sent = queue->handling.back();
    sent->result = lResult;
    // Lets the sender go on while the procedure is still running. What the procedure returns later
    // is ignored.
    sent->done = true;
    if (auto sender = queueOf(sent->sender)) sender->wake.notify_all();
    return TRUE;
}

DX_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (!lpPrevWndFunc) return 0;
    // Calls the procedure directly, on the current thread and without the lock.
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

DX_API UINT RegisterWindowMessageW(LPCWSTR lpString) noexcept {
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lock(state().mutex);
    auto& names = state().registeredMessages;
    std::u16string_view name = dx::wideView(lpString);
    // The id is the position in the list plus 0xC000, so the third name is 0xC002. Names differing
    // only in case share an id, and removing or reordering entries would change ids already given
    // out.
    for (size_t i = 0; i < names.size(); ++i)
        if (dx::equalsNoCase(names[i], name)) return static_cast<UINT>(0xC000 + i);
    // 0x4000 names fill the range from 0xC000 to 0xFFFF.
    if (names.size() >= 0x4000) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

DX_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) noexcept {
    Lock lock(state().mutex);
    State& s = state();
    DWORD thread = GetCurrentThreadId();
    if (hWnd) {
        auto window = checkedWindow(hWnd);
        if (!window) return 0;
        if (window->thread != thread) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    currentQueue();
    // An interval of 0 becomes the minimum instead of a timer that is always due.
    uElapse = std::clamp(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    UINT_PTR id = nIDEvent;
    if (!hWnd) {
        // A thread timer is named by the system; a known one may be set again.
        bool known = false;
        for (const Timer& t : s.timers)
            if (!t.hwnd && t.id == nIDEvent && t.thread == thread) known = true;
        if (!known) id = s.nextTimerId++;
    }
    // Setting a known timer again replaces its interval and procedure and starts its time anew,
    // without adding a second entry.
    for (Timer& t : s.timers)
        if (t.hwnd == hWnd && t.id == id && (hWnd || t.thread == thread)) {
            t = Timer{hWnd, id, uElapse, lpTimerFunc, thread, s.clock + uElapse};
            // Zero means failure, and the caller may have chosen 0 as the id of a window's timer,
            // so such a timer returns 1. A thread timer returns the id needed to kill it.
            return hWnd ? 1 : id;
        }
    s.timers.push_back(Timer{hWnd, id, uElapse, lpTimerFunc, thread, s.clock + uElapse});
    return hWnd ? 1 : id;
}

DX_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) noexcept {
    Lock lock(state().mutex);
    DWORD thread = GetCurrentThreadId();
    auto& timers = state().timers;
    auto before = timers.size();
    // No WM_TIMER can be left in the queue by the timer itself, as nextMessage makes it on demand.
    // Without a window the thread must match too, so one thread cannot kill another's timer.
    std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent && (hWnd || t.thread == thread); });
    if (timers.size() == before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

namespace dx {

void advanceMessageClock(DWORD milliseconds) noexcept {
    Lock lock(state().mutex);
    state().clock += milliseconds;
    // Sleeping threads look at their timers only when woken, so moving the clock has to wake them.
    wakeAll();
}

DWORD messageClock() noexcept {
    Lock lock(state().mutex);
    return state().clock;
}

void followMessageClock(bool on) noexcept {
    // Static, so that the pointer handed over stays valid after the return.
    static const TickSource messageTicks{messageClock, advanceMessageClock};
    // Null takes the message clock away again as the source of ticks.
    setTickSource(on ? &messageTicks : nullptr);
}

}  // namespace dx

// Window subclasses by {procedure, id}: each sees a message newest first and
// passes it on with DefSubclassProc; any of them may be removed at any time,
// in any order, even while a message passes through it.
#include "window_state.h"

#include "win/commctrl.h"
#include "win/errors.h"
#include "win/sync.h"

#include <algorithm>

namespace dx::user {

// Shared between the chain and the messages under way, so new data set during a message is seen by
// subclasses not yet reached.
struct SubclassEntry {
    SUBCLASSPROC proc;
    UINT_PTR id;
    DWORD_PTR data;
    bool removed = false;
};

// The original is the procedure the window had when the chain was installed, and ends every pass.
struct SubclassChain {
    WNDPROC original = nullptr;
    std::vector<std::shared_ptr<SubclassEntry>> entries;  // newest first
};

namespace {

// A message on its way through a window's subclasses.
struct Frame {
    // The entries are a copy: adding or removing subclasses can't upset a pass under way, and one
    // added meanwhile sees only later messages.
    HWND hwnd;
    std::vector<std::shared_ptr<SubclassEntry>> entries;
    WNDPROC original;
    size_t next;
};

// Innermost last. The pointers lead to locals of subclassed(), so each is popped before its call
// returns.
thread_local std::vector<Frame*> frames;

// The position moves on before the call, so a DefSubclassProc from inside the procedure starts at
// the following entry. With entries C, B, A, C runs with next at 1 and its DefSubclassProc reaches
// B. Entries removed since the copy was made are skipped.
LRESULT passOn(Frame& frame, UINT message, WPARAM wParam, LPARAM lParam) {
    while (frame.next < frame.entries.size()) {
        auto entry = frame.entries[frame.next++];
        if (!entry->removed) return entry->proc(frame.hwnd, message, wParam, lParam, entry->id, entry->data);
    }
    return CallWindowProcW(frame.original, frame.hwnd, message, wParam, lParam);
}

void dropChain(HWND hwnd);

LRESULT subclassed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Frame frame{hwnd, {}, nullptr, 0};
    {
        // Held only while copying; the procedures run without the lock.
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        if (!window || !window->subclasses) return 0;
        frame.entries = window->subclasses->entries;
        frame.original = window->subclasses->original;
    }
    frames.push_back(&frame);
    LRESULT result = passOn(frame, message, wParam, lParam);
    frames.pop_back();
    // Only after the whole chain and the original procedure have seen the window's last message.
    if (message == WM_NCDESTROY) dropChain(hwnd);
    return result;
}

void dropChain(HWND hwnd) {
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    if (!window || !window->subclasses) return;
    if (window->proc == subclassed) window->proc = window->subclasses->original;
    window->subclasses.reset();
}

// The caller holds the state lock. One procedure may appear several times under different ids.
std::shared_ptr<SubclassEntry> find(Window& window, SUBCLASSPROC proc, UINT_PTR id) {
    if (!window.subclasses) return nullptr;
    for (auto& e : window.subclasses->entries)
        if (e->proc == proc && e->id == id) return e;
    return nullptr;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API BOOL SetWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass, DWORD_PTR dwRefData) noexcept {
    if (!pfnSubclass) return FALSE;
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return FALSE;
    if (window->thread != GetCurrentThreadId()) return FALSE;  // a window of this thread only, as documented
    if (auto existing = find(*window, pfnSubclass, uIdSubclass)) {
        existing->data = dwRefData;
        return TRUE;
    }
    // The chain may still exist with no entries, when RemoveWindowSubclass found another procedure
    // over ours. It must be reused: recording that procedure as the original would make it and
    // subclassed() call each other without end.
    if (!window->subclasses) {
        window->subclasses = std::make_shared<SubclassChain>();
        window->subclasses->original = window->proc;
        window->proc = subclassed;
    }
    auto& entries = window->subclasses->entries;
    entries.insert(entries.begin(), std::make_shared<SubclassEntry>(SubclassEntry{pfnSubclass, uIdSubclass, dwRefData}));
    return TRUE;
}

DX_API BOOL GetWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass, DWORD_PTR* pdwRefData) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    auto entry = window ? find(*window, pfnSubclass, uIdSubclass) : nullptr;
    // Callers get 0 when the subclass isn't found.
    if (pdwRefData) *pdwRefData = entry ? entry->data : 0;
    return entry ? TRUE : FALSE;
}

DX_API BOOL RemoveWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return FALSE;
    auto entry = find(*window, pfnSubclass, uIdSubclass);
    if (!entry) return FALSE;
    // Marked as well as erased, because frames under way hold their own copy of the list.
    entry->removed = true;
    std::erase(window->subclasses->entries, entry);
    // If another procedure sits on top, the empty chain stays, since that procedure may still call
    // subclassed(), which needs the original to pass messages to.
    if (window->subclasses->entries.empty()) {
        // The window's procedure goes back, unless someone subclassed it over ours meanwhile.
        if (window->proc == subclassed) window->proc = window->subclasses->original;
        else return TRUE;
        window->subclasses.reset();
    }
    return TRUE;
}

DX_API LRESULT DefSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept {
    // Searched from the innermost, since a window can receive a message while handling another.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if ((*it)->hwnd == hWnd) {
            Frame& frame = **it;
            size_t at = frame.next;
            LRESULT result = passOn(frame, uMsg, wParam, lParam);
            // Put back so that a procedure calling DefSubclassProc twice reaches the same next
            // entry both times.
            frame.next = at;
            return result;
        }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

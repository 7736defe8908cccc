#include "window_state.h"

#include "win/errors.h"
#include "win/sync.h"

namespace dx::user {
namespace {

// Ends the calling thread's queue when the thread ends: messages sent to it
// and never handled are answered 0, so that no sender waits for ever.
struct QueueOwner {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueOwner() {
        if (!queue) return;
        State& s = state();
        std::lock_guard lock(s.mutex);
        queue->alive = false;
        for (auto& sent : queue->incoming) {
            sent->done = true;
            if (auto sender = s.queues.find(sent->sender); sender != s.queues.end()) sender->second->wake.notify_all();
        }
        queue->incoming.clear();
        s.queues.erase(queue->thread);
    }
};

thread_local QueueOwner owner;

}  // namespace

State& state() {
    static State* s = new State;  // lives until exit: threads may still end after main returns
    return *s;
}

DWORD handleValue(HWND hwnd) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hwnd)); }

std::shared_ptr<Window> windowOf(HWND hwnd) {
    if (reinterpret_cast<UINT_PTR>(hwnd) > 0xffffffffu) return nullptr;
    auto& windows = state().windows;
    auto it = windows.find(handleValue(hwnd));
    if (it == windows.end() || it->second->gone) return nullptr;
    return it->second;
}

std::shared_ptr<Window> checkedWindow(HWND hwnd) {
    auto window = windowOf(hwnd);
    if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

std::shared_ptr<ThreadQueue> currentQueue() {
    if (owner.queue) return owner.queue;
    auto queue = std::make_shared<ThreadQueue>();
    queue->thread = GetCurrentThreadId();
    queue->messageTime = state().clock;
    state().queues[queue->thread] = queue;
    owner.queue = queue;
    return queue;
}

std::shared_ptr<ThreadQueue> queueOf(DWORD thread) {
    auto& queues = state().queues;
    auto it = queues.find(thread);
    return it == queues.end() ? nullptr : it->second;
}

void wakeAll() {
    for (auto& [thread, queue] : state().queues) queue->wake.notify_all();
}

bool isChildWindow(const Window& window) { return (window.style & (WS_CHILD | WS_POPUP)) == WS_CHILD; }

std::vector<HWND>& siblingsOf(const Window& window) {
    if (window.parent)
        if (auto parent = windowOf(window.parent)) return parent->children;
    return state().topLevel;
}

bool isMirrored(const Window& window) { return (window.exStyle & WS_EX_LAYOUTRTL) != 0; }

LONG clientWidth(const Window& window) { return window.client.right - window.client.left; }

// A child's rectangle is kept as the application gave it, in its parent's
// client coordinates; a mirrored parent's client x runs from its right edge,
// so the child's place on the screen is found from that edge.
RECT screenRectOf(const Window& window) {
    RECT r = window.rect;
    if (!isChildWindow(window)) return r;
    auto parent = windowOf(window.parent);
    if (!parent) return r;
    POINT origin = clientOrigin(*parent);
    r = inClientPixels(*parent, r);
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

RECT inClientPixels(const Window& window, RECT r) {
    if (!isMirrored(window)) return r;
    const LONG width = clientWidth(window);
    return RECT{width - r.right, r.top, width - r.left, r.bottom};
}

POINT clientOrigin(const Window& window) {
    RECT r = screenRectOf(window);
    return POINT{r.left + window.client.left, r.top + window.client.top};
}

std::shared_ptr<Window> rootOf(std::shared_ptr<Window> window) {
    while (window && window->parent) {
        auto parent = windowOf(window->parent);
        if (!parent) break;
        window = parent;
    }
    return window;
}

bool isDescendant(HWND hwnd, HWND ancestor) {
    auto window = windowOf(hwnd);
    while (window && isChildWindow(*window)) {
        if (window->parent == ancestor) return true;
        window = windowOf(window->parent);
    }
    return false;
}

LRESULT callProcedure(const std::shared_ptr<Window>& window, WNDPROC proc, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    std::shared_ptr<Window> keep = window;  // the object outlives a DestroyWindow inside the call
    return proc(window->handle, message, wParam, lParam);
}

bool carriesPointer(UINT message) {
    switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_NCCALCSIZE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED: return true;
    default: return false;
    }
}

}  // namespace dx::user

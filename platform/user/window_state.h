// The window system's state: classes, windows, the queue of each thread,
// timers and hooks, behind one lock. Window procedures are always called
// with the lock released, so that they may call anything.
#pragma once

#include "win/user.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dx::user {

using Lock = std::unique_lock<std::mutex>;

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::u16string menuName;
    std::vector<BYTE> extra;
    bool system = false;  // a class of the window system's own, found from any instance
    int windows = 0;      // live windows of the class
};

// One scroll bar's values: a window's own (SB_HORZ, SB_VERT) or a SCROLLBAR control's.
struct ScrollBarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabledArrows = 0;  // ESB_DISABLE_* bits
    bool tracking = false;    // the thumb is being dragged: it shows at trackPos
};

struct DialogState;
struct Surface;
struct SubclassChain;

struct Window {
    HWND handle = nullptr;
    DWORD thread = 0;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // a child's parent
    HWND owner = nullptr;   // a top-level window's owner
    HWND lastActivePopup = nullptr;  // of the windows it owns, the one last active
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::u16string text;
    HICON bigIcon = nullptr;    // WM_SETICON
    HICON smallIcon = nullptr;
    RECT rect{};    // in the parent's client coordinates; on the screen for a top-level window
    RECT client{};  // relative to the window's top left corner
    std::vector<HWND> children;  // top of the z-order first
    std::vector<std::pair<std::u16string, HANDLE>> properties;
    RECT update{};  // client coordinates; empty when nothing is to paint
    bool erase = false;
    bool frameDirty = true;  // the frame is to be drawn (WM_NCPAINT) before the window is next shown painted
    bool destroying = false;
    bool gone = false;  // WM_NCDESTROY was sent; the handle is no longer valid
    std::shared_ptr<DialogState> dialog;
    std::shared_ptr<Surface> surface;  // a top-level window's pixels
    std::shared_ptr<SubclassChain> subclasses;
    ScrollBarState bars[2];  // SB_HORZ, SB_VERT; shown while the style has WS_HSCROLL / WS_VSCROLL
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool notifyOnly = false;  // SendNotifyMessageW: nobody waits for it
    DWORD sender = 0;
};

struct ThreadQueue {
    DWORD thread = 0;
    bool alive = true;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::vector<std::shared_ptr<SentMessage>> handling;  // being handled, innermost last
    bool quit = false;
    int quitCode = 0;
    DWORD messageTime = 0;
    POINT messagePos{};
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    DWORD thread = 0;
    DWORD due = 0;
};

struct Hook {
    HHOOK handle = nullptr;
    int kind = 0;
    HOOKPROC proc = nullptr;
    DWORD thread = 0;  // 0: every thread
};

struct State {
    std::mutex mutex;
    std::map<DWORD, std::shared_ptr<Window>> windows;  // by handle value, in creation order
    DWORD nextWindow = 0x10000;
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::vector<HWND> topLevel;  // top of the z-order first
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 1;
    DWORD clock = 0;  // the message clock, in milliseconds
    std::vector<Hook> hooks;  // newest first
    DWORD nextHook = 1;
    std::vector<std::u16string> registeredMessages;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    POINT cursor{};
    BYTE keys[256]{};       // as the messages taken from the queues left them
    BYTE asyncKeys[256]{};  // as injected
};

State& state();

// Lookups, with the lock held. windowOf answers null for a handle that is not
// a live window; checkedWindow also sets ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<Window> windowOf(HWND hwnd);
std::shared_ptr<Window> checkedWindow(HWND hwnd);
DWORD handleValue(HWND hwnd);
inline HWND windowHandle(DWORD value) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(value)); }

// The calling thread's queue, made on first use; with the lock held.
std::shared_ptr<ThreadQueue> currentQueue();
std::shared_ptr<ThreadQueue> queueOf(DWORD thread);
void wakeAll();

// The z-order list a window sits in (its parent's children or the top-level list).
std::vector<HWND>& siblingsOf(const Window& window);
bool isChildWindow(const Window& window);
// Client rectangle origin on the screen (its left edge, also when mirrored).
POINT clientOrigin(const Window& window);
// WS_EX_LAYOUTRTL: the client x runs from the right edge.
bool isMirrored(const Window& window);
LONG clientWidth(const Window& window);
// A rectangle in the window's client coordinates as it lies in its client
// area's pixels, left to right (mirrored for a mirrored window).
RECT inClientPixels(const Window& window, RECT r);
// Whether `window` lies below `ancestor` in the tree (not the same window).
bool isDescendant(HWND window, HWND ancestor);
// The window under a screen point, as the mouse finds it (lock not held).
HWND windowAtPoint(POINT pt);
// The top-level window a window belongs to (itself for a top-level window).
std::shared_ptr<Window> rootOf(std::shared_ptr<Window> window);

// Calls a window's procedure on the calling thread; the window may be
// destroyed meanwhile (its object lives until the call returns).
LRESULT callProcedure(const std::shared_ptr<Window>& window, WNDPROC proc, UINT message, WPARAM wParam, LPARAM lParam);
// Sends without the lock held: the window's procedure directly on its own
// thread, through the owner thread's queue otherwise.
LRESULT sendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The frame a window's styles give it around its client area.
RECT frameInsets(DWORD style, DWORD exStyle);
// Before a window goes: the focus, activation and capture leave it and its children.
void releaseInputOf(HWND hwnd);
bool isVisible(const Window& window);

// The parts of destruction and painting other files call.
void forgetTimersOf(HWND hwnd);
void invalidateWindow(Window& window, const RECT* rect, bool erase, bool children);
void dropSurfaceDCs(HWND hwnd);
// Whether the window has a frame around its client area.
bool hasFrame(const Window& window);
// The window's rectangle on the screen.
RECT screenRectOf(const Window& window);
// Sends the pending WM_PAINT (and WM_NCPAINT) of the window and then of its
// children, bottom of the z-order first, so that the upper ones end on top.
// `evenHidden` paints the window though it is not shown (its children only
// when they would be shown with it); lock not held.
void paintWindowTree(HWND hwnd, bool evenHidden);

// The queue's parts other files call: posting to a window's queue (lock not
// held), removing a posted message (lock held), taking the next message.
bool postToQueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts ahead of the input still queued (a key's character goes before the keys after it).
bool postAhead(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void eraseMessage(ThreadQueue& queue, const MSG& msg);
bool takeMessage(MSG& msg, HWND filter, UINT low, UINT high, bool remove, bool wait);

// WM_CTLCOLORMSGBOX ... WM_CTLCOLORSTATIC.
inline bool isControlColour(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// Messages that carry a pointer and therefore cannot be posted.
bool carriesPointer(UINT message);

}  // namespace dx::user

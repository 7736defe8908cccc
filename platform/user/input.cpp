// Injected input and key states: SendInput posts key messages to the focus
// window and mouse messages to the capture window or the window under the
// point; the keyboard and mouse hooks see each key or mouse message as its
// queue hands it out, the message hooks every message GetMessageW and
// PeekMessageW answer;
// TranslateMessage makes the characters of key presses.
#include "input_state.h"
#include "menu_tracking.h"

#include "win/errors.h"
#include "win/sync.h"

#include <algorithm>
#include <cstdlib>

namespace dx::user {
namespace {

// Both key tables use these bits: the high bit while a key is held, the low bit flipped at each
// new press.
constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// Hooks run on the thread that triggers them, so each thread has its own stack. CallNextHookEx
// reads the top to learn which hook is calling it.
thread_local std::vector<HHOOK> hookChain;  // the hooks being called, innermost last

// Alt or F10 pressed, and no other key since (guarded by the state's lock):
// only such a press opens the menu bar when released.
bool menuKeyAlone = false;

// Packs a key message's lParam: repeat count 1 in the low word, the scan code in bits 16 to 23,
// then Alt, previous state and release in bits 29 to 31. Releasing scan code 0x1E without Alt
// gives 0xC01E0001.
LPARAM keyFlags(WORD vk, WORD scan, bool up, bool wasDown, bool alt) {
    DWORD flags = 1u | (static_cast<DWORD>(scan & 0xff) << 16);
    if (alt) flags |= 1u << 29;
    if (wasDown) flags |= 1u << 30;
    if (up) flags |= 1u << 31;
    (void)vk;
    return static_cast<LPARAM>(flags);
}

void setKey(BYTE* keys, WORD vk, bool down) {
    if (down) {
        // The toggle flips only when the key goes from up to down, so a repeated press of a held
        // key leaves it alone. From 0, Caps Lock goes to 0x81 when pressed, 0x01 when released,
        // 0x80 at the next press and 0 at its release.
        if (!(keys[vk] & kDown)) keys[vk] ^= kToggled;
        keys[vk] |= kDown;
    } else {
        keys[vk] &= static_cast<BYTE>(~kDown);
    }
}

// The left and right keys of a modifier move the modifier's state too.
WORD genericKey(WORD vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

void noteKey(BYTE* keys, WORD vk, bool down) {
    setKey(keys, vk, down);
    if (genericKey(vk) != vk) setKey(keys, genericKey(vk), down);
}

// Updates asyncKeys at once and queues the message for the thread of the focus window, or of the
// active window without a focus. The other table, keys, changes only when noteMessageTaken sees
// the message. An event with no window or queue to go to still counts as used, so the result is
// true on every path.
bool injectKey(const KEYBDINPUT& key) {
    State& s = state();
    Lock lock(s.mutex);
    bool up = (key.dwFlags & KEYEVENTF_KEYUP) != 0;
    WORD vk = (key.dwFlags & KEYEVENTF_UNICODE) ? WORD{VK_PACKET} : static_cast<WORD>(key.wVk & 0xff);
    // This has to be read before noteKey changes the table, or each press would look like a
    // repeat.
    bool wasDown = (s.asyncKeys[vk] & kDown) != 0;
    // A Unicode event carries a character rather than a key, so it leaves the key table untouched.
    if (!(key.dwFlags & KEYEVENTF_UNICODE)) noteKey(s.asyncKeys, vk, !up);
    // Read after noteKey, so pressing Alt already counts as Alt down and releasing it as up. The
    // test for VK_MENU below keeps that release a system message all the same.
    bool alt = (s.asyncKeys[VK_MENU] & kDown) != 0;
    HWND target = s.focus ? s.focus : s.active;
    if (!target) return true;  // nobody takes keys: the event is used up
    bool system = alt || vk == VK_MENU || vk == VK_F10;
    // With Ctrl held, F10 becomes an ordinary key message, even with Alt; other keys keep the kind
    // chosen above.
    if (s.asyncKeys[VK_CONTROL] & kDown) system = system && vk != VK_F10;
    UINT message = system ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    WORD scan = (key.dwFlags & KEYEVENTF_UNICODE) ? key.wScan : static_cast<WORD>(key.wScan & 0xff);
    // A release always reports the key as previously down, whatever the table said. The Alt bit is
    // left off for the Alt key's own messages.
    LPARAM flags = keyFlags(vk, scan, up, wasDown || up, alt && vk != VK_MENU);
    auto window = windowOf(target);
    if (!window) return true;
    auto queue = queueOf(window->thread);
    if (!queue) return true;
    queue->posted.push_back(MSG{target, message, vk, flags, s.clock, s.cursor});
    // A typed character comes with its key press, as TranslateMessage would make it.
    if ((key.dwFlags & KEYEVENTF_UNICODE) && !up)
        queue->posted.push_back(MSG{target, system ? WM_SYSCHAR : WM_CHAR, key.wScan, flags, s.clock, s.cursor});
    // The lock is still held here, so a woken thread sees the key press and its typed character
    // together.
    queue->wake.notify_all();
    return true;
}

WPARAM mouseKeys(const BYTE* keys) {
    WPARAM k = 0;
    if (keys[VK_LBUTTON] & kDown) k |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & kDown) k |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & kDown) k |= MK_MBUTTON;
    if (keys[VK_SHIFT] & kDown) k |= MK_SHIFT;
    if (keys[VK_CONTROL] & kDown) k |= MK_CONTROL;
    return k;
}

// A second press of a button on the same window, near the first and within
// the double-click time of the message clock, is a double click.
struct LastPress {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    POINT pt{};
};
// An empty record has a null window, which no press target matches, so the next press counts as a
// first one.
LastPress lastPress;  // guarded by the state's lock

constexpr DWORD kDoubleClickTime = 500;

// Outside the client area double clicks are always recognised; inside it the window's class must
// ask for them with CS_DBLCLKS.
bool takesDoubleClicks(HWND hwnd, LRESULT hit) {
    return hit != HTCLIENT || (GetClassLongW(hwnd, GCL_STYLE) & CS_DBLCLKS) != 0;
}

UINT pressMessage(HWND target, UINT clientMessage, LRESULT hit, POINT screen) {
    bool press = clientMessage == WM_LBUTTONDOWN || clientMessage == WM_RBUTTONDOWN || clientMessage == WM_MBUTTONDOWN;
    if (!press) return clientMessage;
    bool doubled = takesDoubleClicks(target, hit);
    Lock lock(state().mutex);
    DWORD now = state().clock;
    // The metrics give the full size of a box centred on the first press, so half of it is allowed
    // on either side.
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // The unsigned difference stays right when the clock wraps around. A press exactly 500 after
    // the first still counts.
    bool second = doubled && lastPress.hwnd == target && lastPress.message == clientMessage && now - lastPress.time <= kDoubleClickTime &&
                  std::abs(screen.x - lastPress.pt.x) <= cx && std::abs(screen.y - lastPress.pt.y) <= cy;
    // A double click clears the record, so three quick presses give a press, a double click and a
    // press again. A press that doesn't match becomes the first of a new pair.
    lastPress = second ? LastPress{} : LastPress{target, clientMessage, now, screen};
    return second ? clientMessage + 2 : clientMessage;  // WM_xBUTTONDBLCLK follows WM_xBUTTONUP
}

// Sends a mouse event to the capture window, or else to the window under the point. A capturing
// window is not asked for a hit test: hit stays HTCLIENT, so it gets client messages even when the
// point lies outside it.
void postMouse(UINT clientMessage, POINT screen) {
    HWND target = GetCapture();
    LRESULT hit = HTCLIENT;
    if (!target) {
        target = windowAtPoint(screen);
        if (!target) return;
        // This runs the window's own procedure, which may call back into these functions, so it is
        // done before the state's lock is taken here.
        hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
    // The double click is decided while the message is still a client one, because pressMessage
    // compares client codes; the shift to non-client codes below keeps the result.
    clientMessage = pressMessage(target, clientMessage, hit, screen);
    WPARAM keys;
    {
        Lock lock(state().mutex);
        keys = mouseKeys(state().asyncKeys);
    }
    if (hit == HTCLIENT) {
        POINT local = screen;
        ScreenToClient(target, &local);
        // Under capture the local coordinates can be negative. They survive the cut to 16 bits if
        // read back as signed: -5 is stored as 0xFFFB.
        postToQueue(target, clientMessage, keys, MAKELONG(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
    } else {
        // Outside the client area: the non-client message, in screen coordinates.
        UINT message = clientMessage - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        // The two message ranges run in parallel, so the subtraction maps 0x0201 to 0x00A1, a left
        // press to its non-client form. Here wParam holds the hit code in place of the held
        // buttons.
        postToQueue(target, message, static_cast<WPARAM>(hit), MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
}

// Moves the cursor first, then handles the button flags, so one event that moves and presses
// clicks at the new place. Each lock ends before postMouse, which takes the lock itself and calls
// window procedures.
void injectMouse(const MOUSEINPUT& mouse) {
    POINT pt;
    {
        Lock lock(state().mutex);
        State& s = state();
        if (mouse.dwFlags & MOUSEEVENTF_MOVE) {
            if (mouse.dwFlags & MOUSEEVENTF_ABSOLUTE) {
                // Absolute moves are in 0..65535 across the screen.
                s.cursor.x = static_cast<LONG>((static_cast<LONGLONG>(mouse.dx) * 1024) / 65536);
                // The division scales to the 768 rows: 32768 gives 384 and 65535 gives 767. The
                // wider type keeps the product from overflowing for large input.
                s.cursor.y = static_cast<LONG>((static_cast<LONGLONG>(mouse.dy) * 768) / 65536);
            } else {
                s.cursor.x += mouse.dx;
                s.cursor.y += mouse.dy;
            }
            // Relative moves can leave the 1024 by 768 screen, so the position is held to its last
            // valid column and row.
            s.cursor.x = std::clamp<LONG>(s.cursor.x, 0, 1023);
            s.cursor.y = std::clamp<LONG>(s.cursor.y, 0, 767);
        }
        pt = s.cursor;
    }
    if (mouse.dwFlags & MOUSEEVENTF_MOVE) postMouse(WM_MOUSEMOVE, pt);
    struct Button {
        DWORD flag;
        int vk;
        bool down;
        UINT message;
    };
    // The table's order is the order of the messages: an event with both the down and up flags of
    // a button gives a press, then a release.
    const Button buttons[] = {
        {MOUSEEVENTF_LEFTDOWN, VK_LBUTTON, true, WM_LBUTTONDOWN},    {MOUSEEVENTF_LEFTUP, VK_LBUTTON, false, WM_LBUTTONUP},
        {MOUSEEVENTF_RIGHTDOWN, VK_RBUTTON, true, WM_RBUTTONDOWN},   {MOUSEEVENTF_RIGHTUP, VK_RBUTTON, false, WM_RBUTTONUP},
        {MOUSEEVENTF_MIDDLEDOWN, VK_MBUTTON, true, WM_MBUTTONDOWN}, {MOUSEEVENTF_MIDDLEUP, VK_MBUTTON, false, WM_MBUTTONUP},
    };
    for (const Button& b : buttons) {
        if (!(mouse.dwFlags & b.flag)) continue;
        {
            Lock lock(state().mutex);
            // The state changes before the message is built, so a press lists its own button among
            // the held ones and a release does not.
            noteKey(state().asyncKeys, static_cast<WORD>(b.vk), b.down);
        }
        postMouse(b.message, pt);
    }
}

// The character a key press types, or 0.
WCHAR characterOf(WPARAM vk, const BYTE* keys) {
    bool shift = (keys[VK_SHIFT] & kDown) != 0;
    bool caps = (keys[VK_CAPITAL] & kToggled) != 0;
    // Shift and Caps Lock cancel each other: either alone gives the capital, both or neither the
    // small letter, which is 32 higher.
    if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>(shift != caps ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so Shift+2 gives the character at position 2, '@'.
        static const char16_t shifted[] = u")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<WCHAR>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<WCHAR>(u'0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

}  // namespace

namespace {

// The newest hook of a kind for a thread, or null.
const Hook* firstHook(int kind, DWORD thread) {
    // SetWindowsHookExW puts new hooks at the front, so the first match is the newest. Thread 0
    // marks a hook for all threads. The pointer is good only while the lock is held, since the
    // list may change afterwards.
    for (const Hook& h : state().hooks)
        if (h.kind == kind && (h.thread == 0 || h.thread == thread)) return &h;
    return nullptr;
}

// Calls a chain's first hook with the lock released; false when the thread
// has no hook of the kind.
bool callFirstHook(Lock& lock, int kind, DWORD thread, int code, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const Hook* first = firstHook(kind, thread);
    if (!first) return false;
    // The handle and procedure are copied out before unlocking, because another thread, or the
    // hook itself, may change the list during the call.
    const HHOOK handle = first->handle;
    const HOOKPROC proc = first->proc;
    lock.unlock();
    hookChain.push_back(handle);
    result = proc(code, wParam, lParam);
    hookChain.pop_back();
    // The caller gets its lock back as it was, but the shared state may have changed during the
    // hook, so anything read before the call has to be looked up again.
    lock.lock();
    return true;
}

constexpr UINT kLastNonClientMouseMessage = 0x00ADu;  // WM_NCXBUTTONDBLCLK

bool isMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_NCMOUSEMOVE && message <= kLastNonClientMouseMessage);
}

}  // namespace

// True when the hook answered nonzero, which means the message is to be dropped. With removing
// false the hook gets HC_NOREMOVE, so it can tell a peek from a real removal.
bool keyboardHooksDiscard(Lock& lock, ThreadQueue& queue, const MSG& msg, bool removing) {
    LRESULT r = 0;
    return callFirstHook(lock, WH_KEYBOARD, queue.thread, removing ? HC_ACTION : HC_NOREMOVE, msg.wParam, msg.lParam, r) &&
           r != 0;
}

bool mouseHooksDiscard(Lock& lock, ThreadQueue& queue, const MSG& msg, bool removing) {
    if (!isMouseMessage(msg.message)) return false;
    // A client-area message is over the client area; a non-client one names its part.
    const UINT hit = msg.message >= WM_MOUSEFIRST ? HTCLIENT : static_cast<UINT>(msg.wParam);
    // The hook receives a pointer to this local structure, valid only during the call.
    MOUSEHOOKSTRUCT info{msg.pt, msg.hwnd, hit, 0};
    LRESULT r = 0;
    return callFirstHook(lock, WH_MOUSE, queue.thread, removing ? HC_ACTION : HC_NOREMOVE, msg.message,
                         reinterpret_cast<LPARAM>(&info), r) &&
           r != 0;
}

// Takes the lock itself, unlike the two functions above, which borrow the caller's. Without a CBT
// hook nothing is refused.
bool cbtHookRefuses(int code, WPARAM wParam, LPARAM lParam) {
    Lock lock(state().mutex);
    LRESULT r = 0;
    return callFirstHook(lock, WH_CBT, GetCurrentThreadId(), code, wParam, lParam, r) && r != 0;
}

void runGetMessageHooks(MSG& msg, bool removing) {
    Lock lock(state().mutex);
    LRESULT ignored = 0;
    // The hook gets the caller's own message and may change it in place; its return value has no
    // effect.
    callFirstHook(lock, WH_GETMESSAGE, GetCurrentThreadId(), HC_ACTION, removing ? PM_REMOVE : PM_NOREMOVE,
                  reinterpret_cast<LPARAM>(&msg), ignored);
}

bool menuKeyWasAlone() {
    Lock lock(state().mutex);
    return menuKeyAlone;
}

// Brings keys up to date with the message being handed out, so GetKeyState matches what the
// program is processing while asyncKeys may be further ahead. It takes no lock, so the caller must
// hold the state's.
void noteMessageTaken(const MSG& msg) {
    BYTE* keys = state().keys;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        bool repeat = (msg.lParam & (1L << 30)) != 0;
        // Shift+F10 asks for a shortcut menu; its release opens no menu bar.
        const bool shifted = msg.wParam == VK_F10 && (keys[VK_SHIFT] & 0x80);
        if ((msg.wParam == VK_MENU || msg.wParam == VK_F10) && !shifted) {
            // A repeat of a held Alt must not set the flag again: after Alt, then another key, the
            // flag stays false until a new press.
            if (!repeat) menuKeyAlone = true;
        } else {
            menuKeyAlone = false;
        }
        noteKey(keys, static_cast<WORD>(msg.wParam & 0xff), true);
        break;
    }
    case WM_KEYUP:
    // A release leaves menuKeyAlone as it is, so menuKeyWasAlone can still answer while the
    // release is being handled.
    case WM_SYSKEYUP: noteKey(keys, static_cast<WORD>(msg.wParam & 0xff), false); break;
    case WM_LBUTTONDOWN: noteKey(keys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: noteKey(keys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: noteKey(keys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: noteKey(keys, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: noteKey(keys, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: noteKey(keys, VK_MBUTTON, false); break;
    default: break;
    }
}

}  // namespace dx::user

using namespace dx::user;

DX_API UINT SendInput(UINT cInputs, LPINPUT pInputs, int cbSize) noexcept {
    if (!pInputs || cbSize != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT done = 0;
    // Stops at the first event that is neither keyboard nor mouse and returns how many came before
    // it.
    for (; done < cInputs; ++done) {
        const INPUT& in = pInputs[done];
        if (in.type == INPUT_KEYBOARD) injectKey(in.ki);
        else if (in.type == INPUT_MOUSE) injectMouse(in.mi);
        else break;
    }
    return done;
}

DX_API SHORT GetKeyState(int nVirtKey) noexcept {
    if (nVirtKey < 0 || nVirtKey > 255) return 0;
    Lock lock(state().mutex);
    BYTE k = state().keys[nVirtKey];
    // A byte of 0x81 becomes 0x8001, so a held key reads as a negative number and the low bit
    // tells the toggle.
    return static_cast<SHORT>(((k & kDown) ? 0x8000 : 0) | (k & kToggled));
}

DX_API SHORT GetAsyncKeyState(int vKey) noexcept {
    if (vKey < 0 || vKey > 255) return 0;
    Lock lock(state().mutex);
    // Answers from the table that changes at injection, before any message is taken. The low bit
    // of the result is always 0.
    return (state().asyncKeys[vKey] & kDown) ? static_cast<SHORT>(0x8000) : 0;
}

DX_API BOOL GetKeyboardState(PBYTE lpKeyState) noexcept {
    if (!lpKeyState) return FALSE;
    Lock lock(state().mutex);
    std::copy(std::begin(state().keys), std::end(state().keys), lpKeyState);
    return TRUE;
}

DX_API BOOL TranslateMessage(const MSG* lpMsg) noexcept {
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
    WCHAR c;
    if (lpMsg->wParam == VK_PACKET) return FALSE;  // its character is queued already
    {
        Lock lock(state().mutex);
        // With Ctrl but not Alt, only letters give characters, numbered from 1, so Ctrl+C gives 3.
        // With both held, the key is translated as if Ctrl were up.
        if ((state().keys[VK_CONTROL] & kDown) && !(state().keys[VK_MENU] & kDown)) {
            WPARAM vk = lpMsg->wParam;
            c = vk >= 'A' && vk <= 'Z' ? static_cast<WCHAR>(vk - 'A' + 1) : 0;  // control characters
        } else {
            c = characterOf(lpMsg->wParam, state().keys);
        }
    }
    if (!c) return FALSE;
    UINT message = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character is the next message: input queued after its key comes after it.
    postAhead(lpMsg->hwnd, message, c, lpMsg->lParam);
    return TRUE;
}

DX_API HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) noexcept {
    if (idHook != WH_KEYBOARD && idHook != WH_MOUSE && idHook != WH_GETMESSAGE && idHook != WH_CBT) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!lpfn) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    // A hook for all threads must name the module its procedure lives in; a hook for one thread
    // may leave it null.
    if (dwThreadId == 0 && !hmod) {
        SetLastError(ERROR_HOOK_NEEDS_HMOD);
        return nullptr;
    }
    Lock lock(state().mutex);
    State& s = state();
    auto handle = reinterpret_cast<HHOOK>(static_cast<UINT_PTR>(s.nextHook++));
    // Inserting at the front keeps the list newest first, the order in which firstHook and
    // CallNextHookEx walk it.
    s.hooks.insert(s.hooks.begin(), Hook{handle, idHook, lpfn, dwThreadId});
    return handle;
}

DX_API BOOL UnhookWindowsHookEx(HHOOK hhk) noexcept {
    Lock lock(state().mutex);
    auto& hooks = state().hooks;
    auto before = hooks.size();
    // A procedure that is already running is not interrupted, as its caller works from copies.
    std::erase_if(hooks, [&](const Hook& h) { return h.handle == hhk; });
    if (hooks.size() == before) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The next hook of the calling hook's chain (the same kind, for this thread).
DX_API LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) noexcept {
    HOOKPROC next = nullptr;
    HHOOK nextHandle = nullptr;
    {
        Lock lock(state().mutex);
        DWORD thread = GetCurrentThreadId();
        // The running hook is taken from this thread's stack; hhk is used only when no hook is
        // being called. If that hook is no longer in the list, no next one is found and the result
        // is 0.
        HHOOK current = hookChain.empty() ? hhk : hookChain.back();
        const Hook* after = nullptr;
        for (const Hook& h : state().hooks) {
            // This test comes before the one that sets after, so the current hook cannot be picked
            // as its own successor.
            if (after && h.kind == after->kind && (h.thread == 0 || h.thread == thread)) {
                next = h.proc;
                nextHandle = h.handle;
                break;
            }
            if (h.handle == current) after = &h;
        }
    }
    if (!next) return 0;
    // The next hook goes on the stack, so its own CallNextHookEx continues from there. The lock is
    // already released, so the procedure may call these functions freely.
    hookChain.push_back(nextHandle);
    LRESULT r = next(nCode, wParam, lParam);
    hookChain.pop_back();
    return r;
}

DX_API BOOL GetCursorPos(LPPOINT lpPoint) noexcept {
    if (!lpPoint) return FALSE;
    Lock lock(state().mutex);
    *lpPoint = state().cursor;
    return TRUE;
}

DX_API BOOL SetCursorPos(int X, int Y) noexcept {
    Lock lock(state().mutex);
    // Only the stored position changes, within the same limits as injected moves; no mouse message
    // is posted.
    state().cursor = POINT{std::clamp(X, 0, 1023), std::clamp(Y, 0, 767)};
    return TRUE;
}

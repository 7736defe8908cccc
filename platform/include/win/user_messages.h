// Window messages: their numbers, the queue of each thread, sending and
// dispatching.
#pragma once

#include "win/types.h"

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETREDRAW 0x000Bu
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_QUERYOPEN 0x0013u
#define WM_ERASEBKGND 0x0014u
#define WM_SYSCOLORCHANGE 0x0015u
#define WM_SHOWWINDOW 0x0018u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_CANCELMODE 0x001Fu
#define WM_SETCURSOR 0x0020u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_GETMINMAXINFO 0x0024u
#define WM_NEXTDLGCTL 0x0028u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_NOTIFY 0x004Eu
#define WM_KEYF1 0x004Du  // posted by TranslateMessage for F1; DefWindowProcW sends WM_HELP
#define WM_HELP 0x0053u
#define WM_NOTIFYFORMAT 0x0055u
#define WM_CONTEXTMENU 0x007Bu
#define WM_STYLECHANGING 0x007Cu
#define WM_STYLECHANGED 0x007Du
#define WM_GETICON 0x007Fu
#define WM_SETICON 0x0080u
// WM_SETICON and WM_GETICON: which of a window's icons.
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCCALCSIZE 0x0083u
#define WM_NCHITTEST 0x0084u
#define WM_NCPAINT 0x0085u
#define WM_NCACTIVATE 0x0086u
#define WM_GETDLGCODE 0x0087u
#define WM_NCMOUSEMOVE 0x00A0u
#define WM_NCLBUTTONDOWN 0x00A1u
#define WM_NCLBUTTONUP 0x00A2u
#define WM_NCLBUTTONDBLCLK 0x00A3u
#define WM_NCRBUTTONDOWN 0x00A4u
#define WM_NCRBUTTONUP 0x00A5u
#define WM_KEYFIRST 0x0100u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_DEADCHAR 0x0103u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_SYSDEADCHAR 0x0107u
// With WM_KEYFIRST, bounds the keyboard range for message filters; both ends are included.
#define WM_KEYLAST 0x0108u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_ENTERIDLE 0x0121u
#define WM_CHANGEUISTATE 0x0127u
#define WM_UPDATEUISTATE 0x0128u
#define WM_QUERYUISTATE 0x0129u
#define WM_CTLCOLORMSGBOX 0x0132u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MBUTTONDBLCLK 0x0209u
// Unlike the button messages, lParam holds screen coordinates. The signed high word of wParam is
// the rotation, 120 for one notch.
#define WM_MOUSEWHEEL 0x020Au
#define WM_MOUSELAST 0x020Du
#define WM_PARENTNOTIFY 0x0210u
#define WM_CAPTURECHANGED 0x0215u
#define WM_CUT 0x0300u
#define WM_COPY 0x0301u
#define WM_PASTE 0x0302u
#define WM_CLEAR 0x0303u
#define WM_PRINT 0x0317u
#define WM_PRINTCLIENT 0x0318u
#define WM_USER 0x0400u
// Numbers from WM_USER up to here belong to each window class and can clash between classes, as
// DM_GETDEFID shows. Messages private to an application start here instead.
#define WM_APP 0x8000u

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SYSCOMMAND commands.
#define SC_CLOSE 0xF060u

// Hit-test answers (WM_NCHITTEST).
#define HTERROR (-2)
// Passes the hit on to a window beneath, but only among windows of the same thread.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTBORDER 18

// The mouse keys in a mouse message's wParam.
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using PMSG = MSG*;
using LPMSG = MSG*;
// With 8-byte handles the fields take 8 + 4, 4 of padding, 8 + 8 + 4 + 8 = 44 bytes, rounded up to
// 48 for alignment.
static_assert(sizeof(MSG) == 48);

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using SENDASYNCPROC = void (*)(HWND, UINT, ULONG_PTR, LRESULT);

// The target that sends or posts to every top-level window.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xffff)))

// PeekMessageW options.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// SendMessageTimeoutW options.
#define SMTO_NORMAL 0x0000u
#define SMTO_BLOCK 0x0001u
#define SMTO_ABORTIFHUNG 0x0002u
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008u

// MsgWaitForMultipleObjects / GetQueueStatus kinds.
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
// Wider than the kinds named above, which together make 0x7F, so it can't be replaced by their OR.
#define QS_ALLINPUT 0x04FFu

// The queue of the calling thread.
DX_API BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) noexcept;
// Returns at once, FALSE when nothing matches. Without PM_REMOVE the message stays queued and the
// next call can find it again.
DX_API BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) noexcept;
// Sleeps until new input comes. Messages already seen by a peek but left queued don't count as
// new, so drain the queue before waiting.
DX_API BOOL WaitMessage() noexcept;
// Posts the character message to the queue and leaves lpMsg as it is, so the key message must
// still be dispatched.
DX_API BOOL TranslateMessage(const MSG* lpMsg) noexcept;
DX_API LRESULT DispatchMessageW(const MSG* lpMsg) noexcept;
// Only records the request: GetMessageW later yields WM_QUIT and returns 0, which ends the usual
// loop.
DX_API void PostQuitMessage(int nExitCode) noexcept;
// The low word has the kinds added since the last call, the high word those in the queue now.
DX_API DWORD GetQueueStatus(UINT flags) noexcept;
DX_API DWORD GetMessageTime() noexcept;
DX_API DWORD GetMessagePos() noexcept;

// Posting (from any thread) and sending.
DX_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
// The message has a null hwnd, so DispatchMessageW has no window to give it to. The receiving loop
// must handle it itself, and modal loops lose it.
DX_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
// Returns only after the window procedure has answered. To another thread's window it waits for
// that thread to handle messages, so two threads can block each other.
DX_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
// The return value tells only success or failure; the window procedure's answer comes through
// lpdwResult.
DX_API LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   DWORD_PTR* lpdwResult) noexcept;
// Waits like SendMessageW for a window of the calling thread, but returns at once for another
// thread's, so pointers to the caller's locals must not be passed.
DX_API BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
DX_API BOOL InSendMessage() noexcept;
// Frees the sending thread before the window procedure returns; the value given here is the one it
// gets.
DX_API BOOL ReplyMessage(LRESULT lResult) noexcept;
// Use this to call a replaced procedure. The stored value may be a special handle instead of a
// callable address.
DX_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
DX_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;

// Message numbers for names, shared by every caller (0xC000-0xFFFF).
DX_API UINT RegisterWindowMessageW(LPCWSTR lpString) noexcept;

// Timers. A timer's time is the message clock's (dx/window_system.h).
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
// With a null hWnd and no matching timer, nIDEvent is ignored and a new ID is returned; that one
// must go to KillTimer.
DX_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) noexcept;
// WM_TIMER messages already posted stay in the queue, so one may still arrive afterwards.
DX_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) noexcept;
#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

// The header of every WM_NOTIFY message.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    // Tells the receiver which larger structure, starting with this header, lParam really points
    // to.
    UINT code;
};
using LPNMHDR = NMHDR*;

// What WM_HELP's lParam points to: the window or menu item help is asked for.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
    UINT cbSize;
    // One of the HELPINFO_ values above; it decides whether iCtrlId and hItemHandle name a window
    // or a menu item and its menu.
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

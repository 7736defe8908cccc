// Input: injected keys and mouse events, key states, keyboard hooks.
#pragma once

#include "win/types.h"

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_NUMLOCK 0x90
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_PACKET 0xE7

#define INPUT_MOUSE 0u
#define INPUT_KEYBOARD 1u
#define INPUT_HARDWARE 2u

#define KEYEVENTF_EXTENDEDKEY 0x0001u
#define KEYEVENTF_KEYUP 0x0002u
#define KEYEVENTF_UNICODE 0x0004u
#define KEYEVENTF_SCANCODE 0x0008u

#define MOUSEEVENTF_MOVE 0x0001u
#define MOUSEEVENTF_LEFTDOWN 0x0002u
#define MOUSEEVENTF_LEFTUP 0x0004u
#define MOUSEEVENTF_RIGHTDOWN 0x0008u
#define MOUSEEVENTF_RIGHTUP 0x0010u
#define MOUSEEVENTF_MIDDLEDOWN 0x0020u
#define MOUSEEVENTF_MIDDLEUP 0x0040u
#define MOUSEEVENTF_WHEEL 0x0800u
#define MOUSEEVENTF_ABSOLUTE 0x8000u

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct HARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
};

struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};
using PINPUT = INPUT*;
using LPINPUT = INPUT*;
static_assert(sizeof(INPUT) == 40);

// Keys go to the focus window, through the keyboard hooks; the mouse to the
// capture window or the window under the point. Answers the events taken.
DX_API UINT SendInput(UINT cInputs, LPINPUT pInputs, int cbSize) noexcept;
// The key's state as of the messages taken from the queue: bit 15 down, bit 0 toggled.
DX_API SHORT GetKeyState(int nVirtKey) noexcept;
// The key's state as injected, whether or not its messages were taken.
DX_API SHORT GetAsyncKeyState(int vKey) noexcept;
DX_API BOOL GetKeyboardState(PBYTE lpKeyState) noexcept;

// Hooks.
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CBT 5
#define WH_MOUSE 7
#define HC_ACTION 0
#define HC_NOREMOVE 3

DX_DECLARE_HANDLE(HHOOK);
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// What a WH_MOUSE hook gets with a mouse message (its wParam is the message).
struct MOUSEHOOKSTRUCT {
    POINT pt;  // the cursor, in screen coordinates
    HWND hwnd;
    UINT wHitTestCode;
    ULONG_PTR dwExtraInfo;
};
using LPMOUSEHOOKSTRUCT = MOUSEHOOKSTRUCT*;
static_assert(sizeof(MOUSEHOOKSTRUCT) == 32);

// WH_KEYBOARD and WH_MOUSE hooks see each key or mouse message as the queue
// hands it out (HC_ACTION when it is taken, HC_NOREMOVE when only looked
// at) and discard it by answering nonzero; WH_GETMESSAGE hooks see every
// message GetMessageW and PeekMessageW answer (wParam PM_REMOVE or
// PM_NOREMOVE, lParam the MSG, which they may change). A thread id of 0
// hooks every thread.
// WH_CBT hooks (per thread) hear of windows made, destroyed, activated and
// focused before it happens; a nonzero answer refuses it (HCBT_CREATEWND:
// the creation fails cleanly).
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9

struct CREATESTRUCTW;
struct CBT_CREATEWNDW {
    CREATESTRUCTW* lpcs;
    HWND hwndInsertAfter;
};
using LPCBT_CREATEWNDW = CBT_CREATEWNDW*;

struct CBTACTIVATESTRUCT {
    BOOL fMouse;
    HWND hWndActive;
};
using LPCBTACTIVATESTRUCT = CBTACTIVATESTRUCT*;

DX_API HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) noexcept;
DX_API BOOL UnhookWindowsHookEx(HHOOK hhk) noexcept;
DX_API LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) noexcept;

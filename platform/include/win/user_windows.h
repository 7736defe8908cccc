// Windows: classes, creation and destruction, window data, properties,
// positions and z-order, focus and capture, painting, system metrics and
// colours, icons, cursors and bitmaps. Headless: a window has a place and a
// size on a 96-dpi screen of 1024 x 768 pixels, and top-level windows draw
// into memory (see dx/window_system.h).
#pragma once

#include "win/types.h"
#include "win/user_messages.h"

// Window styles.
#define WS_OVERLAPPED 0x00000000u
// WS_POPUP is the top bit of the word, so a style kept in a signed LONG, as in CREATESTRUCTW,
// turns negative. Convert to DWORD before comparing or shifting.
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// Two bits at once: WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000). A caption test has to
// compare with the full mask, (style & WS_CAPTION) == WS_CAPTION, because a bare nonzero test also
// matches a window that has just a border.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
// These two bits are the same as WS_GROUP and WS_TABSTOP. Controls in a dialog read them as
// grouping and tab order, and windows with a caption read them as its buttons, so look at the kind
// of window before interpreting them.
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
// WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX and WS_MAXIMIZEBOX together: 0xC00000 +
// 0x80000 + 0x40000 + 0x20000 + 0x10000 = 0xCF0000.
#define WS_OVERLAPPEDWINDOW 0x00CF0000u
// WS_POPUP | WS_BORDER | WS_SYSMENU. WS_CAPTION is not complete here, so the system menu has no
// caption to show in until the caller adds it.
#define WS_POPUPWINDOW 0x80880000u
#define WS_CHILDWINDOW WS_CHILD

// Extended styles live in a word of their own (dwExStyle, GWL_EXSTYLE). Their values overlap the
// ordinary styles, for example WS_EX_CONTROLPARENT and WS_TABSTOP are both 0x00010000, so the two
// sets must not be mixed in one argument.
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_MDICHILD 0x00000040u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
#define WS_EX_RTLREADING 0x00002000u
#define WS_EX_LEFTSCROLLBAR 0x00004000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_NOINHERITLAYOUT 0x00100000u
#define WS_EX_LAYOUTRTL 0x00400000u

// Class styles.
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_CLASSDC 0x0040u
#define CS_PARENTDC 0x0080u
#define CS_NOCLOSE 0x0200u
#define CS_SAVEBITS 0x0800u
#define CS_GLOBALCLASS 0x4000u

// As an int this is the lowest value, -2147483648. Test for it before doing arithmetic on a
// position or size, since adding a negative offset to it overflows.
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// The older class record: the fields of WNDCLASSEXW without cbSize in front and hIconSm at the
// end. The offsets therefore differ, and one record cannot be cast to the other.
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Bytes reserved with each window of the class, reached through GetWindowLongPtrW with an
    // index of zero or more. With 16 bytes here, pointer-sized slots fit at offsets 0 and 8.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a brush handle or a system colour index plus one, cast to a handle. The one is added
    // because COLOR_SCROLLBAR is 0 and would otherwise look like a null brush; COLOR_WINDOW is
    // thus passed as 6.
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    // A string, or a class atom in the low word of the pointer. Code that receives the name must
    // tell the two apart before reading characters.
    LPCWSTR lpszClassName;
};
using LPWNDCLASSW = WNDCLASSW*;

struct WNDCLASSEXW {
    // The caller sets this to sizeof(WNDCLASSEXW) before the call; it tells the callee which
    // layout the record has.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
using LPWNDCLASSEXW = WNDCLASSEXW*;
// Pins the 64-bit layout: two UINTs (8), the procedure (16), two ints (24), then seven
// pointer-sized members (80). A member added or reordered in a way that changes the size stops the
// build here.
static_assert(sizeof(WNDCLASSEXW) == 80);

// What the window procedure sees of a CreateWindowExW call. The fields run in the reverse order of
// the parameters, so cy precedes cx and y precedes x; filling the record by position in the usual
// x, y order would swap them.
struct CREATESTRUCTW {
    // The lpParam argument of CreateWindowExW, passed through to the creation messages. It is the
    // usual way to hand an object pointer to the window before GWLP_USERDATA has been set.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    // Signed here although CreateWindowExW takes a DWORD: WS_POPUP arrives as a negative number
    // with the same bits.
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;
// The members end at 76 bytes, including 4 bytes of padding after style; the 8-byte alignment of
// the pointers rounds the size up to 80.
static_assert(sizeof(CREATESTRUCTW) == 80);

// The arguments of SetWindowPos as one record. The flags decide which fields count: with
// SWP_NOMOVE x and y are to be ignored, with SWP_NOSIZE cx and cy, with SWP_NOZORDER
// hwndInsertAfter.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

struct NCCALCSIZE_PARAMS {
    // The meaning changes during WM_NCCALCSIZE: on entry the first rectangle is the proposed
    // window rectangle, and the handler overwrites it with the client rectangle. The other two
    // enter as the old window and old client rectangles.
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// The atom returned can stand in for the class name in later calls. Zero means the class was not
// registered.
DX_API ATOM RegisterClassW(const WNDCLASSW* lpWndClass) noexcept;
DX_API ATOM RegisterClassExW(const WNDCLASSEXW* lpWndClass) noexcept;
DX_API BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) noexcept;
DX_API BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) noexcept;
DX_API BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) noexcept;
DX_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) noexcept;

// Class data (GetClassLongPtrW), by index or byte offset of the extra bytes.
#define GCLP_MENUNAME (-8)
// The predefined indices are negative so that zero and up remain free for byte offsets into the
// cbClsExtra bytes.
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)
// Returns 32 bits. Handles and the window procedure are pointer-sized, so read the GCLP_ values
// through GetClassLongPtrW or their upper half is lost.
DX_API DWORD GetClassLongW(HWND hWnd, int nIndex) noexcept;
DX_API ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex) noexcept;
// Changes the class, which windows of that class share, and returns the previous value. To alter a
// single window use SetWindowLongPtrW.
DX_API ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) noexcept;

// For a WS_CHILD window hMenu is not a menu but the control's identifier cast to a handle, the
// number GetDlgItem looks for and GetDlgCtrlID returns.
DX_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) noexcept;
DX_API BOOL DestroyWindow(HWND hWnd) noexcept;
DX_API BOOL IsWindow(HWND hWnd) noexcept;
DX_API BOOL IsChild(HWND hWndParent, HWND hWnd) noexcept;
DX_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) noexcept;

// Window data (Get/SetWindowLong(Ptr)W), by index or byte offset of the extra bytes.
#define GWLP_WNDPROC (-4)
// Subclassing goes through this index: SetWindowLongPtrW returns the earlier procedure, which the
// new one must keep and call for messages it does not handle.
#define GWLP_HINSTANCE (-6)
// For a top-level window this slot holds the owner. Use SetParent to change the parent of a child,
// since that also moves it in the window tree.
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// Negative indices are keys, not byte offsets, so -21 beside GWL_EXSTYLE at -20 does not mean that
// the two values overlap.
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
DX_API LONG GetWindowLongW(HWND hWnd, int nIndex) noexcept;
// The return value is the previous setting, which may itself be 0. To tell that from failure,
// clear the last error before the call and read it afterwards.
DX_API LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) noexcept;
DX_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) noexcept;
DX_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) noexcept;
DX_API WORD GetWindowWord(HWND hWnd, int nIndex) noexcept;
DX_API WORD SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord) noexcept;

// nMaxCount counts characters with the terminator, so longer text is cut: "Window" into a buffer
// of 5 yields "Wind" and returns 4.
DX_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) noexcept;
DX_API int GetWindowTextLengthW(HWND hWnd) noexcept;
DX_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) noexcept;

// Properties: handles named by a string (case ignored) or an atom.
DX_API BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) noexcept;
DX_API HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) noexcept;
// Detaches the handle and returns it without freeing what it refers to; whoever attached the data
// remains responsible for it.
DX_API HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) noexcept;

// The tree: parents, owners, siblings in z-order.
#define GW_HWNDFIRST 0u
#define GW_HWNDLAST 1u
#define GW_HWNDNEXT 2u
#define GW_HWNDPREV 3u
#define GW_OWNER 4u
#define GW_CHILD 5u
#define GW_ENABLEDPOPUP 6u
// GA_PARENT gives the real parent and not the owner, while GetParent may answer with the owner of
// a popup. GA_ROOT climbs parents; GA_ROOTOWNER climbs parents and owners.
#define GA_PARENT 1u
#define GA_ROOT 2u
#define GA_ROOTOWNER 3u
DX_API HWND GetParent(HWND hWnd) noexcept;
// Leaves WS_CHILD and WS_POPUP as they were. A caller that turns a top-level window into a child,
// or back, has to change the style bits as well.
DX_API HWND SetParent(HWND hWndChild, HWND hWndNewParent) noexcept;
DX_API HWND GetAncestor(HWND hwnd, UINT gaFlags) noexcept;
DX_API HWND GetWindow(HWND hWnd, UINT uCmd) noexcept;
DX_API HWND GetTopWindow(HWND hWnd) noexcept;
DX_API HWND GetDesktopWindow() noexcept;
// The window it owns that was active last (itself when none is, or when it
// is a child or an owned window).
DX_API HWND GetLastActivePopup(HWND hWnd) noexcept;
// Joins one thread's input state (focus, active window, key states) to
// another's, or parts them again.
DX_API BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach) noexcept;
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// The callback returns FALSE to stop early. WNDENUMPROC does not forbid exceptions but this
// function is noexcept, so an exception that escapes the callback through it ends the process.
DX_API BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) noexcept;
DX_API BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) noexcept;
DX_API BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) noexcept;
DX_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) noexcept;
DX_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem) noexcept;
DX_API int GetDlgCtrlID(HWND hWnd) noexcept;

// Showing, positions and z-order.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// The SWP_NO flags switch work off, so flags of 0 move, resize and reorder the window together. To
// make a changed frame style take effect and nothing else, pass NOSIZE | NOMOVE | NOZORDER |
// FRAMECHANGED = 0x0027.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u
#define SWP_DEFERERASE 0x2000u
#define SWP_ASYNCWINDOWPOS 0x4000u

// The same null value as HWND_DESKTOP; the parameter it is passed to decides whether it means top
// of the z-order or screen coordinates.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
// The cast through LONG_PTR widens -1 to all 64 bits before it becomes a handle, so comparisons
// with a sign-extended -1 match.
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))
#define HWND_DESKTOP (static_cast<HWND>(nullptr))

// The result says whether the window was visible before, not whether the call succeeded.
DX_API BOOL ShowWindow(HWND hWnd, int nCmdShow) noexcept;
DX_API BOOL IsWindowVisible(HWND hWnd) noexcept;
// A minimised window (WS_MINIMIZE).
DX_API BOOL IsIconic(HWND hWnd) noexcept;
// A maximised window (WS_MAXIMIZE).
DX_API BOOL IsZoomed(HWND hWnd) noexcept;
// The thread's caret: made hidden for its window; HideCaret and ShowCaret
// count (a null window means the thread's caret); FALSE when the window
// does not own it, or for a ShowCaret with nothing hidden.
DX_API BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight) noexcept;
DX_API BOOL DestroyCaret() noexcept;
DX_API BOOL HideCaret(HWND hWnd) noexcept;
DX_API BOOL ShowCaret(HWND hWnd) noexcept;
// Returns nonzero when the window was disabled before the call, so it is no success flag either.
DX_API BOOL EnableWindow(HWND hWnd, BOOL bEnable) noexcept;
DX_API BOOL IsWindowEnabled(HWND hWnd) noexcept;
DX_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) noexcept;
DX_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) noexcept;
DX_API BOOL BringWindowToTop(HWND hWnd) noexcept;
DX_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) noexcept;
DX_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect) noexcept;
DX_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) noexcept;
DX_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) noexcept;
// Null stands for the screen on either side. A RECT can be converted as two consecutive points
// with cPoints = 2, from its left/top and right/bottom pairs.
DX_API int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) noexcept;
// Works in place: takes the wanted client rectangle and grows it to the window rectangle. Pass the
// styles the window will really have, or the client area comes out at another size.
DX_API BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) noexcept;
DX_API HWND WindowFromPoint(POINT Point) noexcept;
DX_API HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) noexcept;

// Positions of several windows, applied together.
DX_DECLARE_HANDLE(HDWP);
DX_API HDWP BeginDeferWindowPos(int nNumWindows) noexcept;
// Continue with the returned handle, because the batch may have been moved to grow. On null the
// batch is lost: stop, and do not pass the old handle to EndDeferWindowPos.
DX_API HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                           UINT uFlags) noexcept;
DX_API BOOL EndDeferWindowPos(HDWP hWinPosInfo) noexcept;

// Activation, focus and capture.
DX_API HWND SetActiveWindow(HWND hWnd) noexcept;
DX_API HWND GetActiveWindow() noexcept;
DX_API BOOL SetForegroundWindow(HWND hWnd) noexcept;
DX_API HWND GetForegroundWindow() noexcept;
DX_API HWND SetFocus(HWND hWnd) noexcept;
DX_API HWND GetFocus() noexcept;
DX_API HWND SetCapture(HWND hWnd) noexcept;
DX_API BOOL ReleaseCapture() noexcept;
DX_API HWND GetCapture() noexcept;

// Painting. A window's update area is kept as the rectangle that bounds it.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    // In client coordinates. Because the update area is kept as one bounding rectangle,
    // invalidating two opposite corners makes this cover the space between them too.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;
// The members take 68 bytes (8 + 4 + 16 + 4 + 4 + 32); the 8-byte alignment of hdc rounds that up
// to 72.
static_assert(sizeof(PAINTSTRUCT) == 72);

// Several flags come in opposing pairs (INVALIDATE and VALIDATE, ERASE and NOERASE, FRAME and
// NOFRAME). Leaving both out of a call keeps that state as it is.
#define RDW_INVALIDATE 0x0001u
#define RDW_INTERNALPAINT 0x0002u
#define RDW_ERASE 0x0004u
#define RDW_VALIDATE 0x0008u
#define RDW_NOINTERNALPAINT 0x0010u
#define RDW_NOERASE 0x0020u
#define RDW_NOCHILDREN 0x0040u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define RDW_ERASENOW 0x0200u
#define RDW_FRAME 0x0400u
#define RDW_NOFRAME 0x0800u

DX_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) noexcept;
DX_API BOOL ValidateRect(HWND hWnd, const RECT* lpRect) noexcept;
DX_API BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) noexcept;
DX_API BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) noexcept;
DX_API BOOL UpdateWindow(HWND hWnd) noexcept;
DX_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) noexcept;
// Takes the record that BeginPaint filled for the same window and ends that paint; the DC in it
// must not be used afterwards.
DX_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) noexcept;
DX_API HDC GetDC(HWND hWnd) noexcept;
DX_API HDC GetWindowDC(HWND hWnd) noexcept;
// Pairs with GetDC and GetWindowDC. A DC from BeginPaint goes back through EndPaint instead.
DX_API int ReleaseDC(HWND hWnd, HDC hDC) noexcept;
DX_API HWND WindowFromDC(HDC hDC) noexcept;
DX_API int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) noexcept;

// Rectangles.
DX_API BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) noexcept;
DX_API BOOL SetRectEmpty(LPRECT lprc) noexcept;
DX_API BOOL IsRectEmpty(const RECT* lprc) noexcept;
// Left and top edges count as inside, right and bottom do not: the rectangle 0,0,10,10 holds (9,9)
// but not (10,10), so adjoining rectangles do not both claim a point.
DX_API BOOL PtInRect(const RECT* lprc, POINT pt) noexcept;
DX_API BOOL OffsetRect(LPRECT lprc, int dx, int dy) noexcept;
// Moves both opposite sides, so the size changes by twice the amount: dx = 2 turns a width of 10
// into 14, and a negative dx shrinks it.
DX_API BOOL InflateRect(LPRECT lprc, int dx, int dy) noexcept;
DX_API BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) noexcept;
DX_API BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) noexcept;
DX_API BOOL EqualRect(const RECT* lprc1, const RECT* lprc2) noexcept;

// System metrics and colours: the classic look at 96 dpi.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CMOUSEBUTTONS 43
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_CMONITORS 80
DX_API int GetSystemMetrics(int nIndex) noexcept;

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
DX_API DWORD GetSysColor(int nIndex) noexcept;
// The brush belongs to the system; callers must not delete it.
DX_API HBRUSH GetSysColorBrush(int nIndex) noexcept;
// Changes system colours; every top-level window then gets WM_SYSCOLORCHANGE.
DX_API BOOL SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues) noexcept;

// Icons, cursors and bitmaps: a module's resources, or with a null module the
// stock set (IDI_*, IDC_*).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
// Icon and cursor ordinals overlap (IDI_HAND and IDC_IBEAM are both 32513). The load function, or
// the type given to LoadImageW, decides which picture is meant.
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// The system's bitmaps: LoadBitmapW with no module.
#define OBM_CLOSE 32754
// Plain numbers, unlike the IDI_ and IDC_ names, so wrap them in MAKEINTRESOURCEW before passing
// them to LoadBitmapW.
#define OBM_UPARROW 32753
#define OBM_DNARROW 32752
#define OBM_RGARROW 32751
#define OBM_LFARROW 32750
#define OBM_REDUCE 32749
#define OBM_ZOOM 32748
#define OBM_RESTORE 32747
#define OBM_REDUCED 32746
#define OBM_ZOOMD 32745
#define OBM_RESTORED 32744
#define OBM_UPARROWD 32743
#define OBM_DNARROWD 32742
#define OBM_RGARROWD 32741
#define OBM_LFARROWD 32740
#define OBM_MNARROW 32739
#define OBM_COMBO 32738
#define OBM_UPARROWI 32737
#define OBM_DNARROWI 32736
#define OBM_RGARROWI 32735
#define OBM_LFARROWI 32734
#define OBM_SIZE 32766
#define OBM_BTSIZE 32761
#define OBM_CHECK 32760
#define OBM_CHECKBOXES 32759
#define OBM_BTNCORNERS 32758

#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u
#define LR_DEFAULTCOLOR 0x00000000u
#define LR_MONOCHROME 0x00000001u
#define LR_LOADFROMFILE 0x00000010u
#define LR_LOADTRANSPARENT 0x00000020u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_LOADMAP3DCOLORS 0x00001000u
#define LR_CREATEDIBSECTION 0x00002000u
// A shared image belongs to the system and must not be destroyed by the caller; without this flag
// the caller destroys what LoadImageW returned.
#define LR_SHARED 0x00008000u

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    // GetIconInfo hands out bitmaps that the caller must delete. A black-and-white icon has a null
    // hbmColor and keeps both masks here, one above the other, so the bitmap is twice the icon's
    // height.
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

DX_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) noexcept;
DX_API HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) noexcept;
DX_API HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) noexcept;
DX_API HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) noexcept;
DX_API BOOL DestroyIcon(HICON hIcon) noexcept;
// A new icon of the same pictures, owned by the caller (never shared).
DX_API HICON CopyIcon(HICON hIcon) noexcept;
DX_API BOOL DestroyCursor(HCURSOR hCursor) noexcept;
DX_API BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) noexcept;
DX_API HCURSOR SetCursor(HCURSOR hCursor) noexcept;
DX_API HCURSOR GetCursor() noexcept;
DX_API BOOL GetCursorPos(LPPOINT lpPoint) noexcept;
DX_API BOOL SetCursorPos(int X, int Y) noexcept;

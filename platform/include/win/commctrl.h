// The common controls built so far: window subclasses that may be removed
// in any order, the tab control, up-down controls, trackbars and tree views.
#pragma once

#include "win/user.h"

using SUBCLASSPROC = LRESULT (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR uIdSubclass,
                                 DWORD_PTR dwRefData);

// Installs (or updates the data of) the subclass {proc, id}; subclasses see
// messages newest first and pass them on by DefSubclassProc.
DX_API BOOL SetWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass, DWORD_PTR dwRefData) noexcept;
// Looks up the subclass by the same procedure and id pair it was installed under, so one procedure
// used with two ids counts as two subclasses.
DX_API BOOL GetWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass, DWORD_PTR* pdwRefData) noexcept;
DX_API BOOL RemoveWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass) noexcept;
// Hands the message to the next older subclass and at last to the window's own procedure. A
// subclass that returns without calling this hides the message from all of those.
DX_API LRESULT DefSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept;

// Registering the common control classes: succeeds only when every class
// asked for is built (the tab control, ICC_TAB_CLASSES; up-down controls,
// ICC_UPDOWN_CLASS; trackbars, ICC_BAR_CLASSES; tree views, ICC_TREEVIEW_CLASSES).
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    // ICC_ bits joined by or. One class that is not built fails the whole call: ICC_TAB_CLASSES |
    // ICC_PROGRESS_CLASS (0x28) fails although the tab control exists.
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
#define ICC_LISTVIEW_CLASSES 0x00000001u
#define ICC_TREEVIEW_CLASSES 0x00000002u
#define ICC_BAR_CLASSES 0x00000004u
#define ICC_TAB_CLASSES 0x00000008u
#define ICC_UPDOWN_CLASS 0x00000010u
#define ICC_PROGRESS_CLASS 0x00000020u
#define ICC_HOTKEY_CLASS 0x00000040u
#define ICC_ANIMATE_CLASS 0x00000080u
// The union of the eight bits above, 0x01 to 0x80, so it also asks for list views, progress bars,
// hot keys and animations.
#define ICC_WIN95_CLASSES 0x000000FFu
#define ICC_DATE_CLASSES 0x00000100u
#define ICC_USEREX_CLASSES 0x00000200u
#define ICC_COOL_CLASSES 0x00000400u
#define ICC_INTERNET_CLASSES 0x00000800u
#define ICC_PAGESCROLLER_CLASS 0x00001000u
#define ICC_NATIVEFNTCTL_CLASS 0x00002000u
#define ICC_STANDARD_CLASSES 0x00004000u
#define ICC_LINK_CLASS 0x00008000u
DX_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) noexcept;
DX_API void InitCommonControls() noexcept;

// SysTabControl32.
#define WC_TABCONTROLW u"SysTabControl32"
// Class styles share the low 16 bits of the window style, so a bit has meaning only together with
// its class: 0x0004 is UDS_ALIGNRIGHT on an up-down control but TBS_TOP on a trackbar.
#define TCS_FOCUSNEVER 0x8000u
#define TCS_TOOLTIPS 0x4000u
#define TCS_MULTILINE 0x0200u
#define TCS_FIXEDWIDTH 0x0400u

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_RTLREADING 0x0004u
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u
#define TCIS_BUTTONPRESSED 0x0001u
#define TCIS_HIGHLIGHTED 0x0002u

struct TCITEMW {
    // TCIF_ bits naming the members that take part; members whose bit is clear are ignored.
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    // Capacity of pszText in characters, needed when text is read back; setting text relies on the
    // terminating null instead.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using LPTCITEMW = TCITEMW*;

struct TCHITTESTINFO {
    // The caller fills in the point, in the tab control's client coordinates; flags carries the
    // answer back.
    POINT pt;
    UINT flags;
};
#define TCHT_NOWHERE 0x0001u
#define TCHT_ONITEMICON 0x0002u
#define TCHT_ONITEMLABEL 0x0004u
// Covers two bits (0x0006), so test for a hit on an item with a bitwise and, not with equality.
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

#define TCM_FIRST 0x1300u
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)

// Notification codes are negative numbers held as unsigned: 0 - 550 wraps to 0xFFFFFDDA, and later
// codes count down from there. Compare them as UINT.
#define TCN_FIRST (0u - 550u)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the selection moves, and a TRUE answer keeps the old tab; TCN_SELCHANGE follows once
// it has moved.
#define TCN_SELCHANGING (TCN_FIRST - 2)

// Notifications every common control sends.
#define NM_FIRST (0u - 0u)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// msctls_updown32: two arrows that step a value, shown in a buddy window.
#define UPDOWN_CLASSW u"msctls_updown32"
#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u
#define UDS_ALIGNLEFT 0x0008u
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u
#define UDS_NOTHOUSANDS 0x0080u
#define UDS_HOTTRACK 0x0100u

// Limits of the 16-bit messages, whose values travel in signed words; the 32-bit variants below go
// beyond them.
#define UD_MAXVAL 0x7fff
#define UD_MINVAL (-UD_MAXVAL)

// lParam packs the maximum in the low word and the minimum in the high word. UDM_SETRANGE32
// instead takes the minimum in wParam and the maximum in lParam.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

// One acceleration step: after nSec seconds of holding an arrow, the value moves by nInc. Arrays
// of these are sorted by nSec.
struct UDACCEL {
    UINT nSec;
    UINT nInc;
};
using LPUDACCEL = UDACCEL*;

#define UDN_FIRST (0u - 721u)
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
    NMHDR hdr;
    // The position before the change; iDelta is the proposed step, which the handler may alter, or
    // refuse by answering nonzero.
    int iPos;
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

// msctls_trackbar32: a thumb slid along a channel between a minimum and a maximum.
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define TBS_AUTOTICKS 0x0001u
#define TBS_VERT 0x0002u
// Zero-valued styles are defaults and cannot be tested with a bitwise and; check that TBS_VERT is
// absent instead.
#define TBS_HORZ 0x0000u
#define TBS_TOP 0x0004u
#define TBS_BOTTOM 0x0000u
// Same bit as TBS_TOP: TBS_VERT decides which of the two it means.
#define TBS_LEFT 0x0004u
#define TBS_RIGHT 0x0000u
#define TBS_BOTH 0x0008u
#define TBS_NOTICKS 0x0010u
#define TBS_ENABLESELRANGE 0x0020u
#define TBS_FIXEDLENGTH 0x0040u
#define TBS_NOTHUMB 0x0080u

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
// Packs the minimum in the low word of lParam and the maximum in the high word, the reverse of
// UDM_SETRANGE.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)

// These arrive in the low word of wParam of WM_HSCROLL or WM_VSCROLL, with the same numbers as the
// scroll bar codes. The high word holds a position only for TB_THUMBPOSITION and TB_THUMBTRACK.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

#include "win/tree_view.h"

// The window system's list controls and scroll bars: LISTBOX, COMBOBOX (its
// dropped list a "ComboLBox" popup), SCROLLBAR and the scroll bars of
// WS_HSCROLL / WS_VSCROLL windows, and the owner-draw records they share.
#pragma once

#include "win/types.h"
#include "win/user_messages.h"

// Gives the vocabulary for list boxes, combo boxes and scroll bars. A program creates a control
// with LBS_, CBS_ or SBS_ styles, sends it LB_, CB_ or SBM_ messages, and hears back through LBN_
// or CBN_ codes or WM_HSCROLL and WM_VSCROLL. Owner-drawn lists also ask their owner to measure,
// compare and release items through the records here. Scroll bars have functions as well, which
// share SCROLLINFO and its mask with the messages.
#define WM_DELETEITEM 0x002Du
#define WM_VKEYTOITEM 0x002Eu
#define WM_CHARTOITEM 0x002Fu
#define WM_COMPAREITEM 0x0039u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u

// Hit-test answers for the frame's scroll bars.
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7

// Owner drawing of list items (WM_MEASUREITEM, WM_DRAWITEM, WM_DELETEITEM, WM_COMPAREITEM).
#define ODT_MENU 1u
// Goes in CtlType, so one handler can serve several kinds of control.
#define ODT_LISTBOX 2u
#define ODT_COMBOBOX 3u
#define ODS_DEFAULT 0x0020u
#define ODS_NOACCEL 0x0100u
#define ODS_NOFOCUSRECT 0x0200u
#define ODS_COMBOBOXEDIT 0x1000u

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    // Filled in by the owner as its answer, in pixels; the identifying fields arrive already set.
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
// Five UINTs take 20 bytes, and 4 of padding align the pointer-sized itemData at offset 24.
static_assert(sizeof(MEASUREITEMSTRUCT) == 32);

struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    // The value stored with the item, passed so that the owner can free what it refers to.
    ULONG_PTR itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;
static_assert(sizeof(DELETEITEMSTRUCT) == 32);

// Asks the owner to order two items when a sorted list holds no strings; the answer is negative,
// zero or positive as item 1 goes before, with or after item 2.
struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

// LISTBOX.
#define LBS_NOTIFY 0x0001u
// Applies to LB_ADDSTRING, which finds the sorted place; LB_INSERTSTRING puts the item where it is
// told, even in a sorted list.
#define LBS_SORT 0x0002u
#define LBS_NOREDRAW 0x0004u
#define LBS_MULTIPLESEL 0x0008u
#define LBS_OWNERDRAWFIXED 0x0010u
#define LBS_OWNERDRAWVARIABLE 0x0020u
// Matters for owner-drawn lists: without it the string parameter is kept as the item's data
// instead of being copied as text.
#define LBS_HASSTRINGS 0x0040u
#define LBS_USETABSTOPS 0x0080u
#define LBS_NOINTEGRALHEIGHT 0x0100u
#define LBS_MULTICOLUMN 0x0200u
#define LBS_WANTKEYBOARDINPUT 0x0400u
#define LBS_EXTENDEDSEL 0x0800u
#define LBS_DISABLENOSCROLL 0x1000u
#define LBS_NODATA 0x2000u
#define LBS_NOSEL 0x4000u
#define LBS_COMBOBOX 0x8000u
// LBS_NOTIFY | LBS_SORT in the low bits, with the window styles WS_BORDER and WS_VSCROLL
// (0x00A00000) above them.
#define LBS_STANDARD 0x00A00003u

#define LB_OKAY 0
// Also what LB_GETITEMDATA answers for an item whose stored data is -1, so the two cases look
// alike.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_SELITEMRANGEEX 0x0183u
#define LB_RESETCONTENT 0x0184u
// For multiple-selection lists, with the on or off flag in wParam and the index in lParam;
// single-selection lists use LB_SETCURSEL.
#define LB_SETSEL 0x0185u
#define LB_SETCURSEL 0x0186u
#define LB_GETSEL 0x0187u
#define LB_GETCURSEL 0x0188u
// Takes no buffer size, so ask LB_GETTEXTLEN first and allow one more character for the
// terminator.
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_SELECTSTRING 0x018Cu
#define LB_DIR 0x018Du
#define LB_GETTOPINDEX 0x018Eu
#define LB_FINDSTRING 0x018Fu
#define LB_GETSELCOUNT 0x0190u
#define LB_GETSELITEMS 0x0191u
#define LB_SETTABSTOPS 0x0192u
#define LB_GETHORIZONTALEXTENT 0x0193u
#define LB_SETHORIZONTALEXTENT 0x0194u
#define LB_SETCOLUMNWIDTH 0x0195u
#define LB_ADDFILE 0x0196u
#define LB_SETTOPINDEX 0x0197u
#define LB_GETITEMRECT 0x0198u
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_SELITEMRANGE 0x019Bu
#define LB_SETANCHORINDEX 0x019Cu
#define LB_GETANCHORINDEX 0x019Du
#define LB_SETCARETINDEX 0x019Eu
#define LB_GETCARETINDEX 0x019Fu
#define LB_SETITEMHEIGHT 0x01A0u
#define LB_GETITEMHEIGHT 0x01A1u
#define LB_FINDSTRINGEXACT 0x01A2u
#define LB_SETLOCALE 0x01A5u
#define LB_GETLOCALE 0x01A6u
#define LB_SETCOUNT 0x01A7u
#define LB_INITSTORAGE 0x01A8u
#define LB_ITEMFROMPOINT 0x01A9u

// Notification codes travel in the high word of WM_COMMAND's wParam, where -2 reads through HIWORD
// as 65534; cast to SHORT before comparing.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// COMBOBOX.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
// Equals CBS_SIMPLE | CBS_DROPDOWN, so mask the style with 3 and compare; testing one bit would
// confuse the three kinds.
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_AUTOHSCROLL 0x0040u
#define CBS_OEMCONVERT 0x0080u
#define CBS_SORT 0x0100u
// The combo styles have their own numbering: this is 0x0200, while LBS_HASSTRINGS is 0x0040, so
// styles cannot be passed on to the list unchanged.
#define CBS_HASSTRINGS 0x0200u
#define CBS_NOINTEGRALHEIGHT 0x0400u
#define CBS_DISABLENOSCROLL 0x0800u
#define CBS_UPPERCASE 0x2000u
#define CBS_LOWERCASE 0x4000u

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CB_GETEDITSEL 0x0140u
#define CB_LIMITTEXT 0x0141u
#define CB_SETEDITSEL 0x0142u
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_DIR 0x0145u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
#define CB_GETLBTEXTLEN 0x0149u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_FINDSTRING 0x014Cu
#define CB_SELECTSTRING 0x014Du
#define CB_SETCURSEL 0x014Eu
#define CB_SHOWDROPDOWN 0x014Fu
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CB_GETDROPPEDCONTROLRECT 0x0152u
#define CB_SETITEMHEIGHT 0x0153u
#define CB_GETITEMHEIGHT 0x0154u
#define CB_SETEXTENDEDUI 0x0155u
#define CB_GETEXTENDEDUI 0x0156u
#define CB_GETDROPPEDSTATE 0x0157u
#define CB_FINDSTRINGEXACT 0x0158u
#define CB_SETLOCALE 0x0159u
#define CB_GETLOCALE 0x015Au
#define CB_GETTOPINDEX 0x015Bu
#define CB_SETTOPINDEX 0x015Cu
#define CB_GETHORIZONTALEXTENT 0x015Du
#define CB_SETHORIZONTALEXTENT 0x015Eu
#define CB_GETDROPPEDWIDTH 0x015Fu
#define CB_SETDROPPEDWIDTH 0x0160u
#define CB_INITSTORAGE 0x0161u

// Differs from LBN_ERRSPACE, and the focus codes differ too: 4 is CBN_KILLFOCUS here but
// LBN_SETFOCUS in a list box.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// SCROLLBAR and the scroll bars of windows.
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SBS_TOPALIGN 0x0002u
// Shares its bit with SBS_TOPALIGN; SBS_VERT decides which of the two is meant.
#define SBS_LEFTALIGN 0x0002u
#define SBS_BOTTOMALIGN 0x0004u
#define SBS_RIGHTALIGN 0x0004u
#define SBS_SIZEBOX 0x0008u
#define SBS_SIZEGRIP 0x0010u

#define SBM_SETPOS 0x00E0u
#define SBM_GETPOS 0x00E1u
#define SBM_SETRANGE 0x00E2u
#define SBM_GETRANGE 0x00E3u
#define SBM_ENABLE_ARROWS 0x00E4u
#define SBM_SETRANGEREDRAW 0x00E6u
#define SBM_SETSCROLLINFO 0x00E9u
#define SBM_GETSCROLLINFO 0x00EAu

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// For ShowScrollBar and EnableScrollBar; the calls that read or set a position work on one bar at
// a time.
#define SB_BOTH 3

#define SB_LINEUP 0
// The horizontal names repeat the vertical values, so the message, WM_HSCROLL or WM_VSCROLL, tells
// the direction.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// The position sent along with this is only 16 bits wide; for longer ranges read nTrackPos through
// GetScrollInfo.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define ESB_ENABLE_BOTH 0x0000u
#define ESB_DISABLE_LEFT 0x0001u
#define ESB_DISABLE_UP 0x0001u
#define ESB_DISABLE_RIGHT 0x0002u
#define ESB_DISABLE_DOWN 0x0002u
#define ESB_DISABLE_BOTH 0x0003u

#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
// Comes to 0x17 and leaves out SIF_DISABLENOSCROLL, which is a request about appearance and names
// no field.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

struct SCROLLINFO {
    // Set to 28 by the caller before both setting and getting.
    UINT cbSize;
    // Selects the fields to set or fetch; those not named are left alone, so a call can move nPos
    // without touching the range.
    UINT fMask;
    int nMin;
    int nMax;
    // With a range of 0 to 99 and a page of 10, the last position is 99 - 9 = 90; a page of 0 or 1
    // allows the full 99.
    UINT nPage;
    int nPos;
    // The thumb's place during a drag; it can be fetched but not set.
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;
static_assert(sizeof(SCROLLINFO) == 28);

// A bar is SB_CTL (a SCROLLBAR control), SB_HORZ or SB_VERT (a window's own).
// The page clamps the position to [nMin, nMax - max(nPage - 1, 0)].
DX_API int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) noexcept;
// Reads cbSize and fMask from lpsi first, so the structure is input as well as output.
DX_API BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) noexcept;
// Answers the previous position, so 0 may be either a real position or a failure.
DX_API int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) noexcept;
DX_API int GetScrollPos(HWND hWnd, int nBar) noexcept;
DX_API BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) noexcept;
DX_API BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) noexcept;
DX_API BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) noexcept;
// The ESB_ bits name the arrows to disable, so passing 0 enables both.
DX_API BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) noexcept;

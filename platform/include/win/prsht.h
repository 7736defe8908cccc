// Property sheets: pages made from dialog templates, shown in a modal frame
// with a tab control (12320), OK, Cancel, Apply (12321) and Help (9).
#pragma once

#include "win/user.h"

// Callers describe each dialog page in a PROPSHEETPAGEW, either turning it into an HPROPSHEETPAGE
// first or passing an array of descriptions in the sheet's PROPSHEETHEADERW, and then hand the
// header to PropertySheetW. In both structures dwSize tells which version the caller filled in,
// and dwFlags tells which optional fields and union members are meant. While the sheet is up, the
// frame talks to pages through PSN_ notifications, and pages talk to the frame through PSM_
// messages.
DX_DECLARE_HANDLE(HPROPSHEETPAGE);
// Declared ahead of its definition because the callback type below takes a pointer to it, while
// the structure itself holds that callback.
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW* ppsp);
using PFNPROPSHEETCALLBACK = int (*)(HWND hwndDlg, UINT uMsg, LPARAM lParam);

struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    // PSP_DLGINDIRECT selects pResource, a template already in memory; without it pszTemplate
    // names a resource of hInstance.
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATEW pResource;
    };
    // PSP_USEHICON selects hIcon, PSP_USEICONID selects pszIcon.
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    // Counts only with PSP_USEREFPARENT.
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
// The sizes of the structure's versions: up to pcRefParent, the header
// titles, the activation context, the header bitmap.
#define PROPSHEETPAGEW_V1_SIZE 72u
#define PROPSHEETPAGEW_V2_SIZE 88u
#define PROPSHEETPAGEW_V3_SIZE 96u
#define PROPSHEETPAGEW_V4_SIZE 104u
// With 8-byte pointers the first ten fields end at 72; two titles, the context and the bitmap add
// 16, 8 and 8, giving 104. A reordered or resized field would break callers that pass the older
// sizes.
static_assert(sizeof(PROPSHEETPAGEW) == PROPSHEETPAGEW_V4_SIZE);

#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u
#define PSP_USEHICON 0x00000002u
#define PSP_USEICONID 0x00000004u
#define PSP_USETITLE 0x00000008u
#define PSP_RTLREADING 0x00000010u
#define PSP_HASHELP 0x00000020u
#define PSP_USEREFPARENT 0x00000040u
#define PSP_USECALLBACK 0x00000080u
#define PSP_PREMATURE 0x00000400u
#define PSP_USEFUSIONCONTEXT 0x00004000u

#define PSPCB_ADDREF 0u
#define PSPCB_RELEASE 1u
#define PSPCB_CREATE 2u

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    // PSH_USEPSTARTPAGE selects the page's name instead of its zero-based index.
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    // PSH_PROPSHEETPAGE selects ppsp, an array of descriptions; without it phpage is an array of
    // handles already created.
    union {
        LPCPROPSHEETPAGEW ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    union {
        HBITMAP hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    HPALETTE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
#define PROPSHEETHEADERW_V1_SIZE 72u
#define PROPSHEETHEADERW_V2_SIZE 96u
// Four bytes of padding follow nPages to align the next union; version 1 ends after pfnCallback at
// 72, and the three bitmap and palette fields add 24.
static_assert(sizeof(PROPSHEETHEADERW) == PROPSHEETHEADERW_V2_SIZE);

#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u
#define PSH_USEHICON 0x00000002u
#define PSH_USEICONID 0x00000004u
#define PSH_PROPSHEETPAGE 0x00000008u
#define PSH_WIZARD 0x00000020u
#define PSH_USEPSTARTPAGE 0x00000040u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_USECALLBACK 0x00000100u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u
#define PSH_RTLREADING 0x00000800u
#define PSH_USEPAGELANG 0x00200000u
#define PSH_NOCONTEXTHELP 0x02000000u

#define PSCB_INITIALIZED 1u
#define PSCB_PRECREATE 2u

#define MAXPROPPAGES 100

// Notifications to pages (WM_NOTIFY with a PSHNOTIFY).
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
// Unsigned wraparound gives 0xFFFFFF38, so the codes compare with an unsigned notification code
// without a sign mismatch. They count downwards: PSN_APPLY is 0xFFFFFF36, or -202 when read as
// signed.
#define PSN_FIRST (0u - 200u)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

// A page's dialog procedure returns these through its DWLP_MSGRESULT window long, not as its own
// return value.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INSERTPAGE (WM_USER + 119)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_SETFINISHTEXTW (WM_USER + 121)
#define PSM_GETRESULT (WM_USER + 135)

// PSM_SETWIZBUTTONS: the wizard buttons enabled; Finish in Next's place.
#define PSWIZB_BACK 0x00000001u
#define PSWIZB_NEXT 0x00000002u
#define PSWIZB_FINISH 0x00000004u
#define PSWIZB_DISABLEDFINISH 0x00000008u

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define ID_PSRESTARTWINDOWS 0x2
// Includes the restart bit, so the value is 3; test for equality to tell it from a plain restart.
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// The frame's controls.
#define IDC_PROPSHEET_TABCONTROL 12320
#define IDC_PROPSHEET_APPLYNOW 12321
// A wizard frame's buttons and the line above them.
#define ID_WIZBACK 12323
#define ID_WIZNEXT 12324
#define ID_WIZFINISH 12325
#define ID_WIZLINE 12326

DX_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) noexcept;
DX_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage) noexcept;
DX_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph) noexcept;

// The core's own tab strip: a window class (class prefix + "_TabControl")
// that draws up to 20 tabs in stacked rows above its body (or in columns
// left of it, TCXS_VERTICAL). The body lets the mouse through to the
// windows below it; the band grows the window outward from the body the
// window was given.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

namespace uic {

inline constexpr char16_t kTabStripSuffix[] = u"_TabControl";
inline constexpr int kMaxStripTabs = 20;
inline constexpr DWORD TCXS_VERTICAL = 0x40;

// Messages (WM_USER + n); an index outside 0 to count - 1 names no tab.
inline constexpr UINT TCXM_ADDTAB = WM_USER + 0;        // lParam text; index, -1 full, 0 null text
inline constexpr UINT TCXM_SETITEMDATA = WM_USER + 1;   // wParam index, lParam data
inline constexpr UINT TCXM_INSERTTAB = WM_USER + 2;     // wParam index, lParam text
inline constexpr UINT TCXM_DELETETAB = WM_USER + 3;     // wParam index
inline constexpr UINT TCXM_FINDTEXT = WM_USER + 4;      // lParam text, any case
inline constexpr UINT TCXM_FINDDATA = WM_USER + 5;      // lParam data
inline constexpr UINT TCXM_GETCOUNT = WM_USER + 6;
inline constexpr UINT TCXM_GETCURSEL = WM_USER + 7;     // -1 until the first TCXM_SETCURSEL
inline constexpr UINT TCXM_SETCURSEL = WM_USER + 8;     // wParam index; no notification
inline constexpr UINT TCXM_GETTEXTLEN = WM_USER + 9;
inline constexpr UINT TCXM_GETTEXT = WM_USER + 10;      // wParam index, lParam buffer of length + 1
inline constexpr UINT TCXM_GETTABWIDTH = WM_USER + 11;
inline constexpr UINT TCXM_GETTABHEIGHT = WM_USER + 12;
inline constexpr UINT TCXM_SETTABWIDTH = WM_USER + 13;  // wParam pixels
inline constexpr UINT TCXM_SETTABHEIGHT = WM_USER + 14;
inline constexpr UINT TCXM_GETITEMDATA = WM_USER + 15;  // -1 for no such tab

// WM_COMMAND codes to the parent; a nonzero answer to TCXN_SELCHANGING
// refuses the user's change.
inline constexpr WORD TCXN_SELCHANGE = 0;
inline constexpr WORD TCXN_SELCHANGING = 1;

BOOL registerTabStrip(HINSTANCE instance, LPCWSTR prefix) noexcept;
BOOL unregisterTabStrip(HINSTANCE instance, LPCWSTR prefix) noexcept;

}  // namespace uic

extern "C" LRESULT uiTabControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

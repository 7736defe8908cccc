// Menus: menu bars in a window's frame, popup menus ("#32768" windows while
// they are open), the system menu, MENU resources, and the keys and clicks
// that open and choose from them.
#pragma once

#include "win/types.h"
#include "win/user_messages.h"

#define WM_INITMENU 0x0116u
#define WM_INITMENUPOPUP 0x0117u
#define WM_MENUSELECT 0x011Fu
#define WM_ENTERMENULOOP 0x0211u
#define WM_EXITMENULOOP 0x0212u
#define WM_UNINITMENUPOPUP 0x0125u

// WM_ENTERIDLE's wParam while a menu is open.
#define MSGF_MENU 2

// Item flags (AppendMenuW, InsertMenuW, GetMenuState, templates).
#define MF_INSERT 0x00000000u
#define MF_STRING 0x00000000u
#define MF_ENABLED 0x00000000u
#define MF_UNCHECKED 0x00000000u
#define MF_BYCOMMAND 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_BITMAP 0x00000004u
#define MF_CHECKED 0x00000008u
// With this flag uIDNewItem is a submenu's handle rather than a command ID.
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_HILITE 0x00000080u
// Shares its bit with MF_HILITE: in a template it marks the last item of a level, in an item's
// state the highlight.
#define MF_END 0x00000080u
#define MF_OWNERDRAW 0x00000100u
// MF_BYCOMMAND is 0 and can't be tested for; the absence of this bit means lookup by command ID.
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_DEFAULT 0x00001000u
#define MF_SYSMENU 0x00002000u
#define MF_RIGHTJUSTIFY 0x00004000u
#define MF_MOUSESELECT 0x00008000u

// WM_SYSCOMMAND commands beyond SC_CLOSE.
#define SC_SIZE 0xF000u
// In WM_SYSCOMMAND the low four bits of wParam are the system's, so mask before comparing: 0xF012
// & 0xFFF0 gives 0xF010, SC_MOVE.
#define SC_MOVE 0xF010u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_KEYMENU 0xF100u
#define SC_RESTORE 0xF120u

// TrackPopupMenu options.
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
// Makes TrackPopupMenu's BOOL carry the chosen command ID, with 0 for no choice or an error.
#define TPM_RETURNCMD 0x0100u

DX_API HMENU CreateMenu(void) noexcept;
DX_API HMENU CreatePopupMenu(void) noexcept;
DX_API BOOL DestroyMenu(HMENU hMenu) noexcept;
DX_API BOOL IsMenu(HMENU hMenu) noexcept;
DX_API HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) noexcept;
DX_API BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) noexcept;
DX_API BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) noexcept;
// Also destroys a submenu the item opens, so its handle is dead afterwards.
DX_API BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) noexcept;
// Only detaches a submenu. The caller keeps its handle and must reuse or destroy it.
DX_API BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) noexcept;
DX_API DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) noexcept;
DX_API BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) noexcept;
// A missing item answers 0xFFFFFFFF, which has every flag set, so check for it before testing
// bits.
DX_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) noexcept;
DX_API HMENU GetSubMenu(HMENU hMenu, int nPos) noexcept;
DX_API int GetMenuItemCount(HMENU hMenu) noexcept;
DX_API UINT GetMenuItemID(HMENU hMenu, int nPos) noexcept;
DX_API int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) noexcept;
DX_API HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) noexcept;
DX_API HMENU GetMenu(HWND hWnd) noexcept;
// The replaced menu is not destroyed; its owner must do that. A null hMenu removes the bar.
DX_API BOOL SetMenu(HWND hWnd, HMENU hMenu) noexcept;
// Needed after changing the items of a menu bar already on screen.
DX_API BOOL DrawMenuBar(HWND hWnd) noexcept;
DX_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect) noexcept;
DX_API BOOL EndMenu(void) noexcept;

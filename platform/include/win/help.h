// WinHelp and HTML Help. Linux has no help viewer: each request is recorded
// (see dx/help.h) and answered as the viewer would answer it, failing with
// ERROR_FILE_NOT_FOUND for a help file the machine root does not hold.
#pragma once

#include "win/types.h"

#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_INDEX 0x0003u
#define HELP_CONTENTS 0x0003u
#define HELP_HELPONHELP 0x0004u
#define HELP_SETINDEX 0x0005u
#define HELP_SETCONTENTS 0x0005u
#define HELP_CONTEXTPOPUP 0x0008u
#define HELP_FORCEFILE 0x0009u
#define HELP_CONTEXTMENU 0x000Au
#define HELP_FINDER 0x000Bu
#define HELP_WM_HELP 0x000Cu
#define HELP_SETPOPUP_POS 0x000Du
#define HELP_KEY 0x0101u
#define HELP_COMMAND 0x0102u
#define HELP_PARTIALKEY 0x0105u

#define HH_DISPLAY_TOPIC 0x0000u
#define HH_HELP_FINDER 0x0000u
#define HH_DISPLAY_TOC 0x0001u
#define HH_DISPLAY_INDEX 0x0002u
#define HH_DISPLAY_SEARCH 0x0003u
#define HH_DISPLAY_TEXT_POPUP 0x000Eu
#define HH_HELP_CONTEXT 0x000Fu
#define HH_TP_HELP_CONTEXTMENU 0x0010u
#define HH_TP_HELP_WM_HELP 0x0011u
#define HH_CLOSE_ALL 0x0012u

// user32's help call. A bare file name is looked for in the current, the
// Windows and the system directory; "file>window" names a window of it.
// For HELP_WM_HELP and HELP_CONTEXTMENU, dwData points at {control id,
// context id} pairs ended by a 0 control id.
DX_API BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) noexcept;

// HHCTRL.OCX's export, found through LoadLibraryW and GetProcAddress.
using HtmlHelpWFunction = HWND (*)(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) noexcept;

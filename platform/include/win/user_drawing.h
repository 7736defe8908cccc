// The window system's drawing: 3-D edges, frame controls (check boxes,
// radio buttons, caption and scroll glyphs), formatted text, focus
// rectangles, icons, and a window's picture copied into a DC.
#pragma once

#include "win/types.h"

// DrawEdge: the two borders of an edge, outer and inner.
#define BDR_RAISEDOUTER 0x0001u
#define BDR_SUNKENOUTER 0x0002u
#define BDR_RAISEDINNER 0x0004u
#define BDR_SUNKENINNER 0x0008u
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

#define BF_LEFT 0x0001u
#define BF_TOP 0x0002u
#define BF_RIGHT 0x0004u
#define BF_BOTTOM 0x0008u
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010u
#define BF_DIAGONAL_ENDTOPRIGHT (BF_DIAGONAL | BF_TOP | BF_RIGHT)
#define BF_DIAGONAL_ENDTOPLEFT (BF_DIAGONAL | BF_TOP | BF_LEFT)
#define BF_DIAGONAL_ENDBOTTOMLEFT (BF_DIAGONAL | BF_BOTTOM | BF_LEFT)
#define BF_DIAGONAL_ENDBOTTOMRIGHT (BF_DIAGONAL | BF_BOTTOM | BF_RIGHT)
#define BF_MIDDLE 0x0800u
#define BF_SOFT 0x1000u
#define BF_ADJUST 0x2000u
#define BF_FLAT 0x4000u
#define BF_MONO 0x8000u

// Draws the edge's borders on the sides asked; BF_ADJUST leaves the
// rectangle inside them. With BF_DIAGONAL the borders are lines from corner
// to corner, ending at the corner the two sides name (none for opposite
// sides); BF_MIDDLE and BF_ADJUST do nothing then.
DX_API BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) noexcept;

// DrawFrameControl: the kind, then the part within it, then its state.
#define DFC_CAPTION 1u
#define DFC_MENU 2u
#define DFC_SCROLL 3u
#define DFC_BUTTON 4u
#define DFC_POPUPMENU 5u

#define DFCS_CAPTIONCLOSE 0x0000u
#define DFCS_CAPTIONMIN 0x0001u
#define DFCS_CAPTIONMAX 0x0002u
#define DFCS_CAPTIONRESTORE 0x0003u
#define DFCS_CAPTIONHELP 0x0004u

#define DFCS_MENUARROW 0x0000u
#define DFCS_MENUCHECK 0x0001u
#define DFCS_MENUBULLET 0x0002u
#define DFCS_MENUARROWRIGHT 0x0004u

#define DFCS_SCROLLUP 0x0000u
#define DFCS_SCROLLDOWN 0x0001u
#define DFCS_SCROLLLEFT 0x0002u
#define DFCS_SCROLLRIGHT 0x0003u
#define DFCS_SCROLLCOMBOBOX 0x0005u
#define DFCS_SCROLLSIZEGRIP 0x0008u
#define DFCS_SCROLLSIZEGRIPRIGHT 0x0010u

#define DFCS_BUTTONCHECK 0x0000u
#define DFCS_BUTTONRADIOIMAGE 0x0001u
#define DFCS_BUTTONRADIOMASK 0x0002u
#define DFCS_BUTTONRADIO 0x0004u
#define DFCS_BUTTON3STATE 0x0008u
#define DFCS_BUTTONPUSH 0x0010u

#define DFCS_INACTIVE 0x0100u
#define DFCS_PUSHED 0x0200u
#define DFCS_CHECKED 0x0400u
#define DFCS_TRANSPARENT 0x0800u
#define DFCS_HOT 0x1000u
#define DFCS_ADJUSTRECT 0x2000u
#define DFCS_FLAT 0x4000u
#define DFCS_MONO 0x8000u

DX_API BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) noexcept;

// DrawTextW.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_TABSTOP 0x00000080u
#define DT_NOCLIP 0x00000100u
#define DT_EXTERNALLEADING 0x00000200u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_INTERNAL 0x00001000u
#define DT_EDITCONTROL 0x00002000u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_MODIFYSTRING 0x00010000u
#define DT_RTLREADING 0x00020000u
#define DT_WORD_ELLIPSIS 0x00040000u
#define DT_NOFULLWIDTHCHARBREAK 0x00080000u
#define DT_HIDEPREFIX 0x00100000u
#define DT_PREFIXONLY 0x00200000u

// The height of the text drawn (from the rectangle's top; with DT_VCENTER or
// DT_BOTTOM the offset of its bottom), 0 on failure. cchText -1: up to the
// NUL. DT_CALCRECT measures: the rectangle is widened or narrowed to the text.
DX_API int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) noexcept;

// A dotted rectangle drawn by inverting: drawn twice it is gone.
DX_API BOOL DrawFocusRect(HDC hDC, const RECT* lprc) noexcept;
// A one-unit frame in the brush.
DX_API int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) noexcept;

#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_COMPAT 0x0004u
#define DI_DEFAULTSIZE 0x0008u
#define DI_NOMIRROR 0x0010u

// An icon or cursor blended over what the DC shows; cx, cy 0: its own size.
DX_API BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags) noexcept;
DX_API BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) noexcept;

#define PW_CLIENTONLY 0x00000001u

// The window's picture (its client area with PW_CLIENTONLY), painted afresh,
// copied into the DC at its origin.
DX_API BOOL PrintWindow(HWND hwnd, HDC hdcBlt, UINT nFlags) noexcept;

// Text with tabs expanded to stops: none given, every 8 average characters;
// one, every that many pixels; more, at those pixels from nTabOrigin, then
// on at the last one's spacing. Both answer MAKELONG(width, height).
DX_API LONG TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount, int nTabPositions,
                           const int* lpnTabStopPositions, int nTabOrigin) noexcept;
DX_API DWORD GetTabbedTextExtentW(HDC hdc, LPCWSTR lpString, int chCount, int nTabPositions,
                                  const int* lpnTabStopPositions) noexcept;

// Text drawn grayed: the output procedure (or TextOutW of lpData when it is
// null) draws at (0, 0) into a memory DC of nWidth x nHeight (0: the
// extent of lpData as a string), and every other pixel of what it drew is
// set in the brush's colour (the DC's text colour when the brush is null)
// at (X, Y). FALSE when the procedure answers FALSE.
using GRAYSTRINGPROC = BOOL (*)(HDC hdc, LPARAM lpData, int cchData);
DX_API BOOL GrayStringW(HDC hDC, HBRUSH hBrush, GRAYSTRINGPROC lpOutputFunc, LPARAM lpData, int nCount, int X, int Y,
                        int nWidth, int nHeight) noexcept;

// Takes the window's update region out of the DC's clipping region, so
// that drawing there leaves what WM_PAINT is still to paint; answers the
// clipping region's kind (ERROR for a bad window or DC).
DX_API int ExcludeUpdateRgn(HDC hDC, HWND hWnd) noexcept;

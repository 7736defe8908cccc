// Image lists: images of one size, each with its transparency, drawn by
// index into a DC (the images a tree view shows beside its items).
#pragma once

#include "win/gdi_drawing.h"
#include "win/user.h"

#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

#define ILC_MASK 0x00000001u
#define ILC_COLOR 0x00000000u
#define ILC_COLORDDB 0x000000FEu
#define ILC_COLOR4 0x00000004u
#define ILC_COLOR8 0x00000008u
#define ILC_COLOR16 0x00000010u
#define ILC_COLOR24 0x00000018u
#define ILC_COLOR32 0x00000020u

#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
#define ILD_MASK 0x00000010u
#define ILD_IMAGE 0x00000020u
#define ILD_BLEND25 0x00000002u
#define ILD_BLEND50 0x00000004u
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50

// cInitial and cGrow size the list's storage only: it grows as needed.
DX_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) noexcept;
DX_API BOOL ImageList_Destroy(HIMAGELIST himl) noexcept;
DX_API int ImageList_GetImageCount(HIMAGELIST himl) noexcept;
DX_API BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) noexcept;
// The icon in place of image i, or appended for i = -1; answers its index, -1 on failure.
DX_API int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) noexcept;
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
// A bitmap cut into images of the list's width; the mask's set (white) bits are transparent.
DX_API int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) noexcept;
DX_API int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) noexcept;
// Image i removed (the later ones move down), or all of them for -1.
DX_API BOOL ImageList_Remove(HIMAGELIST himl, int i) noexcept;
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)
DX_API COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) noexcept;
DX_API COLORREF ImageList_GetBkColor(HIMAGELIST himl) noexcept;
DX_API BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) noexcept;

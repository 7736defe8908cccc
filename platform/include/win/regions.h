// Application GDI regions and clipping: region objects in device units,
// combined and selected as a DC's clip.
#pragma once

#include "win/types.h"

// Region answers: the shape of the result, or ERROR.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Combination modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

#define RDH_RECTANGLES 1

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
using PRGNDATAHEADER = RGNDATAHEADER*;
static_assert(sizeof(RGNDATAHEADER) == 32);

struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
using PRGNDATA = RGNDATA*;
using LPRGNDATA = RGNDATA*;

struct XFORM;

// Regions in device units. A rectangle's right and bottom edges are outside it.
DX_API HRGN CreateRectRgn(int x1, int y1, int x2, int y2) noexcept;
DX_API HRGN CreateRectRgnIndirect(const RECT* lprect) noexcept;
// The pixels whose centres the polygon covers by iMode (ALTERNATE or WINDING).
DX_API HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) noexcept;
// nCount bytes of RGNDATA, mapped by lpx when given.
DX_API HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) noexcept;
// The pixels Ellipse and RoundRect fill in the box (MM_TEXT, no pen).
DX_API HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) noexcept;
DX_API HRGN CreateEllipticRgnIndirect(const RECT* lprect) noexcept;
DX_API HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) noexcept;
DX_API BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) noexcept;
DX_API int OffsetRgn(HRGN hrgn, int x, int y) noexcept;
DX_API BOOL PtInRegion(HRGN hrgn, int x, int y) noexcept;
// Whether any pixel of the rectangle is in the region.
DX_API BOOL RectInRegion(HRGN hrgn, const RECT* lprect) noexcept;
DX_API BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) noexcept;
DX_API int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) noexcept;
// The region's bounds ({0, 0, 0, 0} when empty) and its shape, or ERROR.
DX_API int GetRgnBox(HRGN hrgn, LPRECT lprc) noexcept;
// The region as RGNDATA (RDH_RECTANGLES, rectangles in bands top down, each
// band left to right): without lpRgnData the bytes it needs; nCount when
// they fit, else 0.
DX_API DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) noexcept;
// The DC's closed path as a region by its fill mode; the path is gone afterwards.
DX_API HRGN PathToRegion(HDC hdc) noexcept;

// The DC's clip. A region given is copied; null with RGN_COPY removes the clip.
DX_API int SelectClipRgn(HDC hdc, HRGN hrgn) noexcept;
DX_API int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) noexcept;
DX_API BOOL SelectClipPath(HDC hdc, int mode) noexcept;
// The rectangle in logical units.
DX_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept;
DX_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept;
// The clip's offset in logical units.
DX_API int OffsetClipRgn(HDC hdc, int x, int y) noexcept;
// The box of what the DC can draw on (clip and surface) in logical units.
DX_API int GetClipBox(HDC hdc, LPRECT lprect) noexcept;
// A copy of the clip region (device units) into hrgn: 1, 0 without a clip, -1 on error.
DX_API int GetClipRgn(HDC hdc, HRGN hrgn) noexcept;

// Painting regions (device units) inside the clip: FillRgn with a brush by
// PATCOPY, PaintRgn with the DC's brush by its ROP2, InvertRgn, and
// FrameRgn's inside edge w pixels wide and h high.
DX_API BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) noexcept;
DX_API BOOL PaintRgn(HDC hdc, HRGN hrgn) noexcept;
DX_API BOOL InvertRgn(HDC hdc, HRGN hrgn) noexcept;
DX_API BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) noexcept;

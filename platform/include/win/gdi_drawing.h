// Application GDI for drawing: the DC's drawing state (mapping modes, world
// transform, colours and modes, SaveDC/RestoreDC), pens, brushes and stock
// objects, and the path and shape calls.
#pragma once

#include "win/bitmaps.h"
#include "win/regions.h"
#include "win/types.h"

// ---- Mapping modes and transforms ------------------------------------------

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

struct XFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
};
using PXFORM = XFORM*;
using LPXFORM = XFORM*;

DX_API int SetMapMode(HDC hdc, int iMode) noexcept;
DX_API int GetMapMode(HDC hdc) noexcept;
DX_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
DX_API BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) noexcept;
DX_API BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
DX_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
DX_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) noexcept;
DX_API BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; a zero extent fails.
DX_API BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) noexcept;
DX_API BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsz) noexcept;
DX_API BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) noexcept;
DX_API BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) noexcept;
DX_API BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsz) noexcept;
DX_API BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) noexcept;
DX_API BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) noexcept;
DX_API BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) noexcept;

// ---- Layout ---------------------------------------------------------------

// LAYOUT_RTL turns a DC's x about its area (its window, its bitmap, its
// page): logical x runs from the right edge. Blits into such a DC are
// mirrored unless LAYOUT_BITMAPORIENTATIONPRESERVED is set with it, or the
// raster operation carries NOMIRRORBITMAP.
#define LAYOUT_RTL 0x00000001u
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008u
#define NOMIRRORBITMAP 0x80000000u

// The previous layout, or GDI_ERROR (win/gdi_text.h) for a bad DC or flags.
DX_API DWORD SetLayout(HDC hdc, DWORD l) noexcept;
DX_API DWORD GetLayout(HDC hdc) noexcept;

DX_API int SetGraphicsMode(HDC hdc, int iMode) noexcept;
DX_API int GetGraphicsMode(HDC hdc) noexcept;
DX_API BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf) noexcept;
DX_API BOOL GetWorldTransform(HDC hdc, LPXFORM lpxf) noexcept;
DX_API BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode) noexcept;

// ---- Colours and modes --------------------------------------------------------

#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define TRANSPARENT 1
#define OPAQUE 2

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

#define CLR_INVALID 0xffffffffu

DX_API int SetROP2(HDC hdc, int rop2) noexcept;
DX_API int GetROP2(HDC hdc) noexcept;
DX_API int SetBkMode(HDC hdc, int mode) noexcept;
DX_API int GetBkMode(HDC hdc) noexcept;
DX_API COLORREF SetBkColor(HDC hdc, COLORREF color) noexcept;
DX_API COLORREF GetBkColor(HDC hdc) noexcept;
DX_API COLORREF SetTextColor(HDC hdc, COLORREF color) noexcept;
DX_API COLORREF GetTextColor(HDC hdc) noexcept;
DX_API int SetPolyFillMode(HDC hdc, int mode) noexcept;
DX_API int GetPolyFillMode(HDC hdc) noexcept;
DX_API int SetArcDirection(HDC hdc, int dir) noexcept;
DX_API int GetArcDirection(HDC hdc) noexcept;
DX_API BOOL SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old) noexcept;
DX_API BOOL GetMiterLimit(HDC hdc, FLOAT* plimit) noexcept;
DX_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
DX_API BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) noexcept;
DX_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) noexcept;

// A positive level, or 0; RestoreDC takes a level or a negative count back.
DX_API int SaveDC(HDC hdc) noexcept;
DX_API BOOL RestoreDC(HDC hdc, int nSavedDC) noexcept;

// ---- Objects -------------------------------------------------------------------

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_PALETTE 15
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

DX_API HGDIOBJ GetStockObject(int i) noexcept;
// The object selected before, or null with the last error.
DX_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) noexcept;
// Fails (FALSE) for an object still selected into a DC; stock objects ignore it.
DX_API BOOL DeleteObject(HGDIOBJ ho) noexcept;
DX_API DWORD GetObjectType(HGDIOBJ h) noexcept;
DX_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type) noexcept;

// The colours the stock DC_BRUSH and DC_PEN draw in on a DC (white and
// black at first): the colour before, or CLR_INVALID.
DX_API COLORREF SetDCBrushColor(HDC hdc, COLORREF color) noexcept;
DX_API COLORREF GetDCBrushColor(HDC hdc) noexcept;
DX_API COLORREF SetDCPenColor(HDC hdc, COLORREF color) noexcept;
DX_API COLORREF GetDCPenColor(HDC hdc) noexcept;

// Palettes: DEFAULT_PALETTE, the twenty static colours every DC's palette is.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;
// Copies entries from iStart; the count copied, or with no buffer the
// palette's size; 0 on failure.
struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
using LPLOGPALETTE = LOGPALETTE*;
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
// A palette of 1 .. 65535 entries.
DX_API HPALETTE CreatePalette(const LOGPALETTE* plpal) noexcept;
// The DC's palette before, or null. A device without a palette (no
// RC_PALETTE) draws in its own colours whatever is selected.
DX_API HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) noexcept;
// The entries mapped into the system palette: none on a device without
// one; GDI_ERROR (win/gdi_text.h) for a bad DC.
DX_API UINT RealizePalette(HDC hdc) noexcept;
DX_API UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) noexcept;

// Pens.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
#define PS_STYLE_MASK 0x0000000f

#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000f00

#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000f000

#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000f0000

// Brushes.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
using PLOGBRUSH = LOGBRUSH*;
using LPLOGBRUSH = LOGBRUSH*;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x only
    COLORREF lopnColor;
};
struct EXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
};
DX_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color) noexcept;
DX_API HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) noexcept;
DX_API HBRUSH CreateSolidBrush(COLORREF color) noexcept;
DX_API HBRUSH CreateHatchBrush(int iHatch, COLORREF color) noexcept;
DX_API HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) noexcept;
// lpPackedDIB: a BITMAPINFO with its colour table, then the bits; the
// colours must be DIB_RGB_COLORS.
DX_API HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage) noexcept;

// ---- Paths and shapes --------------------------------------------------------

#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// Raster operations of PatBlt.
#define PATCOPY 0x00f00021u
#define PATINVERT 0x005a0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00ff0062u

DX_API BOOL BeginPath(HDC hdc) noexcept;
DX_API BOOL EndPath(HDC hdc) noexcept;
DX_API BOOL AbortPath(HDC hdc) noexcept;
DX_API BOOL CloseFigure(HDC hdc) noexcept;
DX_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept;
DX_API BOOL LineTo(HDC hdc, int x, int y) noexcept;
DX_API BOOL Polyline(HDC hdc, const POINT* apt, int cpt) noexcept;
DX_API BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) noexcept;
DX_API BOOL PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) noexcept;
DX_API BOOL PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) noexcept;
DX_API BOOL PolyDraw(HDC hdc, const POINT* apt, const BYTE* aj, int cpt) noexcept;
DX_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept;
DX_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) noexcept;
DX_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept;
DX_API BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) noexcept;
DX_API BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2) noexcept;
DX_API BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) noexcept;
DX_API BOOL Polygon(HDC hdc, const POINT* apt, int cpt) noexcept;
DX_API BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) noexcept;
DX_API BOOL StrokePath(HDC hdc) noexcept;
DX_API BOOL FillPath(HDC hdc) noexcept;
DX_API BOOL StrokeAndFillPath(HDC hdc) noexcept;
// One pixel at a logical point: CLR_INVALID outside the clip (or the
// surface); SetPixel answers the colour the pixel took.
DX_API COLORREF GetPixel(HDC hdc, int x, int y) noexcept;
DX_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept;
DX_API BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) noexcept;

// The description of an object: LOGPEN (EXTLOGPEN for ExtCreatePen's),
// LOGBRUSH, LOGFONTW, BITMAP (or DIBSECTION for a DIB section when there is
// room), a palette's WORD entry count. Without pv the bytes it needs; else
// the bytes written, at most c; 0 for a kind without one (regions).
DX_API int GetObjectW(HANDLE h, int c, LPVOID pv) noexcept;
// The DC's closed path in logical units: points and PT_* types; with cpt 0
// the number of points, else the number written (-1 when cpt is short or
// there is no closed path).
DX_API int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt) noexcept;

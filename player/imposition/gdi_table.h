// Every GDI call the player makes goes through one table: the system's
// functions in the program, a recording table in tests.
#pragma once

#include <win/bitmaps.h>
#include <win/devmode.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/regions.h>

namespace player {

// The functions are noexcept, and the pointer types say so, which means a test's replacements must
// be noexcept as well. The rows down to lineTo have no default: a table that leaves one out holds
// a null pointer there. Designated initialisers must follow the order of declaration, so moving a
// row also means moving it in systemGdi.
struct PlayerGdi {
    HDC (*createDC)(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode) noexcept;
    // An information context answers questions about the device but cannot be drawn on. It is
    // released through deleteDC like a device context.
    HDC (*createIC)(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode) noexcept;
    HDC (*resetDC)(HDC dc, const DEVMODEW* devmode) noexcept;
    BOOL (*deleteDC)(HDC dc) noexcept;
    int (*setAbortProc)(HDC dc, ABORTPROC proc) noexcept;
    int (*startDoc)(HDC dc, const DOCINFOW* info) noexcept;
    int (*startPage)(HDC dc) noexcept;
    int (*endPage)(HDC dc) noexcept;
    int (*endDoc)(HDC dc) noexcept;
    // The sizes are int, which is why callers with larger buffers must check them first.
    int (*extEscape)(HDC dc, int escape, int inBytes, LPCSTR in, int outBytes, LPSTR out) noexcept;
    int (*setICMMode)(HDC dc, int mode) noexcept;
    int (*getDeviceCaps)(HDC dc, int index) noexcept;

    // The DC's mapping, clip and world transform while sides and pages play.
    int (*setMapMode)(HDC dc, int mode) noexcept;
    // In this and the other setters the last argument receives the former value, and may be null
    // when that is not wanted.
    BOOL (*setWindowOrgEx)(HDC dc, int x, int y, LPPOINT before) noexcept;
    // Extents take effect only in the isotropic and anisotropic mapping modes, so setMapMode has
    // to come first.
    BOOL (*setWindowExtEx)(HDC dc, int x, int y, LPSIZE before) noexcept;
    BOOL (*setViewportOrgEx)(HDC dc, int x, int y, LPPOINT before) noexcept;
    BOOL (*setViewportExtEx)(HDC dc, int x, int y, LPSIZE before) noexcept;
    int (*setGraphicsMode)(HDC dc, int mode) noexcept;
    // Fails unless setGraphicsMode has switched the DC to the advanced mode.
    BOOL (*setWorldTransform)(HDC dc, const XFORM* transform) noexcept;
    BOOL (*modifyWorldTransform)(HDC dc, const XFORM* transform, DWORD mode) noexcept;
    int (*saveDC)(HDC dc) noexcept;
    // Takes the number that saveDC returned. Later saves above that level are dropped with it.
    BOOL (*restoreDC)(HDC dc, int saved) noexcept;
    // The right and bottom edges lie outside the region. The caller owns the handle, and may
    // delete it after selectClipRgn, which works on a copy.
    HRGN (*createRectRgn)(int left, int top, int right, int bottom) noexcept;
    int (*selectClipRgn)(HDC dc, HRGN region) noexcept;
    // Objects and the lines the player draws itself (borders).
    HGDIOBJ (*selectObject)(HDC dc, HGDIOBJ object) noexcept;
    // An object must be selected out of its DC before it is deleted, so the result of selectObject
    // has to be kept to put the former object back.
    BOOL (*deleteObject)(HGDIOBJ object) noexcept;
    HPEN (*extCreatePen)(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                         const DWORD* styles) noexcept;
    int (*setROP2)(HDC dc, int mode) noexcept;
    BOOL (*moveToEx)(HDC dc, int x, int y, LPPOINT before) noexcept;
    // Starts at the current position, set by moveToEx or the line before, and leaves out the end
    // point.
    BOOL (*lineTo)(HDC dc, int x, int y) noexcept;

    // The drawing records: paths, clips and gradients. Their rows default to
    // the system's calls, so that a table of the frame's calls alone still
    // draws (or fails) safely.
    BOOL (*beginPath)(HDC dc) noexcept = BeginPath;
    // Completes the path begun with beginPath. Stroking, filling and clipping need a completed
    // path.
    BOOL (*endPath)(HDC dc) noexcept = EndPath;
    BOOL (*closeFigure)(HDC dc) noexcept = CloseFigure;
    // Needs one type byte for each point, so both arrays have count elements.
    BOOL (*polyDraw)(HDC dc, const POINT* points, const BYTE* types, int count) noexcept = PolyDraw;
    BOOL (*polylineTo)(HDC dc, const POINT* points, DWORD count) noexcept = PolylineTo;
    // The current position is the first point of the curve, so count must be a multiple of three:
    // two control points and an end point per segment.
    BOOL (*polyBezierTo)(HDC dc, const POINT* points, DWORD count) noexcept = PolyBezierTo;
    BOOL (*strokePath)(HDC dc) noexcept = StrokePath;
    BOOL (*fillPath)(HDC dc) noexcept = FillPath;
    // A separate call because strokePath and fillPath both use up the path, so one cannot follow
    // the other on the same path.
    BOOL (*strokeAndFillPath)(HDC dc) noexcept = StrokeAndFillPath;
    BOOL (*patBlt)(HDC dc, int x, int y, int width, int height, DWORD rop) noexcept = PatBlt;
    int (*setPolyFillMode)(HDC dc, int mode) noexcept = SetPolyFillMode;
    BOOL (*setMiterLimit)(HDC dc, FLOAT limit, FLOAT* before) noexcept = SetMiterLimit;
    BOOL (*getWindowOrgEx)(HDC dc, LPPOINT origin) noexcept = GetWindowOrgEx;
    BOOL (*getViewportExtEx)(HDC dc, LPSIZE extent) noexcept = GetViewportExtEx;
    BOOL (*scaleWindowExtEx)(HDC dc, int xNumerator, int xDenominator, int yNumerator, int yDenominator,
                             LPSIZE before) noexcept = ScaleWindowExtEx;
    // Converts the points in place, so a caller that still needs the logical ones must copy them.
    BOOL (*lPtoDP)(HDC dc, LPPOINT points, int count) noexcept = LPtoDP;
    HRGN (*createRectRgnIndirect)(const RECT* rect) noexcept = CreateRectRgnIndirect;
    // The destination must be an existing region. Its former content is replaced.
    int (*combineRgn)(HRGN destination, HRGN first, HRGN second, int mode) noexcept = CombineRgn;
    BOOL (*selectClipPath)(HDC dc, int mode) noexcept = SelectClipPath;
    // The mesh is untyped because the mode decides whether it holds rectangles or triangles. Its
    // entries are indices into vertices.
    BOOL (*gradientFill)(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount,
                         ULONG mode) noexcept = GradientFill;
    // To be set after the halftone stretch mode is chosen, or its brush pattern may be misaligned.
    BOOL (*setBrushOrgEx)(HDC dc, int x, int y, LPPOINT before) noexcept = SetBrushOrgEx;
    // Stock objects belong to the system and need no deletion.
    HGDIOBJ (*getStockObject)(int object) noexcept = GetStockObject;
    HPEN (*createPen)(int style, int width, COLORREF colour) noexcept = CreatePen;
    int (*setBkMode)(HDC dc, int mode) noexcept = SetBkMode;
    COLORREF (*setBkColor)(HDC dc, COLORREF colour) noexcept = SetBkColor;
    COLORREF (*setTextColor)(HDC dc, COLORREF colour) noexcept = SetTextColor;
    // Blits.
    int (*setStretchBltMode)(HDC dc, int mode) noexcept = SetStretchBltMode;
    BOOL (*getColorAdjustment)(HDC dc, COLORADJUSTMENT* adjustment) noexcept = GetColorAdjustment;
    BOOL (*setColorAdjustment)(HDC dc, const COLORADJUSTMENT* adjustment) noexcept = SetColorAdjustment;
    int (*stretchDIBits)(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                         int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                         DWORD rop) noexcept = StretchDIBits;
    BOOL (*bitBlt)(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                   DWORD rop) noexcept = BitBlt;
    // The last argument packs two raster operations, one for the set pixels of the mask and one
    // for the others.
    BOOL (*maskBlt)(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask,
                    int maskX, int maskY, DWORD rop4) noexcept = MaskBlt;
    HBITMAP (*createBitmap)(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits) noexcept = CreateBitmap;
    // The pixels at bits belong to the bitmap and go away when it is deleted, unless they lie in a
    // section the caller passed.
    HBITMAP (*createDIBSection)(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset) noexcept = CreateDIBSection;
    // The bitmap must not be selected into a DC during the call.
    int (*setDIBits)(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                     UINT usage) noexcept = SetDIBits;
    // The new DC starts with a bitmap of a single pixel, so one of the right size must be selected
    // before drawing. It is released through deleteDC.
    HDC (*createCompatibleDC)(HDC dc) noexcept = CreateCompatibleDC;
    // The brushes of the journal's drawing.
    HBRUSH (*createSolidBrush)(COLORREF colour) noexcept = CreateSolidBrush;
    HBRUSH (*createHatchBrush)(int style, COLORREF colour) noexcept = CreateHatchBrush;
    // Packed means that the pixels follow the header and colour table directly in one block.
    HBRUSH (*createDIBPatternBrushPt)(const void* packedDib, UINT usage) noexcept = CreateDIBPatternBrushPt;

    // Fonts and text.
    HFONT (*createFontIndirect)(const LOGFONTW* font) noexcept = CreateFontIndirectW;
    // The length varies with the font's names, so callers ask first with null metrics for the
    // bytes needed and then again with a buffer.
    UINT (*getOutlineTextMetrics)(HDC dc, UINT bytes, LPOUTLINETEXTMETRICW metrics) noexcept = GetOutlineTextMetricsW;
    BOOL (*getTextMetrics)(HDC dc, LPTEXTMETRICW metrics) noexcept = GetTextMetricsW;
    int (*getTextFace)(HDC dc, int count, LPWSTR face) noexcept = GetTextFaceW;
    int (*enumFonts)(HDC dc, LPCWSTR face, FONTENUMPROCW proc, LPARAM data) noexcept = EnumFontsW;
    // The count is in UTF-16 units and not in characters. When advances are given there must be
    // one for each unit.
    BOOL (*extTextOut)(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                       const INT* advances) noexcept = ExtTextOutW;
    UINT (*setTextAlign)(HDC dc, UINT align) noexcept = SetTextAlign;
    // The extra space applies to later text as well, so it is set back to zero once the line is
    // done.
    BOOL (*setTextJustification)(HDC dc, int extra, int count) noexcept = SetTextJustification;
    int (*setTextCharacterExtra)(HDC dc, int extra) noexcept = SetTextCharacterExtra;
};

// The system's GDI.
const PlayerGdi& systemGdi();
// The table a new PlayerContext calls: the system's, unless a test gave another.
const PlayerGdi& playerGdi();
// Keeps the pointer and copies nothing, so the table must live as long as it is in use. Null
// returns to the system's table.
void jpUseGdi(const PlayerGdi* table);

}  // namespace player

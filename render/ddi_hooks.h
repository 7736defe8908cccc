// The driver functions GDI gets from this library: each one finds the PDEV,
// checks it, and forwards to the slot of the same row in the table the PDEV
// carries. Declared once so that the hook table and tests see one signature.
#pragma once

#include <win/types.h>
#include <win/winddi.h>

// Engine records that only pass through the hooks.
struct COLORADJUSTMENT;
// These types stay incomplete because the prototypes pass them by pointer; a hook body that reads
// a field needs the full definition included first.
struct BLENDOBJ;
struct TRIVERTEX;
struct LOGCOLORSPACEW;
struct PERBANDINFO;

extern "C" {
// Engine versions below 0x20000 are refused. A null `data` skips the size check and the generator
// probe and just enables the driver. The table handed out through `data` stays owned by this
// library. noexcept keeps a C++ exception from unwinding into GDI, so whatever can throw has to be
// caught inside.
BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) noexcept;
// Runs its cleanup while the driver is flagged enabled and otherwise returns at once, so a
// repeated call has no effect. Module detach calls it too if the driver is still enabled.
void DrvDisableDriver() noexcept;
BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD bufferSize, PDWORD needed) noexcept;

// The returned handle is what GDI passes back as `dhpdev` in later calls. `capsSize` and
// `devInfoSize` are byte sizes set by the caller and bound what may be written to `caps` and
// `devInfo`.
DHPDEV DrvEnablePDEV(DEVMODEW* dm, LPWSTR logAddress, ULONG patterns, HSURF* patternSurfaces, ULONG capsSize,
                     ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                     HANDLE printer) noexcept;
// Both PDEVs are alive during this call, which is the chance to carry state from the old one, the
// first argument, to the new.
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) noexcept;
// Supplies the engine's own handle once the PDEV is installed; engine callbacks that want an HDEV
// need this value.
void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) noexcept;
void DrvDisablePDEV(DHPDEV dhpdev) noexcept;
HSURF DrvEnableSurface(DHPDEV dhpdev) noexcept;
// Comes before DrvDisablePDEV for the same handle, so the PDEV can still be used here.
void DrvDisableSurface(DHPDEV dhpdev) noexcept;
// No DHPDEV is passed to the drawing calls; the SURFOBJ carries it in its `dhpdev` field.
BOOL DrvTextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) noexcept;
PIFIMETRICS DrvQueryFont(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG_PTR* id) noexcept;
PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) noexcept;
// Failure is FD_ERROR, which is -1, and not zero as in the BOOL hooks, so a result must not be
// tested for mere truth.
LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                      ULONG size) noexcept;
// Zero is a valid answer here, FO_HGLYPHS, and does not signal failure.
ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* font) noexcept;
BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                           ULONG count) noexcept;
// Within a job GDI calls DrvStartDoc, then DrvStartPage and DrvSendPage for each page, then
// DrvEndDoc.
BOOL DrvStartPage(SURFOBJ* so) noexcept;
BOOL DrvStartDoc(SURFOBJ* so, LPWSTR docName, DWORD jobId) noexcept;
BOOL DrvEndDoc(SURFOBJ* so, FLONG flags) noexcept;
BOOL DrvSendPage(SURFOBJ* so) noexcept;
// Gives the origin of the first band; DrvNextBand then moves on band by band and reports the end
// of the page with the origin (-1, -1).
BOOL DrvStartBanding(SURFOBJ* so, POINTL* origin) noexcept;
BOOL DrvNextBand(SURFOBJ* so, POINTL* origin) noexcept;
// Reached from inside a drawing call when the driver asks for a brush realization, so it can run
// nested in another hook on the same PDEV.
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch) noexcept;
ULONG DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG rgb, ULONG* dither) noexcept;
ULONG DrvEscape(SURFOBJ* so, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept;
ULONG DrvDrawEscape(SURFOBJ* so, ULONG escape, CLIPOBJ* clip, RECTL* rect, ULONG inSize, PVOID in) noexcept;
BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop) noexcept;
BOOL DrvStretchBlt(SURFOBJ* dest, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* colour, POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode) noexcept;
BOOL DrvCopyBits(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                 POINTL* sourcePoint) noexcept;
BOOL DrvPaint(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) noexcept;
BOOL DrvStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
                   LINEATTRS* line, MIX mix) noexcept;
BOOL DrvFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options) noexcept;
BOOL DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) noexcept;
ULONG DrvFontManagement(SURFOBJ* so, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in, ULONG outSize,
                        PVOID out) noexcept;
BOOL DrvQuerySpoolType(DHPDEV dhpdev, LPWSTR spoolType) noexcept;
BOOL DrvAlphaBlend(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect, RECTL* sourceRect,
                   BLENDOBJ* blend) noexcept;
// `vertexCount` and `meshCount` count elements, not bytes. `mesh` is untyped because `mode`
// decides whether its elements are triangles or rectangles.
BOOL DrvGradientFill(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh,
                     ULONG meshCount, RECTL* bounds, POINTL* ditherOrigin, ULONG mode) noexcept;
BOOL DrvIcmCheckBitmapBits(DHPDEV dhpdev, HANDLE transform, SURFOBJ* so, PBYTE result) noexcept;
// The returned handle is the `transform` argument of DrvIcmCheckBitmapBits and
// DrvIcmDeleteColorTransform. Each profile pointer is followed by its own size in bytes.
HANDLE DrvIcmCreateColorTransform(DHPDEV dhpdev, LOGCOLORSPACEW* space, PVOID sourceProfile, ULONG sourceSize,
                                  PVOID destProfile, ULONG destSize, PVOID targetProfile, ULONG targetSize,
                                  DWORD reserved) noexcept;
BOOL DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform) noexcept;
// Three fixed-point corners define the target parallelogram; the fourth follows from them.
BOOL DrvPlgBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               COLORADJUSTMENT* colour, POINTL* brushOrigin, POINTFIX* points, RECTL* sourceRect, POINTL* maskPoint,
               ULONG mode) noexcept;
BOOL DrvQueryDeviceSupport(SURFOBJ* so, XLATEOBJ* xlate, XFORMOBJ* xform, ULONG type, ULONG inSize, PVOID in,
                           ULONG outSize, PVOID out) noexcept;
ULONG DrvQueryPerBandInfo(SURFOBJ* so, PERBANDINFO* info) noexcept;
// The parameters of DrvStretchBlt in the same order, with `brush` and `rop` appended.
BOOL DrvStretchBltROP(SURFOBJ* dest, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* colour, POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop) noexcept;
BOOL DrvTransparentBlt(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                       RECTL* sourceRect, ULONG transparentColour, ULONG reserved) noexcept;
}

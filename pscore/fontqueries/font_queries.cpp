// The device-font queries: the IFIMETRICS, kerning pairs and glyph sets of
// a face, and the glyph and font metrics of a realisation. Device fonts
// have no glyph bitmaps here: the printer draws them, GDI only measures.
#include "fontqueries/font_queries.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fonts/device_font_record.h"
#include "fonts/font_transform.h"
#include "fonts/glyph_sets.h"
#include "modulestate/module_state.h"
#include <win/errors.h>

namespace pscore {
namespace {

PdlPdev* pdevOf(DHPDEV dhpdev) { return reinterpret_cast<PdlPdev*>(dhpdev); }

// The record of a face GDI names, with 0 stored through pid; ERROR_INVALID_PARAMETER otherwise.
const BYTE* faceRecord(DHPDEV dhpdev, ULONG iFace, ULONG_PTR* pid) {
    const BYTE* record = pdlDeviceFont(pdevOf(dhpdev), iFace);
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (pid) *pid = 0;
    return record;
}

// Takes the face number from the realisation itself; a null font fails with the same error as an
// unknown face.
const BYTE* fontRecord(DHPDEV dhpdev, FONTOBJ* font) {
    const BYTE* record = font ? pdlDeviceFont(pdevOf(dhpdev), font->iFace) : nullptr;
    if (!record) SetLastError(ERROR_INVALID_PARAMETER);
    return record;
}

// The semaphore covers only the lookup, and the caller uses the set after its release. While there
// is no semaphore the lookup runs without a lock.
FD_GLYPHSET* lockedGlyphSet(PdlPdev* pdev, ULONG iFace) {
    HSEMAPHORE semaphore = pdlGlyphSemaphore();
    if (semaphore) EngAcquireSemaphore(semaphore);
    FD_GLYPHSET* set = pdlGetGlyphSet(pdev, iFace);
    if (semaphore) EngReleaseSemaphore(semaphore);
    return set;
}

// Treats the mapped length as a magnitude and puts the sign of units back, so a font box bottom of
// -200 stays below the baseline.
LONG signedLength(XFORMOBJ* transform, LONG units) {
    const LONG length = pdlMappedLength(transform, 0, units);
    return units < 0 ? -length : length;
}

void glyphMetrics(XFORMOBJ* transform, const BYTE* record, HGLYPH glyph, GLYPHDATA& data) {
    const IFIMETRICS* ifi = pdlRecordIfi(record);
    const LONG width = pdlGlyphWidth(record, glyph);
    data.hg = glyph;
    // Top and bottom come from the font box, not from the glyph, so they are the same for each
    // glyph of a realisation.
    data.fxInkBottom = pdlWholePixels(signedLength(transform, ifi->rclFontBox.bottom));
    data.fxInkTop = pdlWholePixels(signedLength(transform, ifi->rclFontBox.top));
    // The ink is taken to fill the whole advance: fxAB equals fxD and fxA is 0. Mapping 4096 units
    // and scaling the result by the width loses less to rounding than mapping a small width
    // directly.
    data.fxD = data.fxAB = pdlScaledAdvance(pdlMappedLength(transform, 4096, 0), width);
    data.fxA = 0;
    POINTL unit{};
    pdlMapToDevice(transform, 4096, 0, unit);
    // QuadPart covers both halves, so it has to be cleared before HighPart receives the advance;
    // the other order would wipe the result.
    data.ptqD.x.QuadPart = 0;
    data.ptqD.y.QuadPart = 0;
    data.ptqD.x.u.HighPart = pdlScaledAdvance(unit.x, width);
    data.ptqD.y.u.HighPart = pdlScaledAdvance(unit.y, width);
}

POINTE unitVector(XFORMOBJ* transform, LONG x, LONG y) {
    POINTL mapped{};
    pdlMapToDevice(transform, x, y, mapped);
    const double length = std::hypot(static_cast<double>(mapped.x), static_cast<double>(mapped.y));
    // A transform that collapses the vector gives (0, 0) instead of a division by zero. Otherwise
    // (30, 40) has length 50 and becomes (0.6, 0.8).
    if (length == 0) return POINTE{0, 0};
    return POINTE{static_cast<FLOATL>(mapped.x / length), static_cast<FLOATL>(mapped.y / length)};
}

// (x, y) in font units as device pixels.
POINTL pixelsOf(XFORMOBJ* transform, LONG x, LONG y) {
    POINTL in{x, y}, out{};
    XFORMOBJ_bApplyXform(transform, XF_LTOL, 1, &in, &out);
    return out;
}

LONG pixelLength(XFORMOBJ* transform, LONG x, LONG y) {
    const POINTL p = pixelsOf(transform, x, y);
    return pdlVectorLength(p.x, p.y);
}

// External leading in points by the family bits of the pitch-and-family byte.
LONG externalLeadingPoints(BYTE pitchAndFamily, LONG points) {
    // This tests a bit, not the whole family value, so FF_MODERN (0x30) and FF_DECORATIVE (0x50)
    // also stop here along with FF_ROMAN (0x10).
    if (pitchAndFamily & 0x10) return 2;
    // Reached with FF_SWISS (0x20): 12 points give 2, 13 give 3 and 14 give 4.
    if (pitchAndFamily & 0x20) return points <= 12 ? 2 : points < 14 ? 3 : 4;
    // The remaining families get 19.6 percent of the size, rounded down: 20 points give 3.
    return points * 196 / 1000;
}

// Metrics from a font file or the database may be anything: sums are made
// in 64 bits and the results held to the 32 bits of their fields.
LONG clamped(LONGLONG v) {
    constexpr LONGLONG kMax = std::numeric_limits<LONG>::max(), kMin = std::numeric_limits<LONG>::min();
    return static_cast<LONG>(v > kMax ? kMax : v < kMin ? kMin : v);
}

void maxExtents(const PdlPdev* pdev, XFORMOBJ* transform, const BYTE* record, FD_DEVICEMETRICS& m) {
    const IFIMETRICS* ifi = pdlRecordIfi(record);
    const LONGLONG top = ifi->rclFontBox.top, bottom = ifi->rclFontBox.bottom;
    const bool fixedPitch = (pdlRecordField(record, kRecordFlagsField) & kDeviceFontFixedPitch) != 0;
    const bool dbcsFixed = (ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
    // Serves as a divisor below, so a missing resolution becomes 1.
    const LONG resolution = pdev->iResolution > 0 ? pdev->iResolution : 1;
    std::memset(&m, 0, sizeof m);
    m.flRealizedType = 0;
    m.pteBase = unitVector(transform, 1000, 0);
    // Device y grows downwards, so the upward side vector starts from a negative y.
    m.pteSide = unitVector(transform, 0, -1000);
    // Rounds the 28.4 height of 1000 units to whole pixels: 792 (49.5 pixels) becomes 800 >> 4 =
    // 50. At 300 dpi that makes 50 * 72 / 300 = 12 points.
    const LONG height = (pdlMappedLength(transform, 0, -1000) + 8) >> 4;
    const LONG points = height * 72 / resolution;
    const LONG external = externalLeadingPoints(ifi->jWinPitchAndFamily, points);
    // The part of the font box beyond 1000 units, in pixels: top 900 and bottom -212 at height 50
    // give 112 * 50 / 1000 = 5.
    const LONGLONG internal = (top - bottom - 1000) * height / 1000;
    // Fixed-pitch fonts of either kind keep the zeros of the memset for both leadings.
    if (!fixedPitch && !dbcsFixed) {
        // Internal leading already separates the lines, so it is taken off the external one. Swiss
        // at 12 points and 300 dpi: 2 * 300 / 72 = 8 pixels, less 5 leaves 3, stored as 48 in
        // 28.4. A negative remainder is stored as 0.
        const LONGLONG leading = (static_cast<LONGLONG>(external) * resolution / 72 - (internal > 0 ? internal : 0)) * 16;
        m.lNonLinearExtLeading = leading > 0 ? clamped(leading) : 0;
        m.lNonLinearIntLeading = clamped(internal * 16);
    }
    m.cxMax = static_cast<ULONG>(pixelLength(transform, ifi->fwdMaxCharInc, 0));
    m.lD = (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) ? static_cast<LONG>(m.cxMax) : 0;
    m.fxMaxAscender = pdlWholePixels(pdlMappedLength(transform, 0, clamped(top)));
    LONGLONG descender = bottom < 0 ? -bottom : bottom;
    // With bottom below zero this leaves 1000 - top, so ascender and descender together make 1000
    // units: top 800 and bottom -250 give 200 instead of 250. A top above 1000 would turn it
    // negative, hence the floor of 0.
    if (fixedPitch && !dbcsFixed) {
        descender += bottom - top + 1000;
        if (descender < 0) descender = 0;
    }
    m.fxMaxDescender = pdlWholePixels(pdlMappedLength(transform, 0, clamped(descender)));
    m.ptlUnderline1 = pixelsOf(transform, 0, -ifi->fwdUnderscorePosition);
    m.ptlStrikeOut = pixelsOf(transform, 0, -ifi->fwdStrikeoutPosition);
    m.ptlULThickness = pixelsOf(transform, 0, ifi->fwdUnderscoreSize);
    // The strikeout line takes the underscore's thickness, not a size of its own.
    m.ptlSOThickness = m.ptlULThickness;
}

}  // namespace
}  // namespace pscore

using namespace pscore;

extern "C" IFIMETRICS* pdlQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR* pid) noexcept {
    const BYTE* record = faceRecord(dhpdev, iFace, pid);
    // Points into the device font's record and is no copy; the cast only satisfies the DDI
    // signature, so the metrics must not be written through it.
    return record ? const_cast<IFIMETRICS*>(pdlRecordIfi(record)) : nullptr;
}

extern "C" PVOID pdlQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) noexcept {
    const BYTE* record = faceRecord(dhpdev, iFace, pid);
    if (!record) return nullptr;
    switch (iMode) {
        // A null here means a font without pairs and sets no error, unlike the null for a bad face
        // or mode.
        case QFT_KERNPAIRS: return const_cast<DeviceKerningPair*>(pdlRecordKerningPairs(record, nullptr));
        case QFT_GLYPHSET: return lockedGlyphSet(pdevOf(dhpdev), iFace);
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

extern "C" LONG pdlQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG iMode, HGLYPH glyph, GLYPHDATA* data, PVOID bits,
                                 ULONG bitsSize) noexcept {
    constexpr LONG kError = static_cast<LONG>(FD_ERROR);
    if (iMode != QFD_GLYPHANDBITMAP && iMode != QFD_MAXEXTENTS) return kError;
    const BYTE* record = fontRecord(dhpdev, font);
    if (!record) return kError;
    XFORMOBJ* transform = FONTOBJ_pxoGetXform(font);
    if (!transform) return kError;
    if (iMode == QFD_GLYPHANDBITMAP) {
        if (data) glyphMetrics(transform, record, glyph, *data);
        // No bitmap bytes follow, so success is 0 and failure is FD_ERROR; a null data pointer is
        // accepted.
        return 0;
    }
    if (bits) {
        // A buffer too small for the record is refused, not overrun.
        if (bitsSize < sizeof(FD_DEVICEMETRICS)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return kError;
        }
        maxExtents(pdevOf(dhpdev), transform, record, *static_cast<FD_DEVICEMETRICS*>(bits));
    }
    // Also the answer when bits is null, which lets a caller ask for the size first.
    return kDeviceMetricsSize;
}

extern "C" BOOL pdlQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG iMode, HGLYPH* glyphs, PVOID widths,
                                      ULONG count) noexcept {
    if (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS) return FALSE;
    // Comes before the font is looked up, so an empty request succeeds even with a null font.
    if (count == 0) return TRUE;
    const BYTE* record = fontRecord(dhpdev, font);
    if (!record) return FALSE;
    XFORMOBJ* transform = FONTOBJ_pxoGetXform(font);
    if (!transform || !glyphs || !widths) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Mapped once for the whole run; only the glyph width varies in the loop.
    const LONG c = pdlMappedLength(transform, 4096, 0);
    auto* out = static_cast<USHORT*>(widths);
    for (ULONG i = 0; i < count; ++i) {
        // Clears the four fraction bits: 0x1F8 (31.5 pixels) becomes 0x1F0 (31). The 16-bit result
        // can hold widths below 4096 pixels.
        out[i] = static_cast<USHORT>(pdlScaledAdvance(c, pdlGlyphWidth(record, glyphs[i])) & 0xFFF0);
    }
    return TRUE;
}

// Strokes, fills, stroke-and-fill and paint. Each call checks whether the
// job draws at all, refuses what the printer cannot clip well, opens the
// clip level its bounds need, writes the path and inks it, and closes the
// level again on every way out. While the BEGIN_PATH escape collects a path,
// the calls only add to the PostScript current path.
#include "paths/path_drawing.h"

#include "brushes/brush_fill.h"
#include "gstate/clip_level.h"
#include "gstate/graphics_state.h"
#include "gstate/path_text.h"
#include "output/output_core.h"
#include <win/errors.h>

namespace pscore {
namespace {

constexpr COLORREF kNonSolidStrokeGrey = 0x7F7F7F;

PdlPdev* pdevOf(SURFOBJ* surface) {
    PdlPdev* pdev = surface ? reinterpret_cast<PdlPdev*>(surface->dhpdev) : nullptr;
    if (!pdev || !pdev->pGraphicsState) SetLastError(ERROR_INVALID_PARAMETER);
    return pdev && pdev->pGraphicsState ? pdev : nullptr;
}

// A complex clip is left to GDI's breakdown, which hands the pieces over
// clipped to rectangles, unless the model says its printer clips well.
bool complexClipRefused(const PdlPdev* pdev, const CLIPOBJ* clip) {
    return clip && clip->iDComplexity == DC_COMPLEX && !pdlCollectingPath(pdev) && pdev->fPdevSwitch;
}

COLORREF strokeColour(const BRUSHOBJ* brush) {
    return brush && brush->iSolidColor != kNoSolidColour ? brush->iSolidColor : kNonSolidStrokeGrey;
}

BOOL strokeAttributes(PdlPdev* pdev, LINEATTRS* attrs, XFORMOBJ* xform, const BRUSHOBJ* brush) {
    if (!attrs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const COLORREF colour = strokeColour(brush);
    return pdlSetLineAttrs(pdev, attrs, xform) && pdlSetColor(pdev, &colour);
}

// A bare path (no ink) written inside application PostScript goes out in
// mode 2: the application's bracket is closed around it. The mode goes back
// to 0 at the end of the call.
class BarePathMode {
public:
    BarePathMode(PdlPdev* pdev, bool barePath)
        : pdev_(pdev), active_(barePath && pdev->iOutputMode == kModeApplication) {
        if (!active_) return;
        pdev_->iDefaultOutputMode = kModePathInApplication;
        ok_ = pdlSetOutputMode(pdev_, kModePathInApplication) != FALSE;
    }
    ~BarePathMode() { end(); }
    BarePathMode(const BarePathMode&) = delete;
    BarePathMode& operator=(const BarePathMode&) = delete;

    bool ok() const { return ok_; }
    bool end() {
        if (!active_) return ok_;
        active_ = false;
        pdev_->iDefaultOutputMode = kModeGenerator;
        ok_ = pdlSetOutputMode(pdev_, kModeGenerator) != FALSE && ok_;
        return ok_;
    }

private:
    PdlPdev* pdev_;
    bool active_;
    bool ok_ = true;
};

BOOL emitFill(PdlPdev* pdev, PATHOBJ* path) {
    if (pdlEmitPath(pdev, path, FALSE, nullptr, nullptr, nullptr)) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL strokePath(PdlPdev* pdev, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, LINEATTRS* attrs,
                MIX mix) {
    const bool geometric = attrs && (attrs->fl & LA_GEOMETRIC);
    if (geometric && attrs->elWidth.e > 1.0f && complexClipRefused(pdev, clip)) return FALSE;
    const bool barePath = mix == kMixNop || pdlCollectingPath(pdev);
    BarePathMode mode(pdev, barePath);
    if (!mode.ok()) return FALSE;
    if (!barePath && !strokeAttributes(pdev, attrs, xform, brush)) return FALSE;
    ClipLevel level(pdev, clip, pdlPathBounds(path));
    if (level.failed()) return FALSE;
    // A long path is cut into strokes only when it is inked.
    BOOL wrote = FALSE;
    if (!pdlEmitPath(pdev, path, barePath ? FALSE : TRUE, &wrote, xform, attrs)) return FALSE;
    if (wrote && !barePath && !pdlWriteStroke(pdev, attrs, xform, "s\n")) return FALSE;
    return level.close() && mode.end();
}

BOOL fillPath(PdlPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
              MIX mix, FLONG options) {
    const bool collecting = pdlCollectingPath(pdev);
    if (mix == kMixNop && !collecting) return TRUE;
    if (complexClipRefused(pdev, clip)) return FALSE;
    BarePathMode mode(pdev, collecting);
    if (!mode.ok()) return FALSE;
    const RECTL bounds = pdlPathBounds(path);
    ClipLevel level(pdev, clip, bounds);
    if (level.failed() || !emitFill(pdev, path)) return FALSE;
    if (!collecting &&
        !pdlBrushFill(pdev, surface, options, brush, brushOrigin, pdlMixToRop3(mix), &bounds, FALSE, TRUE)) {
        return FALSE;
    }
    return level.close() && mode.end();
}

// The fill inside its own "gs" level, so that the stroke that follows has
// its own colour again, in the printer and in the shadow.
BOOL fillThenStroke(PdlPdev* pdev, SURFOBJ* surface, XFORMOBJ* xform, LINEATTRS* attrs, BRUSHOBJ* fillBrush,
                    POINTL* brushOrigin, MIX fillMix, FLONG options, const RECTL& bounds) {
    if (!pdlSaveState(pdev, TRUE)) return FALSE;
    const BOOL filled =
        pdlBrushFill(pdev, surface, options, fillBrush, brushOrigin, pdlMixToRop3(fillMix), &bounds, FALSE, TRUE);
    if (!pdlRestoreState(pdev, TRUE) || !filled) return FALSE;
    return pdlWriteStroke(pdev, attrs, xform, "s\n");
}

BOOL strokeAndFillPath(PdlPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                       BRUSHOBJ* strokeBrush, LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX fillMix,
                       FLONG options) {
    const bool collecting = pdlCollectingPath(pdev);
    if (complexClipRefused(pdev, clip)) return FALSE;
    BarePathMode mode(pdev, collecting);
    if (!mode.ok()) return FALSE;
    if (!collecting && !strokeAttributes(pdev, attrs, xform, strokeBrush)) return FALSE;
    const RECTL bounds = pdlPathBounds(path);
    ClipLevel level(pdev, clip, bounds);
    if (level.failed() || !emitFill(pdev, path)) return FALSE;
    if (!collecting &&
        !fillThenStroke(pdev, surface, xform, attrs, fillBrush, brushOrigin, fillMix, options, bounds)) {
        return FALSE;
    }
    return level.close() && mode.end();
}

// The entry checks every path call makes first: the answer for a job that
// does not draw, or nothing when the call goes on.
bool entryAnswer(PdlPdev* pdev, const void* path, BOOL& answer) {
    switch (pdlDrawingEntry(pdev)) {
        case DrawingEntry::Fail: answer = FALSE; return true;
        case DrawingEntry::Suppressed: answer = TRUE; return true;
        case DrawingEntry::Draw: break;
    }
    if (path) return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    answer = FALSE;
    return true;
}

}  // namespace

DrawingEntry pdlDrawingEntry(const PdlPdev* pdev) noexcept {
    if (!pdev || (pdev->flags & kJobNoOutput)) return DrawingEntry::Fail;
    if ((pdev->flags & (kJobPostScriptIgnore | kJobPageOutputClosed)) || pdev->iIdentifyMode == 1) {
        return DrawingEntry::Suppressed;
    }
    return DrawingEntry::Draw;
}

ULONG pdlMixToRop3(MIX mix) noexcept {
    // Indexed by a ROP2 code's low four bits: R2_WHITE (16) falls on 0.
    static constexpr BYTE kRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                       0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
    return kRop3[mix & 0xF] | static_cast<ULONG>(kRop3[(mix >> 8) & 0xF]) << 8;
}

extern "C" BOOL pdlStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                              POINTL*, LINEATTRS* attrs, MIX mix) noexcept {
    PdlPdev* pdev = pdevOf(surface);
    BOOL answer = FALSE;
    if (entryAnswer(pdev, path, answer)) return answer;
    const OutputScope output(pdev);
    return output.answer(strokePath(pdev, path, clip, xform, brush, attrs, mix));
}

extern "C" BOOL pdlFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                            MIX mix, FLONG options) noexcept {
    PdlPdev* pdev = pdevOf(surface);
    BOOL answer = FALSE;
    if (entryAnswer(pdev, path, answer)) return answer;
    const OutputScope output(pdev);
    return output.answer(fillPath(pdev, surface, path, clip, brush, brushOrigin, mix, options));
}

extern "C" BOOL pdlStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                     BRUSHOBJ* strokeBrush, LINEATTRS* attrs, BRUSHOBJ* fillBrush,
                                     POINTL* brushOrigin, MIX fillMix, FLONG options) noexcept {
    PdlPdev* pdev = pdevOf(surface);
    BOOL answer = FALSE;
    if (entryAnswer(pdev, path, answer)) return answer;
    const OutputScope output(pdev);
    if (fillMix == kMixNop) return output.answer(strokePath(pdev, path, clip, xform, strokeBrush, attrs, kMixNop));
    return output.answer(strokeAndFillPath(pdev, surface, path, clip, xform, strokeBrush, attrs, fillBrush,
                                           brushOrigin, fillMix, options));
}

extern "C" BOOL pdlPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) noexcept {
    PdlPdev* pdev = pdevOf(surface);
    BOOL answer = FALSE;
    if (entryAnswer(pdev, clip, answer)) return answer;
    PATHOBJ* region = CLIPOBJ_ppoGetPath(clip);
    if (!region) return FALSE;
    const OutputScope output(pdev);
    answer = fillPath(pdev, surface, region, nullptr, brush, brushOrigin, mix, FP_ALTERNATEMODE);
    EngDeletePath(region);
    return output.answer(answer);
}

}  // namespace pscore

// Slot 22. A raster operation is mapped onto what PostScript paints: a plain
// fill, a brush fill, a rectangle path, an image or an image mask of the
// source. What has no such form goes to the engine, which breaks it into
// copies the generator prints.
#include "blits/blit_parts.h"
#include "blits/blits.h"

#include "brushes/brush_fill.h"
#include "brushes/realized_brush.h"
#include "gstate/clip_level.h"
#include "gstate/graphics_state.h"
#include "gstate/path_text.h"
#include "images/image_writer.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// Pattern-and-destination operations a printer cannot do: painted as the
// pattern itself (or its inverse) unless the model sends them to the engine.
ULONG remapPatternRop(ULONG rop) {
    switch (rop) {
        case 0x0505: case 0x5050: case 0x5A5A: case 0x5F5F:
        case 0xA0A0: case 0xA5A5: case 0xF5F5: case 0xFAFA: return 0xF0F0;
        case 0x0A0A: case 0xAFAF: return 0x0F0F;
        default: return rop;
    }
}

bool isMaskingRop(ULONG rop) { return rop == 0x8888 || rop == 0x2222 || rop == 0xBBBB; }

// The rectangle the fills write: right and bottom on the last pixel.
RECTL lastPixels(const RECTL& r) { return RECTL{r.left, r.top, r.right - 1, r.bottom - 1}; }

BOOL fillRect(PdlPdev* pdev, const BlitCall& call, COLORREF colour) {
    ClipLevel level(pdev, call.clip, *call.targetRect);
    if (level.failed()) return FALSE;
    const RECTL r = lastPixels(*call.targetRect);
    if (!pdlSetColor(pdev, &colour)) return FALSE;
    // A failed write is kept and refuses the rest: the last one answers for all.
    pdlFormat(pdev, "n\n");
    pdlRectPath(pdev, &r, FALSE);
    if (pdlFormat(pdev, "f\n") < 0) return FALSE;
    return level.close();
}

BOOL brushRect(PdlPdev* pdev, const BlitCall& call, ULONG rop, BOOL invert) {
    ClipLevel level(pdev, call.clip, *call.targetRect);
    if (level.failed()) return FALSE;
    if (!pdlFillRectWithBrush(pdev, call.target, call.targetRect, call.brush, call.brushOrigin, rop, invert)) {
        return FALSE;
    }
    return level.close();
}

// The rectangle as the current path, nothing painted.
BOOL pathOnly(PdlPdev* pdev, const BlitCall& call) {
    ClipLevel level(pdev, call.clip, *call.targetRect);
    if (level.failed()) return FALSE;
    const RECTL r = lastPixels(*call.targetRect);
    if (!pdlRectPath(pdev, &r, FALSE)) return FALSE;
    return level.close();
}

// The operations that are neither source copies nor masks.
BOOL remainingRop(PdlPdev* pdev, const BlitCall& call, ULONG rop) {
    switch (rop) {
        case 0x0000: case 0x00AA: return fillRect(pdev, call, kBlack);
        case 0xFFFF: case 0xFFAA: return fillRect(pdev, call, kWhite);
        case 0xF0F0: case 0xAAF0: case 0xF0AA: return brushRect(pdev, call, rop, FALSE);
        case 0x0F0F:
            if (pdlEngineTakesPatternRops(pdev)) return pdlBlitEngineFallback(pdev, call, rop);
            return brushRect(pdev, call, 0xF0F0, TRUE);
        case 0x5555: case 0xAAAA: return pathOnly(pdev, call);
        case 0x5A5A: case 0x5AAA: case 0xBABA: return TRUE;
        default: return pdlBlitEngineFallback(pdev, call, rop);
    }
}

}  // namespace

BOOL pdlBlitEngineFallback(PdlPdev* pdev, const BlitCall& call, ULONG rop) noexcept {
    if (pdlEngineHalftoneWanted(pdev, call.target, call.source) && call.sourcePoint) {
        RECTL sourceRect = pdlSourceRectOf(*call.sourcePoint, *call.targetRect);
        return pdlEngineStretch(pdev, EngineStretchCall{call.target, call.source, nullptr, call.clip, call.xlate,
                                                        nullptr, call.brushOrigin, call.targetRect, &sourceRect,
                                                        nullptr});
    }
    return pdlBlitEngine().bitBlt(call.target, call.source, call.mask, call.clip, call.xlate, call.targetRect,
                                  call.sourcePoint, call.maskPoint, call.brush, call.brushOrigin, rop);
}

BOOL pdlFillRectWithBrush(PdlPdev* pdev, SURFOBJ* surface, const RECTL* rect, BRUSHOBJ* brush,
                          const POINTL* brushOrigin, ULONG rop, BOOL invert) noexcept {
    if (!pdev || !rect) return FALSE;
    const RECTL r = lastPixels(*rect);
    // A realised brush of the solid or a pattern type fills the rectangle
    // itself; the others fill the path written here.
    const auto* realized = brush && brush->iSolidColor == kNoSolidColour
                               ? static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush))
                               : nullptr;
    const BOOL pathFlag = realized && realized->type >= kBrushSolidType ? FALSE : TRUE;
    if (pathFlag && (pdlFormat(pdev, "n\n") < 0 || !pdlRectPath(pdev, &r, FALSE))) return FALSE;
    return pdlBrushFill(pdev, surface, FP_WINDINGMODE, brush, brushOrigin, rop, &r, invert, pathFlag);
}

extern "C" BOOL pdlBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                          POINTL* brushOrigin, ROP4 rop4) noexcept {
    PdlPdev* pdev = pdlBlitPdev(target);
    if (!pdev) return FALSE;
    // A path being collected takes no blits, whatever else holds.
    if (pdlCollectingPath(pdev)) return TRUE;
    BOOL answer = FALSE;
    if (pdlBlitEntryAnswer(pdev, answer)) return answer;
    if (!targetRect) return FALSE;
    const OutputScope output(pdev);
    pdev->flags &= ~kBlitRopFlags;
    const BlitCall call{target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin};

    ULONG rop = rop4 & 0xFFFF;
    const ULONG callerRop = rop;
    BOOL keepColour = FALSE;
    if (rop == 0xB8B8) {
        // The brush's colour where the source is 1.
        const COLORREF colour = brush && brush->iSolidColor != kNoSolidColour ? brush->iSolidColor : kBlack;
        if (!pdlSetColor(pdev, &colour)) return FALSE;
        if (pdlIsOneBitBitmap(source)) pdev->flags |= kJobOneBitImageAsMask;
        keepColour = TRUE;
        rop = 0x8888;
    }
    if (!pdlEngineTakesPatternRops(pdev)) rop = remapPatternRop(rop);
    // Masking operations of a deeper source: one mask of its colour, else
    // the engine with the operation the caller asked for.
    if (isMaskingRop(rop) && !pdlIsOneBitBitmap(source)) {
        BOOL declined = FALSE;
        const BOOL drawn = pdlTwoColourBlit(pdev, call, keepColour, declined);
        return output.answer(declined ? pdlBlitEngineFallback(pdev, call, callerRop) : drawn);
    }
    BOOL handled = FALSE;
    const BOOL drawn = pdlSourceRopBlit(pdev, rop, call, handled);
    if (handled) return output.answer(drawn);
    return output.answer(remainingRop(pdev, call, rop));
}

}  // namespace pscore

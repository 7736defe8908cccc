// Slots 23 and 24, and the bit blits whose source is painted as it is: the
// source becomes an image, or a mask where the raster operation asks for
// one, unless the host's blit hook takes the call or the page wants the
// engine to halftone it.
#include "blits/blit_parts.h"
#include "blits/blits.h"

#include "images/image_writer.h"
#include "output/output_core.h"
#include <settings/host_object.h>
#include <win/errors.h>

namespace pscore {
namespace {

using BlitHookFn = LONG (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                            void*) noexcept;

// The host's blit hook with the stretched blit's arguments behind the PDEV;
// a source point stands where a source rectangle would.
bool hostTookBlit(PdlPdev* pdev, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                  COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, void* sourceArea,
                  POINTL* maskPoint, ULONG mode) {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    if (!host || !host->pfnBlitHook) return false;
    auto hook = reinterpret_cast<BlitHookFn>(host->pfnBlitHook);
    return hook(pdev, target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceArea,
                maskPoint, reinterpret_cast<void*>(static_cast<ULONG_PTR>(mode))) != 0;
}

// Which flags a source operation leaves for the image it becomes: AND-type
// (0x10) and inverting (0x20); false for an operation outside the family.
bool sourceRopFlags(ULONG rop, DWORD& flags) {
    switch (rop) {
        case 0x1111: case 0x3333: case 0x7777: case 0x9999: case 0xBBBB: flags = kJobInvertingRasterOp; return true;
        case 0x2222: flags = kJobAndRasterOp | kJobInvertingRasterOp; return true;
        case 0x8888: flags = kJobAndRasterOp; return true;
        case 0x4444: case 0x6666: case 0xCCCC: case 0xDDDD: case 0xEEEE: flags = 0; return true;
        default: return false;
    }
}

}  // namespace

BOOL pdlSourceRopBlit(PdlPdev* pdev, ULONG rop, const BlitCall& call, BOOL& handled) noexcept {
    DWORD flags = 0;
    handled = sourceRopFlags(rop, flags) ? TRUE : FALSE;
    if (!handled) return FALSE;
    pdev->flags |= flags;
    return pdlCopyBits(call.target, call.source, call.clip, call.xlate, call.targetRect, call.sourcePoint);
}

extern "C" BOOL pdlCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                            POINTL* sourcePoint) noexcept {
    // What is on the page cannot be read back: the copy is white.
    if (source && source->iType != STYPE_BITMAP) return pdlBlitEngine().eraseSurface(target, targetRect, 0xFFFFFFFF);
    if (!target || target->iType != STYPE_DEVICE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PdlPdev* pdev = pdlBlitPdev(target);
    if (!pdev) return FALSE;
    BOOL answer = FALSE;
    if (pdlBlitEntryAnswer(pdev, answer)) return answer;
    if (!source || !targetRect || !sourcePoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    POINTL halftoneOrigin{0, 0};
    if (hostTookBlit(pdev, target, source, nullptr, clip, xlate, nullptr, &halftoneOrigin, targetRect, sourcePoint,
                     nullptr, 0)) {
        return TRUE;
    }
    if (pdlEngineHalftoneWanted(pdev, target, source)) {
        RECTL sourceRect = pdlSourceRectOf(*sourcePoint, *targetRect);
        return pdlEngineStretch(pdev, EngineStretchCall{target, source, nullptr, clip, xlate, nullptr, nullptr,
                                                        targetRect, &sourceRect, nullptr});
    }
    const OutputScope output(pdev);
    return output.answer(pdlClipAndEmitImage(pdev, clip, source, targetRect->right - targetRect->left,
                                             targetRect->bottom - targetRect->top, sourcePoint, targetRect, xlate));
}

extern "C" BOOL pdlStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                              RECTL* sourceRect, POINTL* maskPoint, ULONG mode) noexcept {
    PdlPdev* pdev = pdlBlitPdev(target);
    if (!pdev) return FALSE;
    BOOL answer = FALSE;
    if (pdlBlitEntryAnswer(pdev, answer)) return answer;
    if (!source || !targetRect || !sourceRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hostTookBlit(pdev, target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                     maskPoint, mode)) {
        return TRUE;
    }
    if (pdlEngineHalftoneWanted(pdev, target, source)) {
        return pdlEngineStretch(pdev, EngineStretchCall{target, source, mask, clip, xlate, adjustment,
                                                        halftoneOrigin, targetRect, sourceRect, maskPoint});
    }
    const POINTL origin{sourceRect->left, sourceRect->top};
    const OutputScope output(pdev);
    return output.answer(pdlClipAndEmitImage(pdev, clip, source, sourceRect->right - sourceRect->left,
                                             sourceRect->bottom - sourceRect->top, &origin, targetRect, xlate));
}

}  // namespace pscore

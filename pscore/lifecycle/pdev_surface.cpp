// Slots 4 and 5: the device surface of a PdlPdev.
#include "access/settings_by_id.h"
#include "lifecycle/device_info.h"
#include "lifecycle/halftone_state.h"
#include "lifecycle/pdl_lifecycle.h"

namespace {

// Bit blit, stretch blit, text out, stroke, fill, stroke and fill, copy bits, gradient fill.
constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_GRADIENTFILL;
static_assert(kSurfaceHooks == 0x204EB);

}  // namespace

extern "C" HSURF pdlEnableSurface(DHPDEV handle) noexcept {
    using namespace pscore;
    PdlPdev* pdev = pdevOf(handle);
    if (!pdev) return nullptr;
    pdlHalftoneReset(pdev);
    if (pdev->pHalftone && pdev->pHalftone->format == kHalftoneFormatBuffered && !pdlHalftoneAllocBuffer(pdev)) {
        return nullptr;
    }
    const SIZEL size{pdev->prefix.pageRect.imageableWidth, pdev->prefix.pageRect.imageableHeight};
    const bool fullColour = pdlDevmodeColour(pdev) || settings::fUseSystemHalftoning(pdev) == 0;
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, fullColour ? BMF_24BPP : BMF_1BPP);
    if (!surface) return nullptr;
    if (!EngAssociateSurface(surface, static_cast<HDEV>(pdev->hEngineDevice), kSurfaceHooks)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    pdev->hSurface = surface;
    return surface;
}

extern "C" void pdlDisableSurface(DHPDEV handle) noexcept {
    using namespace pscore;
    PdlPdev* pdev = pdevOf(handle);
    if (!pdev) return;
    pdlHalftoneFreeBuffer(pdev);
    if (pdev->hSurface) EngDeleteSurface(static_cast<HSURF>(pdev->hSurface));
    pdev->hSurface = nullptr;
}

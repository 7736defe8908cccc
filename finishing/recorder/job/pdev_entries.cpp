// The PDEV entries besides enable and reset: completion, disable, the
// device surface, banding, and the entries that forward to the generator or
// answer a constant.
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/pdev_access.h"
#include "job/recorder_entries.h"

namespace jf {
namespace {

// Bit blit, stretch blit, text out, stroke, fill, stroke-and-fill, copy bits, gradient fill.
constexpr FLONG kRecordedHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                 HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_GRADIENTFILL;
// Pins the mask: 0x1, 0x2 and 0x8 for the blits and text, 0x20, 0x40 and 0x80 for the paths, 0x400
// for copy bits and 0x20000 for gradients add up to 0x204EB.
static_assert(kRecordedHooks == 0x204EB);

}  // namespace
}  // namespace jf

// Nothing is recorded here; the job state keeps the hdev that jfEnablePDEV was given.
extern "C" void jfCompletePDEV(DHPDEV pdev, HDEV hdev) noexcept {
    jf::forwardToGenerator<pscore::kSlotCompletePDEV, void>(pdev, hdev);
}

// Also accepts a PDEV without a job state, which is simply passed on to the generator.
extern "C" void jfDisablePDEV(DHPDEV pdev) noexcept {
    pscore::PdlPdevPrefix* p = jf::prefixOf(pdev);
    if (p == nullptr) return;
    if (auto* state = static_cast<jf::JfJobState*>(p->pJfJobState)) {
        jf::freeJobState(state);
        // Cleared before the generator is called, so that jobStateOf answers null from here on
        // instead of a freed state.
        p->pJfJobState = nullptr;
        // The merged table went with the job state.
        if (p->pHostObject != nullptr) p->pDdiTable = p->pHostObject->pPdlFuncTable;
    }
    // Must come last: the generator ends the PDEV here, so its prefix may not be touched
    // afterwards.
    jf::forwardToGenerator<pscore::kSlotDisablePDEV, void>(pdev);
}

// Needs a job state and fails without one. The PDEV pointer doubles as the surface's device
// handle, and the size is the imageable area, not the whole sheet.
extern "C" HSURF jfEnableSurface(DHPDEV pdev) noexcept {
    pscore::PdlPdevPrefix* p = jf::prefixOf(pdev);
    jf::JfJobState* state = jf::jobStateOf(p);
    if (state == nullptr) return nullptr;
    const SIZEL size{p->pageRect.imageableWidth, p->pageRect.imageableHeight};
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, state->surfaceFormat);
    if (surface == nullptr) return nullptr;
    FLONG hooks = jf::kRecordedHooks;
    // This hook is claimed only when the generator fills the slot; otherwise the engine would send
    // such calls to an empty entry.
    if (jf::generatorSlot(p->pHostObject, pscore::kSlotStretchBltROP) != nullptr) hooks |= HOOK_STRETCHBLTROP;
    if (!EngAssociateSurface(surface, state->hdev, hooks)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    // Stored only after the association succeeded, so jfDisableSurface cannot delete a surface
    // that was already deleted above.
    state->surface = surface;
    return surface;
}

extern "C" void jfDisableSurface(DHPDEV pdev) noexcept {
    jf::JfJobState* state = jf::jobStateOf(pdev);
    if (state == nullptr || state->surface == nullptr) return;
    EngDeleteSurface(state->surface);
    // Makes a second call do nothing instead of deleting the same handle twice.
    state->surface = nullptr;
}

// Refuses banding once the job has failed, and also for a null surface or one whose PDEV has no
// job state.
extern "C" BOOL jfStartBanding(SURFOBJ* surface, POINTL*) noexcept {
    const jf::JfJobState* state = surface ? jf::jobStateOf(surface->dhpdev) : nullptr;
    return state != nullptr && !jf::jobFailed(*state) ? TRUE : FALSE;
}

// Font queries are not recorded. If the generator lacks the slot, forwardToGenerator answers null
// and sets ERROR_NOT_SUPPORTED; the entries below fail the same way with a zero result.
extern "C" PIFIMETRICS jfQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id) noexcept {
    return jf::forwardToGenerator<pscore::kSlotQueryFont, PIFIMETRICS>(pdev, file, face, id);
}

extern "C" PVOID jfQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) noexcept {
    return jf::forwardToGenerator<pscore::kSlotQueryFontTree, PVOID>(pdev, file, face, mode, id);
}

extern "C" LONG jfQueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                                ULONG size) noexcept {
    return jf::forwardToGenerator<pscore::kSlotQueryFontData, LONG>(pdev, font, mode, glyph, data, buffer, size);
}

extern "C" BOOL jfQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                     ULONG count) noexcept {
    return jf::forwardToGenerator<pscore::kSlotQueryAdvanceWidths, BOOL>(pdev, font, mode, glyphs, widths, count);
}

extern "C" ULONG jfDitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither) noexcept {
    return jf::forwardToGenerator<pscore::kSlotDitherColor, ULONG>(pdev, mode, rgb, dither);
}

extern "C" ULONG jfGetGlyphMode(DHPDEV, FONTOBJ*) noexcept { return 1; }

// Every escape gets the same answer, 0xFFFFFFFF as a ULONG, without its number or data being
// looked at.
extern "C" ULONG jfDrawEscape(SURFOBJ*, ULONG, CLIPOBJ*, RECTL*, ULONG, PVOID) noexcept { return static_cast<ULONG>(-1); }

// The engine falls back on other calls.
extern "C" BOOL jfPaint(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) noexcept { return FALSE; }

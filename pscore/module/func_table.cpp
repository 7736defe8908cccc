// The PdlFuncTable, GetFuncTable and the process-wide clean-up of slot 50.
#include "blits/blits.h"
#include "brushes/realized_brush.h"
#include "escapes/escapes.h"
#include "fontqueries/font_management.h"
#include "fontqueries/font_queries.h"
#include "fonts/glyph_sets.h"
#include "jobctl/job_control.h"
#include "modulestate/module_state.h"
#include "module/part_bindings.h"
#include "lifecycle/pdl_lifecycle.h"
#include "module/pdl_func_table.h"
#include "paths/path_drawing.h"
#include "text/text_output.h"
#include <finishing/private_heap.h>

namespace {

// Fills one constant table with the generator's entry points and gives every caller of
// GetFuncTable the same pointer to it. The first call also creates the glyph semaphore, starts the
// private heap and binds the parts; pdlDisableDriver takes down the semaphore and the heap and
// marks the state as new, so the two can alternate within one load. Functions of different types
// are all stored as PFN, so a caller must cast an entry back to its exact type before calling it.
template <class F>
PFN slot(F function) {
    return reinterpret_cast<PFN>(function);
}

// Slots of Parts not built here stay null.
const pscore::PdlFuncTableSlots kTable = [] {
    // The empty braces set all slots to null, which is what leaves an unassigned one empty. Slots
    // are assigned by index, so the order of the lines below has no meaning.
    pscore::PdlFuncTableSlots t{};
    t[pscore::kSlotEnablePDEV] = slot(&pdlEnablePDEV);
    t[pscore::kSlotResetPDEV] = slot(&pdlResetPDEV);
    t[pscore::kSlotCompletePDEV] = slot(&pdlCompletePDEV);
    t[pscore::kSlotDisablePDEV] = slot(&pdlDisablePDEV);
    t[pscore::kSlotEnableSurface] = slot(&pdlEnableSurface);
    t[pscore::kSlotDisableSurface] = slot(&pdlDisableSurface);
    t[pscore::kSlotTextOut] = slot(&pscore::pdlTextOut);
    t[pscore::kSlotStartDoc] = slot(&pscore::pdlStartDoc);
    t[pscore::kSlotStartPage] = slot(&pscore::pdlStartPage);
    t[pscore::kSlotSendPage] = slot(&pscore::pdlSendPage);
    t[pscore::kSlotEndDoc] = slot(&pscore::pdlEndDoc);
    t[pscore::kSlotQueryFont] = slot(&pdlQueryFont);
    t[pscore::kSlotQueryFontTree] = slot(&pdlQueryFontTree);
    t[pscore::kSlotQueryFontData] = slot(&pdlQueryFontData);
    t[pscore::kSlotGetGlyphMode] = slot(&pdlReturnOne);
    t[pscore::kSlotQueryAdvanceWidths] = slot(&pdlQueryAdvanceWidths);
    t[pscore::kSlotStartBanding] = slot(&pdlReturnTrue);
    t[pscore::kSlotNextBand] = slot(&pdlReturnTrue);
    t[pscore::kSlotEscape] = slot(&pscore::pdlEscape);
    t[pscore::kSlotDrawEscape] = slot(&pscore::pdlDrawEscape);
    t[pscore::kSlotBitBlt] = slot(&pscore::pdlBitBlt);
    t[pscore::kSlotRealizeBrush] = slot(&pscore::pdlRealizeBrush);
    t[pscore::kSlotDitherColor] = slot(&pscore::pdlDitherColor);
    t[pscore::kSlotStretchBlt] = slot(&pscore::pdlStretchBlt);
    t[pscore::kSlotCopyBits] = slot(&pscore::pdlCopyBits);
    t[pscore::kSlotPaint] = slot(&pscore::pdlPaint);
    t[pscore::kSlotStrokePath] = slot(&pscore::pdlStrokePath);
    t[pscore::kSlotFillPath] = slot(&pscore::pdlFillPath);
    t[pscore::kSlotStrokeAndFillPath] = slot(&pscore::pdlStrokeAndFillPath);
    t[pscore::kSlotEvalRule] = slot(&pdlEvalRule);
    t[pscore::kSlotFontManagement] = slot(&pdlFontManagement);
    t[pscore::kSlotCheckFinishingConfig] = slot(&pdlCheckFinishingConfig);
    t[pscore::kSlotDisableDriver] = slot(&pdlDisableDriver);
    t[pscore::kSlotGradientFill] = slot(&pscore::pdlGradientFill);
    return t;
}();

}  // namespace

// FO_GLYPHBITS is 1, hence the name. Neither argument is looked at, so both may be null.
extern "C" ULONG pdlReturnOne(DHPDEV, FONTOBJ*) noexcept { return FO_GLYPHBITS; }
extern "C" BOOL pdlReturnTrue(SURFOBJ*, POINTL*) noexcept { return TRUE; }

extern "C" const PFN* GetFuncTable(HANDLE module) noexcept {
    pscore::PdlModuleState& state = pscore::pdlModuleState();
    // Setup runs once per cycle: a second pass would overwrite the semaphore's handle and lose the
    // first one.
    if (state.fFirstCall) {
        state.hGlyphSemaphore = EngCreateSemaphore();
        jfHeapInit();
        pscore::pdlBindGeneratorParts();
        state.fFirstCall = 0;
    }
    // This stands outside the first-call block, so the handle of the latest call replaces the
    // earlier one.
    state.hResourceModule = static_cast<HMODULE>(module);
    // The table has static storage: the caller must not free it, and the pointer is good only
    // while the module is loaded.
    return kTable.data();
}

extern "C" void pdlDisableDriver() noexcept {
    pscore::PdlModuleState& state = pscore::pdlModuleState();
    // The glyph sets are freed first because that call still takes the semaphore. Clearing the
    // handle afterwards lets a second call skip both steps.
    if (state.hGlyphSemaphore) {
        pscore::pdlFreeGlyphSets(state.hGlyphSemaphore);
        EngDeleteSemaphore(state.hGlyphSemaphore);
        state.hGlyphSemaphore = nullptr;
    }
    // The heap ends after the glyph sets have been freed, and also when there was no semaphore to
    // delete.
    jfHeapTerm();
    // A later GetFuncTable in the same load builds the state again instead
    // of finding a deleted semaphore.
    state.fFirstCall = 1;
}

// The PdlFuncTable, GetFuncTable and the process-wide clean-up of slot 50.
#include "module_state.h"
#include "pdl_func_table.h"
#include "private_heap.h"

namespace {

template <class F>
PFN slot(F function) {
    return reinterpret_cast<PFN>(function);
}

// Slots of Parts not built here stay null.
const pscore::PdlFuncTableSlots kTable = [] {
    pscore::PdlFuncTableSlots t{};
    t[pscore::kSlotGetGlyphMode] = slot(&pdlReturnOne);
    t[pscore::kSlotStartBanding] = slot(&pdlReturnOne);
    t[pscore::kSlotNextBand] = slot(&pdlReturnOne);
    t[pscore::kSlotEvalRule] = slot(&pdlEvalRule);
    t[pscore::kSlotCheckFinishingConfig] = slot(&pdlCheckFinishingConfig);
    t[pscore::kSlotDisableDriver] = slot(&pdlDisableDriver);
    return t;
}();

}  // namespace

extern "C" ULONG pdlReturnOne(void*, void*) noexcept { return 1; }

extern "C" const PFN* GetFuncTable(HANDLE module) noexcept {
    pscore::PdlModuleState& state = pscore::pdlModuleState();
    if (state.fFirstCall) {
        state.hGlyphSemaphore = EngCreateSemaphore();
        jfHeapInit();
        state.fFirstCall = 0;
    }
    state.hResourceModule = static_cast<HMODULE>(module);
    return kTable.data();
}

extern "C" void pdlDisableDriver() noexcept {
    pscore::PdlModuleState& state = pscore::pdlModuleState();
    if (state.hGlyphSemaphore) {
        EngAcquireSemaphore(state.hGlyphSemaphore);
        EngReleaseSemaphore(state.hGlyphSemaphore);
        EngDeleteSemaphore(state.hGlyphSemaphore);
        state.hGlyphSemaphore = nullptr;
    }
    jfHeapTerm();
    // A later GetFuncTable in the same load builds the state again instead
    // of finding a deleted semaphore.
    state.fFirstCall = 1;
}

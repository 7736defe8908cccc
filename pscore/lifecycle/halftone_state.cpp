/*
 * Manages a halftone record owned by the PDEV and a work buffer owned by that record. The record
 * is created first; the buffer is allocated on demand and can be dropped and allocated again while
 * the record stays.
 */
#include "lifecycle/halftone_state.h"

#include <finishing/private_heap.h>

#include <cstring>

namespace pscore {

BOOL pdlHalftoneCreate(PdlPdev* pdev) noexcept {
    auto* state = static_cast<PdlHalftoneState*>(jfHeapAlloc(sizeof(PdlHalftoneState)));
    if (!state) return FALSE;
    std::memset(state, 0, sizeof *state);
    pdev->pHalftone = state;
    return TRUE;
}

void pdlHalftoneFreeBuffer(PdlPdev* pdev) noexcept {
    PdlHalftoneState* state = pdev->pHalftone;
    if (!state || !state->buffer) return;
    jfHeapFree(state->buffer);
    // Cleared so that a second call does nothing and pdlHalftoneAllocBuffer allocates afresh.
    state->buffer = nullptr;
}

void pdlHalftoneReset(PdlPdev* pdev) noexcept {
    if (!pdev->pHalftone) return;
    pdlHalftoneFreeBuffer(pdev);
    pdev->pHalftone->format = kHalftoneFormatBuffered;
}

BOOL pdlHalftoneAllocBuffer(PdlPdev* pdev) noexcept {
    PdlHalftoneState* state = pdev->pHalftone;
    if (!state) return FALSE;
    // An existing buffer is kept with its contents; only a new one is zeroed.
    if (state->buffer) return TRUE;
    state->buffer = static_cast<BYTE*>(jfHeapAlloc(kHalftoneBufferSize));
    if (!state->buffer) return FALSE;
    std::memset(state->buffer, 0, kHalftoneBufferSize);
    return TRUE;
}

void pdlHalftoneFree(PdlPdev* pdev) noexcept {
    if (!pdev->pHalftone) return;
    // The buffer goes first, since its only pointer lies in the record.
    pdlHalftoneFreeBuffer(pdev);
    jfHeapFree(pdev->pHalftone);
    pdev->pHalftone = nullptr;
}

}  // namespace pscore

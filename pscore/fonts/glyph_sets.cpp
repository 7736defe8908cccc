// The process-wide glyph-set cache and its release at driver disable.
#include "fonts/glyph_sets.h"

#include <finishing/private_heap.h>

namespace pscore {

PdlGlyphSetCache& pdlGlyphSetCache() noexcept {
    static PdlGlyphSetCache cache{};
    return cache;
}

LONG pdlGlyphSetSlot(DWORD resourceId) noexcept {
    for (DWORD slot = 0; slot < kGlyphSetSlots; ++slot) {
        if (kGlyphSetIds[slot] == resourceId) return static_cast<LONG>(slot);
    }
    return -1;
}

void pdlFreeGlyphSets(HSEMAPHORE semaphore) noexcept {
    if (semaphore) EngAcquireSemaphore(semaphore);
    PdlGlyphSetCache& cache = pdlGlyphSetCache();
    for (void*& set : cache.pSets) {
        if (set) jfHeapFree(set);
        set = nullptr;
    }
    if (cache.pDefault) jfHeapFree(cache.pDefault);
    cache.pDefault = nullptr;
    if (semaphore) EngReleaseSemaphore(semaphore);
}

}  // namespace pscore

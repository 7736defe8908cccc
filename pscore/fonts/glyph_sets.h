// The process-wide glyph sets of the device fonts: the default set and five
// double-byte sets keyed by resource id, read and filled under the
// generator's glyph-set semaphore, freed when the driver is disabled.
#pragma once

#include <win/winddi.h>

namespace pscore {

inline constexpr DWORD kGlyphSetSlots = 5;
// Resource ids of the double-byte sets, in slot order.
inline constexpr DWORD kGlyphSetIds[kGlyphSetSlots] = {1, 2, 4, 5, 3};

// Blocks of the private heap; null until made.
struct PdlGlyphSetCache {
    void* pDefault;
    void* pSets[kGlyphSetSlots];
};

// The cache; callers hold the glyph-set semaphore.
PdlGlyphSetCache& pdlGlyphSetCache() noexcept;
// Slot of a resource id, or -1.
LONG pdlGlyphSetSlot(DWORD resourceId) noexcept;
// Frees every set under the semaphore (a null semaphore: the caller is alone).
void pdlFreeGlyphSets(HSEMAPHORE semaphore) noexcept;

}  // namespace pscore

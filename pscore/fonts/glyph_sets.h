// The process-wide glyph sets of the device fonts: the default set and five
// double-byte sets keyed by resource id, read and filled under the
// generator's glyph-set semaphore, freed when the driver is disabled.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

inline constexpr DWORD kGlyphSetSlots = 5;
// Resource ids of the double-byte sets, in slot order.
inline constexpr DWORD kGlyphSetIds[kGlyphSetSlots] = {1, 2, 4, 5, 3};
// The auxiliary module's resource type of the double-byte sets.
inline constexpr WORD kGlyphSetResourceType = 260;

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

// The resource id of the double-byte set a device font's record asks for by
// its charset (SHIFTJIS: 2 with the double-byte flag, else 1; GB2312 3,
// CHINESEBIG5 4, HANGUL 5), or 0 for the default set.
DWORD pdlGlyphSetId(const BYTE* record) noexcept;

// A glyph-set resource as an FD_GLYPHSET in the private heap: a 16-byte head
// {size, flAccel, glyphs, runs}, runs of {u16 first code, u16 count, u32}
// and then each run's handles, 4 bytes a glyph. Null when the runs or
// handles do not lie inside the bytes.
FD_GLYPHSET* pdlGlyphSetFromResource(const BYTE* bytes, DWORD size) noexcept;

// The glyph set of device font iFace: its cached double-byte set, read from
// the auxiliary module on first use, else the default set (the engine's set
// of the 256 codes of the ANSI code page, flAccel 0). Callers hold the
// glyph-set semaphore. Null only when even the default set cannot be made.
FD_GLYPHSET* pdlGetGlyphSet(PdlPdev* pdev, ULONG iFace) noexcept;

}  // namespace pscore

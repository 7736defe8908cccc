// The process-wide glyph-set cache: the default set, the double-byte sets
// of the auxiliary module, and their release at driver disable.
#include "fonts/glyph_sets.h"

#include <cstddef>
#include <cstring>

#include "fonts/byte_span.h"
#include "fonts/device_font_record.h"
#include <finishing/private_heap.h>
#include <settings/host_object.h>
#include <win/gdi_text.h>
#include <win/resources.h>

namespace pscore {

// Static storage starts as all nulls, which is the state meaning that no set has been made yet.
PdlGlyphSetCache& pdlGlyphSetCache() noexcept {
    static PdlGlyphSetCache cache{};
    return cache;
}

// Slot order is not id order: id 3 lies in slot 4. Id 0, the default set, is in no slot and gives
// -1, which pdlGetGlyphSet relies on.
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
        // Cleared so that a later request builds the set anew instead of returning a freed block,
        // and a second call here frees nothing twice.
        set = nullptr;
    }
    if (cache.pDefault) jfHeapFree(cache.pDefault);
    cache.pDefault = nullptr;
    if (semaphore) EngReleaseSemaphore(semaphore);
}

DWORD pdlGlyphSetId(const BYTE* record) noexcept {
    if (!record) return 0;
    switch (pdlRecordIfi(record)->jWinCharSet) {
        case SHIFTJIS_CHARSET: return (pdlRecordField(record, kRecordFlagsField) & kDeviceFontDoubleByte) ? 2 : 1;
        case GB2312_CHARSET: return 3;
        case CHINESEBIG5_CHARSET: return 4;
        case HANGUL_CHARSET: return 5;
        default: return 0;
    }
}

namespace {

constexpr DWORD kResourceHead = 16;
constexpr DWORD kResourceRun = 8;
// Also keeps the 32-bit offsets from wrapping: 16 + 0x10000 x 8 is 0x80010.
constexpr DWORD kMaxRuns = 0x10000;

// A set laid out as one block: head, runs, then the handles of every run.
FD_GLYPHSET* allocateSet(DWORD runs, DWORD glyphs) {
    // Room for one run is kept even when there are none, because FD_GLYPHSET itself declares one
    // element.
    const size_t head = offsetof(FD_GLYPHSET, awcrun) + static_cast<size_t>(runs ? runs : 1) * sizeof(WCRUN);
    const size_t size = head + static_cast<size_t>(glyphs) * sizeof(HGLYPH);
    auto* set = static_cast<FD_GLYPHSET*>(jfHeapAlloc(size));
    if (!set) return nullptr;
    std::memset(set, 0, size);
    set->cjThis = static_cast<ULONG>(size);
    set->cRuns = runs;
    set->cGlyphsSupported = glyphs;
    return set;
}

// Must compute the same head as allocateSet, and reads cRuns, so it works only after that field is
// set. Otherwise the handles would overlap the runs.
HGLYPH* handlesOf(FD_GLYPHSET* set) {
    return reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + offsetof(FD_GLYPHSET, awcrun) +
                                     static_cast<size_t>(set->cRuns ? set->cRuns : 1) * sizeof(WCRUN));
}

// The engine's set copied into the private heap, each run with its handles
// (or its codes when the engine gives none).
FD_GLYPHSET* copyEngineSet(const FD_GLYPHSET* engine) {
    DWORD glyphs = 0;
    for (ULONG r = 0; r < engine->cRuns; ++r) glyphs += engine->awcrun[r].cGlyphs;
    FD_GLYPHSET* set = allocateSet(engine->cRuns, glyphs);
    if (!set) return nullptr;
    HGLYPH* next = handlesOf(set);
    for (ULONG r = 0; r < engine->cRuns; ++r) {
        const WCRUN& from = engine->awcrun[r];
        // The run takes the current position before the inner loop moves it on, so it points to
        // its own first handle.
        set->awcrun[r] = WCRUN{from.wcLow, from.cGlyphs, next};
        for (USHORT i = 0; i < from.cGlyphs; ++i) *next++ = from.phg ? from.phg[i] : static_cast<HGLYPH>(from.wcLow + i);
    }
    return set;
}

// Made on the first call and kept in the cache. A failure leaves pDefault null, and the next call
// tries again.
FD_GLYPHSET* defaultSet(PdlGlyphSetCache& cache) {
    if (!cache.pDefault) {
        const FD_GLYPHSET* engine = EngComputeGlyphSet(0, 0, 256);
        if (engine) cache.pDefault = copyEngineSet(engine);
    }
    return static_cast<FD_GLYPHSET*>(cache.pDefault);
}

// Null when there is no host object, module or resource, or when its bytes are malformed;
// pdlGetGlyphSet then falls back to the default set.
FD_GLYPHSET* resourceSet(PdlPdev* pdev, DWORD id) {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    HMODULE module = host ? host->hAuxModule : nullptr;
    if (!module) return nullptr;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kGlyphSetResourceType));
    if (!found) return nullptr;
    const void* bytes = LockResource(LoadResource(module, found));
    return pdlGlyphSetFromResource(static_cast<const BYTE*>(bytes), SizeofResource(module, found));
}

}  // namespace

FD_GLYPHSET* pdlGlyphSetFromResource(const BYTE* bytes, DWORD size) noexcept {
    const ByteSpan resource{bytes, size};
    DWORD accel = 0, runs = 0;
    if (!bytes || !resource.u32(4, accel) || !resource.u32(12, runs) || runs > kMaxRuns) return nullptr;
    if (!resource.fits64(kResourceHead, static_cast<ULONGLONG>(runs) * kResourceRun)) return nullptr;
    // Summed in 64 bits, since 65536 runs of 65535 glyphs exceed 32 bits once multiplied by the
    // handle size.
    ULONGLONG glyphs = 0;
    for (DWORD r = 0; r < runs; ++r) {
        WORD count = 0;
        // The result needs no check: the whole run array was shown to lie inside the bytes above.
        resource.u16(kResourceHead + r * kResourceRun + 2, count);
        glyphs += count;
    }
    const DWORD handlesAt = kResourceHead + runs * kResourceRun;
    // Two runs of 3 and 2 glyphs put the handles at 32 and need 20 bytes, so 52 in all. Passing
    // this check also bounds glyphs by size / 4, so the cast to DWORD below loses nothing.
    if (!resource.fits64(handlesAt, glyphs * sizeof(HGLYPH))) return nullptr;
    FD_GLYPHSET* set = allocateSet(runs, static_cast<DWORD>(glyphs));
    if (!set) return nullptr;
    set->flAccel = accel;
    HGLYPH* next = handlesOf(set);
    // All handles are copied at once in run order; the loop then only hands each run its start.
    // With counts 3 and 2 the runs begin at handles 0 and 3.
    std::memcpy(next, bytes + handlesAt, static_cast<size_t>(glyphs) * sizeof(HGLYPH));
    for (DWORD r = 0; r < runs; ++r) {
        WORD first = 0, count = 0;
        resource.u16(kResourceHead + r * kResourceRun, first);
        resource.u16(kResourceHead + r * kResourceRun + 2, count);
        set->awcrun[r] = WCRUN{first, count, next};
        next += count;
    }
    return set;
}

FD_GLYPHSET* pdlGetGlyphSet(PdlPdev* pdev, ULONG iFace) noexcept {
    PdlGlyphSetCache& cache = pdlGlyphSetCache();
    const DWORD id = pdlGlyphSetId(pdlDeviceFont(pdev, iFace));
    const LONG slot = pdlGlyphSetSlot(id);
    if (slot < 0) return defaultSet(cache);
    // Only a set that was made fills the slot. After a failure it stays null, so each later call
    // tries the resource again before using the default set.
    if (!cache.pSets[slot]) cache.pSets[slot] = resourceSet(pdev, id);
    return cache.pSets[slot] ? static_cast<FD_GLYPHSET*>(cache.pSets[slot]) : defaultSet(cache);
}

}  // namespace pscore

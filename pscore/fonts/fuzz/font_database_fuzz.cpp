// The font database walk, the record checks and the device-font queries
// over any bytes a "FontDataBase" file may hold; the same bytes also as an
// auxiliary module's device-font resource (its records queried the same
// way) and as its double-byte glyph-set resource.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dxtest/engine_fonts.h>
#include <finishing/private_heap.h>
#include "fonts/device_font_record.h"
#include "fonts/font_database.h"
#include "fontqueries/font_queries.h"
#include "fonts/font_resources.h"
#include "fonts/font_state.h"
#include "fonts/glyph_sets.h"

namespace {

// Bounds the work one input can cause, however many entries its chain holds.
constexpr size_t kMaxFonts = 8;

// Keeps only records that pass the validity check, since the queries read their fields without an
// input size. Rejected records do not count towards the limit; the walk is told to go on while
// fewer than eight are held.
BOOL listFont(void* context, const BYTE* record, DWORD size) noexcept {
    auto& fonts = *static_cast<std::vector<const BYTE*>*>(context);
    if (pscore::pdlDeviceFontRecordValid(record, size)) fonts.push_back(record);
    return fonts.size() < kMaxFonts;
}

// Volatile, so that the reads feeding it cannot be optimized away; a read past the input must
// really happen to be noticed.
volatile size_t g_sink;

void queryFace(pscore::PdlPdev& pdev, ULONG iFace) {
    DHPDEV dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    ULONG_PTR id = 0;
    const IFIMETRICS* ifi = pdlQueryFont(dhpdev, 0, iFace, &id);
    // Every face asked for is in the list, so missing metrics count as a failure and end the run.
    if (!ifi) std::abort();
    const BYTE* record = pscore::pdlDeviceFont(&pdev, iFace);
    // Runs to the name's NUL, and so past the input if the record check let an unterminated name
    // through.
    g_sink = std::strlen(pscore::pdlRecordPsName(record));
    DWORD pairs = 0;
    const pscore::DeviceKerningPair* kerns = pscore::pdlRecordKerningPairs(record, &pairs);
    for (DWORD i = 0; i < pairs; ++i) g_sink = g_sink + static_cast<size_t>(kerns[i].fwdKern);
    for (DWORD i = 0; i < pscore::kExtTextMetricSize; ++i) g_sink = g_sink + pscore::pdlRecordExtTextMetric(record)[i];
    dxtest::EngineFont font(ifi, iFace, 40, 300);
    if (!font.fo()) return;
    std::vector<HGLYPH> glyphs(512);
    // Spreads 512 handles from 0 to 65919, so widths are asked for inside small fonts, far past
    // their last glyph and beyond 16 bits.
    for (HGLYPH g = 0; g < glyphs.size(); ++g) glyphs[g] = g * 129;
    std::vector<USHORT> widths(glyphs.size());
    pdlQueryAdvanceWidths(dhpdev, font.fo(), QAW_GETWIDTHS, glyphs.data(), widths.data(), static_cast<ULONG>(glyphs.size()));
    GLYPHDATA data{};
    pdlQueryFontData(dhpdev, font.fo(), QFD_GLYPHANDBITMAP, 0x8140, &data, nullptr, 0);
    FD_DEVICEMETRICS metrics{};
    pdlQueryFontData(dhpdev, font.fo(), QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics);
}

// Reads each handle of each run, which shows whether the run pointers stay inside the set's block.
// The set belongs to the caller and is freed here.
void readGlyphSet(const uint8_t* data, size_t size) {
    FD_GLYPHSET* set = pscore::pdlGlyphSetFromResource(data, static_cast<DWORD>(size));
    if (!set) return;
    for (ULONG r = 0; r < set->cRuns; ++r) {
        for (USHORT i = 0; i < set->awcrun[r].cGlyphs; ++i) g_sink = g_sink + set->awcrun[r].phg[i];
    }
    jfHeapFree(set);
}

// Every query of each font, as the PDEV's device fonts.
void queryFonts(std::vector<const BYTE*>& fonts, DWORD resourceFonts) {
    pscore::PdlFontState state{};
    state.ppDeviceFonts = fonts.data();
    state.cDeviceFonts = static_cast<DWORD>(fonts.size());
    state.cResourceFonts = resourceFonts;
    state.cDatabaseFonts = state.cDeviceFonts - resourceFonts;
    pscore::PdlPdev pdev{};
    pdev.pFontState = &state;
    pdev.iResolution = 600;
    // Device faces count from 1; with no fonts nothing is queried.
    for (ULONG iFace = 1; iFace <= fonts.size(); ++iFace) queryFace(pdev, iFace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process runs many inputs, and the heap must be set up just once for all of them.
    static const bool ready = (jfHeapInit(), true);
    (void)ready;
    // Exactly the input's bytes, so that a read past them is an overrun.
    std::vector<BYTE> file(data, data + size);
    // These pointers lead into file, which must stay unchanged while the fonts are queried.
    std::vector<const BYTE*> fonts;
    pscore::pdlWalkFontDatabaseBytes(file.data(), static_cast<DWORD>(file.size()), &fonts, listFont);
    queryFonts(fonts, 0);
    const BYTE* records[2] = {};
    const DWORD listed = pscore::pdlResourceFontRecords(file.data(), static_cast<DWORD>(file.size()), 0xFFFFFFFF, records);
    std::vector<const BYTE*> resourceFonts(records, records + listed);
    // All of them are passed as resource fonts, leaving the database count at 0.
    queryFonts(resourceFonts, listed);
    readGlyphSet(file.data(), file.size());
    return 0;
}

// A Type 42 font's preparation over any bytes a TrueType file may hold
// (as a collection too, by the face name), then what sending each glyph
// reads: its data and its components, and the advance widths.
#include <cstdint>
#include <vector>

#include "download/type42_font.h"

namespace {

constexpr DWORD kMaxGlyphs = 4096;
volatile size_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pscore;
    if (size > 0x1000000) return 0;
    PdlType42State state{};
    const ByteSpan file{data, static_cast<DWORD>(size)};
    if (!pdlPrepareType42File(file, u"Dorvax Fuzz", 0, state)) return 0;
    std::vector<DWORD> order;
    for (DWORD g = 0; g < state.cGlyphs && g < kMaxGlyphs; ++g) {
        if (!pdlType42SendOrder(state, g, order)) continue;
        for (DWORD sent : order) {
            ByteSpan glyph;
            if (pdlType42GlyphData(state, sent, glyph)) g_sink = g_sink + glyph.size;
            pdlType42SetDone(state, sent);
        }
    }
    for (DWORD code = 0; code < 256; ++code) g_sink = g_sink + pdlType42AdvanceWidth(state, code);
    return 0;
}

// The job's built charstrings: a glyph's charstring, once built from its
// outline, is kept for the pages that download its font again.
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "download/font_programs.h"
#include "download/outline_limits.h"
#include "download/type1_encoding.h"

namespace pscore {
namespace {

// All the kept charstrings together stay under this; past it no more are kept.
constexpr size_t kKeptBytesLimit = size_t{8} << 20;

// What a charstring is made from: the face, its simulations, the transform
// of its outlines to the device (bit for bit), whether numbers are divided
// by 16, and the glyph.
struct Key {
    DWORD face;
    DWORD simulations;
    DWORD matrix[4];
    DWORD divide;
    HGLYPH glyph;
    bool operator==(const Key& o) const { return std::memcmp(this, &o, sizeof(Key)) == 0; }
};

struct KeyHash {
    size_t operator()(const Key& k) const noexcept {
        DWORD words[8];
        std::memcpy(words, &k, sizeof words);
        size_t h = 1469598103934665603ull;
        for (DWORD w : words) h = (h ^ w) * 1099511628211ull;
        return h;
    }
};
static_assert(sizeof(Key) == 8 * sizeof(DWORD));

struct Built {
    std::unordered_map<Key, std::vector<BYTE>, KeyHash> programs;
    size_t bytes = 0;
};

void freeBuilt(void* built) noexcept { delete static_cast<Built*>(built); }

Built* builtOf(PdlPdev* pdev, bool make) {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return nullptr;
    if (!fonts->pBuiltCharstrings && make) {
        fonts->pBuiltCharstrings = new (std::nothrow) Built;
        fonts->pfnFreeBuiltCharstrings = freeBuilt;
    }
    return static_cast<Built*>(fonts->pBuiltCharstrings);
}

bool keyOf(const FontProgram& font, HGLYPH glyph, Key& key) {
    XFORML m{};
    if (!font.fo || !font.ifi || !font.xo || XFORMOBJ_iGetXform(font.xo, &m) == DDI_ERROR_XFORM) return false;
    std::memset(&key, 0, sizeof key);
    key.face = static_cast<DWORD>(font.fo->iTTUniq);
    key.simulations = font.fo->flFontType & kFontSimulations;
    const FLOATL parts[4] = {m.eM11, m.eM12, m.eM21, m.eM22};
    static_assert(sizeof(FLOATL) == sizeof(DWORD));
    std::memcpy(key.matrix, parts, sizeof parts);
    key.divide = font.ifi->fwdUnitsPerEm >= pdlOutlineLimits(font.pdev).precisionLimit ? 1 : 0;
    key.glyph = glyph;
    return key.face != 0;
}

}  // namespace

bool pdlBuiltCharstring(const FontProgram& font, HGLYPH glyph) noexcept {
    try {
        Key key;
        Built* built = builtOf(font.pdev, false);
        if (!built || !keyOf(font, glyph, key)) return false;
        const auto found = built->programs.find(key);
        if (found == built->programs.end()) return false;
        pdlCharstringClear(font.pdev);
        return pdlCharstringAppend(font.pdev, found->second.data(), static_cast<DWORD>(found->second.size())) != FALSE;
    } catch (...) {
        return false;
    }
}

void pdlKeepBuiltCharstring(const FontProgram& font, HGLYPH glyph) noexcept {
    try {
        Key key;
        DWORD count = 0;
        const BYTE* program = pdlCharstringBytes(font.pdev, &count);
        if (!program || count == 0 || !keyOf(font, glyph, key)) return;
        Built* built = builtOf(font.pdev, true);
        if (!built || built->bytes + count > kKeptBytesLimit) return;
        if (built->programs.try_emplace(key, program, program + count).second) built->bytes += count;
    } catch (...) {
        // Not kept: it is built again when needed.
    }
}

}  // namespace pscore

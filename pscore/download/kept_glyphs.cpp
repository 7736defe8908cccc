// The job's kept glyphs: a glyph's Type 1 charstring, once built from its
// outline, and a Type 3 glyph's metrics and bitmap, once the engine made
// them, are kept for the fonts the job downloads again (each page's end and
// each flush forget the fonts the printer has), so that sending a glyph
// again is a copy.
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "download/font_programs.h"
#include "download/outline_limits.h"
#include "download/type1_encoding.h"

namespace pscore {
namespace {

// What each kept glyph costs besides its bytes: its table node and the
// vector that holds them.
constexpr size_t kKeptEntryCost = 96;

// What a glyph is made from: the face, its simulations, the transform of its
// outlines to the device (bit for bit), what is kept of it (a charstring
// with numbers divided by 16 or not, or a bitmap), and the glyph.
enum KeptUse : DWORD { kCharstringWhole = 0, kCharstringDivided = 1, kBitmap = 2 };

struct Key {
    DWORD face;
    DWORD simulations;
    DWORD matrix[4];
    DWORD use;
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

// A Type 3 glyph as the engine gave it: advance, ink box and the GLYPHBITS
// record (header and rows).
struct KeptBitmap {
    LONGLONG advanceX;
    LONGLONG advanceY;
    RECTL ink;
    std::vector<BYTE> record;
};

struct Kept {
    std::unordered_map<Key, std::vector<BYTE>, KeyHash> charstrings;
    std::unordered_map<Key, KeptBitmap, KeyHash> bitmaps;
    size_t bytes = 0;
};

void freeKept(void* kept) noexcept { delete static_cast<Kept*>(kept); }

Kept* keptOf(PdlPdev* pdev, bool make) {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return nullptr;
    if (!fonts->pKeptGlyphs && make) {
        fonts->pKeptGlyphs = new (std::nothrow) Kept;
        fonts->pfnFreeKeptGlyphs = freeKept;
    }
    return static_cast<Kept*>(fonts->pKeptGlyphs);
}

bool keyOf(const FontProgram& font, HGLYPH glyph, bool bitmap, Key& key) {
    XFORML m{};
    if (!font.fo || !font.ifi || !font.xo || XFORMOBJ_iGetXform(font.xo, &m) == DDI_ERROR_XFORM) return false;
    std::memset(&key, 0, sizeof key);
    key.face = static_cast<DWORD>(font.fo->iTTUniq);
    key.simulations = font.fo->flFontType & kFontSimulations;
    const FLOATL parts[4] = {m.eM11, m.eM12, m.eM21, m.eM22};
    static_assert(sizeof(FLOATL) == sizeof(DWORD));
    std::memcpy(key.matrix, parts, sizeof parts);
    if (bitmap) {
        key.use = kBitmap;
    } else {
        key.use = font.ifi->fwdUnitsPerEm >= pdlOutlineLimits(font.pdev).precisionLimit ? kCharstringDivided : kCharstringWhole;
    }
    key.glyph = glyph;
    return key.face != 0;
}

// Room for a glyph of count bytes within the store's bound.
bool roomFor(const Kept& kept, size_t count) { return kept.bytes + count + kKeptEntryCost <= kKeptGlyphsLimit; }

// The bitmap's bytes: rows of whole bytes; 0 for one that cannot be kept.
size_t bitmapBytes(const GLYPHBITS& bits) {
    if (bits.sizlBitmap.cx < 0 || bits.sizlBitmap.cy < 0) return 0;
    const size_t rows = static_cast<size_t>(bits.sizlBitmap.cy);
    const size_t pitch = (static_cast<size_t>(bits.sizlBitmap.cx) + 7) / 8;
    if (pitch != 0 && rows > kKeptGlyphsLimit / pitch) return 0;
    return rows * pitch;
}

// The job's kept glyph of the font in one of the store's tables, or null.
template <class Value>
const Value* keptGlyph(const FontProgram& font, HGLYPH glyph, std::unordered_map<Key, Value, KeyHash> Kept::*table) {
    Key key;
    Kept* kept = keptOf(font.pdev, false);
    if (!kept || !keyOf(font, glyph, std::is_same_v<Value, KeptBitmap>, key)) return nullptr;
    const auto found = (kept->*table).find(key);
    return found == (kept->*table).end() ? nullptr : &found->second;
}

}  // namespace

bool pdlBuiltCharstring(const FontProgram& font, HGLYPH glyph) noexcept {
    try {
        const std::vector<BYTE>* program = keptGlyph(font, glyph, &Kept::charstrings);
        if (!program) return false;
        pdlCharstringClear(font.pdev);
        return pdlCharstringAppend(font.pdev, program->data(), static_cast<DWORD>(program->size())) != FALSE;
    } catch (...) {
        return false;
    }
}

void pdlKeepBuiltCharstring(const FontProgram& font, HGLYPH glyph) noexcept {
    try {
        Key key;
        DWORD count = 0;
        const BYTE* program = pdlCharstringBytes(font.pdev, &count);
        if (!program || count == 0 || !keyOf(font, glyph, false, key)) return;
        Kept* kept = keptOf(font.pdev, true);
        if (!kept || !roomFor(*kept, count)) return;
        if (kept->charstrings.try_emplace(key, program, program + count).second) kept->bytes += count + kKeptEntryCost;
    } catch (...) {
        // Not kept: it is built again when needed.
    }
}

bool pdlKeptGlyphImage(const FontProgram& font, HGLYPH glyph, GlyphImage& out) noexcept {
    try {
        const KeptBitmap* image = keptGlyph(font, glyph, &Kept::bitmaps);
        if (!image) return false;
        out = GlyphImage{image->advanceX, image->advanceY, image->ink, reinterpret_cast<const GLYPHBITS*>(image->record.data())};
        return true;
    } catch (...) {
        return false;
    }
}

void pdlKeepGlyphImage(const FontProgram& font, HGLYPH glyph, const GlyphImage& image) noexcept {
    try {
        Key key;
        if (!image.bits || !keyOf(font, glyph, true, key)) return;
        const size_t rows = bitmapBytes(*image.bits);
        if (rows == 0 && image.bits->sizlBitmap.cx != 0 && image.bits->sizlBitmap.cy != 0) return;
        const size_t count = offsetof(GLYPHBITS, aj) + rows;
        Kept* kept = keptOf(font.pdev, true);
        if (!kept || !roomFor(*kept, count) || kept->bitmaps.count(key) != 0) return;
        const BYTE* from = reinterpret_cast<const BYTE*>(image.bits);
        KeptBitmap copy{image.advanceX, image.advanceY, image.ink, std::vector<BYTE>(from, from + count)};
        // The record is read back as a GLYPHBITS: at least its size.
        if (copy.record.size() < sizeof(GLYPHBITS)) copy.record.resize(sizeof(GLYPHBITS));
        kept->bitmaps.emplace(key, std::move(copy));
        kept->bytes += count + kKeptEntryCost;
    } catch (...) {
        // Not kept: the engine is asked again when needed.
    }
}

size_t pdlKeptGlyphBytes(const PdlPdev* pdev) noexcept {
    const PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    const auto* kept = fonts ? static_cast<const Kept*>(fonts->pKeptGlyphs) : nullptr;
    return kept ? kept->bytes : 0;
}

}  // namespace pscore

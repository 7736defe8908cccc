// STROBJ and its enumeration.
#include "text_object.h"

#include <algorithm>

namespace dx::gdi {

// Hands a run of glyphs to a driver in batches. publish fills the STROBJ and rewinds the run; each
// enumeration call then defines the glyphs of one batch, returns a pointer into the run's own
// positions and advances `next`, a cursor both enumeration calls share. The positions must
// therefore not be resized while a driver holds a batch. The cast here relies on `so` being the
// first member of TextObject.
TextObject* textFromObject(STROBJ* pstro) {
    return liveIs(pstro, kStringTag) ? reinterpret_cast<TextObject*>(pstro) : nullptr;
}

void TextObject::define(size_t first, size_t count, bool make) {
    if (!glyphs) return;
    // The pgdf pointers lead into this vector. While the number of positions is unchanged, later
    // calls resize it to the same size and the pointers stay valid.
    definitions.resize(positions.size());
    for (size_t i = first; i < first + count && i < positions.size(); ++i) {
        GLYPHPOS& p = positions[i];
        if (glyphs->define(p.hg, make, definitions[i])) p.pgdf = &definitions[i];
    }
}

void TextObject::publish() {
    // define leaves a glyph it cannot answer untouched, so old pointers must be cleared first.
    for (GLYPHPOS& p : positions) p.pgdf = nullptr;
    define(0, positions.size(), false);
    so.cGlyphs = static_cast<ULONG>(positions.size());
    // 256 glyphs are given whole; with 257 pgp is null and the driver has to enumerate.
    so.pgp = !positions.empty() && positions.size() <= kGlyphBatch ? positions.data() : nullptr;
    so.pwszOrg = text.empty() ? nullptr : reinterpret_cast<LPWSTR>(text.data());
    next = 0;
}

}  // namespace dx::gdi

using namespace dx::gdi;

void STROBJ_vEnumStart(STROBJ* pstro) noexcept {
    if (TextObject* t = textFromObject(pstro)) t->next = 0;
}

namespace {

BOOL enumerate(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos, bool withData) noexcept {
    TextObject* t = textFromObject(pstro);
    if (!t || !pc || !ppgpos) return FALSE;
    // The min keeps the unsigned subtraction from wrapping if `next` is past the end.
    size_t left = t->positions.size() - std::min(t->next, t->positions.size());
    size_t n = std::min<size_t>(left, kGlyphBatch);
    try {
        t->define(t->next, n, withData);
    } catch (...) {
        // Out of memory: the batch goes without the data not yet made.
    }
    *pc = static_cast<ULONG>(n);
    *ppgpos = n ? t->positions.data() + t->next : nullptr;
    t->next += n;
    // TRUE means more remain: 300 glyphs come as 256 with TRUE, then 44 with FALSE, so the last
    // batch still has glyphs to draw.
    return t->next < t->positions.size() ? TRUE : FALSE;
}

}  // namespace

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) noexcept { return enumerate(pstro, pc, ppgpos, true); }

BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) noexcept {
    return enumerate(pstro, pc, ppgpos, false);
}

DWORD STROBJ_dwGetCodePage(STROBJ* pstro) noexcept {
    TextObject* t = textFromObject(pstro);
    return t ? t->codePage : 0;
}

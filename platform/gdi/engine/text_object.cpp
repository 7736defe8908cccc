// STROBJ and its enumeration.
#include "text_object.h"

namespace dx::gdi {

TextObject* textFromObject(STROBJ* pstro) {
    return liveIs(pstro, kStringTag) ? reinterpret_cast<TextObject*>(pstro) : nullptr;
}

void TextObject::publish() {
    for (size_t i = 0; i < positions.size(); ++i) positions[i].pgdf = definitions.empty() ? nullptr : &definitions[i];
    so.cGlyphs = static_cast<ULONG>(positions.size());
    so.pgp = !positions.empty() && positions.size() <= kGlyphBatch ? positions.data() : nullptr;
    so.pwszOrg = text.empty() ? nullptr : reinterpret_cast<LPWSTR>(text.data());
    next = 0;
}

}  // namespace dx::gdi

using namespace dx::gdi;

void STROBJ_vEnumStart(STROBJ* pstro) noexcept {
    if (TextObject* t = textFromObject(pstro)) t->next = 0;
}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) noexcept {
    TextObject* t = textFromObject(pstro);
    if (!t || !pc || !ppgpos) return FALSE;
    size_t left = t->positions.size() - std::min(t->next, t->positions.size());
    size_t n = std::min<size_t>(left, kGlyphBatch);
    *pc = static_cast<ULONG>(n);
    *ppgpos = n ? t->positions.data() + t->next : nullptr;
    t->next += n;
    return t->next < t->positions.size() ? TRUE : FALSE;
}

DWORD STROBJ_dwGetCodePage(STROBJ* pstro) noexcept {
    TextObject* t = textFromObject(pstro);
    return t ? t->codePage : 0;
}

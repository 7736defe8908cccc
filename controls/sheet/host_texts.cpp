// The text lookup of the items: the interface DLL's own strings first, which
// are either texts or name a string of the language library by its number,
// then the language library itself.
#include "sheet/text_sources.h"

#include "controls/page_data.h"

namespace uic {
namespace {

constexpr int kFirstLookupBuffer = 3;
constexpr int kScratchBuffer = 6;

// A host string names a language string by the number after its first ","
// (the prefix and its comma stay), or, without a comma, by the number it
// starts with. 0 means the host string is itself the text.
DWORD namedLanguageId(WCHAR* text) noexcept {
    for (WCHAR* at = text; *at; ++at) {
        if (*at != u',') continue;
        LPCWSTR number = at + 1;
        const DWORD id = parseNumber(&number, 0);
        if (id != 0) at[1] = 0;
        return id;
    }
    LPCWSTR number = text;
    const DWORD id = parseNumber(&number, 0);
    if (id != 0) text[0] = 0;
    return id;
}

// The language string goes behind the host's prefix, cut at the buffer.
void appendLanguageText(PageData* d, HINSTANCE language, UINT requested, DWORD id, WCHAR* to) noexcept {
    WCHAR* scratch = poolBuffer(d, kScratchBuffer);
    if (scratch == nullptr) return;
    scratch[0] = 0;
    const bool found = requested >= kFirstResourceTextId ? resourceText(language, id, scratch)
                                                         : tableText(language, id, scratch);
    if (!found) return;
    const SIZE_T used = boundedLength(to, kTextBufferLength - 1);
    copyText(to + used, scratch, boundedLength(scratch, kTextBufferLength - 1 - used));
}

}  // namespace

LPCWSTR lookupSheetText(PageData* d, HINSTANCE host, HINSTANCE language, UINT id, int slot) noexcept {
    WCHAR* to = slot >= 0 && slot <= 2 ? poolBuffer(d, kFirstLookupBuffer + slot) : nullptr;
    if (to == nullptr) return nullptr;
    to[0] = 0;
    if (LPCWSTR override = findTextOverride(d, id)) {
        copyText(to, override, boundedLength(override, kTextBufferLength - 1));
        return to;
    }
    if (host != nullptr && sheetSourceText(host, id, to) && to[0] != 0) {
        const DWORD named = namedLanguageId(to);
        if (named != 0) appendLanguageText(d, language, id, named, to);
        return to;
    }
    if (!sheetSourceText(language, id, to)) to[0] = 0;
    return to;
}

}  // namespace uic

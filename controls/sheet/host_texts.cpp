// The text lookup of the items: the interface DLL's own strings first, which
// are either texts or name a string of the language library by its number,
// then the language library itself.
#include "sheet/text_sources.h"

#include "controls/page_data.h"

#include <win/sysinfo.h>

#include <atomic>
#include <cstdint>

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

// The host strings a debug line has been written for, a bit each: a bad
// string of a list is met at every refill, and says so once.
std::atomic<std::uint32_t> reportedIds[65536 / 32];

WCHAR* appendDecimal(WCHAR* at, UINT n) {
    WCHAR digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<WCHAR>(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) *at++ = digits[--count];
    return at;
}

WCHAR* appendText(WCHAR* at, const WCHAR* text, const WCHAR* end) {
    while (text && *text && at < end) *at++ = *text++;
    return at;
}

// The language string goes behind the host's prefix, cut at the buffer.
void appendLanguageText(PageData* d, HINSTANCE language, UINT requested, DWORD id, WCHAR* to) noexcept {
    WCHAR* scratch = poolBuffer(d, kScratchBuffer);
    if (scratch == nullptr) return;
    scratch[0] = 0;
    const bool found = requested >= kFirstResourceTextId ? resourceText(language, id, scratch)
                                                         : tableText(language, id, scratch);
    if (!found) {
        WCHAR what[40] = u"names language string ";
        *appendDecimal(what + boundedLength(what, 39), id) = 0;
        reportBadHostString(requested, what, u"the language library has none, the text keeps the host's prefix");
        return;
    }
    const SIZE_T used = boundedLength(to, kTextBufferLength - 1);
    copyText(to + used, scratch, boundedLength(scratch, kTextBufferLength - 1 - used));
}

}  // namespace

void reportBadHostString(UINT id, LPCWSTR what, LPCWSTR outcome) noexcept {
    const UINT slot = id & 0xffff;
    const std::uint32_t bit = 1u << (slot % 32);
    if ((reportedIds[slot / 32].fetch_or(bit) & bit) != 0) return;
    WCHAR line[256];
    const WCHAR* end = line + 253;
    WCHAR* at = appendText(line, u"DORVAXC: host string ", end);
    at = appendDecimal(at, id);
    at = appendText(appendText(at, u" ", end), what, end);
    at = appendText(appendText(at, u"; ", end), outcome, end);
    *at++ = u'\n';
    *at = 0;
    OutputDebugStringW(line);
}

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

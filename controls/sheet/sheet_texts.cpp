// Texts of a sheet: the pool its texts are answered in, string table and
// type-256 resources, "#<id>" template texts and decimal numbers in texts.
#include "sheet/text_sources.h"

#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/pool.h"

#include <win/resources.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>

namespace uic {
namespace {

// Answers a text id with a string in one of the buffers hanging off the PageData. loadSheetText
// tries an override first, then, for ids other than 0, a type-256 resource or the string table,
// depending on the size of the id. The buffers are one block, made on first use and kept until
// freeTextPool. A returned pointer therefore holds its text until the same buffer is filled again
// or the pool is freed.
constexpr int kPoolBuffers = kTextPoolBuffers;
constexpr WORD kTextResourceType = 256;
constexpr int kHashTextLength = 16;

bool isDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Buffer n starts n * kTextBufferLength units into the block, so the first call for any buffer
// allocates them all.
WCHAR* poolBuffer(PageData* d, int n) noexcept {
    if (d == nullptr || n < 0 || n >= kPoolBuffers) return nullptr;
    if (d->textPool == nullptr)
        d->textPool = static_cast<WCHAR*>(PoolAlloc(sizeof(WCHAR) * kTextBufferLength * kPoolBuffers));
    return d->textPool ? d->textPool + static_cast<SIZE_T>(n) * kTextBufferLength : nullptr;
}

// The target must have room for kTextBufferLength units; the last one is kept for the terminator.
void copyText(WCHAR* to, const WCHAR* from, SIZE_T units) noexcept {
    const SIZE_T n = std::min<SIZE_T>(units, kTextBufferLength - 1);
    std::memcpy(to, from, n * sizeof(WCHAR));
    to[n] = 0;
}

// Tests the limit before reading, so a resource without a terminator is not read past its end.
SIZE_T boundedLength(const WCHAR* text, SIZE_T limit) noexcept {
    SIZE_T n = 0;
    while (n < limit && text[n]) ++n;
    return n;
}

// A type-256 resource's UTF-16 text, cut at the buffer and at a terminator.
bool resourceText(HINSTANCE instance, UINT id, WCHAR* to) noexcept {
    HRSRC info = FindResourceW(instance, MAKEINTRESOURCEW(id & 0xffff), MAKEINTRESOURCEW(kTextResourceType));
    HGLOBAL loaded = info ? LoadResource(instance, info) : nullptr;
    const auto* text = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (text == nullptr) return false;
    copyText(to, text, boundedLength(text, SizeofResource(instance, info) / sizeof(WCHAR)));
    return true;
}

// Only when the table block holding the id exists.
bool tableText(HINSTANCE instance, UINT id, WCHAR* to) noexcept {
    // String tables are stored in blocks of 16: id 7043 lies in block 7043 / 16 + 1 = 441.
    if (FindResourceW(instance, MAKEINTRESOURCEW(id / 16 + 1), reinterpret_cast<LPCWSTR>(RT_STRING)) == nullptr)
        return false;
    return LoadStringW(instance, id, to, kTextBufferLength) > 0;
}

bool sheetSourceText(HINSTANCE instance, UINT id, WCHAR* to) noexcept {
    return id >= kFirstResourceTextId ? resourceText(instance, id, to) : tableText(instance, id, to);
}

// Null means there is no buffer to write to, while a text that is not found comes back as an empty
// string.
LPCWSTR loadSheetText(PageData* d, HINSTANCE instance, UINT id, int buffer) noexcept {
    WCHAR* to = buffer >= 0 && buffer <= 2 ? poolBuffer(d, buffer) : nullptr;
    if (to == nullptr) return nullptr;
    to[0] = 0;
    if (LPCWSTR override = findTextOverride(d, id)) {
        copyText(to, override, boundedLength(override, kTextBufferLength - 1));
        return to;
    }
    if (id == 0) return to;
    if (!sheetSourceText(instance, id, to)) to[0] = 0;
    return to;
}

// The caller owns the copy and returns it with PoolFree. A missing or empty string gives null, and
// the buffer is freed here.
WCHAR* loadStringCopy(HINSTANCE instance, UINT id) noexcept {
    auto* copy = static_cast<WCHAR*>(PoolAlloc(sizeof(WCHAR) * kTextBufferLength));
    if (copy == nullptr) return nullptr;
    if (LoadStringW(instance, id, copy, kTextBufferLength) > 0) return copy;
    PoolFree(copy);
    return nullptr;
}

void expandHashText(HWND window, PageData* d) noexcept {
    WCHAR text[kHashTextLength + 1] = {};
    if (window == nullptr || GetWindowTextW(window, text, kHashTextLength + 1) <= 0 || text[0] != u'#') return;
    LPCWSTR at = text + 1;
    const DWORD id = parseNumber(&at, 0);
    // "#" and "#0" both parse to 0 and stay as they are.
    if (id == 0 || d == nullptr) return;
    LPCWSTR expanded = loadSheetText(d, d->resourceInstance, id, 0);
    if (expanded) SetWindowTextW(window, expanded);
}

// With separator 0 the first non-digit ends the number. Otherwise other characters are skipped up
// to the separator, which is consumed too: "1a2b,9" with a comma gives 12 and leaves the position
// at "9". Values beyond 32 bits wrap.
DWORD parseNumber(LPCWSTR* position, WCHAR separator) noexcept {
    if (position == nullptr || *position == nullptr) return 0;
    DWORD value = 0;
    LPCWSTR at = *position;
    for (; *at; ++at) {
        if (isDigit(*at)) {
            value = value * 10 + static_cast<DWORD>(*at - u'0');
        } else if (separator == 0) {
            break;
        } else if (*at == separator) {
            ++at;
            break;
        }
    }
    *position = at;
    return value;
}

LONG parseSignedNumber(LPCWSTR* position, WCHAR separator) noexcept {
    if (position == nullptr || *position == nullptr) return 0;
    const bool negative = **position == u'-';
    if (negative) ++*position;
    const DWORD value = parseNumber(position, separator);
    // Negating as unsigned avoids signed overflow for large values.
    return negative ? static_cast<LONG>(0u - value) : static_cast<LONG>(value);
}

void freeTextPool(PageData* d) noexcept {
    if (d == nullptr) return;
    PoolFree(d->textPool);
    // Cleared so that a later poolBuffer call allocates again instead of using the freed block.
    d->textPool = nullptr;
}

}  // namespace uic

// Text overrides. The sheet keeps its own copy of each text (at most a text
// buffer's worth), so a host that frees or reuses its buffer changes nothing.
#include "controls/sheet_overrides.h"

#include <cstring>

namespace uic {
namespace {

// Keeps one text per id as an override entry that owns a ring copy of the host's text, cut at
// kMaxOverrideChars. Adding and setting go through ownCopy, and the lookups read the stored copy.
// Whoever replaces or drops an entry must also free the copy its data points to.
DWORD boundedChars(LPCWSTR text) {
    DWORD n = 0;
    while (n < kMaxOverrideChars && text[n]) ++n;
    return n;
}

// The sheet's copy, with its byte length and terminator; null without memory.
WCHAR* ownCopy(PageData* d, LPCWSTR text, DWORD* bytes) {
    const DWORD chars = boundedChars(text);
    // The extra character is the terminator, which also counts in the byte length: "abc" takes 8
    // bytes.
    auto* copy = static_cast<WCHAR*>(ringAlloc(sizeof(WCHAR) * (chars + 1), d));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, sizeof(WCHAR) * chars);
    copy[chars] = 0;
    *bytes = sizeof(WCHAR) * (chars + 1);
    return copy;
}

LONG addText(PageData* d, UINT id, LPCWSTR text) {
    // An existing override is refused, not replaced; replacing is left to uiSetTextOverride.
    if (findOverride(d, kTextOverride, static_cast<LONG>(id))) return 0;
    DWORD bytes = 0;
    WCHAR* copy = ownCopy(d, text, &bytes);
    if (copy == nullptr) return 0;
    if (addOverride(d, kTextOverride, static_cast<LONG>(id), copy, bytes)) return 1;
    // No entry took the copy, so it is still ours to free.
    ringFree(copy);
    return 0;
}

LONG removeText(PageData* d, UINT id) {
    OverrideEntry* e = findOverride(d, kTextOverride, static_cast<LONG>(id));
    if (e == nullptr) return 0;
    // The pointer is fetched first because the entry must not be read once it has been removed.
    void* copy = e->data;
    removeOverride(d, kTextOverride, static_cast<LONG>(id));
    ringFree(copy);
    return 1;
}

}  // namespace

LPCWSTR findTextOverride(PageData* d, UINT id) noexcept {
    const OverrideEntry* e = findOverride(d, kTextOverride, static_cast<LONG>(id));
    // The caller borrows the stored copy, which a later set or remove for this id frees.
    return e ? static_cast<LPCWSTR>(e->data) : nullptr;
}

DWORD overrideText(PageData* d, UINT id, WCHAR* buffer) noexcept {
    const OverrideEntry* e = findOverride(d, kTextOverride, static_cast<LONG>(id));
    if (e == nullptr || buffer == nullptr) return 0;
    // The buffer must have room for kMaxOverrideChars + 1 characters. The result is in bytes, not
    // characters.
    std::memcpy(buffer, e->data, e->size);
    return e->size;
}

}  // namespace uic

extern "C" LONG uiAddTextOverride(HWND window, UINT id, LPCWSTR text) noexcept {
    uic::PageData* d = uic::sheetPageData(window);
    return d && text ? uic::addText(d, id, text) : 0;
}

extern "C" LONG uiSetTextOverride(HWND window, UINT id, LPCWSTR text) noexcept {
    uic::PageData* d = uic::sheetPageData(window);
    if (d == nullptr) return 0;
    uic::OverrideEntry* e = uic::findOverride(d, uic::kTextOverride, static_cast<LONG>(id));
    if (text == nullptr) return e ? uic::removeText(d, id) : 0;
    if (e == nullptr) return uic::addText(d, id, text);
    DWORD bytes = 0;
    // The new copy is made before the old one is freed, so a failed allocation keeps the old text,
    // and text may itself point into the stored copy.
    WCHAR* copy = uic::ownCopy(d, text, &bytes);
    if (copy == nullptr) return 0;
    uic::ringFree(e->data);
    e->data = copy;
    e->size = bytes;
    return 1;
}

extern "C" LONG uiRemoveTextOverride(HWND window, UINT id) noexcept {
    uic::PageData* d = uic::sheetPageData(window);
    return d ? uic::removeText(d, id) : 0;
}

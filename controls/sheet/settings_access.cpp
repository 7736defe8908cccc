// The sheet's two settings copies by SettingCode. Codes, byte counts and
// item sizes come from host and add-on data: every access is checked whole
// against the settings length, so nothing outside the copies is read or
// written whatever the caller hands in.
#include "controls/sheet_services.h"

#include <settings/setting_codes.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

// The offset of `bytes` bytes at code, or -1 when they do not all lie in a
// copy (a plain address needs its first byte).
LONG place(const PageData* d, LONG code, DWORD bytes) {
    const LONG offset = decodeSetting(d, code);
    if (offset < 0) return -1;
    // The sum is made in 64 bits so a huge byte count cannot wrap past the check. With a length of
    // 100, four bytes at 96 end at 100 and fit; at 97 they end at 101 and give -1.
    const unsigned long long end = static_cast<unsigned long long>(offset) + (bytes ? bytes : 1);
    return end <= d->settingsLength ? offset : -1;
}

// Copied byte by byte because a decoded offset need not be aligned for a LONG.
LONG readValue(const BYTE* copy, LONG offset) {
    LONG value;
    std::memcpy(&value, copy + offset, sizeof value);
    return value;
}

LONG exchangeValue(BYTE* copy, LONG offset, LONG value) {
    const LONG previous = readValue(copy, offset);
    std::memcpy(copy + offset, &value, sizeof value);
    return previous;
}

// The copy is chosen by a function that is called only after place has accepted the code, so it
// never receives a null d. A bad code reads as 0, just like a stored 0.
LONG getValue(PageData* d, BYTE* (*copy)(PageData*), LONG code) {
    const LONG offset = d ? place(d, code, sizeof(LONG)) : -1;
    return offset < 0 ? 0 : readValue(copy(d), offset);
}

// Returns the value that was there before. A result of 0 can also mean that nothing was written.
LONG setValue(PageData* d, BYTE* (*copy)(PageData*), LONG code, LONG value) {
    const LONG offset = d ? place(d, code, sizeof(LONG)) : -1;
    return offset < 0 ? 0 : exchangeValue(copy(d), offset, value);
}

// Only the first byte is known to lie inside the copy; callers reading or writing further must
// keep to the setting's size themselves.
BYTE* address(PageData* d, BYTE* (*copy)(PageData*), LONG code) {
    const LONG offset = d ? place(d, code, 0) : -1;
    return offset < 0 ? nullptr : copy(d) + offset;
}

BYTE* copyInto(PageData* d, BYTE* (*copy)(PageData*), LONG code, const void* source, DWORD bytes) {
    const LONG offset = d && source ? place(d, code, bytes) : -1;
    if (offset < 0) return nullptr;
    // memmove allows the source to overlap the destination, as when it points into the same copy.
    // With 0 bytes nothing is copied and the address is still returned.
    std::memmove(copy(d) + offset, source, bytes);
    return copy(d) + offset;
}

bool differ(const BYTE* a, const BYTE* b, DWORD from, DWORD bytes, DWORD length) {
    // from is tested first so that length - from cannot wrap. With a length of 100 and from at 90,
    // 20 bytes exceed the 10 left, and the range counts as equal.
    if (a == nullptr || b == nullptr || from > length || bytes > length - from) return false;
    return std::memcmp(a + from, b + from, bytes) != 0;
}

PageData* selectorPageData(HWND window) { return sheetPageData(window); }
// Selector 1 means the reference copy; every other value means the current one.
auto copyOf(LONG selector) { return selector == 1 ? &referenceCopy : &currentCopy; }

}  // namespace

// Climbs out of child windows and reads the property of the first window without WS_CHILD, so a
// page or control can stand in for its sheet. The tag is not checked here.
PageData* sheetPageData(HWND window) noexcept {
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window ? static_cast<PageData*>(GetPropW(window, reinterpret_cast<LPCWSTR>(kPageDataProperty))) : nullptr;
}

// A code holds an offset and tag bits that say what it counts from. With a printer block base of
// 200, offset 8 under the printer tag becomes 208; untagged it stays 8.
LONG decodeSetting(const PageData* d, LONG code) noexcept {
    if (d == nullptr || code == -1) return -1;
    const DWORD bits = static_cast<DWORD>(code);
    long long offset = ds::codeOffset(bits);
    switch (bits & ds::kCodeTagMask) {
    case ds::kPrinterTag: offset += printerBlockBase(d); break;
    case ds::kSystemTag: offset += systemBlockBase(d); break;
    default: break;
    }
    // Only the first byte is checked against the length here; place adds the size of the access.
    return offset < d->settingsLength ? static_cast<LONG>(offset) : -1;
}

LONG getCurrentValue(PageData* d, LONG code) noexcept { return getValue(d, currentCopy, code); }
LONG setCurrentValue(PageData* d, LONG code, LONG value) noexcept { return setValue(d, currentCopy, code, value); }
LONG getReferenceValue(PageData* d, LONG code) noexcept { return getValue(d, referenceCopy, code); }
LONG setReferenceValue(PageData* d, LONG code, LONG value) noexcept { return setValue(d, referenceCopy, code, value); }
BYTE* currentText(PageData* d, LONG code) noexcept { return address(d, currentCopy, code); }
BYTE* referenceText(PageData* d, LONG code) noexcept { return address(d, referenceCopy, code); }
BYTE* copyIntoCurrent(PageData* d, LONG code, const void* source, DWORD bytes) noexcept {
    return copyInto(d, currentCopy, code, source, bytes);
}
BYTE* copyIntoReference(PageData* d, LONG code, const void* source, DWORD bytes) noexcept {
    return copyInto(d, referenceCopy, code, source, bytes);
}

// Makes the current values the new reference, while revertCopies goes the other way and drops the
// edits since then.
void settleCopies(PageData* d) noexcept {
    if (d) std::memcpy(referenceCopy(d), currentCopy(d), d->settingsLength);
}
void revertCopies(PageData* d) noexcept {
    if (d) std::memcpy(currentCopy(d), referenceCopy(d), d->settingsLength);
}

// Applies the same offsets and length limit to the host's working settings, which must therefore
// be as long as the copies. Without them the answer is 0.
LONG getWorkingValue(PageData* d, LONG code) noexcept {
    const BYTE* working = d ? workingSettings(d) : nullptr;
    const LONG offset = working ? place(d, code, sizeof(LONG)) : -1;
    return offset < 0 ? 0 : readValue(working, offset);
}

// The item's whole setting (settingWords words, at least one) must lie in
// the copies, or the item has no place.
ItemSettingPlace itemSettingAddress(PageData* d, const ItemDescription* item, const BYTE* source) noexcept {
    ItemSettingPlace at;
    if (d == nullptr || item == nullptr) return at;
    const unsigned long long words = item->settingWords > 1 ? static_cast<unsigned long long>(item->settingWords) : 1;
    // Tested in 64 bits before the size is narrowed to a DWORD, which a very large word count
    // would otherwise cut short. Three words make 12 bytes; zero or a negative count makes 4.
    if (words * 4 > d->settingsLength) return at;
    at.offset = place(d, item->settingCode, static_cast<DWORD>(words * 4));
    if (at.offset < 0) return at;
    // A caller's source is indexed with the same offset as the copies, so it must be a full
    // settings block with the same layout. Null falls back to the sheet's defaults.
    if (source == nullptr) source = defaultsCopy(d);
    at.source = source ? source + at.offset : nullptr;
    at.current = currentCopy(d) + at.offset;
    return at;
}

// Returns 1 only when the current bytes really changed, so callers can tell a reset from a setting
// already at its default. Items without a setting or not marked for reset are left alone.
LONG copyItemDefault(PageData* d, const ItemDescription* item, const BYTE* source) noexcept {
    if (item == nullptr || item->settingCode == -1 || item->resetsToDefault == 0) return 0;
    const ItemSettingPlace at = itemSettingAddress(d, item, source);
    if (at.source == nullptr || at.current == nullptr) return 0;
    const size_t bytes = 4 * static_cast<size_t>(item->settingWords > 1 ? item->settingWords : 1);
    if (std::memcmp(at.source, at.current, bytes) == 0) return 0;
    std::memmove(at.current, at.source, bytes);
    return 1;
}

// A document sheet edits the DEVMODE part, a device sheet the printer block.
LONG differsFromWorking(PageData* d) noexcept {
    if (d == nullptr) return 0;
    const BYTE* working = workingSettings(d);
    if (isDocumentSheet(d)) return differ(currentCopy(d), working, 0, devmodeSize(d), d->settingsLength);
    if (isDeviceSheet(d)) {
        const DWORD from = printerBlockBase(d), devmode = devmodeSize(d), system = systemBlockOffset(d);
        // The printer block's size is the gap between the DEVMODE size and the system block: 500 -
        // 220 gives 280 bytes. The test keeps the unsigned subtraction from wrapping, and 0 bytes
        // compare as equal.
        const DWORD bytes = system > devmode ? system - devmode : 0;
        return differ(currentCopy(d), working, from, bytes, d->settingsLength);
    }
    return 0;
}

}  // namespace uic

// The window may be the sheet, a page or a control inside it, since the sheet is looked up from
// there. Without a sheet the result is 0.
extern "C" LONG uiGetPageSetting(HWND window, LONG code, LONG selector) noexcept {
    uic::PageData* d = uic::selectorPageData(window);
    return uic::getValue(d, uic::copyOf(selector), code);
}
extern "C" LONG uiSetPageSetting(HWND window, LONG code, LONG value, LONG selector) noexcept {
    uic::PageData* d = uic::selectorPageData(window);
    return uic::setValue(d, uic::copyOf(selector), code, value);
}
// The pointer leads into the live copy, not to a duplicate. It stays valid only until the sheet's
// last page is detached.
extern "C" BYTE* uiGetPageSettingText(HWND window, LONG code, LONG selector) noexcept {
    uic::PageData* d = uic::selectorPageData(window);
    return uic::address(d, uic::copyOf(selector), code);
}
// Returns the place written to, or null with nothing changed when the source is null or the bytes
// do not all fit.
extern "C" BYTE* uiSetPageSettingData(HWND window, LONG code, const void* source, DWORD bytes, LONG selector) noexcept {
    uic::PageData* d = uic::selectorPageData(window);
    return uic::copyInto(d, uic::copyOf(selector), code, source, bytes);
}

// A sheet's PageData: made by its first page from that page's record, found
// by every later page, released after the last. The block is moveable and
// stays locked while the sheet lives, so the pointer the window property
// holds never moves.
#include "controls/item_engine.h"
#include "controls/module_frame.h"
#include "controls/sheet_overrides.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"
#include "controls/tracked_handles.h"
#include "templates/template_walk.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/memory.h>
#include <win/strings.h>

#include <algorithm>
#include <cstring>

namespace uic {
namespace {

// Asks the driver for its settings size through the services table. A missing table or entry gives
// 0, which attachPageData takes as a failure to open.
LONG settingsLengthOf(const PageRecord* record) {
    auto* services = static_cast<const ds::DriverServicesTable*>(record->services);
    auto fn = services ? reinterpret_cast<DWORD (*)(void*) noexcept>(services->at(ds::ServicesSlot::piGetSettingsSize))
                       : nullptr;
    return fn ? static_cast<LONG>(fn(record->session)) : 0;
}

void systemFont(PageData* d) {
    LOGFONTW font{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // The sign of lfHeight only tells character height from cell height, so its magnitude is used:
    // -16 at 96 dpi gives 16 * 72 / 96 = 12 points.
    d->fontPoints = MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, dpi > 0 ? dpi : 96);
    lstrcpynW(d->fontFace, font.lfFaceName, kFaceNameLength);
}

// The point size and face of the page's template, else the system font's.
void templateFont(PageData* d, const PageRecord* record) {
    const PageDescription* page = descriptionOfWord(record->description);
    const auto walk = page ? walkTemplate(templateResource(d->resourceInstance,
                                                           MAKEINTRESOURCEW(page->templateId & 0xFFFF)))
                           : std::nullopt;
    if (!walk || !walk->header.hasFont) {
        systemFont(d);
        return;
    }
    d->fontPoints = walk->header.pointSize;
    // The face is held as bytes of two-byte characters, and the cap leaves room for the
    // terminator: 24 bytes give 12 units, with the zero at index 12.
    const size_t units = std::min<size_t>(walk->header.face.size() / 2, kFaceNameLength - 1);
    std::memcpy(d->fontFace, walk->header.face.data(), units * 2);
    d->fontFace[units] = 0;
}

// The order matters: templateFont loads the template from resourceInstance, so the instances are
// stored before it runs. The record is kept by pointer and must outlive the sheet data.
void fill(PageData* d, HWND sheet, const PageRecord* record, DWORD length) {
    d->tag = kPageDataTag;
    d->headerSize = sizeof(PageData);
    d->settingsLength = length;
    d->moduleInstance = record->moduleInstance;
    d->resourceInstance = record->resourceInstance;
    d->session = record->session;
    d->pageRecord = record;
    d->owner = sheet;
    d->services = static_cast<const ds::DriverServicesTable*>(record->services);
    templateFont(d, record);
    if (isReadOnly(d)) d->flags |= kRestrictedSheet;
    // The solid brush belongs to this sheet and is deleted in detachPageData. The system colour
    // brush belongs to Windows and must not be deleted.
    d->background = Module().legacyLook ? CreateSolidBrush(RGB(192, 192, 192)) : GetSysColorBrush(COLOR_MENU);
    adjustBusyCount(d, 1);
    setSheetResult(d, 0);
    // Reference and current copies start out equal to the host's settings. Without host settings
    // they keep the zeros the block was allocated with.
    if (record->working) {
        std::memcpy(referenceCopy(d), record->working, length);
        std::memcpy(currentCopy(d), record->working, length);
    }
}

// Makes the closing endSheet call, with 1 as its last argument where copyToHost passes 0. A busy
// sheet skips it and keeps its session; clearing the session marks the call as made.
void endWithHost(PageData* d) {
    if (d->session == nullptr || !hasEndSheet(d) || !hasComPropSheet(d)) return;
    adjustBusyCount(d, 0);
    if (isBusy(d)) return;
    endSheet(d, workingSettings(d), 1);
    d->session = nullptr;
}

}  // namespace

// The word is the templateId member inside a PageDescription, so stepping back by that member's
// offset yields the whole description. A pointer to any other LONG would give a wrong address.
const PageDescription* descriptionOfWord(const LONG* word) noexcept {
    if (word == nullptr) return nullptr;
    return reinterpret_cast<const PageDescription*>(reinterpret_cast<const BYTE*>(word) -
                                                    offsetof(PageDescription, templateId));
}

const PageDescription* windowDescription(HWND window) noexcept {
    return descriptionOfWord(static_cast<const LONG*>(GetPropW(window, reinterpret_cast<LPCWSTR>(kItemTableProperty))));
}

// Each successful call adds one to pageCount and must be matched by one detachPageData. When the
// sheet already has its data the record is not looked at.
PageData* attachPageData(HWND sheet, const PageRecord* record) noexcept {
    if (sheet == nullptr) return nullptr;
    if (auto* found = static_cast<PageData*>(GetPropW(sheet, reinterpret_cast<LPCWSTR>(kPageDataProperty)));
        found && found->tag == kPageDataTag) {
        ++found->pageCount;
        return found;
    }
    const LONG length = record ? settingsLengthOf(record) : 0;
    if (length <= 0) return nullptr;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pageDataBytes(static_cast<DWORD>(length)));
    auto* d = memory ? static_cast<PageData*>(GlobalLock(memory)) : nullptr;
    // The property is set before the block is filled, so a failure here has only the lock and the
    // memory to undo.
    if (d == nullptr || !SetPropW(sheet, reinterpret_cast<LPCWSTR>(kPageDataProperty), d)) {
        if (d) GlobalUnlock(memory);
        if (memory) GlobalFree(memory);
        return nullptr;
    }
    TrackHandle(kTrackedGlobalMemory, memory);
    fill(d, sheet, record, static_cast<DWORD>(length));
    d->pageCount = 1;
    return d;
}

PageData* detachPageData(HWND sheet, PageData* d) noexcept {
    // With three pages the first two calls leave counts of 2 and 1 and return d; the third reaches
    // 0, releases everything and returns null.
    if (d == nullptr || --d->pageCount > 0) return d;
    // The host is told first, while the session and the settings copies still exist.
    endWithHost(d);
    destroySheetTooltip(d);
    // legacyLook decides brush ownership here just as in fill, so it must not change while a sheet
    // is open.
    if (Module().legacyLook && d->background) DeleteObject(d->background);
    d->background = nullptr;
    freeLockedSet(d);
    freeTextPool(d);
    freeOverrides(d);
    RemovePropW(sheet, reinterpret_cast<LPCWSTR>(kPageDataProperty));
    // The handle is not stored in the block; it is recovered from the locked pointer, which must
    // happen before the block is freed.
    HGLOBAL memory = GlobalHandle(d);
    // The tracked entry frees the block by unlocking it first.
    if (!UntrackHandle(kTrackedGlobalMemory, memory, 1)) {
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
    return nullptr;
}

}  // namespace uic

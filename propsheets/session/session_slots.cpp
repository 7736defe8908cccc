// The services table's SheetSession entries: the UI control core and the
// add-on modules read and set the session's fields through them, raise item
// events, call the common property sheet host and close the sheet. Callers
// outside this DLL hold the session as an untyped pointer: so do the slots.
#include "session_slots.h"

#include "propsheets/property_sheets.h"

using ps::SheetSession;

namespace {

// The Windows ANSI code page for Hebrew. Together with the Arabic one below it is what
// piIsRightToLeftLanguage compares the session's iLangCodePage with.
constexpr LONG kHebrewCodePage = 1255;
constexpr LONG kArabicCodePage = 1256;

}  // namespace

extern "C" {

// The slot takes the session first, the handler takes it last, so the arguments are reordered on
// the way through. A null session or an unset pfnItemEvent gives 0, which a caller cannot tell
// from a handler that answered 0.
LONG piItemEvent(void* v, UINT_PTR window, void* event) noexcept {
    // The cast is unchecked: v must be null or point to a SheetSession, and null is the one wrong
    // value that is noticed.
    auto* s = static_cast<SheetSession*>(v);
    return s && s->pfnItemEvent ? s->pfnItemEvent(window, static_cast<ps::ItemEvent*>(event), s) : 0;
}
// The session serves only to find the host function and is not passed on; the other four arguments
// go through unchanged. Without a host function the answer is 0, so a caller that must tell this
// from a real 0 asks piHasComPropSheet first.
LONG_PTR piCallComPropSheet(void* v, HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    return s && s->pfnComPropSheet ? s->pfnComPropSheet(handle, function, lParam1, lParam2) : 0;
}
// The close entry's 16-bit answer, widened with its sign.
LONG piEndSheet(void* v, BYTE* settings, LONG final) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    // The braces let the compiler accept only a conversion that loses nothing, so the close
    // entry's SHORT keeps its value: 0xfffb in 16 bits is -5 and leaves here as -5, not 65531.
    // Without a close entry the answer is 0.
    return s && s->pfnCloseSheet ? LONG{s->pfnCloseSheet(s, settings, final)} : 0;
}
// The getters that follow share this pattern: a null session yields null or 0, a live one yields
// the field as it stands. Pointers and handles go out without a copy or an added reference, so the
// caller holds the same object as the session.
const ds::PageList* piGetPageList(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pPageList : nullptr; }
const ds::DialogTriggerList* piGetDialogTriggers(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pDialogTriggers : nullptr; }
const ds::ConditionMessageList* piGetConditionMessages1(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pConditionMessages1 : nullptr; }
const ds::ConditionMessageList* piGetConditionMessages2(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pConditionMessages2 : nullptr; }
const ds::ConditionMessageList* piGetConditionMessages3(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pConditionMessages3 : nullptr; }
// Not a stored field: each call asks piGetModelList for list 79 of the session's host object. The
// null test covers the session only, and pHostObject is handed on as it stands.
const void* piGetHtmlProperties(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? piGetModelList(s->pHostObject, 79) : nullptr; }
const ds::HostObject* piGetHostObject(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pHostObject : nullptr; }
HMODULE piGetLanguageModule(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->hLangModule : nullptr; }
HMODULE piGetDriverModule(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->hDriverModule : nullptr; }
LPCWSTR piGetPrinterName(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->szPrinterNameCopy : nullptr; }
LPCWSTR piGetSheetCaption(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->szCaption : nullptr; }
// Answers the about caption, not a second copy of the sheet caption. For a printer "Office" the
// document sheet has "Office printing preferences" in szCaption and "About Office" here.
LPCWSTR piGetSheetCaption2(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->szAboutCaption : nullptr; }
// The value behind this slot is the sheet's parent window, hwndParent.
HWND dsGetField8(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->hwndParent : nullptr; }
HMODULE piGetSheetUiModule(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->hSheetUiModule : nullptr; }
HANDLE piGetComPropSheetHandle(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->hComPropSheet : nullptr; }
void* piGetAddedPages(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pAddedPages : nullptr; }
// The count is a field of its own, set through piSetAddedPageCount; it is not worked out from
// pAddedPages.
LONG piGetAddedPageCount(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iAddedPageCount : 0; }
DWORD piGetDevmodeSize(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iDevmodeSize : 0; }
DWORD piGetSystemBlockOffset(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iSystemBlockOffset : 0; }
DWORD piGetSettingsSize(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iSettingsSize : 0; }
// Reads the same field as piGetDevmodeSize: with iDevmodeSize at 0xb40 both slots answer 0xb40. A
// change to one meaning must consider callers of the other.
DWORD piGetPrinterBlockBase(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iDevmodeSize : 0; }
// Shares iSystemBlockOffset with piGetSystemBlockOffset, so the two slots answer the same number.
DWORD dsGetField24(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iSystemBlockOffset : 0; }
// The pointer is writable and leads to the buffer the session itself uses, so a write through it
// changes the sheet's working settings at once.
BYTE* piGetWorkingSettings(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pWorking : nullptr; }
BYTE* piGetDefaultsCopy(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->pDefaults : nullptr; }
void piSetSheetResult(void* v, LONG value) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    if (s) s->iSheetResult = value;
}
// Only the handle is stored. The module held before is not freed and the new one gains no
// reference, so its lifetime stays with the caller.
void piSetSheetUiModule(void* v, HMODULE module) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    if (s) s->hSheetUiModule = module;
}
void piAdjustBusyCount(void* v, LONG flag) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    // The flag is a yes or no, not an amount: 1 and 5 both add one, and 0 takes one off. Calls
    // must come in pairs, because there is no lower bound and piIsBusy reports a count below zero
    // as busy too.
    if (s) s->iBusyCount += flag ? 1 : -1;
}
// Keeps the caller's pointer without copying the pages or freeing an earlier array. The count does
// not follow by itself, so a caller that changes the pages also calls piSetAddedPageCount.
void piSetAddedPages(void* v, void* pages) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    if (s) s->pAddedPages = pages;
}
void piSetAddedPageCount(void* v, LONG count) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    if (s) s->iAddedPageCount = count;
}
// Tests the same pointer as piCallComPropSheet, so 1 means that a call there reaches the host.
LONG piHasComPropSheet(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s && s->pfnComPropSheet ? 1 : 0; }
// The counterpart for piEndSheet: 1 means that its answer comes from a close entry and is not the
// default 0.
LONG piHasEndSheet(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s && s->pfnCloseSheet ? 1 : 0; }
LONG piGetSheetResult(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iSheetResult : 0; }
LONG piIsDocumentSheet(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->fDocumentSheet : 0; }
LONG piIsDeviceSheet(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->fDeviceSheet : 0; }
// Turns the count into a plain 0 or 1, so two nested busy sections still answer 1.
LONG piIsBusy(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s && s->iBusyCount != 0 ? 1 : 0; }
LONG piIsReadOnly(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->fReadOnly : 0; }
LONG piGetSheetVariant(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iSheetVariant : 0; }
// Derived from fDeviceSheet, not from fDocumentSheet, which piIsDocumentSheet reads. For a live
// session exactly one of this and piIsDeviceSheet is nonzero; for a null session both are 0.
LONG piIsDocumentMode(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s && s->fDeviceSheet == 0 ? 1 : 0; }
LONG piIsMirroringAllowed(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->fMirroringAllowed : 0; }
LONG piIsRightToLeftLanguage(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    // Any other code page counts as left to right, including 0: 1255 and 1256 give 1, 1252 and 0
    // give 0.
    return s && (s->iLangCodePage == kHebrewCodePage || s->iLangCodePage == kArabicCodePage) ? 1 : 0;
}
LONG piGetSheetPageCount(void* v) noexcept {
    auto* s = static_cast<SheetSession*>(v); return s ? s->iSheetPageCount : 0; }
// Separate from the added page count: setting one leaves the other alone.
void piSetSheetPageCount(void* v, LONG value) noexcept {
    auto* s = static_cast<SheetSession*>(v);
    if (s) s->iSheetPageCount = value;
}

}  // extern "C"

// Writes only the slots named in the rows and leaves the rest of the table as it was. makeTable
// calls it after the other groups, so for a slot filled twice the pointer from here would stand.
void dsInstallSessionSlots(ds::DriverServicesTable& t) {
    using ds::ServicesSlot;
    // The casts to void* drop the signatures, so the compiler cannot check a caller against the
    // function it reaches. Changing a parameter or return type here means changing each place that
    // casts the slot back.
    const struct {
        ServicesSlot slot;
        void* fn;
    } rows[] = {
        {ServicesSlot::piApplySheet, reinterpret_cast<void*>(::piApplySheet)},
        {ServicesSlot::piItemEvent, reinterpret_cast<void*>(::piItemEvent)},
        {ServicesSlot::piCallComPropSheet, reinterpret_cast<void*>(::piCallComPropSheet)},
        {ServicesSlot::piEndSheet, reinterpret_cast<void*>(::piEndSheet)},
        {ServicesSlot::piGetPageList, reinterpret_cast<void*>(::piGetPageList)},
        {ServicesSlot::piGetDialogTriggers, reinterpret_cast<void*>(::piGetDialogTriggers)},
        {ServicesSlot::piGetConditionMessages1, reinterpret_cast<void*>(::piGetConditionMessages1)},
        {ServicesSlot::piGetConditionMessages2, reinterpret_cast<void*>(::piGetConditionMessages2)},
        {ServicesSlot::piGetConditionMessages3, reinterpret_cast<void*>(::piGetConditionMessages3)},
        {ServicesSlot::piGetHtmlProperties, reinterpret_cast<void*>(::piGetHtmlProperties)},
        {ServicesSlot::piGetHostObject, reinterpret_cast<void*>(::piGetHostObject)},
        {ServicesSlot::piGetLanguageModule, reinterpret_cast<void*>(::piGetLanguageModule)},
        {ServicesSlot::piGetDriverModule, reinterpret_cast<void*>(::piGetDriverModule)},
        {ServicesSlot::piGetPrinterName, reinterpret_cast<void*>(::piGetPrinterName)},
        {ServicesSlot::piGetSheetCaption, reinterpret_cast<void*>(::piGetSheetCaption)},
        {ServicesSlot::piGetSheetCaption2, reinterpret_cast<void*>(::piGetSheetCaption2)},
        {ServicesSlot::dsGetField8, reinterpret_cast<void*>(::dsGetField8)},
        {ServicesSlot::piGetSheetUiModule, reinterpret_cast<void*>(::piGetSheetUiModule)},
        {ServicesSlot::piGetComPropSheetHandle, reinterpret_cast<void*>(::piGetComPropSheetHandle)},
        {ServicesSlot::piGetAddedPages, reinterpret_cast<void*>(::piGetAddedPages)},
        {ServicesSlot::piGetAddedPageCount, reinterpret_cast<void*>(::piGetAddedPageCount)},
        {ServicesSlot::piGetDevmodeSize, reinterpret_cast<void*>(::piGetDevmodeSize)},
        {ServicesSlot::piGetSystemBlockOffset, reinterpret_cast<void*>(::piGetSystemBlockOffset)},
        {ServicesSlot::piGetSettingsSize, reinterpret_cast<void*>(::piGetSettingsSize)},
        {ServicesSlot::piGetPrinterBlockBase, reinterpret_cast<void*>(::piGetPrinterBlockBase)},
        {ServicesSlot::dsGetField24, reinterpret_cast<void*>(::dsGetField24)},
        {ServicesSlot::piGetWorkingSettings, reinterpret_cast<void*>(::piGetWorkingSettings)},
        {ServicesSlot::piGetDefaultsCopy, reinterpret_cast<void*>(::piGetDefaultsCopy)},
        {ServicesSlot::piSetSheetResult, reinterpret_cast<void*>(::piSetSheetResult)},
        {ServicesSlot::piSetSheetUiModule, reinterpret_cast<void*>(::piSetSheetUiModule)},
        {ServicesSlot::piAdjustBusyCount, reinterpret_cast<void*>(::piAdjustBusyCount)},
        {ServicesSlot::piSetAddedPages, reinterpret_cast<void*>(::piSetAddedPages)},
        {ServicesSlot::piSetAddedPageCount, reinterpret_cast<void*>(::piSetAddedPageCount)},
        {ServicesSlot::piHasComPropSheet, reinterpret_cast<void*>(::piHasComPropSheet)},
        {ServicesSlot::piHasEndSheet, reinterpret_cast<void*>(::piHasEndSheet)},
        {ServicesSlot::piGetSheetResult, reinterpret_cast<void*>(::piGetSheetResult)},
        {ServicesSlot::piIsDocumentSheet, reinterpret_cast<void*>(::piIsDocumentSheet)},
        {ServicesSlot::piIsDeviceSheet, reinterpret_cast<void*>(::piIsDeviceSheet)},
        {ServicesSlot::piIsBusy, reinterpret_cast<void*>(::piIsBusy)},
        {ServicesSlot::piIsReadOnly, reinterpret_cast<void*>(::piIsReadOnly)},
        {ServicesSlot::piGetSheetVariant, reinterpret_cast<void*>(::piGetSheetVariant)},
        {ServicesSlot::piIsDocumentMode, reinterpret_cast<void*>(::piIsDocumentMode)},
        {ServicesSlot::piIsMirroringAllowed, reinterpret_cast<void*>(::piIsMirroringAllowed)},
        {ServicesSlot::piIsRightToLeftLanguage, reinterpret_cast<void*>(::piIsRightToLeftLanguage)},
        {ServicesSlot::piGetSheetPageCount, reinterpret_cast<void*>(::piGetSheetPageCount)},
        {ServicesSlot::piSetSheetPageCount, reinterpret_cast<void*>(::piSetSheetPageCount)},
    };
    // The enumerator's number is the index into the table, so the order of the rows does not
    // matter, but renumbering a ServicesSlot moves the entry for callers that use the old
    // position.
    for (const auto& r : rows) t.slots[static_cast<int>(r.slot)] = r.fn;
}

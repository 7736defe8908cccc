// The DriverServicesTable slots the core uses, one small operation each.
// Every slot is called through its own function type: the model-addressed
// ones through the settings core's declarations, the session ones through
// the types the property sheets define them with.
#include "controls/sheet_services.h"

#include <settings/services_slots.h>

namespace uic {
namespace {

using ds::ServicesSlot;

// Looks up a table entry and gives it the function type the caller names. The answer is null for a
// null page, for a page without a table and for an empty entry, and the helpers below turn that
// null into a default. The cast is unchecked: an Fn that differs from the stored function's real
// signature still compiles and goes wrong only when it is called.
template <class Fn>
Fn slot(const PageData* d, ServicesSlot which) {
    return d && d->services ? reinterpret_cast<Fn>(d->services->at(which)) : nullptr;
}

// R is both the answer's type and part of the function type the slot is called through, so a
// wrapper must name the type the service really returns. A fallback of 0 or null looks the same to
// the caller as a service that answered 0 or null.
template <class R>
R sessionValue(const PageData* d, ServicesSlot which, R fallback) {
    auto fn = slot<R (*)(void*) noexcept>(d, which);
    return fn ? fn(d->session) : fallback;
}

// T is deduced from the value and becomes the slot's second parameter type. The setters below
// therefore take an exact LONG, HMODULE or void*; handing in a plain int would call the slot
// through another type. Without the slot the value is dropped silently.
template <class T>
void sessionSet(const PageData* d, ServicesSlot which, T value) {
    if (auto fn = slot<void (*)(void*, T) noexcept>(d, which)) fn(d->session, value);
}

// A model-addressed slot with the HostObject first and the caller's other
// arguments after it.
template <auto Declared, class R, class... Args>
R model(PageData* d, ServicesSlot which, R fallback, Args... args) {
    // Declared lends only its type; the function that runs is the one in the table. R comes from
    // the fallback, which is why callers write LONG{0} or LPCWSTR{nullptr} and not a bare 0 or
    // nullptr.
    auto fn = slot<decltype(Declared)>(d, which);
    // The HostObject is fetched through a slot of its own on each call, so nothing here holds a
    // stale one. If that slot is missing, the model slot is still called, with a null HostObject.
    return fn ? fn(hostObject(d), args...) : fallback;
}

// Accepts the slots that take just the HostObject and a settings copy. The range rests on the
// enumerator order, and the two exceptions inside it need a third argument. A slot added between
// the two ends is accepted here unless it is excluded too, so it must share the two-argument type.
bool plainModelValue(ServicesSlot s) {
    const int n = static_cast<int>(s);
    return n >= static_cast<int>(ServicesSlot::piIsPortrait) && n <= static_cast<int>(ServicesSlot::piGetOrientationCount) &&
           s != ServicesSlot::piIsPaperAvailable && s != ServicesSlot::piIsOrientationAvailable;
}

}  // namespace

const ds::HostObject* hostObject(const PageData* d) noexcept {
    return sessionValue<const ds::HostObject*>(d, ServicesSlot::piGetHostObject, nullptr);
}

// Hands the rule both settings copies, current first and reference second, with 0 as the last
// argument. The copies need no null check here, because for a null page the slot is null and they
// are never asked for.
LONG evalRule(PageData* d, const ds::RuleProgram* program) noexcept {
    auto fn = slot<ds::EvalRuleFn>(d, ServicesSlot::dsEvalRule);
    return fn ? fn(hostObject(d), program, currentCopy(d), referenceCopy(d), 0) : 0;
}
LONG queryFeature(PageData* d, LONG code, LONG* out) noexcept {
    // Arguments are evaluated before model looks at the page, so the null check on d has to stand
    // here. The default is 1, unlike the other model calls; out is then not written, so a caller
    // that reads it must have set it beforehand.
    return model<&::piQueryFeature>(d, ServicesSlot::piQueryFeature, LONG{1}, d ? currentCopy(d) : nullptr, code, out);
}
LONG queryFeatureOption(PageData* d, LONG code, LONG fallback) noexcept {
    // The caller's fallback is only an argument for the service. When the slot itself is missing
    // the answer is 0: a fallback of 5 without a table still gives 0.
    return model<&::piQueryFeatureOption>(d, ServicesSlot::piQueryFeatureOption, LONG{0}, d ? currentCopy(d) : nullptr,
                                          code, fallback);
}
void reloadPrinterSettings(PageData* d, BYTE* settings, const LONG* codes) noexcept {
    // Spelled out because model needs a fallback value to return and this slot returns nothing.
    // Without the slot the settings stay as they were.
    if (auto fn = slot<decltype(&::piReloadPrinterSettings)>(d, ServicesSlot::piReloadPrinterSettings))
        fn(hostObject(d), settings, codes);
}
LONG canReloadPrinterSettings(PageData* d) noexcept {
    return model<&::piCanReloadPrinterSettings>(d, ServicesSlot::piCanReloadPrinterSettings, LONG{0});
}
LONG moduleCount(PageData* d) noexcept { return model<&::piGetModuleCount>(d, ServicesSlot::piGetModuleCount, LONG{0}); }
LONG moduleListIndex(PageData* d, LONG position) noexcept {
    return model<&::piGetModuleListIndex>(d, ServicesSlot::piGetModuleListIndex, LONG{0}, position);
}
DWORD moduleStringId(PageData* d, LONG index) noexcept {
    return model<&::piGetModuleStringId>(d, ServicesSlot::piGetModuleStringId, DWORD{0}, index);
}
LPCWSTR moduleFileName(PageData* d, LONG index) noexcept {
    return model<&::piGetModuleFileName>(d, ServicesSlot::piGetModuleFileName, LPCWSTR{nullptr}, index);
}
LONG isListedModuleKind(PageData* d, LONG index) noexcept {
    return model<&::piIsListedModuleKind>(d, ServicesSlot::piIsListedModuleKind, LONG{0}, index);
}
// Every slot of the group has the type of slot 18.
LONG modelValue(PageData* d, ServicesSlot which) noexcept {
    // A slot outside the group is refused before the call, since the type used below would not fit
    // it. Asking for piIsPaperAvailable this way gives 0, the same answer as a missing slot;
    // isPaperAvailable is the way to reach it.
    if (!plainModelValue(which)) return 0;
    return model<&::piIsPortrait>(d, which, LONG{0}, d ? currentCopy(d) : nullptr);
}
LONG isPaperAvailable(PageData* d, LONG paper) noexcept {
    return model<&::piIsPaperAvailable>(d, ServicesSlot::piIsPaperAvailable, LONG{0}, d ? currentCopy(d) : nullptr, paper);
}
LONG isOrientationAvailable(PageData* d, LONG orientation) noexcept {
    return model<&::piIsOrientationAvailable>(d, ServicesSlot::piIsOrientationAvailable, LONG{0},
                                              d ? currentCopy(d) : nullptr, orientation);
}
// This slot and the orientation code's take the HostObject alone, so no settings copy is passed to
// them.
DWORD paperSizeCode(PageData* d) noexcept { return model<&::piGetPaperSizeCode>(d, ServicesSlot::piGetPaperSizeCode, DWORD{0}); }
DWORD orientationCode(PageData* d) noexcept {
    return model<&::piGetOrientationCode>(d, ServicesSlot::piGetOrientationCode, DWORD{0});
}
// The page serves only to find the table: neither HostObject nor session is passed. The fallback
// goes to the service and is also the answer without a slot, so 7 comes back as 7 when there is no
// table, unlike in queryFeatureOption.
LONG printerDataInt(const PageData* d, LPCWSTR printer, LPCWSTR name, LONG fallback) noexcept {
    auto fn = slot<decltype(&::piGetPrinterDataInt)>(d, ServicesSlot::piGetPrinterDataInt);
    return fn ? fn(printer, name, fallback) : fallback;
}
LONG setPrinterDataInt(const PageData* d, LPCWSTR printer, LPCWSTR name, LONG value) noexcept {
    auto fn = slot<decltype(&::piSetPrinterDataInt)>(d, ServicesSlot::piSetPrinterDataInt);
    // 0 also covers the missing slot, in which case nothing was handed on to be stored.
    return fn ? fn(printer, name, value) : 0;
}

// The second argument of an item event is 0, or an enumeration's callback.
LONG raiseItemEvent(const PageData* d, void* event, UINT_PTR callback) noexcept {
    auto fn = slot<LONG (*)(void*, UINT_PTR, void*) noexcept>(d, ServicesSlot::piItemEvent);
    // The slot wants the callback before the event, the reverse of this function's own parameters.
    // Both are pointer-sized, so keep the order in mind when changing either side.
    return fn ? fn(d->session, callback, event) : 0;
}
LONG_PTR callComPropSheet(const PageData* d, UINT function, LPARAM a, LPARAM b) noexcept {
    auto fn = slot<LONG_PTR (*)(void*, HANDLE, UINT, LPARAM, LPARAM) noexcept>(d, ServicesSlot::piCallComPropSheet);
    // Two slots are involved: the handle is asked for on each call through
    // piGetComPropSheetHandle. If only that one is missing, the call still goes out with a null
    // handle.
    return fn ? fn(d->session, comPropSheetHandle(d), function, a, b) : 0;
}
LONG endSheet(const PageData* d, BYTE* settings, LONG final) noexcept {
    auto fn = slot<LONG (*)(void*, BYTE*, LONG) noexcept>(d, ServicesSlot::piEndSheet);
    return fn ? fn(d->session, settings, final) : 0;
}
const ds::PageList* pageList(const PageData* d) noexcept {
    return sessionValue<const ds::PageList*>(d, ServicesSlot::piGetPageList, nullptr);
}
const ds::DialogTriggerList* dialogTriggers(const PageData* d) noexcept {
    return sessionValue<const ds::DialogTriggerList*>(d, ServicesSlot::piGetDialogTriggers, nullptr);
}
const ds::ConditionMessageList* conditionMessages(const PageData* d, int list) noexcept {
    // Lists count from 1. Without this check a 0 or a 4 would reach a neighbouring slot and call
    // it through a type that need not fit.
    if (list < 1 || list > 3) return nullptr;
    // The three message slots must stay consecutive in the enumeration: list 1 adds 0 to the first
    // one, list 3 adds 2.
    const auto which = static_cast<ServicesSlot>(static_cast<int>(ServicesSlot::piGetConditionMessages1) + list - 1);
    return sessionValue<const ds::ConditionMessageList*>(d, which, nullptr);
}
const void* htmlProperties(const PageData* d) noexcept {
    return sessionValue<const void*>(d, ServicesSlot::piGetHtmlProperties, nullptr);
}
HMODULE languageModule(const PageData* d) noexcept { return sessionValue<HMODULE>(d, ServicesSlot::piGetLanguageModule, nullptr); }
HMODULE driverModule(const PageData* d) noexcept { return sessionValue<HMODULE>(d, ServicesSlot::piGetDriverModule, nullptr); }
LPCWSTR printerName(const PageData* d) noexcept { return sessionValue<LPCWSTR>(d, ServicesSlot::piGetPrinterName, nullptr); }
LPCWSTR sheetCaption(const PageData* d) noexcept { return sessionValue<LPCWSTR>(d, ServicesSlot::piGetSheetCaption, nullptr); }
LPCWSTR secondCaption(const PageData* d) noexcept {
    return sessionValue<LPCWSTR>(d, ServicesSlot::piGetSheetCaption2, nullptr);
}
// The slot's name does not show it, but its value is called for as a window handle; null means no
// owner or no slot.
HWND sheetOwner(const PageData* d) noexcept { return sessionValue<HWND>(d, ServicesSlot::dsGetField8, nullptr); }
HANDLE comPropSheetHandle(const PageData* d) noexcept {
    return sessionValue<HANDLE>(d, ServicesSlot::piGetComPropSheetHandle, nullptr);
}
void* addedPages(const PageData* d) noexcept { return sessionValue<void*>(d, ServicesSlot::piGetAddedPages, nullptr); }
LONG addedPageCount(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piGetAddedPageCount, 0); }
// The size and offset getters answer 0 without their slot, so a caller that computes with them
// must be ready for 0.
DWORD devmodeSize(const PageData* d) noexcept { return sessionValue<DWORD>(d, ServicesSlot::piGetDevmodeSize, 0); }
DWORD systemBlockOffset(const PageData* d) noexcept {
    return sessionValue<DWORD>(d, ServicesSlot::piGetSystemBlockOffset, 0);
}
DWORD settingsSize(const PageData* d) noexcept { return sessionValue<DWORD>(d, ServicesSlot::piGetSettingsSize, 0); }
DWORD printerBlockBase(const PageData* d) noexcept {
    return sessionValue<DWORD>(d, ServicesSlot::piGetPrinterBlockBase, 0);
}
DWORD systemBlockBase(const PageData* d) noexcept { return sessionValue<DWORD>(d, ServicesSlot::dsGetField24, 0); }
// The pointer is writable and is passed through as the service gave it; it is null when the slot
// is missing.
BYTE* workingSettings(const PageData* d) noexcept {
    return sessionValue<BYTE*>(d, ServicesSlot::piGetWorkingSettings, nullptr);
}
BYTE* defaultsCopy(const PageData* d) noexcept { return sessionValue<BYTE*>(d, ServicesSlot::piGetDefaultsCopy, nullptr); }
void setSheetResult(const PageData* d, LONG value) noexcept { sessionSet(d, ServicesSlot::piSetSheetResult, value); }
void setSheetUiModule(const PageData* d, HMODULE module) noexcept { sessionSet(d, ServicesSlot::piSetSheetUiModule, module); }
// No count is kept in this layer: the argument goes to the service unchanged, and isBusy asks
// through a separate slot.
void adjustBusyCount(const PageData* d, LONG up) noexcept { sessionSet(d, ServicesSlot::piAdjustBusyCount, up); }
// The pages and their number travel through two separate slots. Nothing here keeps them in step,
// so a caller that changes both must make both calls.
void setAddedPages(const PageData* d, void* pages) noexcept { sessionSet(d, ServicesSlot::piSetAddedPages, pages); }
void setAddedPageCount(const PageData* d, LONG count) noexcept { sessionSet(d, ServicesSlot::piSetAddedPageCount, count); }
// The yes/no questions answer 0 without their slot. A page without services thus counts as neither
// a document nor a device sheet, as not busy and as not read-only.
LONG hasComPropSheet(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piHasComPropSheet, 0); }
LONG hasEndSheet(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piHasEndSheet, 0); }
LONG isDocumentSheet(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsDocumentSheet, 0); }
LONG isDeviceSheet(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsDeviceSheet, 0); }
LONG isBusy(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsBusy, 0); }
LONG isReadOnly(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsReadOnly, 0); }
LONG sheetVariant(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piGetSheetVariant, 0); }
LONG isDocumentMode(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsDocumentMode, 0); }
LONG isMirroringAllowed(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsMirroringAllowed, 0); }
LONG isRightToLeftLanguage(const PageData* d) noexcept {
    return sessionValue<LONG>(d, ServicesSlot::piIsRightToLeftLanguage, 0);
}
LONG sheetPageCount(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piGetSheetPageCount, 0); }
void setSheetPageCount(const PageData* d, LONG count) noexcept { sessionSet(d, ServicesSlot::piSetSheetPageCount, count); }

}  // namespace uic

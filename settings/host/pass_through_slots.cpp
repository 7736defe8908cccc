// Slots that hand an add-on module's call on to the UI control core, which
// add-on modules reach only this way. Arguments travel as machine words;
// where the core wants the services table first it takes the HostObject's
// place. A core entry that is not set answers 0.
#include "settings/ui_func_table.h"
#include "settings/services_slots.h"

#include <controls/item_records.h>

#include <type_traits>

namespace ds {
namespace {

using Word = UINT_PTR;

// The host's own table wins. A null host, or one whose pServicesTable is null, falls back to the
// table piGetServicesTable() answers.
const DriverServicesTable* servicesOf(const HostObject* host) {
    const auto* own = host ? static_cast<const DriverServicesTable*>(host->pServicesTable) : nullptr;
    return own ? own : piGetServicesTable();
}

// Builds the core function's type from the arguments themselves, so what is passed here is the
// signature used for the call. Each argument must therefore already be a full Word: a plain int
// would change the type and no longer match the core's entry. The host is used only to find the
// table and is not passed on.
template <class... Args>
Word forward(const HostObject* host, int entry, Args... args) {
    const auto* table = host ? static_cast<const UIFuncTable*>(host->pUIFuncTable) : nullptr;
    // The entry number is not checked against the table's size; the callers below all pass
    // constants.
    void* fn = table ? table->slots[entry] : nullptr;
    if (fn == nullptr) return 0;
    return reinterpret_cast<Word (*)(Args...)>(fn)(args...);
}

// The entries with typed parameters are called through their own types.
template <class Fn>
Fn entry(const HostObject* host, int n) {
    // Null covers a missing host, a missing table and an empty slot alike, so one test at the
    // caller is enough. The cast is unchecked: Fn must be the type the core gives entry n.
    const auto* table = host ? static_cast<const UIFuncTable*>(host->pUIFuncTable) : nullptr;
    return table ? reinterpret_cast<Fn>(table->slots[n]) : nullptr;
}

HWND window(Word w) { return reinterpret_cast<HWND>(w); }
// Keeps the low 32 bits with their sign, so a word of 0xFFFFFFFF becomes -1.
LONG word32(Word w) { return static_cast<LONG>(w); }
// Widens a typed result back to the word the slot returns. Pointers keep their bits; numbers go
// through LONG_PTR first, so a LONG of -1 becomes a word with all bits set, also where words are
// 64 bits wide, and a caller that narrows it to LONG gets -1 again.
template <class T>
Word answer(T value) {
    // The branch has to be decided at compile time, since static_cast does not turn a pointer into
    // a number and would not compile for pointer results.
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<Word>(value);
    else return static_cast<Word>(static_cast<LONG_PTR>(value));
}

// The services table as a word, so that it can go through forward() like the other arguments.
Word services(const HostObject* host) { return reinterpret_cast<Word>(servicesOf(host)); }

}  // namespace
}  // namespace ds

// The three unnamed words at the end are accepted to fill the slot's ten-argument signature but
// are not read; the core gets null in their places.
extern "C" UINT_PTR piAddPages(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4, UINT_PTR a5, UINT_PTR a6, UINT_PTR a7, UINT_PTR, UINT_PTR, UINT_PTR) noexcept {
    auto fn = ds::entry<uic::AddPagesFn>(h, 9);
    if (fn == nullptr) return 0;
    return ds::answer(fn(ds::servicesOf(h), reinterpret_cast<void*>(a2), reinterpret_cast<const uic::AddedPageList*>(a3),
                         static_cast<LONG_PTR>(a4), reinterpret_cast<HINSTANCE>(a5), reinterpret_cast<HINSTANCE>(a6),
                         reinterpret_cast<DLGPROC>(a7), nullptr, nullptr, nullptr));
}
// Entry 12 is typed in the core: the words become its window, message and
// parameter, so the call goes through the entry's own function type.
extern "C" UINT_PTR piAttachLegacyLook(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4) noexcept {
    auto fn = ds::entry<uic::AttachLegacyLookFn>(h, 12);
    return fn ? ds::answer(fn(ds::window(a2), static_cast<UINT>(a3), static_cast<WPARAM>(a4))) : 0;
}
// Here the window comes first and the host second, unlike the slots above. The host only leads to
// the core's table; the core itself receives the window, the code and the copy number. The same
// order holds for the other page-setting slots.
extern "C" UINT_PTR piGetPageSetting(UINT_PTR w, const ds::HostObject* h, UINT_PTR code, UINT_PTR copy) noexcept {
    auto fn = ds::entry<uic::GetPageSettingFn>(h, 15);
    return fn ? ds::answer(fn(ds::window(w), ds::word32(code), ds::word32(copy))) : 0;
}
// The value passes through word32, so only its low 32 bits reach the core. Data that does not fit
// goes through piCopyPageSettingData, which takes a pointer and a byte count.
extern "C" UINT_PTR piSetPageSetting(UINT_PTR w, const ds::HostObject* h, UINT_PTR code, UINT_PTR value, UINT_PTR copy) noexcept {
    auto fn = ds::entry<uic::SetPageSettingFn>(h, 16);
    return fn ? ds::answer(fn(ds::window(w), ds::word32(code), ds::word32(value), ds::word32(copy))) : 0;
}
extern "C" UINT_PTR piGetPageSettingText(UINT_PTR w, const ds::HostObject* h, UINT_PTR code, UINT_PTR copy) noexcept {
    auto fn = ds::entry<uic::GetPageSettingTextFn>(h, 17);
    return fn ? ds::answer(fn(ds::window(w), ds::word32(code), ds::word32(copy))) : 0;
}
// The data runs from the caller to the core: source is handed over as a pointer to const, with its
// length in bytes cut to a DWORD.
extern "C" UINT_PTR piCopyPageSettingData(UINT_PTR w, const ds::HostObject* h, UINT_PTR code, UINT_PTR source, UINT_PTR bytes, UINT_PTR copy) noexcept {
    auto fn = ds::entry<uic::SetPageSettingDataFn>(h, 18);
    return fn ? ds::answer(fn(ds::window(w), ds::word32(code), reinterpret_cast<const void*>(source),
                              static_cast<DWORD>(bytes), ds::word32(copy)))
              : 0;
}
// The core gets five arguments, with the services table standing where the host stood. If the
// entry is missing the table is still looked up, as the arguments are worked out before forward()
// tests the slot.
extern "C" UINT_PTR piCreateAddOnPage(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4, UINT_PTR a5) noexcept {
    return ds::forward(h, 31, ds::services(h), a2, a3, a4, a5);
}
extern "C" UINT_PTR piCreateAddOnDialog(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4, UINT_PTR a5) noexcept {
    return ds::forward(h, 32, ds::services(h), a2, a3, a4, a5);
}
// From here to entry 38 the core is not given the services table: the host is dropped and the
// remaining words move up, so a2 becomes the core's first argument.
extern "C" UINT_PTR piDestroyAddOn(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 33, a2); }
extern "C" UINT_PTR piGetAddOnSession(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 34, a2); }
extern "C" UINT_PTR piIsAddOnAttached(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 35, a2); }
extern "C" UINT_PTR piGetAddOnSettings(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 36, a2); }
extern "C" UINT_PTR piHideAddOn(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 37, a2); }
extern "C" UINT_PTR piEnableAddOn(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4) noexcept { return ds::forward(h, 38, a2, a3, a4); }
// Takes the services table in front again, as the two create slots do.
extern "C" UINT_PTR piRunAddOnDialog(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4, UINT_PTR a5, UINT_PTR a6) noexcept {
    return ds::forward(h, 39, ds::services(h), a2, a3, a4, a5, a6);
}
extern "C" UINT_PTR piGetAddOnPageDescription(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 40, a2); }
// Registration and removal share one function type, so only the entry number, 41 or 42, tells them
// apart. The compiler would not notice if the two were swapped.
extern "C" UINT_PTR piRegisterItemType(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4) noexcept {
    auto fn = ds::entry<uic::ItemTypeRegistrationFn>(h, 41);
    return fn ? ds::answer(fn(reinterpret_cast<const uic::ItemTypeRecord*>(a2), reinterpret_cast<HINSTANCE>(a3),
                              reinterpret_cast<LPCWSTR>(a4)))
              : 0;
}
extern "C" UINT_PTR piUnregisterItemType(const ds::HostObject* h, UINT_PTR a2, UINT_PTR a3, UINT_PTR a4) noexcept {
    auto fn = ds::entry<uic::ItemTypeRegistrationFn>(h, 42);
    return fn ? ds::answer(fn(reinterpret_cast<const uic::ItemTypeRecord*>(a2), reinterpret_cast<HINSTANCE>(a3),
                              reinterpret_cast<LPCWSTR>(a4)))
              : 0;
}
extern "C" UINT_PTR piSkipSheetHeader(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 43, a2); }
extern "C" UINT_PTR piGetPageCurrentSettings(const ds::HostObject* h, UINT_PTR a2) noexcept { return ds::forward(h, 44, a2); }
// Entries 52 to 55 take the window as their first argument. The host is second in the slot's
// signature and is left out of the call.
extern "C" UINT_PTR piThemeAddOn(UINT_PTR w, const ds::HostObject* h) noexcept { return ds::forward(h, 52, w); }
extern "C" UINT_PTR piDrawAddOnThemeBackground(UINT_PTR w, const ds::HostObject* h, UINT_PTR a3, UINT_PTR a4) noexcept { return ds::forward(h, 53, w, a3, a4); }
extern "C" UINT_PTR piIsAddOnRightToLeft(UINT_PTR w, const ds::HostObject* h) noexcept { return ds::forward(h, 54, w); }
extern "C" UINT_PTR piGetAddOnLayoutDirection(UINT_PTR w, const ds::HostObject* h) noexcept { return ds::forward(h, 55, w); }


namespace ds {

// Writes only the slots listed here and leaves the others in the table as they are, so it can
// share a table with installQuerySlots. The casts to void* drop the signatures: changing a
// function's parameters means checking the slot's callers by hand, because nothing here would fail
// to compile.
void installPassThroughSlots(DriverServicesTable& t) {
    const struct {
        ServicesSlot slot;
        void* fn;
    } rows[] = {
        {ServicesSlot::piAddPages, reinterpret_cast<void*>(::piAddPages)},
        {ServicesSlot::piAttachLegacyLook, reinterpret_cast<void*>(::piAttachLegacyLook)},
        {ServicesSlot::piGetPageSetting, reinterpret_cast<void*>(::piGetPageSetting)},
        {ServicesSlot::piSetPageSetting, reinterpret_cast<void*>(::piSetPageSetting)},
        {ServicesSlot::piGetPageSettingText, reinterpret_cast<void*>(::piGetPageSettingText)},
        {ServicesSlot::piCopyPageSettingData, reinterpret_cast<void*>(::piCopyPageSettingData)},
        {ServicesSlot::piCreateAddOnPage, reinterpret_cast<void*>(::piCreateAddOnPage)},
        {ServicesSlot::piCreateAddOnDialog, reinterpret_cast<void*>(::piCreateAddOnDialog)},
        {ServicesSlot::piDestroyAddOn, reinterpret_cast<void*>(::piDestroyAddOn)},
        {ServicesSlot::piGetAddOnSession, reinterpret_cast<void*>(::piGetAddOnSession)},
        {ServicesSlot::piIsAddOnAttached, reinterpret_cast<void*>(::piIsAddOnAttached)},
        {ServicesSlot::piGetAddOnSettings, reinterpret_cast<void*>(::piGetAddOnSettings)},
        {ServicesSlot::piHideAddOn, reinterpret_cast<void*>(::piHideAddOn)},
        {ServicesSlot::piEnableAddOn, reinterpret_cast<void*>(::piEnableAddOn)},
        {ServicesSlot::piRunAddOnDialog, reinterpret_cast<void*>(::piRunAddOnDialog)},
        {ServicesSlot::piGetAddOnPageDescription, reinterpret_cast<void*>(::piGetAddOnPageDescription)},
        {ServicesSlot::piRegisterItemType, reinterpret_cast<void*>(::piRegisterItemType)},
        {ServicesSlot::piUnregisterItemType, reinterpret_cast<void*>(::piUnregisterItemType)},
        {ServicesSlot::piSkipSheetHeader, reinterpret_cast<void*>(::piSkipSheetHeader)},
        {ServicesSlot::piGetPageCurrentSettings, reinterpret_cast<void*>(::piGetPageCurrentSettings)},
        {ServicesSlot::piThemeAddOn, reinterpret_cast<void*>(::piThemeAddOn)},
        {ServicesSlot::piDrawAddOnThemeBackground, reinterpret_cast<void*>(::piDrawAddOnThemeBackground)},
        {ServicesSlot::piIsAddOnRightToLeft, reinterpret_cast<void*>(::piIsAddOnRightToLeft)},
        {ServicesSlot::piGetAddOnLayoutDirection, reinterpret_cast<void*>(::piGetAddOnLayoutDirection)},
    };
    // The enumerator's value is the index, so the order of the rows does not matter.
    for (const auto& r : rows) t.slots[static_cast<int>(r.slot)] = r.fn;
}

}  // namespace ds

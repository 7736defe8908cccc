// The core's entry point and module state.
//
// Attach: store the instance; the tracked handles' lock, the type registry's
// lock, the private heap; the version queries; the two registered messages;
// the class walk over the item types; the look flags. A refused attach gets
// no detach from the loader, so it undoes itself: the classes it registered
// are unregistered in reverse order (their window procedures would be
// unloaded with the module) and what it set up is released.
// Detach: the tracked handles; every row's classes (a failing row does not
// stop the others); the heap; the locks; the stubs and the state as new, for
// the loader need not unload the module.
#include "controls/add_on_pages.h"
#include "controls/html_help.h"
#include "controls/item_engine.h"
#include "controls/legacy_look.h"
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/rtl_layout.h"
#include "controls/sheet_construction.h"
#include "controls/sheet_window.h"
#include "controls/themes.h"

#include "controls/pool.h"
#include "controls/tracked_handles.h"

#include <win/modules.h>
#include <win/resources.h>
#include <win/strings.h>
#include <win/sync.h>
#include <win/user_messages.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace uic {
namespace {

using Word = UINT_PTR;

// The host's callback slots until the host binds the module: the stub of
// each slot takes the slot's arguments and answers 0 (entry 4: 1).
Word stubFive(Word, Word, Word, Word, Word) noexcept { return 0; }
Word stubTwo(Word, Word) noexcept { return 0; }
Word stubThree(Word, Word, Word) noexcept { return 0; }
Word stubFour(Word, Word, Word, Word) noexcept { return 0; }
Word stubFourOne(Word, Word, Word, Word) noexcept { return 1; }
Word stubOne(Word) noexcept { return 0; }

void putStubs(ds::UIFuncTable& t) {
    void* const stubs[ds::kUIHostCallbackSlots] = {
        reinterpret_cast<void*>(stubFive),    // dsFetchSettings
        reinterpret_cast<void*>(stubFive),    // dsEvalRule
        reinterpret_cast<void*>(stubTwo),     // piGetModelTable
        reinterpret_cast<void*>(stubThree),   // piSetDuplex
        reinterpret_cast<void*>(stubFourOne), // piSetCopies
        reinterpret_cast<void*>(stubFour),    // piGetBinList
        reinterpret_cast<void*>(stubFour),    // piSelectBin
        reinterpret_cast<void*>(stubThree),   // piSetOrientation
        reinterpret_cast<void*>(stubOne),     // piApplySheet
    };
    std::copy(std::begin(stubs), std::end(stubs), t.slots);
}

// The entries callers outside the core reach through the services table,
// with the types those callers use.
static_assert(std::is_same_v<decltype(&uiGetPageSetting), GetPageSettingFn>);
static_assert(std::is_same_v<decltype(&uiSetPageSetting), SetPageSettingFn>);
static_assert(std::is_same_v<decltype(&uiGetPageSettingText), GetPageSettingTextFn>);
static_assert(std::is_same_v<decltype(&uiSetPageSettingData), SetPageSettingDataFn>);
static_assert(std::is_same_v<decltype(&uiRegisterItemType), ItemTypeRegistrationFn>);
static_assert(std::is_same_v<decltype(&uiAddPages), AddPagesFn>);
static_assert(std::is_same_v<decltype(&uiCreatePropertySheet), CreatePropertySheetFn>);
static_assert(std::is_same_v<decltype(&uiAttachLegacyLook), AttachLegacyLookFn>);
static_assert(std::is_same_v<decltype(&uiUnregisterItemType), ItemTypeRegistrationFn>);

// The entries built so far; the others stay null until the parts behind
// them are built.
void putEntries(ds::UIFuncTable& t) {
    t.slots[9] = reinterpret_cast<void*>(&uiAddPages);
    t.slots[10] = reinterpret_cast<void*>(&uiCreatePropertySheet);
    t.slots[11] = reinterpret_cast<void*>(&uiGetPageControls);
    t.slots[12] = reinterpret_cast<void*>(&uiAttachLegacyLook);
    t.slots[13] = reinterpret_cast<void*>(&uiRunItemEventDefault);
    t.slots[14] = reinterpret_cast<void*>(&uiFileDialogHook);
    t.slots[15] = reinterpret_cast<void*>(&uiGetPageSetting);
    t.slots[16] = reinterpret_cast<void*>(&uiSetPageSetting);
    t.slots[17] = reinterpret_cast<void*>(&uiGetPageSettingText);
    t.slots[18] = reinterpret_cast<void*>(&uiSetPageSettingData);
    t.slots[19] = reinterpret_cast<void*>(&uiGetPageSession);
    t.slots[20] = reinterpret_cast<void*>(&uiRunTriggeredDialog);
    t.slots[21] = reinterpret_cast<void*>(&uiGetPopupFlag);
    t.slots[22] = reinterpret_cast<void*>(&uiAddTextOverride);
    t.slots[23] = reinterpret_cast<void*>(&uiSetTextOverride);
    t.slots[24] = reinterpret_cast<void*>(&uiRemoveTextOverride);
    t.slots[25] = reinterpret_cast<void*>(&uiInsertListEntry);
    t.slots[26] = reinterpret_cast<void*>(&uiChangeListEntry);
    t.slots[27] = reinterpret_cast<void*>(&uiRemoveListEntry);
    t.slots[28] = reinterpret_cast<void*>(&uiSetItemHideCondition);
    t.slots[29] = reinterpret_cast<void*>(&uiSetItemDisableCondition);
    t.slots[30] = reinterpret_cast<void*>(&uiSetItemConditionsTrue);
    t.slots[31] = reinterpret_cast<void*>(&uiCreateAddOnPage);
    t.slots[32] = reinterpret_cast<void*>(&uiCreateAddOnDialog);
    t.slots[33] = reinterpret_cast<void*>(&uiDestroyAddOn);
    t.slots[34] = reinterpret_cast<void*>(&uiGetAddOnSession);
    t.slots[35] = reinterpret_cast<void*>(&uiIsAddOnAttached);
    t.slots[36] = reinterpret_cast<void*>(&uiGetAddOnSettings);
    t.slots[37] = reinterpret_cast<void*>(&uiHideAddOn);
    t.slots[38] = reinterpret_cast<void*>(&uiEnableAddOn);
    t.slots[39] = reinterpret_cast<void*>(&uiRunAddOnDialog);
    t.slots[40] = reinterpret_cast<void*>(&uiGetAddOnPageDescription);
    t.slots[41] = reinterpret_cast<void*>(&uiRegisterItemType);
    t.slots[42] = reinterpret_cast<void*>(&uiUnregisterItemType);
    t.slots[43] = reinterpret_cast<void*>(&uiSkipSheetHeader);
    t.slots[44] = reinterpret_cast<void*>(&uiGetCurrentSettings);
    t.slots[45] = reinterpret_cast<void*>(&uiAllocMultiSelectBuffer);
    t.slots[46] = reinterpret_cast<void*>(&uiFreeMultiSelectBuffer);
    t.slots[47] = reinterpret_cast<void*>(&uiThemePage);
    t.slots[48] = reinterpret_cast<void*>(&uiDrawThemeParentBackground);
    t.slots[49] = reinterpret_cast<void*>(&uiMessageBox);
    t.slots[50] = reinterpret_cast<void*>(&uiIsRightToLeft);
    t.slots[51] = reinterpret_cast<void*>(&uiGetLayoutDirection);
    t.slots[52] = reinterpret_cast<void*>(&uiThemeAddOn);
    t.slots[53] = reinterpret_cast<void*>(&uiDrawAddOnThemeBackground);
    t.slots[54] = reinterpret_cast<void*>(&uiIsAddOnRightToLeft);
    t.slots[55] = reinterpret_cast<void*>(&uiGetAddOnLayoutDirection);
}

ds::UIFuncTable makeTable() {
    ds::UIFuncTable t{};
    putStubs(t);
    putEntries(t);
    return t;
}

ds::UIFuncTable funcTable = makeTable();  // writable: the host writes entries 0-8
ModuleState state;
std::span<const ItemTypeRecord> rows{kItemTypeTable};

void releaseSetup() {
    ReleasePool();
    DeleteTrackedHandles();
    ReleaseItemTypeRegistry();
}

void resetState() {
    state = ModuleState{};
    putStubs(funcTable);
}

bool registerMessages() {
    state.helpMessage = RegisterWindowMessageW(kHelpMessageName);
    state.popupMessage = RegisterWindowMessageW(kPopupMessageName);  // attempted in any case
    return state.helpMessage != 0 && state.popupMessage != 0;
}

// Registers each row's classes in table order; on a refusal unregisters
// the rows done, last first. Answers whether every row registered.
bool registerClasses() {
    const LPCWSTR prefix = ClassPrefix();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].registerClass || rows[i].registerClass(state.instance, prefix)) continue;
        while (i-- > 0)
            if (rows[i].registerClass && rows[i].unregisterClass) rows[i].unregisterClass(state.instance, prefix);
        return false;
    }
    return true;
}

void unregisterClasses() {
    const LPCWSTR prefix = ClassPrefix();
    for (const ItemTypeRecord& row : rows)
        if (row.unregisterClass) row.unregisterClass(state.instance, prefix);
}

bool plainVersionAtLeast395() {
    const DWORD major = state.plainVersion & 0xff, minor = (state.plainVersion >> 8) & 0xff;
    return major == 3 && minor >= 95;
}

BOOL attach(HINSTANCE module) {
    state.instance = module;
    InitTrackedHandles();
    InitItemTypeRegistry();
    InitPool();
    state.plainVersion = GetVersion();
    state.extendedVersion = {};
    state.extendedVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    state.extendedVersionKnown = GetVersionExW(&state.extendedVersion);
    const bool messages = registerMessages();
    state.legacyLook = 1;
    if (!messages || !registerClasses()) {
        releaseSetup();
        resetState();
        return FALSE;
    }
    const bool query = state.extendedVersionKnown || plainVersionAtLeast395();
    state.versionQuery = query ? 1 : 0;
    state.legacyLook = query ? 0 : 1;
    return TRUE;
}

void detach() {
    FreeTrackedHandles();
    ForgetHtmlHelp();  // its library went with the tracked handles
    FreeLegacyColours();  // a look attached outside an own sheet keeps its set to the end
    unregisterClasses();
    releaseSetup();
    resetState();
}

INT classify() {
    if (state.versionQuery == 0) return 1;
    const OSVERSIONINFOW& v = state.extendedVersion;
    if (v.dwMajorVersion == 4) {
        switch (v.dwMinorVersion) {
            case 0:
                return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 2 : v.dwPlatformId == VER_PLATFORM_WIN32_NT ? 5 : 0;
            case 10: return 3;
            case 90: return 4;
            default: return 0;
        }
    }
    if (v.dwMajorVersion == 5) return v.dwMinorVersion == 0 ? 6 : v.dwMinorVersion == 1 ? 7 : 0;
    return 0;
}

}  // namespace

ModuleState& Module() noexcept { return state; }

LPCWSTR ClassPrefix() noexcept {
    if (!state.prefixLoaded) {
        if (LoadStringW(state.instance, kClassPrefixString, state.classPrefix, kClassPrefixLength) <= 0)
            std::copy(std::begin(kFallbackClassPrefix), std::end(kFallbackClassPrefix), state.classPrefix);
        state.prefixLoaded = true;
    }
    return state.classPrefix;
}

INT OsClass() noexcept {
    if (state.osClass == 0) state.osClass = classify();
    return state.osClass;
}

void UseItemTypeRows(std::span<const ItemTypeRecord> table) noexcept {
    rows = table.empty() ? std::span<const ItemTypeRecord>(kItemTypeTable) : table;
}

ds::UIFuncTable* UIFuncTable() noexcept { return &funcTable; }

}  // namespace uic

extern "C" BOOL uiDllEntry(HINSTANCE module, DWORD reason, LPVOID) noexcept {
    if (reason == DLL_PROCESS_ATTACH) return uic::attach(module);
    if (reason == DLL_PROCESS_DETACH) uic::detach();
    return TRUE;
}

extern "C" ds::UIFuncTable* GetUIFuncTable() noexcept { return uic::UIFuncTable(); }

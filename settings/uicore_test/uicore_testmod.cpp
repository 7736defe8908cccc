// DXUICORE.DLL: the UI control core's binding surface for the tests. Entries
// 0-8 hold the core's host-slot stubs (0, entry 4: 1) until the host writes
// its callbacks in; the entries the services table forwards to answer a
// value made of their arguments, so a test sees what arrived; entry 10
// builds a sheet of two fixture pages (fixture_pages.cpp).
#include <dx/module.h>
#include "settings/ui_func_table.h"
#include <controls/item_records.h>
#include "uicore_test/fixture_pages.h"

namespace {

using Word = UINT_PTR;

Word stubZero() noexcept { return 0; }
Word stubOne() noexcept { return 1; }

// entry 9: services, six page values, three zeros; recorded. Typed as the
// core's entry, since the services table calls it by that type.
LONG addPages(const ds::DriverServicesTable* services, void* session, const uic::AddedPageList* pages,
              LONG_PTR keepsNumber, HINSTANCE module, HINSTANCE resources, DLGPROC moduleProc,
              LPFNPSPCALLBACKW callback, BYTE* settings, BYTE* defaults) noexcept {
    ds::test::UiCoreSheetRecord* r = uicore::sheetRecord();
    ++r->addPagesCalls;
    const Word args[] = {reinterpret_cast<Word>(services), reinterpret_cast<Word>(session),
                         reinterpret_cast<Word>(pages), static_cast<Word>(keepsNumber),
                         reinterpret_cast<Word>(module), reinterpret_cast<Word>(resources),
                         reinterpret_cast<Word>(moduleProc), reinterpret_cast<Word>(callback),
                         reinterpret_cast<Word>(settings), reinterpret_cast<Word>(defaults)};
    for (int i = 0; i < 10; ++i) r->addPagesArgs[i] = args[i];
    if (args[7] | args[8] | args[9]) return 0;
    return static_cast<LONG>(args[0] ^ (args[1] + 2 * args[2] + 3 * args[3] + 4 * args[4] + 5 * args[5] + 6 * args[6]));
}
Word handleWord(HWND window) { return reinterpret_cast<Word>(window); }
// entries 15 and 17: window, SettingCode, copy selector.
LONG pageSetting(HWND window, LONG code, LONG copy) noexcept {
    return static_cast<LONG>(handleWord(window) * 1000000 + static_cast<Word>(code) * 10 + static_cast<Word>(copy));
}
BYTE* pageSettingText(HWND window, LONG code, LONG copy) noexcept {
    return reinterpret_cast<BYTE*>(static_cast<Word>(pageSetting(window, code, copy)));
}
// entry 18: window, SettingCode, source, byte count, copy selector.
BYTE* pageSettingData(HWND window, LONG code, const void* source, DWORD bytes, LONG copy) noexcept {
    return reinterpret_cast<BYTE*>(handleWord(window) + static_cast<Word>(code) + reinterpret_cast<Word>(source) +
                                   bytes * 100 + static_cast<Word>(copy) * 10000);
}
// entries 31, 32: services and four values.
Word createAddOn(Word services, Word a, Word b, Word c, Word d) noexcept { return services ^ (a + b + c + d); }
// entry 39: services, language, template, owner, procedure, page
// description; recorded, and refused as the real core refuses a template
// the language library lacks.
Word runAddOnDialog(Word services, Word a, Word b, Word c, Word d, Word e) noexcept {
    ds::test::UiCoreSheetRecord* r = uicore::sheetRecord();
    ++r->addOnDialogCalls;
    const Word args[] = {services, a, b, c, d, e};
    for (int i = 0; i < 6; ++i) r->addOnDialogArgs[i] = args[i];
    return 0;
}
// entries 33-37, 40, 43, 44, 52, 54, 55: one value.
Word oneValue(Word a) noexcept { return a + 1; }

ds::UIFuncTable makeTable() {
    ds::UIFuncTable t{};
    for (int i = 0; i < ds::kUIHostCallbackSlots; ++i) t.slots[i] = reinterpret_cast<void*>(i == 4 ? stubOne : stubZero);
    t.slots[9] = reinterpret_cast<void*>(addPages);
    t.slots[10] = reinterpret_cast<void*>(uicore::createPropertySheet);
    t.slots[15] = reinterpret_cast<void*>(static_cast<uic::GetPageSettingFn>(pageSetting));
    t.slots[17] = reinterpret_cast<void*>(static_cast<uic::GetPageSettingTextFn>(pageSettingText));
    t.slots[18] = reinterpret_cast<void*>(static_cast<uic::SetPageSettingDataFn>(pageSettingData));
    t.slots[31] = t.slots[32] = reinterpret_cast<void*>(createAddOn);
    t.slots[39] = reinterpret_cast<void*>(runAddOnDialog);
    for (int i : {33, 34, 35, 36, 37, 40, 43, 44, 52, 54, 55}) t.slots[i] = reinterpret_cast<void*>(oneValue);
    return t;
}

ds::UIFuncTable table = makeTable();  // writable: the host overwrites entries 0-8

ds::UIFuncTable* getUIFuncTable() noexcept { return &table; }

ds::test::UiCoreSheetRecord* sheetRecord() noexcept { return uicore::sheetRecord(); }

// A test chooses whether the core has a sheet entry and starts a fresh record.
void reset(BOOL withSheetEntry) noexcept {
    uicore::resetRecord();
    table.slots[10] = withSheetEntry ? reinterpret_cast<void*>(uicore::createPropertySheet) : nullptr;
}

BOOL entryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

const dx::ModuleExport kExports[] = {
    {"GetUIFuncTable", 2, reinterpret_cast<void*>(&getUIFuncTable)},
    {"dxuiReset", 0, reinterpret_cast<void*>(&reset)},
    {"dxuiSetCloseHook", 0, reinterpret_cast<void*>(&uicore::setCloseHook)},
    {"dxuiSheetRecord", 0, reinterpret_cast<void*>(&sheetRecord)},
};

}  // namespace

DX_MODULE("DXUICORE.DLL", entryPoint, "entryPoint", kExports);

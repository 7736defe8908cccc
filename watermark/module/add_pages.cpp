// The two entries that hand the editor to the host: add pages (the page of
// the printing preferences) and the command entry (the editor as a dialog,
// or removing a watermark).
#include "module/module_entries.h"
#include "module/page_descriptions.h"
#include "module/page_proc.h"
#include "params/module_state.h"
#include "store/record_text.h"
#include "store/watermark_store.h"

#include <controls/item_records.h>
#include <settings/services_table.h>
#include <watermark/watermark_module.h>

namespace wm {
namespace {

constexpr UINT kPageNumberString = 19052;
constexpr UINT kDialogModeString = 19058;

using Word = UINT_PTR;
using AddPagesFn = Word (*)(const ds::HostObject*, Word, Word, Word, Word, Word, Word, Word, Word, Word) noexcept;
using RunDialogFn = Word (*)(const ds::HostObject*, Word, Word, Word, Word, Word) noexcept;

template <class Fn>
Fn service(const ds::HostObject* host, ds::ServicesSlot slot) {
    const auto* table = host ? static_cast<const ds::DriverServicesTable*>(host->pServicesTable) : nullptr;
    return table ? reinterpret_cast<Fn>(table->at(slot)) : nullptr;
}

template <class T>
Word word(T value) {
    return reinterpret_cast<Word>(value);
}

LONG languageNumber(HINSTANCE language, UINT id) { return wmParseNumber(wmLoadString(language, id, 0)); }


// The editor as a dialog of `templateId` through the host's add-on dialog slot.
LONG_PTR runDialog(HWND owner, const ds::HostObject* host, LONG templateId, const uic::PageDescription& page) {
    RunDialogFn run = service<RunDialogFn>(host, ds::ServicesSlot::piRunAddOnDialog);
    if (run == nullptr) return 0;
    return static_cast<LONG_PTR>(run(host, word(wmSheetLanguage(host)), static_cast<Word>(templateId), word(owner),
                                     word(&wmPageDialogProc), word(&page)));
}

}  // namespace

LONG wmAddPropertyPage(const ds::HostObject* host, void* session, BYTE* working) noexcept {
    if (host == nullptr) return 0;
    wmSetLanguage(host->hLangModule);
    watermarkPage().pageNumber = languageNumber(wmLanguage(), kPageNumberString);
    // A damaged file is kept aside and the page opens on an empty list: the
    // seeds would otherwise take the place of what the user had stored.
    if (!wmKeepDamagedFileAside(host)) wmSeedDefaults(host, working);
    if (languageNumber(wmLanguage(), kDialogModeString) != 0) return 0;
    AddPagesFn add = service<AddPagesFn>(host, ds::ServicesSlot::piAddPages);
    if (add == nullptr) return 0;
    static ds::PageList list{};
    list = ds::PageList{1, &watermarkPage(), 0, 0, 0, 0, 0};
    add(host, word(session), word(&list), 0, word(wmInstance()), word(wmLanguage()), word(&wmPageDialogProc), 0, 0, 0);
    return 1;
}

LONG_PTR wmExecuteCommand(HWND owner, const ds::HostObject* host, void* /*session*/, DWORD moduleId,
                          DWORD command) noexcept {
    if (moduleId != kWatermarkModuleId || languageNumber(wmSheetLanguage(host), kDialogModeString) != 1) return 0;
    const WORD action = LOWORD(command);
    const WORD item = HIWORD(command);
    if (action == 0 && item != 0) return runDialog(owner, host, kEditDialogTemplate, editDialog());
    if (action == 1) return runDialog(owner, host, kNewDialogTemplate, newDialog());
    if (action == 2 && item != 0) return wmRemoveItem(item, host, owner, nullptr);
    return 0;
}

}  // namespace wm

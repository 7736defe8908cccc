// The host's triggered dialogs, at most one per call, and its condition
// messages.
#include "controls/dialog_templates.h"
#include "controls/item_engine.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"

#include <win/resources.h>
#include <win/user.h>
#include <win/user_dialogs.h>

namespace uic {
namespace {

// Walks the host's trigger and message lists in order, acts on the first entry whose condition
// holds, and stops there. A trigger leads to a modal dialog, whose template is loaded, shown and
// freed through the replaceable functions held here. A message leads to a message box, and the
// button pressed is the answer.
DialogRunner runner{&loadDialogTemplateCopy, &freeDialogTemplateCopy, &triggeredDialogProc};

void runDialog(PageData* d, const PageDescription& trigger) {
    const DLGTEMPLATE* prepared = runner.loadTemplate ? runner.loadTemplate(d, trigger.templateId) : nullptr;
    if (prepared == nullptr) return;
    if (runner.dialogProc)
        DialogBoxIndirectParamW(d->resourceInstance, prepared, d->owner, runner.dialogProc,
                                reinterpret_cast<LPARAM>(&trigger));
    // DialogBoxIndirectParamW returns after the dialog has closed, so the template is no longer in
    // use here.
    if (runner.freeTemplate) runner.freeTemplate(prepared);
}

}  // namespace

void setDialogRunner(const DialogRunner& r) noexcept { runner = r; }
const DialogRunner& dialogRunner() noexcept { return runner; }

void runTriggeredDialog(PageData* d) noexcept {
    const ds::DialogTriggerList* list = d ? dialogTriggers(d) : nullptr;
    if (list == nullptr || list->triggers == nullptr) return;
    for (DWORD i = 0; i < list->triggerCount; ++i) {
        const PageDescription& trigger = list->triggers[i];
        // evalItemCondition counts null as true, so without the null test a trigger lacking a
        // condition would open and block the later ones.
        if (trigger.condition == nullptr || !evalItemCondition(trigger.condition, d)) continue;
        settleCopies(d);
        runDialog(d, trigger);
        return;
    }
}

INT conditionMessage(PageData* d, int list, int flag) noexcept {
    const ds::ConditionMessageList* messages = d && list >= 1 && list <= 3 ? conditionMessages(d, list) : nullptr;
    for (DWORD i = 0; messages && messages->entries && i < messages->count; ++i) {
        const ds::ConditionMessage& entry = messages->entries[i];
        if (entry.condition == nullptr || !evalItemCondition(entry.condition, d)) continue;
        LPCWSTR text = lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(entry.textId), 1);
        LPCWSTR caption =
            lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(entry.captionId), 2);
        const UINT type = entry.flags | (list == 1 ? MB_OKCANCEL : 0);
        return MessageBoxW(d->owner, text, caption, type);
    }
    // With no message due, flag picks the answer a button would have given: for list 1 a nonzero
    // flag gives 1 (IDOK) and 0 gives 2 (IDCANCEL); otherwise the two are swapped.
    if (list == 1) return flag ? 1 : 2;
    return flag ? 2 : 1;
}

}  // namespace uic

// A return of 1 says that the window has page data, not that a dialog opened.
extern "C" LONG uiRunTriggeredDialog(HWND window) noexcept {
    uic::PageData* d = uic::sheetPageData(window);
    if (d == nullptr) return 0;
    uic::runTriggeredDialog(d);
    return 1;
}

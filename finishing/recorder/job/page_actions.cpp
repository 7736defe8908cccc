// The page action walker.
#include "job/page_actions.h"

#include "job/pdev_access.h"

#include <settings/host_object.h>

namespace jf {
namespace {

// An add-on module's page hook (its function table's template-call entry).
using ModulePageHookFn = LONG (*)(const ds::HostObject* host, void* pdev, BYTE* settings, DWORD value, DWORD moduleId,
                                  DWORD argument, LONG pageCount, BYTE* devmodeBlock, BYTE* printerBlock) noexcept;
// The host object's model action.
using ModelActionFn = void (*)(const ds::HostObject* host, void* pdev, BYTE* settings, DWORD code, DWORD flag,
                               LONG pageCount) noexcept;

// Tells runPageActions which sub-list of a condition to enter. A generator without the rule slot
// counts as false, so the walk then takes elseList. The rule gets the live settings and the second
// copy, which is null when iSecondCopyOffset is 0.
bool holds(pscore::PdlPdevPrefix& p, const ds::PageActionCondition& condition) {
    auto eval = generatorSlotAs<pscore::PdlEvalRuleFn>(p.pHostObject, pscore::kSlotEvalRule);
    return eval != nullptr && eval(p.pHostObject, condition.rule, p.pDevmode, secondSettings(p), p.iPageCount) != 0;
}

// The first module whose table carries the id; its hook only when filled.
void callModule(pscore::PdlPdevPrefix& p, const ds::PageActionModuleCall& call) {
    for (const ds::ModuleEntry& entry : ds::hostModules(*p.pHostObject)) {
        if (entry.pFuncTable == nullptr || entry.pFuncTable->iModuleId != call.moduleId) continue;
        void* templateCall = ds::moduleEntry(entry.pFuncTable, &ds::ModuleFuncTable::pfnTemplateCall);
        // Both offsets become pointers into the live settings below, so each must lie under
        // iSettingsSize. On a failed test the call is dropped, and no later module with the same
        // id is tried.
        if (templateCall == nullptr || entry.iDevmodeOffset >= p.iSettingsSize ||
            entry.iPrinterOffset >= p.iSettingsSize)
            return;
        auto hook = reinterpret_cast<ModulePageHookFn>(templateCall);
        hook(p.pHostObject, &p, p.pDevmode, call.value, call.moduleId, call.argument, p.iPageCount,
             p.pDevmode + entry.iDevmodeOffset, p.pDevmode + entry.iPrinterOffset);
        return;
    }
}

void modelAction(pscore::PdlPdevPrefix& p, const ds::PageActionModelAction& action) {
    if (p.pHostObject->pfnModelAction == nullptr) return;
    auto act = reinterpret_cast<ModelActionFn>(p.pHostObject->pfnModelAction);
    act(p.pHostObject, &p, p.pDevmode, action.code, action.flag, p.iPageCount);
}

}  // namespace

void runPageActions(pscore::PdlPdevPrefix& p, const ds::PageActionItem* list) noexcept {
    if (p.pHostObject == nullptr || p.pDevmode == nullptr) return;
    // A stack of the condition items themselves, not of their successors; kActionReturn pops one
    // and goes on at the item after it.
    const ds::PageActionItem* entered[kActionNesting];
    int depth = 0;
    const ds::PageActionItem* item = list;
    // Conditions, returns and passed-over items count as steps too, so a loop that never nests
    // still ends after 4096 items.
    for (int step = 0; item != nullptr && step < kActionSteps; ++step) {
        const void* operand = item->operand;
        switch (item->type) {
        // Ends the whole walk even inside a sub-list, whereas kActionReturn leaves one level and
        // ends the walk only at the outermost one.
        case kActionEnd: return;
        case kActionReturn:
            if (depth == 0) return;
            item = entered[--depth] + 1;
            continue;
        case kActionCondition: {
            if (operand == nullptr) break;
            const auto& condition = *static_cast<const ds::PageActionCondition*>(operand);
            const ds::PageActionItem* chosen = holds(p, condition) ? condition.thenList : condition.elseList;
            if (chosen == nullptr) break;
            // With 64 conditions already entered, the next one that has a list to enter stops the
            // whole walk instead of being skipped.
            if (depth == kActionNesting) return;
            entered[depth++] = item;
            item = chosen;
            // Skips the ++item below, since item already points at the sub-list's first entry.
            continue;
        }
        case kActionModuleCall:
            if (operand != nullptr) callModule(p, *static_cast<const ds::PageActionModuleCall*>(operand));
            break;
        case kActionModelAction:
            if (operand != nullptr) modelAction(p, *static_cast<const ds::PageActionModelAction*>(operand));
            break;
        default: break;
        }
        ++item;
    }
}

}  // namespace jf

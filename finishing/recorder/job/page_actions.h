// The page action lists a FinishingModelTable may name: run when a recorded
// page is opened and when it ends, they evaluate conditions, call an add-on
// module's page hook or trigger a model action.
#pragma once

#include <pscore/pdev_prefix.h>
#include <settings/finishing_model.h>

namespace jf {

// Action item types; any other type is passed over.
enum PageActionType : DWORD {
    kActionReturn = 0,  // end of a sub-list: on after the condition that entered it
    kActionEnd = 1,
    kActionCondition = 2,
    kActionModuleCall = 4,
    kActionModelAction = 12,
};

// Model data may nest or loop: a walk enters at most this many conditions
// at once and takes at most this many items.
inline constexpr int kActionNesting = 64;
inline constexpr int kActionSteps = 4096;

// Walks a list (null: nothing) over the PDEV's live settings. Conditions
// are evaluated by the generator's rule slot.
void runPageActions(pscore::PdlPdevPrefix& pdev, const ds::PageActionItem* list) noexcept;

}  // namespace jf

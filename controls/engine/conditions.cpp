// Conditions of items, triggers and messages, asked of the host's rule
// interpreter over the sheet's two copies, and the page show test on the
// host's working copy.
#include "controls/item_engine.h"
#include "controls/sheet_services.h"

#include <settings/services_slots.h>

namespace uic {

BOOL evalItemCondition(ConditionWord condition, PageData* d) noexcept {
    if (condition == nullptr || condition == kAlways) return TRUE;
    return evalRule(d, condition) != 0 ? TRUE : FALSE;
}

BOOL evalWorkingCondition(const ds::DriverServicesTable* services, void* session,
                          const ds::RuleProgram* program) noexcept {
    using ds::ServicesSlot;
    if (services == nullptr || session == nullptr) return FALSE;
    auto rule = reinterpret_cast<ds::EvalRuleFn>(services->at(ServicesSlot::dsEvalRule));
    auto host = reinterpret_cast<const ds::HostObject* (*)(void*) noexcept>(services->at(ServicesSlot::piGetHostObject));
    auto working = reinterpret_cast<BYTE* (*)(void*) noexcept>(services->at(ServicesSlot::piGetWorkingSettings));
    if (rule == nullptr) return FALSE;
    BYTE* copy = working ? working(session) : nullptr;
    return rule(host ? host(session) : nullptr, program, copy, copy, 0) != 0 ? TRUE : FALSE;
}

}  // namespace uic

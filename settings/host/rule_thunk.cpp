// Rules evaluated through slot 1 of the HostObject's services table: a
// table that holds another evaluator there is heard wherever the settings
// core evaluates a rule; without a table (the rendering half) the
// interpreter answers.
#include "settings/services_table.h"

extern "C" LONG dsRuleThunk(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                            LONG callerValue) noexcept {
    const auto* table = host ? static_cast<const ds::DriverServicesTable*>(host->pServicesTable) : nullptr;
    void* slot = table ? table->at(ds::ServicesSlot::dsEvalRule) : nullptr;
    if (slot == nullptr) return dsEvalRule(host, program, first, second, callerValue);
    return reinterpret_cast<ds::EvalRuleFn>(slot)(host, program, first, second, callerValue);
}

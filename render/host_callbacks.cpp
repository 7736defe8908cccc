// The callback slots of the rendering build: the settings core's functions,
// compiled into this library, with rules evaluated by the generator.
#include "host_objects.h"
#include "pdl_table.h"
#include "render_queries.h"
#include "user_paper_slots.h"

#include <settings/mapping.h>
#include <settings/rule_interpreter.h>
#include <settings/services_slots.h>
#include <settings/settings_callbacks.h>

namespace rk {
namespace {

// Wherever the settings core evaluates a RuleProgram in this half, the
// generator's evaluator (slot 29) answers; without it, the settings core's own.
LONG hostRuleThunk(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                   LONG callerValue) noexcept {
    if (auto eval = slotAs<PdlEvalRuleFn>(host->pPdlFuncTable, kSlotEvalRule))
        return eval(host, program, first, second, callerValue);
    const ds::BufferLayout layout = ds::hostBufferLayout(*host);
    return ds::evalRule(program, ds::SettingsView(first, layout), ds::SettingsView(second, layout), callerValue);
}

template <class F>
ds::HostCallback callback(F f) {
    return reinterpret_cast<ds::HostCallback>(f);
}

}  // namespace

void installRenderingSlots(ds::HostObject& h) noexcept {
    h.pfnRuleOverride = hostRuleThunk;
    // The settings core's slots, as both halves fill them; then this half's own.
    dsInstallSettingsCallbacks(&h);
    installUserPaperSlots(h);
    h.pfnReloadFromPrinter = nullptr;
    h.pfnUiCommand = nullptr;
    h.pfnAddPagesHook = callback(piAddPagesHook);
    h.pfnClosePagesHook = callback(piClosePagesHook);
    h.pfnModelAction = callback(hostModelAction);
    h.pfnBlitHook = callback(hostBlitHook);
    h.pfnModelQuery = nullptr;
    h.pfnRenderQuery = callback(hostRenderQuery);
    dsPublicToPrivate(&h, h.pDefaults);
    h.pfnAddDataFile = nullptr;
    h.pfnRegisterDataFile = nullptr;
}

}  // namespace rk

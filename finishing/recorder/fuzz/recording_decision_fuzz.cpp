// Feeds settings of any value to the recording decision, on a model's
// defaults in the rendering half's layout with the shipped finishing table:
// the first byte chooses the model, then each record of six bytes {u16
// offset, u32 value} writes the value into the settings buffer (records
// that would reach past it are skipped).
#include "job/build_config.h"

#include <pscore/pdl_slots.h>
#include <settings/finishing_model.h>
#include <settings/model.h>
#include <settings/rule_interpreter.h>
#include <settingstest/devmode_test_support.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

LONG evalRule(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
              LONG callerValue) noexcept {
    const ds::BufferLayout layout = ds::hostBufferLayout(*host);
    return ds::evalRule(program, ds::SettingsView(first, layout), ds::SettingsView(second, layout), callerValue);
}

const std::array<PFN, pscore::kPdlSlotCount> kGenerator = [] {
    std::array<PFN, pscore::kPdlSlotCount> t{};
    t[pscore::kSlotEvalRule] = reinterpret_cast<PFN>(&evalRule);
    return t;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const INT model = static_cast<INT>(data[0] % ds::kModelCount);
    ds::test::DefaultsHost test(model, false);
    ds::HostObject& host = test.host();
    host.pfnGetSettingCode = dsGetSettingCode;
    host.pfnGetModelField = dsGetModelField;
    host.pFinishingModel = &ds::kFinishingModelTable;
    host.pPdlFuncTable = const_cast<PFN*>(kGenerator.data());
    std::vector<BYTE> settings = test.copy();
    for (size_t at = 1; at + 6 <= size; at += 6) {
        uint16_t offset;
        std::memcpy(&offset, data + at, sizeof offset);
        if (size_t{offset} + 4 <= settings.size()) std::memcpy(settings.data() + offset, data + at + 2, 4);
    }
    journal::JobFinishingConfig config;
    DWORD embeddingOverride = 0;
    jfBuildConfig(&host, settings.data(), &config, &embeddingOverride);
    return 0;
}

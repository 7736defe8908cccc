// Tests' HostObject of the interface half: a model's layout with the
// watermark module's DEVMODE block (0xb40 / 0x1074 / 0x14cc), filled with the
// model's defaults.
#pragma once

#include "settings/defaults.h"
#include "settingstest/test_host.h"

#include <gtest/gtest.h>

namespace ds::test {

namespace interface_host {
constexpr ModuleFuncTable watermarkTable() {
    ModuleFuncTable t{};
    t.iTag = 0x4d3;
    t.iModuleId = 6969;
    t.iDevmodeBlockSize = 28;
    return t;
}
inline constexpr ModuleFuncTable kWatermark = watermarkTable();
inline INT noString(HMODULE, UINT, LPWSTR, INT) noexcept { return 0; }
inline INT noCountry(LPWSTR, INT) noexcept { return 0; }
inline constexpr DefaultsServices kNoStrings = {noString, noCountry};
}  // namespace interface_host

class InterfaceHost {
public:
    explicit InterfaceHost(INT model, DWORD osVersion = 0x501, const ModelRecord* record = nullptr)
        : host_(model, {&interface_host::kWatermark}, osVersion, record) {
        EXPECT_TRUE(setDefaults(host_.host(), model, interface_host::kNoStrings));
    }
    HostObject& host() { return host_.host(); }

private:
    TestHost host_;
};

}  // namespace ds::test

// Test HostObjects with their defaults filled, fake language strings
// ("P" + string id) and the watermark module's table.
#pragma once

#include "settings/defaults.h"
#include "settings/model_services.h"
#include "settings/setting_codes.h"
#include "settingstest/test_host.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ds::test {

inline INT fakeLoadString(HMODULE, UINT id, LPWSTR buffer, INT max) noexcept {
    const std::string digits = std::to_string(id);
    const std::u16string text = u"P" + std::u16string(digits.begin(), digits.end());
    if (max <= 0) return 0;
    const INT n = std::min<INT>(static_cast<INT>(text.size()), max - 1);
    for (INT i = 0; i < n; ++i) buffer[i] = text[static_cast<std::size_t>(i)];
    buffer[n] = 0;
    return n;
}
inline INT metricCountry(LPWSTR buffer, INT) noexcept {
    buffer[0] = u'3';
    buffer[1] = u'4';
    buffer[2] = 0;
    return 2;
}
inline const DefaultsServices kFakeStrings{fakeLoadString, metricCountry};

inline const BYTE kWatermarkImage[28] = {};
inline ModuleFuncTable makeWatermarkTable() {
    ModuleFuncTable t{};
    t.iTag = 0x4d3;
    t.iSize = sizeof t;
    t.iModuleId = 6969;
    t.iDevmodeBlockSize = 28;
    t.pDevmodeImage = kWatermarkImage;
    return t;
}
inline const ModuleFuncTable kWatermarkTable = makeWatermarkTable();

// A HostObject of the model, with the watermark module (the interface half)
// or without it (the rendering half), its defaults set.
class DefaultsHost : public TestHost {
public:
    explicit DefaultsHost(INT model, bool withWatermark = true)
        : TestHost(model, withWatermark ? std::vector<const ModuleFuncTable*>{&kWatermarkTable}
                                        : std::vector<const ModuleFuncTable*>{}) {
        setStringServices(&kFakeStrings);
        setDefaults(host(), model, kFakeStrings);
    }
    // A scratch buffer holding a copy of the defaults.
    std::vector<BYTE> copy() { return std::vector<BYTE>(defaults(), defaults() + host().iSettingsSize); }
    SettingsView viewOf(std::vector<BYTE>& b) { return hostView(host(), b.data()); }
};

// A fuzz input read as an application's DEVMODE: the caller's promise is
// that dmSize + dmDriverExtra bytes are readable, so short input is padded
// with zeros up to the header and then up to the sizes it states.
inline std::vector<BYTE> applicationDevmodeOf(const BYTE* data, std::size_t size) {
    std::vector<BYTE> devmode(data, data + size);
    devmode.resize(std::max<std::size_t>(devmode.size(), 72));
    WORD dmSize, dmDriverExtra;
    std::memcpy(&dmSize, devmode.data() + 68, 2);
    std::memcpy(&dmDriverExtra, devmode.data() + 70, 2);
    devmode.resize(std::max<std::size_t>(devmode.size(), std::size_t{dmSize} + dmDriverExtra));
    return devmode;
}

}  // namespace ds::test

// Feeds an application's DEVMODE of any dmSize, dmDriverExtra and private
// block to the merge and the validation that follows, on a model's defaults:
// the first byte chooses the model and whether the interface half's add-on
// block is there, the rest is the DEVMODE.
#include "settingstest/devmode_test_support.h"
#include "settings/merge.h"
#include "settings/model.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const INT model = static_cast<INT>(data[0] % ds::kModelCount);
    ds::test::DefaultsHost host(model, (data[0] & 0x80) != 0);
    const std::vector<BYTE> devmode = ds::test::applicationDevmodeOf(data + 1, size - 1);
    std::vector<BYTE> buffer = host.copy();
    ds::SettingsView view = host.viewOf(buffer);
    ds::mergeDevmode(host.host(), view, devmode.data());
    ds::validatePublicFields(host.host(), view);
    return 0;
}

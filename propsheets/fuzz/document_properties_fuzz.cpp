// Feeds an application's DEVMODE of any size and content to document
// properties without pages (DM_IN_BUFFER | DM_COPY): the input copy, the
// merge and the copy out. The first byte chooses the model, the rest is the
// DEVMODE; the output must hold exactly the DEVMODE part.
#include "propsheets/property_sheets.h"

#include <settingstest/devmode_test_support.h>
#include <settings/mapping.h>
#include <settings/merge.h>
#include <settings/settings_callbacks.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    ds::test::DefaultsHost host(static_cast<INT>(data[0] % ds::kModelCount));
    ds::HostObject& h = host.host();
    h.pfnMergeDevmode = reinterpret_cast<ds::HostCallback>(dsMergeDevmode);
    h.pfnPublicToPrivate = reinterpret_cast<ds::HostCallback>(dsPublicToPrivate);
    h.pfnPrivateToPublic = reinterpret_cast<ds::HostCallback>(dsPrivateToPublic);
    const std::vector<BYTE> devmode = ds::test::applicationDevmodeOf(data + 1, size - 1);
    std::vector<BYTE> out(h.iPrinterBlockOffset + 1, 0xcc);
    const SHORT answer = piRunPropertySheet(&h, nullptr, nullptr, u"Office", reinterpret_cast<DEVMODEW*>(out.data()),
                                            h.iPrinterBlockOffset, reinterpret_cast<const DEVMODEW*>(devmode.data()),
                                            DM_IN_BUFFER | DM_COPY, nullptr, nullptr, 0, 0, 0, 0);
    if (answer != 1 || out.back() != 0xcc) std::abort();
    return 0;
}

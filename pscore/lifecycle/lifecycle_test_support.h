// A rendering-half host object for the PDEV tests: the model's defaults and
// the settings core's callbacks in the slots the rendering host fills.
#pragma once

#include <finishing/private_heap.h>
#include "lifecycle/pdl_lifecycle.h"
#include "lifecycle/pdev_services.h"

#include <settingstest/devmode_test_support.h>
#include <settings/mapping.h>
#include <settings/merge.h>
#include <settings/model.h>
#include <settings/printer_settings.h>
#include <settings/setting_codes.h>

#include <cstring>
#include <vector>

namespace pscore::test {

// The parts a PDEV test runs without: no graphics, font or template state is
// made or freed, no device fonts are counted, the page counters and the page
// start stay as the record has them.
namespace no_parts {
inline BOOL create(PdlPdev*) noexcept { return TRUE; }
inline void release(PdlPdev*) noexcept {}
inline LONG noFonts(PdlPdev*, DWORD) noexcept { return 0; }
inline void noTakeOver(PdlPdev*, PdlPdev*) noexcept {}
inline BOOL noReset(PdlPdev*, const PdlPdev*) noexcept { return TRUE; }
}  // namespace no_parts

inline PdevLifecycleServices noParts() {
    using namespace no_parts;
    return PdevLifecycleServices{create,  release, create, release, noFonts, release,
                                 noTakeOver, release, create, release, noReset, release};
}

class RenderHost : public ds::test::DefaultsHost {
public:
    explicit RenderHost(INT model) : DefaultsHost(model, false) {
        ds::HostObject& h = host();
        h.pfnGetModelField = dsGetModelField;
        h.pfnGetSettingCode = dsGetSettingCode;
        h.pfnMergeDevmode = reinterpret_cast<ds::HostCallback>(&dsMergeDevmode);
        h.pfnPublicToPrivate = reinterpret_cast<ds::HostCallback>(&dsPublicToPrivate);
        h.pfnPrivateToPublic = reinterpret_cast<ds::HostCallback>(&dsPrivateToPublic);
        dsPublicToPrivate(&h, h.pDefaults);
    }
    // An application DEVMODE: this driver's own, a copy of the defaults.
    std::vector<BYTE> devmode() { return std::vector<BYTE>(defaults(), defaults() + host().iPrinterBlockOffset); }
};

// What GDI hands DrvEnablePDEV and gets back.
struct EnableCall {
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
    HSURF patterns[4] = {};
    HANDLE printer = reinterpret_cast<HANDLE>(0x1234);

    PdlPdev* enable(ds::HostObject& host, const BYTE* devmode = nullptr, ULONG gdiSize = sizeof(GDIINFO),
                    ULONG devSize = sizeof(DEVINFO)) {
        for (HSURF& p : patterns) p = reinterpret_cast<HSURF>(0x99);
        DHPDEV pdev = pdlEnablePDEV(&host, reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(devmode)), nullptr, 4, patterns,
                                    gdiSize, reinterpret_cast<ULONG*>(&gdiInfo), devSize, &devInfo, nullptr, nullptr,
                                    printer);
        return pdevOf(pdev);
    }
};

template <class T>
void putField(std::vector<BYTE>& dm, DWORD code, T value) {
    std::memcpy(dm.data() + (code & 0x3fff), &value, sizeof value);
}

}  // namespace pscore::test

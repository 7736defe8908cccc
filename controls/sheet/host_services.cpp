// The DriverServicesTable slots the core uses, one small operation each.
// A slot the host's table lacks, or a sheet without a table, answers the
// slot's default. Slots are called through their own function types.
#include "controls/page_data.h"

namespace uic {
namespace {

using ds::ServicesSlot;

template <class Fn>
Fn slot(const PageData* d, ServicesSlot which) {
    return d && d->services ? reinterpret_cast<Fn>(d->services->at(which)) : nullptr;
}

template <class R>
R sessionValue(const PageData* d, ServicesSlot which, R fallback) {
    auto fn = slot<R (*)(void*) noexcept>(d, which);
    return fn ? fn(d->session) : fallback;
}

}  // namespace

const ds::HostObject* hostObject(const PageData* d) noexcept {
    return sessionValue<const ds::HostObject*>(d, ServicesSlot::piGetHostObject, nullptr);
}
DWORD devmodeSize(const PageData* d) noexcept { return sessionValue<DWORD>(d, ServicesSlot::piGetDevmodeSize, 0); }
DWORD systemBlockOffset(const PageData* d) noexcept {
    return sessionValue<DWORD>(d, ServicesSlot::piGetSystemBlockOffset, 0);
}
DWORD settingsSize(const PageData* d) noexcept { return sessionValue<DWORD>(d, ServicesSlot::piGetSettingsSize, 0); }
DWORD printerBlockBase(const PageData* d) noexcept {
    return sessionValue<DWORD>(d, ServicesSlot::piGetPrinterBlockBase, 0);
}
DWORD systemBlockBase(const PageData* d) noexcept { return sessionValue<DWORD>(d, ServicesSlot::dsGetField24, 0); }
BYTE* workingSettings(const PageData* d) noexcept {
    return sessionValue<BYTE*>(d, ServicesSlot::piGetWorkingSettings, nullptr);
}
BYTE* defaultsCopy(const PageData* d) noexcept { return sessionValue<BYTE*>(d, ServicesSlot::piGetDefaultsCopy, nullptr); }
LONG isDocumentSheet(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsDocumentSheet, 0); }
LONG isDeviceSheet(const PageData* d) noexcept { return sessionValue<LONG>(d, ServicesSlot::piIsDeviceSheet, 0); }

// Without a table a feature counts as there (slot 9) and its option as 0.
LONG queryFeature(PageData* d, LONG code, LONG* out) noexcept {
    using Fn = LONG (*)(const ds::HostObject*, BYTE*, LONG, LONG*) noexcept;
    auto fn = slot<Fn>(d, ServicesSlot::piQueryFeature);
    return fn ? fn(hostObject(d), currentCopy(d), code, out) : 1;
}
LONG queryFeatureOption(PageData* d, LONG code, LONG fallback) noexcept {
    using Fn = LONG (*)(const ds::HostObject*, BYTE*, LONG, LONG) noexcept;
    auto fn = slot<Fn>(d, ServicesSlot::piQueryFeatureOption);
    return fn ? fn(hostObject(d), currentCopy(d), code, fallback) : 0;
}

}  // namespace uic

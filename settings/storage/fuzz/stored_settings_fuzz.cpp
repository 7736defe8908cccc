// Feeds damaged stored settings to the load a sheet and a job start from:
// the first byte chooses what is stored (bit 0 printer data "PrinterData",
// bit 1 the printer's DEVMODE), the next two an offset, and the rest is
// written over the model's defaults there (or taken whole when bit 2 is
// set). What the load takes passes the stored-settings checks; what it
// refuses leaves the model's defaults; a DEVMODE's copy is taken only
// whole and of its own size.
#include <settingstest/fake_store.h>
#include <settingstest/test_host.h>

#include "settings/bytes.h"
#include "settings/defaults.h"
#include "settings/devmode_identity.h"
#include "settings/field_layout.h"
#include "settings/printer_settings.h"
#include "settings/stored_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

INT noString(HMODULE, UINT, LPWSTR, INT) noexcept { return 0; }
INT noCountry(LPWSTR, INT) noexcept { return 0; }
constexpr ds::DefaultsServices kNoServices = {noString, noCountry};

std::vector<BYTE> damaged(const BYTE* base, std::size_t size, const uint8_t* data, std::size_t length, bool whole,
                          std::size_t at) {
    if (whole) return std::vector<BYTE>(data, data + length);
    std::vector<BYTE> out(base, base + size);
    at %= size;
    std::memcpy(out.data() + at, data, std::min(length, size - at));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 1 << 14) return 0;
    static ds::test::TestHost host(2);
    static const bool defaulted = ds::setDefaults(host.host(), 2, kNoServices);
    if (!defaulted) std::abort();
    const ds::HostObject& h = host.host();
    const DWORD part = h.iPrinterBlockOffset, area = ds::printerAreaSize(h);
    const bool storeArea = (data[0] & 1) != 0, storeDevmode = (data[0] & 2) != 0, whole = (data[0] & 4) != 0;
    const std::size_t at = static_cast<std::size_t>(data[1] | data[2] << 8);
    ds::test::FakeStore store;
    if (storeArea) {
        const std::vector<BYTE> bytes = damaged(h.pDefaults + part, area, data + 3, size - 3, whole, at);
        if (!bytes.empty() && !dsWritePrinterSettings(store.handle, bytes.data(), static_cast<DWORD>(bytes.size())))
            return 0;
    }
    if (storeDevmode) store.devmode = damaged(h.pDefaults, part, data + 3, size - 3, whole, at);
    std::vector<BYTE> settings(h.iSettingsSize);
    ds::RefusedSettings refused;
    if (!ds::loadPrinterSettings(&h, store.handle, settings.data(), refused)) std::abort();
    if (storeArea && !refused.printerArea && !ds::storedPrinterAreaPasses(h, settings.data())) std::abort();
    if (refused.printerArea && !std::equal(settings.begin() + part, settings.begin() + part + area, h.pDefaults + part))
        std::abort();
    if (storeDevmode && !refused.devmode && !ds::storedDevmodePasses(h, settings.data())) std::abort();
    if (refused.devmode && !std::equal(settings.begin(), settings.begin() + part, h.pDefaults)) std::abort();
    // The copy itself: taken only whole, nothing written when refused.
    std::vector<BYTE> target(h.pDefaults, h.pDefaults + part);
    const std::vector<BYTE> before = target;
    if (!dsCopySettingsIfValid(nullptr, nullptr, target.data(), part, data + 3, static_cast<DWORD>(size - 3)) &&
        target != before)
        std::abort();
    return 0;
}

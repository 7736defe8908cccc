#include "devmode/devmode_entry.h"

#include <dx/function_table.h>

#include "settings/job_secrets.h"
#include "settings/mapping.h"
#include "settings/merge.h"
#include "settings/model_services.h"
#include <win/errors.h>
#include <win/spooler.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace ds {
namespace {

std::atomic<const DevmodeServices*> gServices{nullptr};

// Holds a HostObject for the length of one call.
class HostRef {
public:
    HostRef(const DevmodeServices* s, const HostObject* h) : services_(s), host_(h) {}
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;
    ~HostRef() {
        if (host_) services_->releaseHost(host_);
    }
    const HostObject* get() const { return host_ && host_->pModelRecord ? host_ : nullptr; }

private:
    const DevmodeServices* services_;
    const HostObject* host_;
};

BOOL fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// The mode's precondition on output and size; 0 when the call ends here.
bool modeAccepts(DWORD mode, DEVMODEW* output, LONG* size, DWORD devmodeSize) {
    switch (mode) {
    case CDM_CONVERT:
        if (output == nullptr || *size < static_cast<LONG>(kPublicDevmodeSize)) return fail(ERROR_INVALID_PARAMETER);
        return true;
    case CDM_CONVERT351:
        if (output != nullptr && *size >= static_cast<LONG>(kPublicDevmodeSize)) return true;
        *size = static_cast<LONG>(devmodeSize);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    case CDM_DRIVER_DEFAULT:
        if (*size >= static_cast<LONG>(devmodeSize)) return true;
        *size = static_cast<LONG>(devmodeSize);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    default: return false;
    }
}

// Copies the public part, and the private part only when it fits whole; the
// header states what was copied.
LONG copyOut(const BYTE* settings, DWORD devmodeSize, DEVMODEW* output, LONG room) {
    auto* out = reinterpret_cast<BYTE*>(output);
    if (room >= static_cast<LONG>(devmodeSize)) {
        std::memcpy(out, settings, devmodeSize);
        return static_cast<LONG>(devmodeSize);
    }
    std::memcpy(out, settings, kPublicDevmodeSize);
    output->dmSize = static_cast<WORD>(kPublicDevmodeSize);
    output->dmDriverExtra = 0;
    return static_cast<LONG>(kPublicDevmodeSize);
}

BOOL convert(const DevmodeServices& s, const HostObject& host, LPCWSTR printerName, const DEVMODEW* input,
             DEVMODEW* output, LONG* size, DWORD mode) {
    const DWORD devmodeSize = host.iPrinterBlockOffset;
    if (!modeAccepts(mode, output, size, devmodeSize)) return 0;
    if (output == nullptr) return 1;  // driver defaults asked with room enough: nothing to copy
    std::vector<BYTE> settings(host.pDefaults, host.pDefaults + host.iSettingsSize);
    const PrinterScope printer(host, printerName, settings.data());
    if (mode == CDM_DRIVER_DEFAULT) {
        s.loadStoredDefaults(&host, printerName, settings.data());
    } else if (!s.loadPrinterSettings(&host, printerName, settings.data())) {
        return 0;
    }
    const SettingsView view = hostView(host, settings.data());
    // The merged public fields reach the private view first, or the mapping
    // back would overwrite them with the printer's.
    if (input != nullptr) {
        mergeDevmode(host, view, reinterpret_cast<const BYTE*>(input));
        publicToPrivate(host, view);
    }
    privateToPublic(host, view);
    // The spooler converts a DEVMODE it is given as a printer's default
    // (SetPrinter levels 2, 8 and 9): a stored default carries no account
    // number or PIN. The driver's defaults hold none to begin with.
    if (mode == CDM_CONVERT) clearJobSecrets(settings.data(), devmodeSize);
    *size = copyOut(settings.data(), devmodeSize, output, *size);
    return 1;
}

}  // namespace

void setDevmodeServices(const DevmodeServices* services) noexcept {
    if (services) {
        const DevmodeServices& s = *services;
        dx::requireEntries("DEVMODE services", s, s.hostForPrinter, s.hostForHandle, s.releaseHost, s.devmodeSize,
                           s.loadPrinterSettings, s.loadStoredDefaults);
    }
    gServices.store(services);
}

}  // namespace ds

extern "C" BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* size,
                                  DWORD mode) noexcept {
    const ds::DevmodeServices* s = ds::gServices.load();
    if (size == nullptr || s == nullptr) return ds::fail(ERROR_INVALID_PARAMETER);
    if (mode == CDM_DRIVER_DEFAULT && *size == 0) {
        *size = static_cast<LONG>(s->devmodeSize(printerName));
        return ds::fail(ERROR_INSUFFICIENT_BUFFER);
    }
    if (printerName == nullptr) return 0;
    const ds::HostRef host(s, s->hostForPrinter(printerName));
    if (host.get() == nullptr) return 0;
    try {
        return ds::convert(*s, *host.get(), printerName, input, output, size, mode);
    } catch (...) {
        return ds::fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

extern "C" BOOL DevQueryPrintEx(ds::DEVQUERYPRINT_INFO* info) noexcept {
    const ds::DevmodeServices* s = ds::gServices.load();
    if (info == nullptr || info->pDevMode == nullptr || s == nullptr) return 0;
    const ds::HostRef host(s, s->hostForHandle(info->hPrinter, info->pDevMode));
    return host.get() != nullptr;
}

#include "ui/property_sheet_entries.h"

#include "settings/host_cache.h"
#include "settings/sheet_cores.h"
#include <win/spooler.h>

namespace {

// The DOCUMENTPROPERTYHEADER of a call: the host's lParamInit, else the
// lParam itself.
const DOCUMENTPROPERTYHEADER* documentHeader(const PROPSHEETUI_INFO* info, LPARAM lParam) {
    return reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
}

}  // namespace

extern "C" LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) noexcept {
    const DOCUMENTPROPERTYHEADER* header = documentHeader(info, lParam);
    if (header == nullptr) return 0;
    const ds::HostObject* host =
        dsGetHostObject(header->pszPrinterName, reinterpret_cast<const BYTE*>(header->pdmIn), header->hPrinter);
    return host ? piDocumentPropertySheets(host, info, lParam) : 0;
}

extern "C" LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) noexcept {
    const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info ? info->lParamInit : 0);
    if (header == nullptr) return 0;
    const ds::HostObject* host = dsGetHostObject(header->pszPrinterName, nullptr, header->hPrinter);
    return host ? piDevicePropertySheets(host, info, lParam) : 0;
}

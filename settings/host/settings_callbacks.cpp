/*
 * Fills a host's callback fields with the settings core's functions, so that code holding only the
 * host can reach them. Fields not assigned here keep their values, and a null host is ignored.
 */
#include "settings/settings_callbacks.h"

#include "papers/driver_query.h"
#include "settings/mapping.h"
#include "settings/merge.h"
#include "settings/printer_settings.h"

namespace {

template <class Fn>
ds::HostCallback slot(Fn fn) {
    // The real signature is lost here, so a caller must cast back to the function's own type
    // before calling.
    return reinterpret_cast<ds::HostCallback>(fn);
}

}  // namespace

extern "C" void dsInstallSettingsCallbacks(ds::HostObject* host) noexcept {
    if (host == nullptr) return;
    host->pfnGetModelField = dsGetModelField;
    host->pfnGetSettingCode = dsGetSettingCode;
    host->pfnMergeDevmode = slot(dsMergeDevmode);
    host->pfnPublicToPrivate = slot(dsPublicToPrivate);
    host->pfnPrivateToPublic = slot(dsPrivateToPublic);
    host->pfnMapOrientation = slot(dsMapOrientation);
    host->pfnMapPaperSize = slot(dsMapPaperSize);
    host->pfnMapPaperSource = slot(dsMapPaperSource);
    host->pfnMapCopies = slot(dsMapCopies);
    host->pfnMapDuplex = slot(dsMapDuplex);
    host->pfnWritePrinterSettings = slot(dsWritePrinterSettings);
    host->pfnReadPrinterSettings = slot(dsReadPrinterSettings);
    host->pfnDriverQuery = dsDriverQuery;
}

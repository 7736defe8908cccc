// User papers in the rendering host: every paper conversion the settings
// slots run here sees the papers of the printer whose handle the converted
// settings hold (hPrinter), read afresh for that conversion, and the driver
// query reads them afresh for each question.
#pragma once

#include <settings/host_object.h>

namespace rk {

// Binds this module's user-paper readers and wraps the paper-converting
// slots (merge, public/private mapping, paper size and source) that
// dsInstallSettingsCallbacks filled.
void installUserPaperSlots(ds::HostObject& host) noexcept;

}  // namespace rk

// The host object's callbacks as the PDEV life cycle calls them. Each answers
// as when no host fills the slot where the slot is empty.
#pragma once

#include "pdev/pdl_pdev.h"

#include <settings/host_object.h>

namespace pscore {

// The stored printer-settings block into the live copy, when its size is the
// host's printer-settings area; false (the live copy unchanged) otherwise.
bool readStoredPrinterBlock(PdlPdev* pdev, HANDLE printer) noexcept;
// dsMergeDevmode of the devmode (the host's defaults when null), then dsPublicToPrivate.
void mergeApplicationDevmode(PdlPdev* pdev, const BYTE* devmode) noexcept;
// The driver query: (host, PDEV, settings, kind, in/out block, 0); its answer, 0 when none.
LONG driverQuery(PdlPdev* pdev, LONG kind, void* block) noexcept;

}  // namespace pscore

// The page counters that the settings expose to the templates and to the
// journal player: physical and job page numbers and their companions.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

// The values at enable, mirrored into settings 3107, 3109-3112, 3114 and 3115.
void pdlResetPageCounters(PdlPdev* pdev) noexcept;
// Physical and job page numbers up by n, mirrored into 3109 and 3111.
void pdlAdvancePageCounters(PdlPdev* pdev, LONG n) noexcept;

}  // namespace pscore

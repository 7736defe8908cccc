// The procedures that place a played page's pass-through data on its sheet.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore::escapes {

// Defines _tlvxPT_START and _tlvxPT_END for the page rectangle of
// PDLESC_SETPAGERECT and the transform of PDLESC_SETPAGETRANSFORM, in mode 0
// whatever mode the output is switching to; marks them sent. FALSE when a
// write failed.
BOOL pdlWriteBracketProcs(PdlPdev* pdev) noexcept;

}  // namespace pscore::escapes

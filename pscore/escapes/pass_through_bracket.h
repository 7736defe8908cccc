// The procedures that place a played page's pass-through data on its sheet.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore::escapes {

// Defines _tlvxPT_START and _tlvxPT_END for the page rectangle of
// PDLESC_SETPAGERECT and the transform of PDLESC_SETPAGETRANSFORM, in mode 0
// whatever mode the output is switching to; marks them sent. FALSE when a
// write failed.
BOOL pdlWriteBracketProcs(PdlPdev* pdev) noexcept;

// The context of the driver's drawing between an application's own
// PostScript (a job in application PostScript mode): opened, it saves the
// application's state, sends the main procset, begins its dictionary and
// sets the device's coordinates; closed, it gives the application its
// state back. Nothing when the application downloaded the procset itself,
// as it then sets up the drawing's context. FALSE when a write failed.
BOOL pdlApplicationDrawing(PdlPdev* pdev, BOOL open) noexcept;
// DOWNLOADHEADER in application PostScript mode: the application sets up the
// drawing's context from then on.
void pdlApplicationTakesProcset(PdlPdev* pdev) noexcept;

}  // namespace pscore::escapes

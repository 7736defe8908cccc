// Compressed stretches of job text: "currentfile" read through decode
// filters, with the matching encoding stages pushed for the text that follows.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

// fLzw is setting 1109 (2: Flate, other non-zero: LZW), flateLevel the
// iFlateCompressionLevel value. The stages are pushed before the decode
// filters are announced: when a stage cannot be set up nothing is written,
// the stack is as before and the answer is false, so the announced filters
// always match the bytes that follow.
BOOL pdlBeginCompressedStretch(PdlPdev* pdev, LONG fLzw, LONG flateLevel) noexcept;
// Closes the stages (writing their end marks) and ends the line.
BOOL pdlEndCompressedStretch(PdlPdev* pdev) noexcept;

}  // namespace pscore

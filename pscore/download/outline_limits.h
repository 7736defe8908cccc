// The download's size thresholds and charstring precision, as the model
// record names them, computed once per PDEV.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

struct OutlineLimits {
    LONG low;             // points: below goes as bitmaps
    LONG high;            // points: above goes as outlines
    BOOL type42Thresholds;  // format 2 is held to the thresholds too
    LONG precisionLimit;  // em units from which charstring numbers are divided by 16
};

OutlineLimits pdlOutlineLimits(PdlPdev* pdev) noexcept;

}  // namespace pscore

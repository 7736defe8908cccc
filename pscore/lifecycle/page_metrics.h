// The page metrics of a PDEV: the paper rectangle of its live settings in
// 1/256 point and in device pixels, with the saved copy.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

inline constexpr LONG kModelUnitsPerInch = 300;

// A model length (1/300 inch) in 1/256 point.
LONG pdlModelToPoints(LONG value) noexcept;
// A model length in device pixels at the resolution, rounded.
LONG pdlModelToPixels(LONG value, LONG resolution) noexcept;

// Fills pagePoints, savedPagePoints, placement.metrics and prefix.pageRect
// from the live settings at the effective resolution. False when the model
// has no paper.
BOOL pdlComputePageMetrics(PdlPdev* pdev) noexcept;

}  // namespace pscore

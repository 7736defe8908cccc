// The BRUSHOBJ a drawing call hands the driver for an application's brush,
// and its realisation: made by DrvRealizeBrush when the driver first asks
// (BRUSHOBJ_pvGetRbrush) and kept with the brush for the PDEV and colours.
#pragma once

#include "dc_state.h"
#include "engine/brush_object.h"
#include "logical_brush.h"

namespace dx::gdi {

// Solid brushes carry their colour in the device's palette; hatches
// (iHatch 0-5: an 8 x 8 one-bit pattern, XLATEOBJ {0: background, 1: hatch
// colour}) and patterns (iHatch 7, in the DIB's own format) carry
// 0xFFFFFFFF and a realisation made on demand.
void brushForCall(BrushObject& out, const std::shared_ptr<LogicalBrush>& brush, COLORREF background,
                  const DrawingTarget& target);

// The DC's selected brush as its drawings use it: the stock DC brush in
// the DC's brush colour.
std::shared_ptr<LogicalBrush> drawnBrushOf(const DcState& state);

}  // namespace dx::gdi

// Pens as applications make them, and the line attributes a driver is
// handed for each.
#pragma once

#include "gdi_object.h"
#include "logical_brush.h"

#include <memory>
#include <vector>

namespace dx::gdi {

class LogicalPen final : public GdiObject {
public:
    explicit LogicalPen(bool extended) : GdiObject(extended ? OBJ_EXTPEN : OBJ_PEN) {}

    DWORD style = PS_SOLID;  // type, end cap, join and line style bits
    DWORD width = 0;         // world units for a geometric pen; 1 for a cosmetic one
    std::shared_ptr<LogicalBrush> brush;  // what the line is painted with
    std::vector<DWORD> userStyle;         // PS_USERSTYLE dashes and gaps

    bool geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
    DWORD lineStyle() const { return style & PS_STYLE_MASK; }
};

// A pen's line attributes with the storage their style array points to.
struct LineAttributes {
    LINEATTRS attrs{};
    std::vector<FLOAT_LONG> style;
};
// Geometric styles are in world units (the driver maps them with the
// call's XFORMOBJ); cosmetic ones in style steps.
LineAttributes lineAttributesOf(const LogicalPen& pen, FLOAT miterLimit);

}  // namespace dx::gdi

// The colours of a gradient: its vertices' 16-bit channels, mixed between
// them and cut to the 8-bit colour a pixel takes.
#pragma once

#include "win/engraster.h"
#include "win/winddi.h"

#include <algorithm>

namespace dx::gdi {

struct GradientRgb {
    double r, g, b;
};

inline GradientRgb vertexColor(const TRIVERTEX& v, bool swap) {
    return swap ? GradientRgb{double(v.Blue), double(v.Green), double(v.Red)}
                : GradientRgb{double(v.Red), double(v.Green), double(v.Blue)};
}

inline COLORREF toColorRef(const GradientRgb& c) {
    auto channel = [](double v) { return static_cast<COLORREF>(std::clamp(v, 0.0, 65535.0)) >> 8; };
    return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16;
}

inline GradientRgb mix(const GradientRgb& a, const GradientRgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The grey a device of black and white prints a colour as: its luma, the
// ITU-R BT.601 weights in 256ths, as grey printers weigh colours.
inline constexpr double kGreyWeights[3] = {77, 151, 28};
inline int greyOf(COLORREF c) {
    return static_cast<int>((77 * (c & 0xff) + 151 * ((c >> 8) & 0xff) + 28 * ((c >> 16) & 0xff)) >> 8);
}

}  // namespace dx::gdi

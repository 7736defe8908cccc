// Vector lengths and the FONTOBJ transform's mapping into 28.4 device units.
#include "fonts/font_transform.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace pscore {
namespace {

constexpr ULONGLONG kLongMax = static_cast<ULONGLONG>(std::numeric_limits<LONG>::max());

}  // namespace

// The length rounded up to a whole number and capped at LONG's maximum: (3, 4) gives 5, (1, 1)
// gives 2. Absolute values are taken in 64 bits, because LONG's minimum has no positive LONG.
LONG pdlVectorLength(LONG dx, LONG dy) noexcept {
    const ULONGLONG a = static_cast<ULONGLONG>(std::llabs(dx)), b = static_cast<ULONGLONG>(std::llabs(dy));
    const ULONGLONG big = a > b ? a : b, small = a > b ? b : a;
    if (small == 0) return big > kLongMax ? std::numeric_limits<LONG>::max() : static_cast<LONG>(big);
    const ULONGLONG sum = big * big + small * small;  // below 2^63: both are at most 2^31
    // Only an estimate; the loops below move it to the smallest r with r * r >= sum.
    ULONGLONG r = static_cast<ULONGLONG>(std::sqrt(static_cast<long double>(sum)));
    while (r * r < sum) ++r;
    while (r > big && (r - 1) * (r - 1) >= sum) --r;
    return r > kLongMax ? std::numeric_limits<LONG>::max() : static_cast<LONG>(r);
}

bool pdlMapToDevice(XFORMOBJ* transform, LONG x, LONG y, POINTL& out) noexcept {
    if (!transform) return false;
    POINTL in{x, y};
    return XFORMOBJ_bApplyXform(transform, XF_LTOFX, 1, &in, &out) != FALSE;
}

// The length is in 28.4: under an identity transform (3, 4) maps to (48, 64), length 80. A failed
// mapping gives 0.
LONG pdlMappedLength(XFORMOBJ* transform, LONG x, LONG y) noexcept {
    POINTL mapped{};
    if (!pdlMapToDevice(transform, x, y, mapped)) return 0;
    return pdlVectorLength(mapped.x, mapped.y);
}

}  // namespace pscore

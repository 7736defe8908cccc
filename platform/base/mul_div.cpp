#include "win/strings.h"

#include <cstdint>

DX_API int MulDiv(int nNumber, int nNumerator, int nDenominator) noexcept {
    if (nDenominator == 0) return -1;
    std::int64_t product = static_cast<std::int64_t>(nNumber) * nNumerator;
    std::int64_t quotient = product / nDenominator;
    std::int64_t remainder = product % nDenominator;
    // Round half away from zero: a remainder of at least half the divisor moves
    // the quotient one step further from zero.
    std::int64_t absRemainder = remainder < 0 ? -remainder : remainder;
    std::int64_t absDenominator = nDenominator < 0 ? -static_cast<std::int64_t>(nDenominator) : nDenominator;
    if (2 * absRemainder >= absDenominator) quotient += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
    if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
    return static_cast<int>(quotient);
}

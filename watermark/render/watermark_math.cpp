// The sine table of whole degrees and the square root of the outline
// flattening.
#include "render/watermark_math.h"

namespace wm {
namespace {

// 10000 x sin(k degrees) to the nearest integer, k = 0..90.
constexpr SHORT kSineTable[91] = {
    0,    175,  349,  523,  698,  872,  1045, 1219, 1392, 1564, 1736, 1908, 2079, 2250, 2419, 2588, 2756, 2924, 3090,
    3256, 3420, 3584, 3746, 3907, 4067, 4226, 4384, 4540, 4695, 4848, 5000, 5150, 5299, 5446, 5592, 5736, 5878, 6018,
    6157, 6293, 6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314, 7431, 7547, 7660, 7771, 7880, 7986, 8090, 8192, 8290,
    8387, 8480, 8572, 8660, 8746, 8829, 8910, 8988, 9063, 9135, 9205, 9272, 9336, 9397, 9455, 9511, 9563, 9613, 9659,
    9703, 9744, 9781, 9816, 9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998, 10000};

}  // namespace

LONG wmSinTenths(LONG tenths) noexcept {
    // The remainder of a negative angle is taken towards zero, so the fold
    // adds whole turns first: any 32-bit angle lands in 0..3599.
    LONG a = tenths % 3600;
    if (a < 0) a += 3600;
    if (a < 900) return kSineTable[a / 10];
    if (a < 1800) return kSineTable[(1800 - a) / 10];
    if (a < 2700) return -kSineTable[(a - 1800) / 10];
    return -kSineTable[(3600 - a) / 10];
}

std::uint32_t wmIsqrt(std::uint64_t value) noexcept {
    // Newton's steps from above, on integers: the floor of the root.
    std::uint64_t root = value, next = value / 2 + (value & 1);
    while (next < root) {
        root = next;
        next = (root + value / root) / 2;
    }
    // Nearest: (r + 1/2)^2 = r^2 + r + 1/4, so above r^2 + r rounds up.
    if (value - root * root > root) ++root;
    return root > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(root);
}

}  // namespace wm

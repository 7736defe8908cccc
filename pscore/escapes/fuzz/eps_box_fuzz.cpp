// The bounding-box reader over any bytes an application calls EPS data.
#include "escapes/eps_bounding_box.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto box = pscore::findEpsBoundingBox(std::span<const BYTE>(data, size));
    if (box && (!std::isfinite(box->llx) || !std::isfinite(box->lly) || !std::isfinite(box->urx) ||
                !std::isfinite(box->ury)))
        std::abort();
    return 0;
}

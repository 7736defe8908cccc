// The "%%BoundingBox:" comment of EPS data.
#pragma once

#include <win/types.h>

#include <optional>
#include <span>

namespace pscore {

struct EpsBoundingBox {
    double llx, lly, urx, ury;
};

// The first well-formed "%%BoundingBox:" line of the data: four numbers,
// each an optional "-", digits and an optional "." with its decimals (the
// first five count; at most nine digits before it). A malformed line, "(atend)" among them, is passed over
// and the search goes on. The search never leaves the data.
std::optional<EpsBoundingBox> findEpsBoundingBox(std::span<const BYTE> data) noexcept;

}  // namespace pscore

/*
 * Turns a line from logical into right-to-left display order and carries one position along.
 * FriBidi works on code points, so the UTF-16 is widened, reordered and narrowed again, with
 * tables of unit offsets on both sides to translate the position.
 */
#include "bidi_order.h"

#include <fribidi.h>

#include <vector>

namespace dx::user {

std::u16string displayOrderRtl(const std::u16string& logical, size_t* index) {
    if (logical.empty()) return logical;
    // UTF-16 to code points, remembering which unit each point came from.
    std::vector<FriBidiChar> points;
    std::vector<size_t> unitOf;
    for (size_t i = 0; i < logical.size(); ++i) {
        char32_t c = logical[i];
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < logical.size() && logical[i + 1] >= 0xDC00 &&
                          logical[i + 1] < 0xE000;
        unitOf.push_back(i);
        // A pair takes two units but makes one point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (logical[++i] - 0xDC00);
        points.push_back(c);
    }
    std::vector<FriBidiChar> visual(points.size());
    std::vector<FriBidiStrIndex> toVisual(points.size());
    FriBidiParType base = FRIBIDI_PAR_RTL;
    if (!fribidi_log2vis(points.data(), static_cast<FriBidiStrIndex>(points.size()), &base, visual.data(),
                         toVisual.data(), nullptr, nullptr))
        return logical;
    std::u16string out;
    std::vector<size_t> outUnitOfPoint;
    for (FriBidiChar c : visual) {
        outUnitOfPoint.push_back(out.size());
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    // The last point starting at or before the index is taken, so an index on a pair's second unit
    // finds the whole character.
    if (index && *index != std::u16string::npos) {
        size_t point = 0;
        while (point + 1 < unitOf.size() && unitOf[point + 1] <= *index) ++point;
        *index = outUnitOfPoint[static_cast<size_t>(toVisual[point])];
    }
    return out;
}

}  // namespace dx::user

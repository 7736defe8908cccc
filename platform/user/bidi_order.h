// A line of text in display order by the Unicode bidirectional algorithm
// (GNU FriBidi), for DT_RTLREADING: the paragraph reads right to left.
#pragma once

#include <string>

namespace dx::user {

// The line in left-to-right display order; `index` (a position in the
// logical text, or npos) becomes its position in the result.
std::u16string displayOrderRtl(const std::u16string& logical, size_t* index = nullptr);

}  // namespace dx::user

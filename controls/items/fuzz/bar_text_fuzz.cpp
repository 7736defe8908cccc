// Arbitrary bytes as a bar's template text (UTF-16, at most the 79
// characters the item reads): the record in both field orders and the value
// text of each of its fields, with a separator from the same bytes. Nothing
// may read past the text or write past the value text's buffer.
#include "items/bar_record.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> text(std::min<size_t>(size / 2, 79) + 1, u'\0');
    if (size >= 2) std::memcpy(text.data(), data, (text.size() - 1) * 2);
    const char16_t separator[3] = {text.size() > 1 ? text[0] : u'.', text.size() > 2 ? text[1] : u'\0', u'\0'};
    for (bool trackbar : {false, true}) {
        const uic::BarRecord r = uic::parseBarText(text.data(), trackbar);
        const LONG values[] = {r.minimum, r.maximum, r.page, r.companion[0], r.suffix, -1, 0};
        for (LONG v : values) {
            for (int capacity : {1, 4, 64}) {
                std::vector<char16_t> out(static_cast<size_t>(capacity));
                uic::formatBarValue(r, v, separator, out.data(), capacity);
            }
        }
    }
    return 0;
}

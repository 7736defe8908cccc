// Arbitrary bytes as an option tree node's label (the first four bytes the
// setting's value, the rest UTF-16, at most a node text's length): its icon
// numbers, the node text composed from it and the value marks of that text.
// Nothing may read past the label, and the text stays within a node text.
#include "items/option_tree_parts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LONG value = 0;
    if (size >= sizeof value) std::memcpy(&value, data, sizeof value);
    const size_t rest = size >= sizeof value ? size - sizeof value : 0;
    std::u16string label(std::min<size_t>(rest / 2, uic::kNodeTextLength - 1), u'\0');
    if (!label.empty()) std::memcpy(label.data(), data + sizeof value, label.size() * 2);
    label.resize(std::char_traits<char16_t>::length(label.c_str()));
    uic::NodeIcons icons;
    uic::readIconPair(label.c_str(), icons);
    uic::ItemDescription item{};
    uic::SubListRecord record{};  // no value entries: only the number formats
    const std::u16string text = uic::composeNodeText(nullptr, &item, nullptr, record, label, value, 0, icons);
    if (text.size() >= static_cast<size_t>(uic::kNodeTextLength)) std::abort();
    LONG start = 0, end = 0;
    uic::valuePositions(text, start, end);
    if (start < 0 || start > 255 || end < 0 || end > 511) std::abort();
    return 0;
}

// Feeds a stored TrueType font substitution table, or a device-font list
// resource, of any bytes to their readers. The first byte chooses: odd, a
// table whose size value is the next four bytes and whose value is the
// rest; even, a device-font resource of the rest. Every pair read lies in
// the bytes; the table rebuilt from the pairs reads back to the same pairs.
#include "font_substitution/font_substitution.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

Pairs pairsOf(std::span<const BYTE> table) {
    Pairs pairs;
    ps::forEachFontSubPair(table, [&](std::u16string_view a, std::u16string_view b) { pairs.emplace_back(a, b); });
    return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const std::span<const BYTE> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        const std::u16string name = ps::deviceFontNameOf(rest);
        if (name.size() > 255 || name.size() > rest.size()) std::abort();
        return 0;
    }
    if (rest.size() < 4) return 0;
    DWORD sizeValue = 0;
    std::memcpy(&sizeValue, rest.data(), sizeof sizeValue);
    const std::span<const BYTE> table = ps::storedTableBytes(rest.subspan(4), sizeValue);
    const Pairs pairs = pairsOf(table);
    std::size_t units = 0;
    for (const auto& [a, b] : pairs) units += a.size() + b.size() + 2;
    if (units * 2 > table.size()) std::abort();
    const ps::FontSubTable rebuilt = ps::fontSubTableOf(pairs);
    if (rebuilt.size() != units * 2 + 2 || pairsOf(rebuilt) != pairs) std::abort();
    return 0;
}

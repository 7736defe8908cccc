// Any bytes as an embedded TrueType file whose face is renamed: the first
// byte says how many candidates are taken before one is free.
#include "text/fonts.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    std::vector<BYTE> font(data + 1, data + size);
    unsigned taken = data[0];
    std::u16string face, full;
    player::jpRewriteFaceName(font, [&](std::u16string_view) { return taken-- > 0; }, face, &full);
    return 0;
}

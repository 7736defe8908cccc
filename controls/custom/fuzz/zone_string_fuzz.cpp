// Arbitrary text as a zone string of an image item's list, as a damaged
// interface DLL could carry one: the reader takes six fields or none, and a
// zone it takes has a 16-bit bitmap id and no negative field.
#include "custom/image_parts.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    uic::ZoneFields z;
    if (!uic::parseZoneString(text.c_str(), &z)) return 0;
    if (z.bitmap > 0xFFFF || z.value < 0 || z.list < 0 || z.x < 0 || z.y < 0 || z.frames < 0) std::abort();
    return 0;
}

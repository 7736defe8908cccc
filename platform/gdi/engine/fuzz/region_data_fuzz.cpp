// Feeds arbitrary bytes to the RGNDATA reader, as they are and through a
// turning transform, and checks that what it accepts is a region of the
// rectangles it was given.
#include "engine/region_data.h"
#include "win/regions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dx::gdi;
    std::span<const BYTE> bytes(data, size);
    Region region;
    if (!regionFromData(bytes, nullptr, region)) {
        if (!region.empty()) std::abort();  // a refusal leaves nothing
        return 0;
    }
    RGNDATAHEADER header;
    std::memcpy(&header, data, sizeof header);
    for (DWORD i = 0; i < header.nCount && i < 256; ++i) {
        RECTL r;
        std::memcpy(&r, data + sizeof header + i * sizeof r, sizeof r);
        if (!region.containsRectangle(r)) std::abort();  // every rectangle is in the union
    }
    // A turned region is scanned row by row: keep to regions a page could hold.
    RECTL b = region.bounds();
    if (b.right - b.left > 4096 || b.bottom - b.top > 4096) return 0;
    const Matrix turn{0.866, 0.5, -0.5, 0.866, 10.25, -3.5};
    Region turned;
    if (!regionFromData(bytes, &turn, turned) && !turned.empty()) std::abort();
    return 0;
}

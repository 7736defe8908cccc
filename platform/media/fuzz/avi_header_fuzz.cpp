// Feeds arbitrary bytes to the AVI header and frame readers: any header it
// accepts has a window size the video device can make, and every frame it
// lists lies inside the file and holds a whole picture or none.
#include "avi_header.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    auto header = dx::media::readAviHeader(std::span<const BYTE>(data, size));
    if (header && (header->width == 0 || header->height == 0 || header->width > 16384 || header->height > 16384)) std::abort();
    auto frames = dx::media::readAviFrames(std::span<const BYTE>(data, size));
    if (!frames) return 0;
    const uint64_t stride = (static_cast<uint64_t>(frames->width) * frames->bitCount + 31) / 32 * 4;
    const uint64_t rows = frames->height < 0 ? -static_cast<int64_t>(frames->height) : frames->height;
    for (const auto& f : frames->frames)
        if (f.offset > size || f.size > size - f.offset || (f.size != 0 && f.size != stride * rows)) std::abort();
    return 0;
}

// Feeds arbitrary bytes to the AVI header reader: any header it accepts
// has a window size the video device can make.
#include "avi_header.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    auto header = dx::media::readAviHeader(std::span<const BYTE>(data, size));
    if (header && (header->width == 0 || header->height == 0 || header->width > 16384 || header->height > 16384)) std::abort();
    return 0;
}

// Feeds arbitrary bytes to the DIB reader as a packed DIB (both colour
// usages), as a header with its bits apart, and as a BMP file; every row of
// what it accepts is read to the last byte.
#include "engine/dib_reader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void readAll(const std::optional<dx::gdi::DibImage>& image) {
    if (!image) return;
    const dx::gdi::DibHeader& h = image->header;
    auto rows = image->rows();
    // The rows a record promises are there.
    if (rows.size() < static_cast<size_t>(h.stride) * static_cast<size_t>(h.height)) std::abort();
    volatile BYTE sum = 0;
    for (LONG y = 0; y < h.height; ++y) {
        const BYTE* row = image->rowFromTop(y);
        for (ULONG x = 0; x < h.stride; ++x) sum = sum + row[x];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const BYTE> bytes(data, size);
    // An RLE header may ask for rows up to 2 GiB from a few bytes: allowed,
    // but beyond the fuzzer's memory. Bitmaps of 1 MiB show the same paths.
    for (auto at : {size_t{0}, size_t{14}}) {
        if (size < at) break;
        auto header = dx::gdi::dibReadHeader(bytes.subspan(at), DIB_PAL_COLORS);
        if (header && static_cast<ULONGLONG>(header->stride) * static_cast<ULONGLONG>(header->height) > (1u << 20)) return 0;
    }
    readAll(dx::gdi::dibReadPacked(bytes, DIB_RGB_COLORS));
    readAll(dx::gdi::dibReadPacked(bytes, DIB_PAL_COLORS));
    readAll(dx::gdi::bmpRead(bytes));
    if (auto header = dx::gdi::dibReadHeader(bytes, DIB_RGB_COLORS)) {
        readAll(dx::gdi::dibRead(bytes.first(header->infoBytes), bytes.subspan(header->infoBytes), DIB_RGB_COLORS));
    }
    return 0;
}

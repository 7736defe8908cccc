/*
 * Chooses how image data is encoded and puts the matching stages on the filter stack.
 * pdlImageEncoding turns size and depth into a method number, and pdlImageFlagsForMethod turns
 * that into flags. The same flags serve pdlPushImageFilters, which sets up the stages, and
 * pdlImageProcIndex, which picks the decoding procedure.
 */
#include "filters/image_filters.h"

#include "access/compression_choice.h"

#include <limits>

namespace pscore {
namespace {

// Clears 0x08 and 0x80, the LZW and Flate bits; run length and DCT pass.
constexpr DWORD kStretchMask = 0x77;

DWORD compressorOf(LONG method, LONG bitsPerPixel, BOOL andRasterOp) {
    switch (method) {
        // Images below 8 bits a pixel, and those drawn with an AND raster operation, fall back
        // from DCT to run length.
        case 1: return bitsPerPixel >= 8 && !andRasterOp ? kImageDct : kImageRunLength;
        case 2: return kImageLzw;
        case 3: return kImageFlate;
        case 4: return 0;
        default: return kImageRunLength;
    }
}

// The one compressor pushed, in this order of preference.
struct CompressorStage {
    DWORD flag;
    DWORD kind;
};
constexpr CompressorStage kCompressors[] = {
    {kImageRunLength, kFilterRunLength},
    {kImageDct, kFilterDct},
    {kImageLzw, kFilterLzw},
    {kImageFlate, kFilterFlate},
};

bool push(PdlPdev* pdev, DWORD kind, const void* argument) {
    return pdlPushed(pdev, pdlPushFilter(pdev, kind, argument));
}

}  // namespace

LONG pdlImageRowBytes(LONG pixelsPerRow, LONG bitsPerPixel) noexcept {
    constexpr LONG kMaxLong = std::numeric_limits<LONG>::max();
    if (pixelsPerRow <= 0 || bitsPerPixel <= 0) return 0;
    // Rounds up to whole bytes in 64 bits, where the product cannot overflow: 9 pixels at 1 bit
    // give 16 / 8 = 2.
    const LONGLONG bytes = (static_cast<LONGLONG>(pixelsPerRow) * bitsPerPixel + 7) / 8;
    return bytes > kMaxLong ? kMaxLong : static_cast<LONG>(bytes);
}

DWORD pdlImageEncoding(const PdlPdev* pdev, LONG pixelsPerRow, LONG rows, LONG bitsPerPixel) noexcept {
    // The table's rows are keyed by depth; its limits are in bytes, the size
    // limit against rows x row bytes.
    const LONG method = imageCompressionChoice(liveSettings(pdev), bitsPerPixel,
                                               pdlImageRowBytes(pixelsPerRow, bitsPerPixel), rows < 0 ? 0 : rows);
    return pdlImageFlagsForMethod(pdev, method, bitsPerPixel, (pdev->flags & kImageAndRasterOp) != 0);
}

DWORD pdlImageFlagsForMethod(const PdlPdev* pdev, LONG method, LONG bitsPerPixel, BOOL andRasterOp) noexcept {
    DWORD flags = compressorOf(method, bitsPerPixel, andRasterOp);
    // Returns before a transport is added: method 2 gives 0x08 & 0x77 = 0.
    if (pdev->fStretchOpen) return flags & kStretchMask;
    if (pdev->iOutputProtocol == 1) flags |= kImageAscii85;
    if (pdev->iOutputProtocol > 1) flags |= kImageQuoting;
    return flags;
}

FilterStage* pdlPushImageFilters(PdlPdev* pdev, DWORD flags, const DctParams* dct, bool& pushed) noexcept {
    FilterStage* mark = pdev->pFilterTop;
    pushed = true;
    // The transport goes on first so that it lies below the compressor and encodes the compressed
    // bytes.
    if (flags & kImageAscii85) {
        pushed = push(pdev, kFilterAscii85, nullptr);
    } else if (flags & kImageQuoting) {
        pushed = push(pdev, kFilterControlQuoting, nullptr);
    }
    for (const CompressorStage& c : kCompressors) {
        if (pushed && (flags & c.flag)) {
            pushed = push(pdev, c.kind, c.kind == kFilterDct ? static_cast<const void*>(dct) : nullptr);
            break;
        }
    }
    if (!pushed) pdlPopFilters(pdev, mark);
    return mark;
}

LONG pdlImageProcIndex(DWORD flags) noexcept {
    // Even numbers pick the compressor and ASCII85 adds 1, so Flate with ASCII85 is 7; quoting
    // does not change the number.
    LONG index = flags & kImageRunLength ? 2 : flags & kImageDct ? 4 : flags & kImageFlate ? 6 : flags & kImageLzw ? 8 : 0;
    return index + (flags & kImageAscii85 ? 1 : 0);
}

}  // namespace pscore

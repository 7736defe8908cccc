// The stages in front of image data: a transport encoding, then at most one
// compressor.
#pragma once

#include "filters/filter_stage.h"

namespace pscore {

enum ImageEncodingFlag : DWORD {
    kImageRunLength = 0x01,
    kImageAscii85 = 0x02,
    kImageQuoting = 0x04,
    kImageLzw = 0x08,
    kImageDct = 0x40,
    kImageFlate = 0x80,
    kImageAndRasterOp = 0x10,  // job flag of the blit code: an AND-type raster operation
};

// The encoding flags of an image of pixelsPerRow x rows at bitsPerPixel: the
// compression method from the model's compression table (row bytes against
// its limits), then its flags as below, with the AND-raster-operation job
// flag of the blit code in force.
DWORD pdlImageEncoding(const PdlPdev* pdev, LONG pixelsPerRow, LONG rows, LONG bitsPerPixel) noexcept;

// The bytes of one row of packed pixels; 0 for no pixels, capped at LONG's range.
LONG pdlImageRowBytes(LONG pixelsPerRow, LONG bitsPerPixel) noexcept;

// Flags of a compression method (0-4 of the model's image compression table),
// with the transport of the output protocol. Inside a compressed stretch
// LZW and Flate are dropped, and no transport is added.
DWORD pdlImageFlagsForMethod(const PdlPdev* pdev, LONG method, LONG bitsPerPixel, BOOL andRasterOp) noexcept;

// Pushes the stages of flags; answers the mark to pop back to. When one of
// them cannot be set up, the stages already pushed are popped and pushed is
// false: the caller then announces nothing and fails.
FilterStage* pdlPushImageFilters(PdlPdev* pdev, DWORD flags, const DctParams* dct, bool& pushed) noexcept;

// The decoding procedure of the image procset for flags: impbin 0 ... impasclzw 9.
LONG pdlImageProcIndex(DWORD flags) noexcept;

}  // namespace pscore

// The steps of one image, each its own function so that the tests can hold
// it against its behaviour: colour setup, the header's pieces, and the row
// conversions.
#pragma once

#include "filters/filter_stage.h"
#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

enum ImageKind : LONG { kImageMask = 0, kImageImage = 1 };
enum ImageColourSpace : LONG {
    kSpaceNone = 0,
    kSpaceGreyLevel = 1,  // "%f sg"
    kSpaceGrey = 2,       // "cGrey"
    kSpaceRgb = 3,        // "cCol"
    kSpaceIndexed = 4,
};
enum ImageDecode : LONG {
    kDecodeOneZero = 0,    // [1 0]
    kDecodeZeroOne = 1,    // [0 1]
    kDecodeZeroMax = 2,    // [0 2^bits-1]
    kDecodeThreeUnits = 3, // [0 1 0 1 0 1]
};

// What pdlImageColorSetup decides. The palette (private heap, owned by the
// description) holds RGB triples, or one grey byte an entry on a grey page.
struct ImageDescription {
    LONG kind = kImageImage;
    LONG bitsPerComponent = 8;
    LONG components = 1;
    LONG colourSpace = kSpaceNone;
    LONG decode = kDecodeZeroOne;
    LONG greyLevel = 0;  // 24.8, for kSpaceGreyLevel
    BYTE* palette = nullptr;
    DWORD paletteEntries = 0;
    bool greyPage = false;

    ImageDescription() = default;
    ImageDescription(const ImageDescription&) = delete;
    ImageDescription& operator=(const ImageDescription&) = delete;
    ~ImageDescription();
};

// Bits per pixel of a source format: 1, 4, 8, 16, 24 or 32; 0 for any other.
LONG pdlFormatBits(ULONG format) noexcept;

// The colour setup for a source of bitsPerPixel. May switch the encoding
// from DCT to RunLength (a palette that is not the identity ramp) and
// clears the job's mask flag when it takes it. FALSE for a one-bit source
// without a two-entry table or when the palette copy cannot be had.
BOOL pdlImageColorSetup(PdlPdev* pdev, LONG bitsPerPixel, XLATEOBJ* xlate, DWORD& encoding,
                        ImageDescription& out) noexcept;

// The header's pieces, in the order pdlImageHeader writes them.
BOOL pdlWriteDecode(PdlPdev* pdev, LONG decode, LONG bits) noexcept;
BOOL pdlWriteColorSpace(PdlPdev* pdev, LONG colourSpace, bool greyPage, LONG bits, const BYTE* palette,
                        LONG greyLevel, DWORD encoding, bool& rgbDct) noexcept;
// lineOpen: the header's line is not ended yet (an image without a colour space).
BOOL pdlWriteImageOperator(PdlPdev* pdev, LONG kind, LONG width, LONG height, LONG components, LONG bits,
                           DWORD encoding, bool lineOpen = false) noexcept;

// The source rectangle and its placement.
struct ImageGeometry {
    LONG width, height;   // source pixels
    RECTL destination;
};
// Everything up to and including the operator, with its data comment.
BOOL pdlImageHeader(PdlPdev* pdev, const ImageGeometry& geometry, const ImageDescription& d, DWORD encoding) noexcept;

// Pixel conversion kinds; bit 1 marks a row that starts inside a byte.
enum PixelConversion : DWORD {
    kConvertNone = 0,
    kConvertShift = 1,
    kConvertTranslate = 2,  // every pixel through the XLATEOBJ
    kConvertSwap = 4,       // first and third bytes exchanged (BGR to RGB)
    kConvertDropFourth = 8,
};
DWORD pdlPixelConversion(XLATEOBJ* xlate, LONG bitsPerPixel, LONG originX) noexcept;

// The colour adjustment tables, or null when adjustment is off.
struct RowAdjustment {
    const BYTE* red;
    const BYTE* green;
    const BYTE* blue;
};

// pixels of a 16-, 24- or 32-bit row to red, green, blue bytes.
void pdlConvertRow(DWORD conversion, const BYTE* source, BYTE* out, LONG pixels, LONG bitsPerPixel, XLATEOBJ* xlate,
                   const RowAdjustment* adjust) noexcept;
// bitLength bits of source from bit offset (1-7) to out, left-aligned. The
// source row holds (offset + bitLength + 7) / 8 bytes; nothing past them is
// read, the missing next byte being 0.
void pdlShiftBits(BYTE* out, const BYTE* source, LONG offset, LONG bitLength) noexcept;
// The colour adjustment of a row in place: 24-bit rows through the three
// tables; 8- and 4-bit grey levels on a grey page through the tables and
// the grey weights.
void pdlAdjustRow(const PdlPdev* pdev, BYTE* row, LONG pixels, LONG bitsPerPixel, const RowAdjustment& adjust) noexcept;
// RGB rows to grey bytes by the PDEV's weight tables, grey possibly being
// rgb itself (the row converted in place). Set up once an image: where each
// table holds its level times one weight, as the PDEV builds them, the sums
// are worked out from the weights, many pixels a step, with the same result.
class GreyRows {
public:
    explicit GreyRows(const PdlPdev* pdev) noexcept;
    void convert(const BYTE* rgb, BYTE* grey, LONG pixels) const noexcept;
    bool fromWeights() const noexcept { return fromWeights_; }

private:
    const PdlPdev* pdev_;
    bool fromWeights_ = false;
    DWORD weights_[3] = {};
};
// A colour's grey level by the weight tables; inline, as it runs per pixel.
inline BYTE pdlGreyOf(const PdlPdev* pdev, BYTE red, BYTE green, BYTE blue) noexcept {
    const DWORD grey = (static_cast<DWORD>(pdev->greyTables[0][red]) + pdev->greyTables[1][green] +
                        pdev->greyTables[2][blue]) >> 8;
    return static_cast<BYTE>(grey > 255 ? 255 : grey);
}

// Lets the text before image data go out under the data's stages: they are
// pushed but have written nothing yet, so the text still precedes everything
// they write.
class UnderStages {
public:
    UnderStages(PdlPdev* pdev, FilterStage* mark) : pdev_(pdev), top_(pdev->pFilterTop) { pdev->pFilterTop = mark; }
    ~UnderStages() { pdev_->pFilterTop = top_; }
    UnderStages(const UnderStages&) = delete;
    UnderStages& operator=(const UnderStages&) = delete;

private:
    PdlPdev* pdev_;
    FilterStage* top_;
};

// The image with its encoding given: pdlEmitImage after the encoding choice.
BOOL pdlEmitImageEncoded(PdlPdev* pdev, SURFOBJ* source, LONG width, LONG height, const POINTL& origin,
                         const RECTL& destination, XLATEOBJ* xlate, DWORD encoding) noexcept;

}  // namespace pscore

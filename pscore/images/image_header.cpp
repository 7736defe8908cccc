// The image header: size, placement, decode array, decoder, colour space
// and the operator, for "bi" and "di"/"imsk" of the image procset.
#include "access/settings_by_id.h"
#include "filters/image_filters.h"
#include "gstate/graphics_state.h"
#include "images/data_comments.h"
#include "images/image_parts.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

bool put(PdlPdev* pdev, const char* text) { return pdlFormat(pdev, "%s", text) >= 0; }

// Hexadecimal palette entries, width bytes each, a line end after every
// perLine entries and a blank otherwise. Unchecked: a failed line is kept on
// the output and fails the next write that is checked.
void writePalette(PdlPdev* pdev, const BYTE* palette, DWORD entries, DWORD width, DWORD perLine) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char line[64 * 3 + 64];
    DWORD n = 0;
    for (DWORD i = 0; i < entries; ++i) {
        for (DWORD k = 0; k < width; ++k) {
            const BYTE b = palette[i * width + k];
            line[n++] = kDigits[b >> 4];
            line[n++] = kDigits[b & 15];
        }
        line[n++] = (i + 1) % perLine == 0 ? '\n' : ' ';
        if (line[n - 1] == '\n' || i + 1 == entries) {
            pdlWrite(pdev, line, n, kModeGenerator);
            n = 0;
        }
    }
}

LONG rowBytes(LONG width, LONG components, LONG bits) {
    return pdlImageRowBytes(width, components * bits);
}

}  // namespace

BOOL pdlWriteDecode(PdlPdev* pdev, LONG decode, LONG bits) noexcept {
    switch (decode) {
        case kDecodeOneZero: return put(pdev, "[1 0] ");
        case kDecodeZeroOne: return put(pdev, "[0 1] ");
        case kDecodeZeroMax: return pdlFormat(pdev, "[0 %l] ", static_cast<LONG>((1u << bits) - 1)) >= 0;
        default: return put(pdev, "[0 1 0 1 0 1] ");
    }
}

BOOL pdlWriteColorSpace(PdlPdev* pdev, LONG colourSpace, bool greyPage, LONG bits, const BYTE* palette,
                        LONG greyLevel, DWORD encoding, bool& rgbDct) noexcept {
    // Whatever is written here leaves a colour the shadow does not know.
    if (pdev->pGraphicsState) pdev->pGraphicsState->cache.fColourValid = 0;
    switch (colourSpace) {
        case kSpaceGreyLevel: return pdlFormat(pdev, "%f sg\n", greyLevel) >= 0;
        case kSpaceGrey: return put(pdev, "cGrey\n");
        case kSpaceRgb:
            if (encoding & kImageDct) rgbDct = true;
            return put(pdev, "cCol\n");
        case kSpaceIndexed: {
            if (!palette) return FALSE;
            const DWORD entries = 1u << bits;
            const LONG highest = static_cast<LONG>(entries) - 1;
            pdlFormat(pdev, greyPage ? "\n[/Indexed colspA %l <\n" : "\n[/Indexed colspABC %l <\n", highest);
            writePalette(pdev, palette, entries, greyPage ? 1 : 3, greyPage ? 64 : 32);
            return put(pdev, ">\n] setcolorspace\n");
        }
        default: return TRUE;
    }
}

BOOL pdlWriteImageOperator(PdlPdev* pdev, LONG kind, LONG width, LONG height, LONG components, LONG bits,
                           DWORD encoding, bool lineOpen) noexcept {
    const char* op = kind == kImageMask ? "imsk\n" : "di\n";
    const LONG extra = kind == kImageMask ? 5 : 3;
    const DWORD stages = encoding & (kImageRunLength | kImageAscii85 | kImageQuoting | kImageLzw | kImageDct | kImageFlate);
    const LONG filterSet = stages ? static_cast<LONG>(stages) : kDataBinary;
    return pdlBeginData(pdev, height, rowBytes(width, components, bits), filterSet, extra, lineOpen) && put(pdev, op);
}

BOOL pdlImageHeader(PdlPdev* pdev, const ImageGeometry& g, const ImageDescription& d, DWORD encoding) noexcept {
    const RECTL& r = g.destination;
    const BOOL smooth = settings::fBitmapSmoothing(pdev) != 0;
    bool rgbDct = false;
    pdlFormat(pdev, "%l %l %d %l %l %l %l %b ", g.width, g.height, d.bitsPerComponent, r.right - r.left,
              r.bottom - r.top, r.left, r.top, smooth);
    pdlWriteDecode(pdev, d.decode, d.bitsPerComponent);
    // The last write answers for the ones before it (a failed one is kept
    // and refuses the rest); the data's filters are pushed only after it.
    return pdlFormat(pdev, "%d bi ", pdlImageProcIndex(encoding)) >= 0 &&
           pdlWriteColorSpace(pdev, d.colourSpace, d.greyPage, d.bitsPerComponent, d.palette, d.greyLevel, encoding,
                              rgbDct) &&
           pdlWriteImageOperator(pdev, d.kind, g.width, g.height, d.components, d.bitsPerComponent, encoding,
                                 d.colourSpace == kSpaceNone);
}

}  // namespace pscore

// Blit sources and their colour translation.
#include "blit_source.h"

#include "bitmap_object.h"
#include "memory_dc.h"
#include "win/errors.h"

namespace dx::gdi {

// Describes what a blit reads as a BlitSource and picks the colour translation from it to the
// target surface. A source comes either from a memory DC, which the caller gets back through `dc`
// to share its ownership, or from a DIB, whose image, bitmap and source sit in one heap object.
// Either source then goes to blitTranslation with the destination's DC state.
std::optional<BlitSource> memoryDcSource(HDC hdc, std::shared_ptr<DeviceContext>& dc) {
    auto memory = memoryDcGet(hdc);
    auto* bitmap = memory ? memory->state.bitmap.as<BitmapObject>() : nullptr;
    if (!bitmap || !bitmap->so) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    dc = memory;
    BlitSource source;
    source.so = bitmap->so;
    source.palette = bitmap->palette;
    source.monochromeBitmap = bitmap->so->iBitmapFormat == BMF_1BPP && !bitmap->dibSection;
    source.background = memory->state.bkColor;
    return source;
}

std::unique_ptr<DibBlitSource> dibBlitSource(const DibHeader& header, const void* bits, COLORREF background) {
    auto out = std::make_unique<DibBlitSource>();
    DibImage& image = out->image;
    image.header = header;
    auto* bytes = static_cast<const BYTE*>(bits);
    if (header.compression == BI_RLE8 || header.compression == BI_RLE4) {
        image.stream = {bytes, header.bitsBytes};
        // The buffer starts as zeros, so a pixel that the decoding leaves unwritten has value 0.
        image.decoded.assign(static_cast<size_t>(header.stride) * static_cast<size_t>(header.height), 0);
        rleDecode(image.stream, header.compression == BI_RLE4, header.width, header.height, header.stride, image.decoded.data());
    } else {
        image.bits = {bytes, static_cast<size_t>(header.stride) * static_cast<size_t>(header.height)};
    }
    auto bitmap = dibSource(image, false);
    if (!bitmap) return nullptr;
    out->bitmap = std::move(*bitmap);
    out->source.so = out->bitmap.so();
    out->source.palette = out->bitmap.palette();
    out->source.background = background;
    return out;
}

std::unique_ptr<Translation> blitTranslation(const BlitSource& source, const DrawingTarget& target, const DcState& dest) {
    bool monoTarget = target.surface && target.surface->iBitmapFormat == BMF_1BPP;
    // This must come before the palette case, which would give a monochrome bitmap its own
    // colours. A one-bit DIB never has the flag set, so it keeps its colour table.
    if (source.monochromeBitmap && !monoTarget) return translationTwoColours(dest.textColor, dest.bkColor, target.palette);
    if (monoTarget && source.so->iBitmapFormat != BMF_1BPP) {
        return translationToMono(source.palette, target.palette, source.background);
    }
    return translationCreate(source.palette, target.palette);
}

}  // namespace dx::gdi

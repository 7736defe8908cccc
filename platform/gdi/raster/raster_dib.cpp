// Engine bitmaps and palettes for DIBs.
#include "raster_dib.h"

#include <utility>

namespace dx::gdi {

// Wraps a DIB's pixels in an engine bitmap, keeps that bitmap locked and pairs it with a palette.
// dibSource fills a DibSource one handle at a time; an early return of nullopt lets the destructor
// release whatever was already made. Moves null the handles they take, so each handle has a single
// owner.
DibSource::DibSource(DibSource&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)), so_(std::exchange(other.so_, nullptr)), palette_(std::exchange(other.palette_, nullptr)) {}

DibSource& DibSource::operator=(DibSource&& other) noexcept {
    if (this != &other) {
        release();
        bitmap_ = std::exchange(other.bitmap_, nullptr);
        so_ = std::exchange(other.so_, nullptr);
        palette_ = std::exchange(other.palette_, nullptr);
    }
    return *this;
}

DibSource::~DibSource() { release(); }

// The surface is unlocked before its bitmap is deleted, and the fields are nulled so that a second
// call does nothing.
void DibSource::release() {
    if (so_) EngUnlockSurface(so_);
    if (bitmap_) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
    if (palette_) EngDeletePalette(palette_);
    bitmap_ = nullptr, so_ = nullptr, palette_ = nullptr;
}

HPALETTE dibPalette(const DibHeader& h) {
    if (h.paletteIndices) return nullptr;
    if (h.bitCount <= 8) {
        // Copied because the engine call takes a non-const pointer while the header is const.
        std::vector<ULONG> colors = h.colors;
        return EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colors.size()), colors.data(), 0, 0, 0);
    }
    if (h.bitCount == 24) return EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    return EngCreatePalette(PAL_BITFIELDS, 0, nullptr, h.red, h.green, h.blue);
}

std::optional<DibSource> dibSource(const DibImage& image, bool keepRle) {
    const DibHeader& h = image.header;
    DibSource out;
    SIZEL size{h.width, h.height};
    bool rle = !image.stream.empty();
    if (rle && keepRle) {
        // A stream has no fixed row stride, so its whole byte count takes that argument's place.
        ULONG format = h.compression == BI_RLE4 ? BMF_4RLE : BMF_8RLE;
        out.bitmap_ = EngCreateBitmap(size, static_cast<LONG>(image.stream.size()), format, 0, const_cast<BYTE*>(image.stream.data()));
    } else {
        // The engine reads the rows and never writes them.
        auto rows = image.rows();
        out.bitmap_ = EngCreateBitmap(size, static_cast<LONG>(h.stride), h.format, h.topDown ? BMF_TOPDOWN : 0, const_cast<BYTE*>(rows.data()));
    }
    if (!out.bitmap_) return std::nullopt;
    out.so_ = EngLockSurface(reinterpret_cast<HSURF>(out.bitmap_));
    // With palette indices palette() stays null in a successful result; otherwise a null palette
    // is a failure.
    if (!h.paletteIndices) {
        out.palette_ = dibPalette(h);
        if (!out.palette_) return std::nullopt;
    }
    return out;
}

}  // namespace dx::gdi

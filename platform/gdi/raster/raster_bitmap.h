// The rows of an engine bitmap as the raster code reads and writes them:
// pixel values unpacked to one ULONG each and packed back, whatever the
// format (1 and 4-bit pixels leftmost in the high bits, as DIBs keep them).
#pragma once

#include "win/winddi.h"

#include <optional>
#include <vector>

namespace dx::gdi {

struct BitmapView {
    BYTE* scan0 = nullptr;  // the top row
    LONG delta = 0;         // bytes from a row to the one below; negative for bottom-up bits
    LONG width = 0;
    LONG height = 0;
    ULONG format = 0;
    int bits = 0;

    BYTE* row(LONG y) const { return scan0 + static_cast<ptrdiff_t>(y) * delta; }
};

// The view of a bitmap surface with a format the raster code draws; nullopt
// for a device surface, an RLE bitmap or one without bits.
std::optional<BitmapView> bitmapView(const SURFOBJ* so);

// The view of any bitmap surface the raster code reads: an RLE bitmap's
// stream is decoded into rows kept in scratch.
std::optional<BitmapView> readableView(const SURFOBJ* so, std::vector<BYTE>& scratch);

// n pixels of row y from column x, unpacked; the caller keeps x .. x+n inside the row.
void readPixels(const BitmapView& v, LONG y, LONG x, LONG n, ULONG* out);
void writePixels(const BitmapView& v, LONG y, LONG x, LONG n, const ULONG* in);
// n pixels of row y from column x, all of one value.
void fillPixels(const BitmapView& v, LONG y, LONG x, LONG n, ULONG value);
ULONG readPixel(const BitmapView& v, LONG x, LONG y);

// A zeroed top-down engine bitmap, made and locked for the length of one
// call; so() is null when it could not be made.
class ScratchBitmap {
public:
    ScratchBitmap(SIZEL size, ULONG format);
    ~ScratchBitmap();
    ScratchBitmap(const ScratchBitmap&) = delete;
    ScratchBitmap& operator=(const ScratchBitmap&) = delete;
    SURFOBJ* so() const { return so_; }

private:
    HSURF handle_ = nullptr;
    SURFOBJ* so_ = nullptr;
};

// The pixel values a format holds: all bits set for its width.
ULONG formatMask(int bits);

}  // namespace dx::gdi

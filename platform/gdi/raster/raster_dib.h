// Engine bitmaps over the DIBs applications hand in: the caller's rows as
// they lie (bottom-up rows give a negative lDelta, top-down ones
// BMF_TOPDOWN), or an RLE DIB's stream kept whole, with the DIB's palette.
#pragma once

#include "engine/dib_reader.h"
#include "engine/engine_objects.h"

#include <optional>

namespace dx::gdi {

class DibSource {
public:
    DibSource() = default;
    DibSource(DibSource&& other) noexcept;
    DibSource& operator=(DibSource&& other) noexcept;
    ~DibSource();

    SURFOBJ* so() const { return so_; }
    HPALETTE palette() const { return palette_; }

private:
    friend std::optional<DibSource> dibSource(const DibImage& image, bool keepRle);
    void release();
    HBITMAP bitmap_ = nullptr;
    SURFOBJ* so_ = nullptr;
    HPALETTE palette_ = nullptr;
};

// The DIB's colours as an engine palette: its table (indexed), BGR bytes
// (24 bits) or its masks; null for palette indices, which the DC resolves.
HPALETTE dibPalette(const DibHeader& header);

// A locked bitmap over the image's rows (decoded RLE included), or with
// keepRle over an RLE image's stream as BMF_8RLE / BMF_4RLE. The image
// must outlive it.
std::optional<DibSource> dibSource(const DibImage& image, bool keepRle);

}  // namespace dx::gdi

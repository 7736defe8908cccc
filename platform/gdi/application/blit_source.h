// The pixels a blit reads, from a memory DC's bitmap or an application's
// DIB, and how their colours reach the destination.
#pragma once

#include "dc_state.h"
#include "engine/translation.h"
#include "raster/raster_dib.h"

#include <memory>
#include <optional>

namespace dx::gdi {

struct BlitSource {
    SURFOBJ* so = nullptr;
    HPALETTE palette = nullptr;     // the colours of its pixel values
    bool monochromeBitmap = false;  // a one-bit bitmap: its 0 and 1 take the destination DC's colours
    COLORREF background = 0xffffff; // the source DC's background colour
};

// The bitmap selected into a memory DC; nullopt (ERROR_INVALID_HANDLE) for
// any other DC.
std::optional<BlitSource> memoryDcSource(HDC hdc, std::shared_ptr<DeviceContext>& dc);

// A DIB the application hands in, read as its header says: the engine
// bitmap over its rows (an RLE stream decoded).
struct DibBlitSource {
    DibImage image;
    DibSource bitmap;
    BlitSource source;
};
std::unique_ptr<DibBlitSource> dibBlitSource(const DibHeader& header, const void* bits, COLORREF background);

// Source values into the destination's: a monochrome bitmap onto colour
// takes {0: text colour, 1: background colour} of the destination DC;
// colour onto monochrome gives 1 where the source DC's background colour
// is; anything else goes between the two palettes.
std::unique_ptr<Translation> blitTranslation(const BlitSource& source, const DrawingTarget& target, const DcState& dest);

}  // namespace dx::gdi

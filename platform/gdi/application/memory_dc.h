// Memory DCs: DCs that draw into the bitmap selected into them, through
// the engine's own services.
#pragma once

#include "dc_state.h"

namespace dx::gdi {

class MemoryDc final : public DeviceContext {
public:
    // The device it is like: its capabilities as GetDeviceCaps answers them.
    MemoryDc(const GDIINFO& gdiInfo, const DEVINFO& devInfo) : gdiInfo(gdiInfo), devInfo(devInfo) {}
    ~MemoryDc() override;

    SIZE logPixels() const override { return SIZE{static_cast<LONG>(gdiInfo.ulLogPixelsX), static_cast<LONG>(gdiInfo.ulLogPixelsY)}; }
    // The selected bitmap's pixels (the stock bitmap's one pixel at first).
    RECTL surfaceBounds() override;
    // The selected bitmap, drawn by the engine itself.
    DrawingTarget drawingTarget() override;

    GDIINFO gdiInfo;
    DEVINFO devInfo;
};

// The memory DC behind a handle, or null.
std::shared_ptr<MemoryDc> memoryDcGet(HDC hdc);
// DeleteDC of a memory DC: its bitmap is free to be selected elsewhere.
bool memoryDcDelete(HDC hdc);

// What a memory DC made without a DC is like: a 1024 x 768 screen of 96
// pixels an inch and 32 bits a pixel.
void screenInfo(GDIINFO& gdiInfo, DEVINFO& devInfo);

}  // namespace dx::gdi

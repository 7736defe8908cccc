// Memory DCs: DCs that draw into the bitmap selected into them.
#pragma once

#include "dc_state.h"

namespace dx::gdi {

class MemoryDc final : public DeviceContext {
public:
    explicit MemoryDc(SIZE pixelsPerInch) : pixelsPerInch_(pixelsPerInch) {}
    ~MemoryDc() override;

    SIZE logPixels() const override { return pixelsPerInch_; }
    // The selected bitmap's pixels (the stock bitmap's one pixel at first).
    RECTL surfaceBounds() override;
    // The selected bitmap, drawn by the engine itself.
    DrawingTarget drawingTarget() override;

private:
    SIZE pixelsPerInch_;
};

// The memory DC behind a handle, or null.
std::shared_ptr<MemoryDc> memoryDcGet(HDC hdc);
// DeleteDC of a memory DC: its bitmap is free to be selected elsewhere.
bool memoryDcDelete(HDC hdc);

}  // namespace dx::gdi

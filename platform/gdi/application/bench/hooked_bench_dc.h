// A DC over a 24-bit device surface whose driver hooks one drawing call and
// does nothing with it: what the benchmarks time is GDI's own work up to the
// driver.
#pragma once

#include "application/dc_state.h"
#include "engine/engine_objects.h"
#include "engine/graphics_driver.h"

namespace dx::gdi {

struct BenchHook {
    ULONG index;    // INDEX_Drv… of the hooked call
    PFN function;   // the driver's (empty) function
    FLONG hook;     // HOOK_… the surface declares
    FLONG caps = 0; // GCAPS_… the driver declares
};

class HookedBenchDc final : public DeviceContext {
public:
    HookedBenchDc(BenchHook hooked, SIZEL size, SIZE dpi) : hooked_(hooked), size_(size), dpi_(dpi) {
        driver.functions[hooked.index] = hooked.function;
        device = deviceCreate();
        handle = EngCreateDeviceSurface(nullptr, size, BMF_24BPP);
        EngAssociateSurface(handle, device, hooked.hook);
        so = EngLockSurface(handle);
        palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    }
    ~HookedBenchDc() override {
        EngUnlockSurface(so);
        EngDeleteSurface(handle);
        EngDeletePalette(palette);
        deviceDelete(device);
    }
    HookedBenchDc(const HookedBenchDc&) = delete;
    HookedBenchDc& operator=(const HookedBenchDc&) = delete;

    SIZE logPixels() const override { return dpi_; }
    DrawingTarget drawingTarget() override { return DrawingTarget{so, hooked_.hook, hooked_.caps, &driver, palette}; }
    RECTL surfaceBounds() override { return RECTL{0, 0, size_.cx, size_.cy}; }

    GraphicsDriver driver;
    HDEV device = nullptr;
    HSURF handle = nullptr;
    SURFOBJ* so = nullptr;
    HPALETTE palette = nullptr;

private:
    BenchHook hooked_;
    SIZEL size_;
    SIZE dpi_;
};

}  // namespace dx::gdi

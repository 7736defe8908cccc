// The blit tests' PDEV, bitmaps and an engine that records the calls the
// blits fall back on instead of drawing them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blits/blits.h"
#include "paths/path_test_support.h"
#include <win/engraster.h>

namespace pscore::testing {

// One call that reached the engine.
struct EngineCall {
    std::string service;  // "BitBlt", "StretchBlt", "GradientFill", "EraseSurface"
    ULONG rop = 0;        // BitBlt's ROP4, StretchBlt's mode, EraseSurface's colour
    SURFOBJ* target = nullptr;
    SURFOBJ* source = nullptr;
    RECTL rect{};
    RECTL sourceRect{};
    COLORADJUSTMENT adjustment{};
    std::vector<TRIVERTEX> vertices;
    const TRIVERTEX* vertexArray = nullptr;
};

// Puts the recorder in the engine's place for its lifetime.
class RecordingEngine {
public:
    RecordingEngine();
    ~RecordingEngine();
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    std::vector<EngineCall>& calls();
    static BOOL answer;

private:
    BlitEngine saved_;
};

// An engine bitmap of format with its bits, released with the object.
class BlitBitmap {
public:
    BlitBitmap(LONG width, LONG height, ULONG format);
    ~BlitBitmap();
    BlitBitmap(const BlitBitmap&) = delete;
    BlitBitmap& operator=(const BlitBitmap&) = delete;

    SURFOBJ* so() { return so_; }
    BYTE* row(LONG y);
    // A 24-bit pixel, in the bitmap's blue, green, red order.
    void setRgb(LONG x, LONG y, BYTE red, BYTE green, BYTE blue);
    void fill(BYTE value);

private:
    HSURF handle_ = nullptr;
    SURFOBJ* so_ = nullptr;
};

// The generator's device surface over a PathPdev.
struct BlitPdev : PathPdev {
    BlitPdev() {
        so.iType = STYPE_DEVICE;
        so.iBitmapFormat = BMF_24BPP;
        so.sizlBitmap = SIZEL{4800, 6600};
    }
};

}  // namespace pscore::testing

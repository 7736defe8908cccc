// A brush for the tests, realised by the generator as the engine does it.
#pragma once

#include <memory>

#include "brushes/brush_parts.h"
#include <dxtest/engine_objects.h>

namespace pscore::testing {

// A brush the engine realises through slot 20 on its first use.
struct TestBrush {
    std::unique_ptr<dxtest::EngineBrush> brush;
    TestBrush(SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch)
        : brush(std::make_unique<dxtest::EngineBrush>(
              [=](BRUSHOBJ* bo) { return pdlRealizeBrush(bo, nullptr, pattern, nullptr, xlate, hatch); })) {}
    BRUSHOBJ* bo() { return brush->bo(); }
    const RealizedBrush& record() { return *static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(bo())); }
};

}  // namespace pscore::testing

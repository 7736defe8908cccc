// BRUSHOBJ: the driver's realization of a brush and its colour.
#include "brush_object.h"

namespace dx::gdi {

// The cast back relies on bo being the first member of BrushObject. liveIs must accept the pointer
// and tag first; otherwise the answer is null.
BrushObject* brushFromObject(BRUSHOBJ* pbo) {
    return liveIs(pbo, kBrushTag) ? reinterpret_cast<BrushObject*>(pbo) : nullptr;
}

const EnginePattern* enginePatternOf(BRUSHOBJ* pbo) {
    BrushObject* brush = brushFromObject(pbo);
    if (!brush) return nullptr;
    // A failed makePattern stores nothing, so the next call tries again.
    if (!brush->pattern && brush->makePattern) {
        auto made = std::make_shared<EnginePattern>();
        if (!brush->makePattern(*made)) return nullptr;
        brush->pattern = std::move(made);
    }
    return brush->pattern.get();
}

}  // namespace dx::gdi

using namespace dx::gdi;

// Sizes of 0 or above kMaxRealization are refused. A second call reuses the vector, so a pointer
// from an earlier call must not be kept.
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) noexcept {
    BrushObject* brush = brushFromObject(pbo);
    if (!brush || cj == 0 || cj > kMaxRealization) return nullptr;
    try {
        brush->realization.assign(cj, 0);
    } catch (...) {
        return nullptr;
    }
    brush->bo.pvRbrush = brush->realization.data();
    return brush->bo.pvRbrush;
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) noexcept {
    BrushObject* brush = brushFromObject(pbo);
    if (!brush) return nullptr;
    // Once pvRbrush is set, realize is not asked again.
    if (!brush->bo.pvRbrush && brush->realize) {
        try {
            if (!brush->realize(*brush)) return nullptr;
        } catch (...) {
            return nullptr;
        }
    }
    return brush->bo.pvRbrush;
}

ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) noexcept {
    BrushObject* brush = brushFromObject(pbo);
    return brush ? brush->color : 0xffffffffu;
}

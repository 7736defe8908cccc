// A brush as the engine hands it to a driver: BRUSHOBJ with its logical
// colour and the driver's realization, made on demand through DrvRealizeBrush.
#pragma once

#include "live_objects.h"
#include "win/winddi.h"

#include <functional>
#include <memory>
#include <vector>

namespace dx::gdi {

inline constexpr DWORD kBrushTag = 0x48535242;  // "BRSH"

// A brush's pixels as the engine draws them itself, in the target's
// values, tiled from the brush origin; ink is 0 where a hatch has a gap
// (the MIX's background operation applies there).
struct EnginePattern {
    LONG width = 0;
    LONG height = 0;
    std::vector<ULONG> pixels;
    std::vector<BYTE> ink;
    bool gaps = false;
};

struct BrushObject {
    BRUSHOBJ bo{};
    DWORD tag = kBrushTag;
    LiveRegistration registration{&bo, kBrushTag};
    COLORREF color = 0xffffffffu;  // the logical colour of a solid brush; -1 for a pattern
    std::vector<BYTE> realization;
    // A realisation the brush keeps between calls, pointed to by pvRbrush.
    std::shared_ptr<const std::vector<BYTE>> kept;
    // Asks the driver to realize the brush (it calls BRUSHOBJ_pvAllocRbrush).
    std::function<bool(BrushObject&)> realize;
    // Makes the pixels of a hatch or pattern when the engine draws it.
    std::function<bool(EnginePattern&)> makePattern;
    std::shared_ptr<const EnginePattern> pattern;
    // The DC's background colour in the target's values: the engine draws
    // the gaps of an opaque styled line in it. -1 when unknown.
    ULONG background = 0xffffffffu;
};

BrushObject* brushFromObject(BRUSHOBJ* pbo);

// The brush's engine pattern, made on first ask and kept; null for a
// brush that has none (a solid one, or one made by a driver).
const EnginePattern* enginePatternOf(BRUSHOBJ* pbo);

// The largest realization a driver may ask for.
inline constexpr ULONG kMaxRealization = 16u << 20;

}  // namespace dx::gdi

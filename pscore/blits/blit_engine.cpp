// The engine behind the blits: the services they fall back on, the halftone
// stretch a grey page asks for, and the model's blit capability.
#include "blits/blit_parts.h"
#include "blits/blits.h"

#include "access/settings_by_id.h"
#include "gstate/graphics_state.h"
#include "paths/path_drawing.h"
#include "lifecycle/device_info.h"
#include <win/errors.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace pscore {
namespace {

// A model record word read as the rule programs read theirs: with bit 14
// or 15 set it names a setting, else it is the value itself.
LONG literalOrSetting(const PdlPdev* pdev, DWORD word) {
    // Only bits 14 and 15 decide: 0x0001 comes back as 1, while 0x4001 is looked up in the live
    // settings.
    if ((word & 0xC000u) == 0) return static_cast<LONG>(word);
    return readSettingCode(liveSettings(pdev), word);
}

}  // namespace

// One table, built on the first call, serves the whole process. The reference is writable, so
// assigning through it redirects every later call made through the table.
BlitEngine& pdlBlitEngine() noexcept {
    static BlitEngine engine{&EngBitBlt, &EngStretchBlt, &EngGradientFill, &EngEraseSurface};
    return engine;
}

// A PDEV without a graphics state is refused just like a missing one. The last error is set on
// that path alone.
PdlPdev* pdlBlitPdev(SURFOBJ* surface) noexcept {
    PdlPdev* pdev = surface ? reinterpret_cast<PdlPdev*>(surface->dhpdev) : nullptr;
    if (pdev && pdev->pGraphicsState) return pdev;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

bool pdlBlitEntryAnswer(PdlPdev* pdev, BOOL& answer) noexcept {
    switch (pdlDrawingEntry(pdev)) {
        case DrawingEntry::Fail: answer = FALSE; return true;
        case DrawingEntry::Suppressed: answer = TRUE; return true;
        case DrawingEntry::Draw: break;
    }
    // The answer is TRUE even when the function returns false, so callers must go by the return
    // value to know whether to draw.
    answer = TRUE;
    return pdlCollectingPath(pdev);
}

RECTL pdlSourceRectOf(const POINTL& point, const RECTL& target) noexcept {
    auto edge = [](LONGLONG v) {
        return static_cast<LONG>(std::clamp<LONGLONG>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
    };
    // Widening before subtracting keeps the size and the sum from overflowing. Point (5, 5) with
    // target {10, 20, 110, 70} gives {5, 5, 105, 55}; x = 2147483600 with width 100 ends at
    // 2147483647.
    const LONGLONG width = LONGLONG{target.right} - target.left, height = LONGLONG{target.bottom} - target.top;
    return RECTL{point.x, point.y, edge(point.x + width), edge(point.y + height)};
}

bool pdlEngineTakesPatternRops(const PdlPdev* pdev) noexcept {
    const DWORD word = psModelRecord(pdev->prefix.pHostObject).blitSettingCode;
    // The bit is tested after the lookup, so a setting's value of 3 counts as on and 2 as off.
    return (literalOrSetting(pdev, word) & 1) != 0;
}

bool pdlEngineHalftoneWanted(const PdlPdev* pdev, const SURFOBJ* target, const SURFOBJ* source) noexcept {
    // A colour job is turned away before the halftoning setting is read.
    if (!pdev || !target || !source || pdlDevmodeColour(pdev)) return false;
    return settings::fUseSystemHalftoning(pdev) != 0 && source->iBitmapFormat != target->iBitmapFormat;
}

BOOL pdlEngineStretch(PdlPdev* pdev, const EngineStretchCall& call) noexcept {
    COLORADJUSTMENT adjustment{};
    COLORADJUSTMENT* given = call.adjustment;
    if (!given) {
        if (const BYTE* stored = settings::colorAdjustmentAddress(pdev, sizeof adjustment)) {
            // Copying gives the engine a writable structure of its own instead of the stored
            // bytes. With nothing stored, the zeroed structure goes out as it is.
            std::memcpy(&adjustment, stored, sizeof adjustment);
        }
        given = &adjustment;
    }
    POINTL origin{0, 0};
    return pdlBlitEngine().stretchBlt(call.target, call.source, call.mask, call.clip, call.xlate, given,
                                      call.halftoneOrigin ? call.halftoneOrigin : &origin, call.targetRect,
                                      call.sourceRect, call.maskPoint, HALFTONE);
}

}  // namespace pscore

// The wrappers around application EPS data: the procedures once per state
// level, then "BeginEPSF"; "EndEPSF" after the data.
#include "gstate/graphics_state.h"
#include "output/output_core.h"

namespace pscore {
namespace {

constexpr const char* kEpsfProcedures[] = {
    "/BeginEPSF {/b4_Inc_state save def /dict_count countdictstack def",
    "/op_count count 1 sub def userdict begin /showpage {} def",
    "0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin",
    "10 setmiterlimit [] 0 setdash newpath",
    "/languagelevel where {pop languagelevel 1 ne",
    "{false setstrokeadjust false setoverprint} if } if } bind def",
    "/EndEPSF {count op_count sub {pop} repeat",
    "countdictstack dict_count sub {end} repeat b4_Inc_state restore} bind def",
};

bool writeLine(PdlPdev* pdev, const char* line) {
    return pdlWriteString(pdev, line, kModeGenerator) && pdlWriteString(pdev, "\n", kModeGenerator);
}

}  // namespace

BOOL pdlBeginEPSF(PdlPdev* pdev) noexcept {
    PdlGraphicsState* gs = pdev ? pdev->pGraphicsState : nullptr;
    if (!gs) return FALSE;
    if (!(gs->cache.flags & kStateEpsfSent)) {
        for (const char* line : kEpsfProcedures) {
            if (!writeLine(pdev, line)) return FALSE;
        }
        gs->cache.flags |= kStateEpsfSent;
    }
    return pdlWriteString(pdev, "BeginEPSF\n", kModeGenerator);
}

BOOL pdlEndEPSF(PdlPdev* pdev) noexcept {
    return pdev ? pdlWriteString(pdev, "EndEPSF\n", kModeGenerator) : FALSE;
}

}  // namespace pscore

// Colour: all-black output, colour adjustment, the cached colour, and the
// "g"/"r" operators (or the watermark's pattern colour).
#include <cstring>

#include "access/settings_by_id.h"
#include "gstate/graphics_state.h"
#include "output/ps_formatter.h"
#include <settings/field_layout.h>

namespace pscore {
namespace {

bool allBlack(PdlPdev* pdev, PdlGraphicsState& gs) {
    if (gs.iAllBlack == 0) gs.iAllBlack = settings::fAllColoursToBlack(pdev) != 0 ? 1 : -1;
    return gs.iAllBlack == 1;
}

COLORREF adjusted(const PdlGraphicsState& gs, COLORREF colour) {
    if (!gs.fColourAdjust) return colour;
    BYTE r = gs.colourAdjust.red[colour & 0xFF];
    BYTE g = gs.colourAdjust.green[(colour >> 8) & 0xFF];
    BYTE b = gs.colourAdjust.blue[(colour >> 16) & 0xFF];
    return (colour & 0xFF000000u) | r | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16);
}

// 0-255 to 24.8 with 255 reaching 1.0.
LONG level(DWORD component) { return static_cast<LONG>(component > 128 ? component + 1 : component); }

LONG greyLevel(const PdlPdev* pdev, COLORREF colour) {
    DWORD grey = (static_cast<DWORD>(pdev->greyTables[0][colour & 0xFF]) + pdev->greyTables[1][(colour >> 8) & 0xFF] +
                  pdev->greyTables[2][(colour >> 16) & 0xFF]) >> 8;
    return level(grey > 255 ? 255 : grey);
}

}  // namespace

bool pdlColourPage(const PdlPdev* pdev) noexcept {
    constexpr DWORD offset = ds::devmodeField("dmColor").offset;
    SHORT colour = 0;
    if (!pdev->prefix.pDevmode || pdev->prefix.iSettingsSize < offset + sizeof colour) return false;
    std::memcpy(&colour, pdev->prefix.pDevmode + offset, sizeof colour);
    return colour == DMCOLOR_COLOR && settings::iColourModel(pdev) != 0;
}

BOOL pdlSetColor(PdlPdev* pdev, const COLORREF* colourIn) noexcept {
    PdlGraphicsState* gs = pdev ? pdev->pGraphicsState : nullptr;
    if (!gs || !colourIn) return FALSE;
    const bool pattern = gs->fWatermarkTransparent != 0;
    const char* tail = pattern ? " mypattern setcolor\n" : " g\n";
    if (allBlack(pdev, *gs)) {
        // The operand alone would be left on the stack, so the pattern colour follows it too.
        const char* value = (*colourIn & 0xFFFFFF) == 0xFFFFFF ? "1" : "0";
        return pdlFormat(pdev, "%s%s", value, tail) >= 0;
    }
    COLORREF colour = adjusted(*gs, *colourIn);
    if (gs->cache.fColourValid && gs->cache.lastColour == colour && !pattern) return TRUE;
    gs->cache.lastColour = colour;
    gs->cache.fColourValid = 1;
    LONG r = level(colour & 0xFF), g = level((colour >> 8) & 0xFF), b = level((colour >> 16) & 0xFF);
    LONG written;
    if (!pdlColourPage(pdev)) {
        written = pdlFormat(pdev, "%f%s", greyLevel(pdev, colour), tail);
    } else if (r == g && g == b) {
        written = pattern ? pdlFormat(pdev, "%f dup dup%s", r, tail) : pdlFormat(pdev, "%f g\n", r);
    } else {
        written = pdlFormat(pdev, "%f %f %f%s", r, g, b, pattern ? tail : " r\n");
    }
    return written >= 0;
}

}  // namespace pscore

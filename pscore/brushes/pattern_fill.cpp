// Patterns: one-bit and two-colour tiles painted by "prf" as a pattern of a
// foreground over a background, any other tile as an image pattern by "pbf".
#include "brushes/brush_parts.h"

#include <cstring>

#include <finishing/private_heap.h>
#include "access/settings_by_id.h"
#include "gstate/graphics_state.h"
#include "images/image_writer.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

// 0-255 to 24.8, rounded, so that 255 gives 1.0 and each level prints back as itself.
LONG level(BYTE c) { return (c * 256 + 127) / 255; }

// Red is the low byte of c: 0x0080FF prints the 24.8 levels 256, 129 and 0, that is 1.0, about
// 0.504 and 0.
bool colour(PdlPdev* pdev, COLORREF c) {
    return pdlFormat(pdev, " [%f %f %f false]", level(static_cast<BYTE>(c)), level(static_cast<BYTE>(c >> 8)),
                     level(static_cast<BYTE>(c >> 16))) >= 0;
}

// The hexadecimal rows of a one-bit tile from the phase: each row rotated
// left by the x phase within its width.
bool oneBitBits(PdlPdev* pdev, const RealizedBrush& b, LONG xPhase, LONG yPhase, BOOL invert) {
    // Rows are packed to whole bytes here, not to the four bytes of the brush's own rows: 10
    // pixels take 2 bytes.
    const LONG rowBytes = (b.width + 7) / 8;
    const SIZE_T size = static_cast<SIZE_T>(rowBytes) * static_cast<SIZE_T>(b.height);
    auto* tile = static_cast<BYTE*>(jfHeapAlloc(size));
    if (!tile) return false;
    // The loop only sets bits, so the tile must start as zeros.
    std::memset(tile, 0, size);
    for (LONG y = 0; y < b.height; ++y) {
        const BYTE* row = pdlBrushRow(b, (y + yPhase) % b.height);
        BYTE* out = tile + static_cast<SIZE_T>(rowBytes) * y;
        for (LONG x = 0; x < b.width; ++x) {
            const LONG from = (x + xPhase) % b.width;
            if (row[from / 8] & (0x80 >> (from % 8))) out[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    if (invert)
        for (SIZE_T i = 0; i < size; ++i) tile[i] = static_cast<BYTE>(~tile[i]);
    const bool ok = pdlWriteHex(pdev, tile, static_cast<DWORD>(size), kModeGenerator) != FALSE;
    jfHeapFree(tile);
    return ok;
}

bool imagePattern(PdlPdev* pdev, FLONG fillOptions, const RealizedBrush& b, LONG xPhase, LONG yPhase,
                  const RECTL& bounds, BOOL invert, BOOL pathFlag, bool& painted) {
    // The image's tile starts at the bounds' corner.
    xPhase = pdlPhase(-(bounds.left % b.width + xPhase), b.width);
    // The phase came in as minus the origin; adding the corner gives corner minus origin. With
    // height 8, origin 3 and top 20, yPhase 5 becomes (4 + 5) mod 8 = 1, the pattern row that
    // belongs at the top.
    yPhase = pdlPhase(-(bounds.top % b.height + yPhase), b.height);
    const PatternWrite written = pdlPatternImage(pdev, b, xPhase, yPhase, invert);
    painted = written == PatternWrite::Written;
    // An unsupported format returns true with painted false and nothing written; a failed write
    // returns false.
    if (written != PatternWrite::Written) return written == PatternWrite::Unsupported;
    // These operands follow the string and procedure that pdlPatternImage wrote, so the order of
    // the two calls matters.
    return pdlFormat(pdev, "%d %d %d %d %d %d%s%s", bounds.left, bounds.top, bounds.right, bounds.bottom, b.width,
                     b.height, (fillOptions & FP_WINDINGMODE) ? " false " : " true ",
                     pathFlag ? "true pbf\n" : "false pbf\n") >= 0;
}

bool twoColourPattern(PdlPdev* pdev, FLONG fillOptions, const RealizedBrush& b, ULONG ropPair, LONG xPhase,
                      LONG yPhase, const RECTL& bounds, BOOL invert, BOOL pathFlag, COLORREF first, COLORREF second) {
    const bool oneBit = b.format == BMF_1BPP;
    COLORREF fore, back;
    bool hasBack = true;
    if (oneBit) {
        fore = pdlBrushColour(b, 0, kMissingForeground);
        back = pdlBrushColour(b, 1, kMissingBackground);
        // Destination AND pattern: the black pixels paint, the others leave the page.
        if (static_cast<BYTE>(ropPair >> 8) == kRopDestAndPattern && fore == 0) hasBack = false;
    } else {
        // A set bit stands for back in both kinds of tile: palette entry 1 in a one-bit tile, and
        // first in a two-colour one, whose bits pdlTwoColourPattern sets where a pixel equals
        // first. Swapping these would exchange the colours.
        fore = second;
        back = first;
    }
    if (pathFlag && (!pdlSaveState(pdev, TRUE) || !pdlClipOp(pdev, (fillOptions & FP_WINDINGMODE) != 0))) return false;
    // The rectangle starts at the bottom edge with a negative height: left 10, top 20, right 110,
    // bottom 70 prints 10 70 100 -50. A null takes the background's place when the page is to show
    // through.
    bool ok = pdlFormat(pdev, "%d %d %d %d", bounds.left, bounds.bottom, bounds.right - bounds.left,
                        bounds.top - bounds.bottom) >= 0 &&
              colour(pdev, fore) && (hasBack ? colour(pdev, back) && pdlFormat(pdev, " ") >= 0 : pdlFormat(pdev, " null ") >= 0) &&
              pdlFormat(pdev, "%d %d %s <", b.width, b.height, settings::fBitmapSmoothing(pdev) ? "true" : "false") >= 0;
    ok = ok && (oneBit ? oneBitBits(pdev, b, xPhase, yPhase, invert)
                       : pdlTwoColourPattern(pdev, TRUE, b, &first, &second, xPhase, yPhase, invert));
    ok = ok && pdlFormat(pdev, "> prf\n") >= 0;
    // Lifts the clip even after a failed write, so the save is matched.
    if (pathFlag) ok = pdlRestoreState(pdev, TRUE) && ok;
    return ok;
}

}  // namespace

BOOL pdlPatternFill(PdlPdev* pdev, FLONG fillOptions, const RealizedBrush& b, const POINTL& origin, ULONG ropPair,
                    const RECTL& bounds, BOOL invert, BOOL pathFlag) noexcept {
    // The phases and row lookups take remainders by these sizes, so zero must stop here.
    if (b.width <= 0 || b.height <= 0) return FALSE;
    if (!pdlEnsureProcsets(pdev, kProcsetUtilities | kProcsetPattern)) return FALSE;
    const LONG xPhase = pdlPhase(origin.x, b.width), yPhase = pdlPhase(origin.y, b.height);
    COLORREF first = 0, second = 0;
    // A one-bit tile skips the scan and leaves first and second at 0, unused; otherwise the scan
    // fills them for the later write.
    const bool twoColours = b.format == BMF_1BPP ||
                            pdlTwoColourPattern(pdev, FALSE, b, &first, &second, xPhase, yPhase, invert);
    if (!twoColours) {
        bool painted = false;
        return imagePattern(pdev, fillOptions, b, xPhase, yPhase, bounds, invert, pathFlag, painted) ? TRUE : FALSE;
    }
    return twoColourPattern(pdev, fillOptions, b, ropPair, xPhase, yPhase, bounds, invert, pathFlag, first, second)
               ? TRUE
               : FALSE;
}

}  // namespace pscore

// Aligning a page in its cell: the nine alignment codes, mirrored for a
// mirrored side and turned or mirrored on the back of a sheet.
#include "imposition/placement.h"

#include <utility>

namespace player {
namespace {

namespace cfg = journal::cfg;

constexpr WORD kLeft = 0x01, kRight = 0x02, kCentre = 0x04;
constexpr WORD kTop = 0x10, kMiddle = 0x20, kBottom = 0x40;

WORD across(WORD code) { return code & 0x0F; }
WORD down(WORD code) { return code & 0xF0; }

// The eight codes around the centre, clockwise from the top left.
constexpr WORD kRing[8] = {kTop | kLeft,      kTop | kCentre,    kTop | kRight,    kMiddle | kRight,
                           kBottom | kRight,  kBottom | kCentre, kBottom | kLeft,  kMiddle | kLeft};

}  // namespace

WORD jpMirrorAlignment(WORD code, bool horizontally, bool vertically) {
    WORD x = across(code), y = down(code);
    if (horizontally) x = x == kLeft ? kRight : x == kRight ? kLeft : kCentre;
    if (vertically) y = y == kTop ? kBottom : y == kBottom ? kTop : kMiddle;
    return static_cast<WORD>(x | y);
}

WORD jpRotateAlignment(WORD code, bool clockwise) {
    // A quarter turn moves a code two places round the ring.
    for (std::size_t i = 0; i < 8; ++i)
        if (kRing[i] == code) return kRing[(i + (clockwise ? 2 : 6)) % 8];
    return code;  // the centre, and codes of no corner or edge
}

WORD jpBackSideAlignment(WORD code, bool portrait, bool sameOrientation, SHORT frontDuplex) {
    if (!sameOrientation) return jpMirrorAlignment(jpRotateAlignment(code, frontDuplex == 2), false, true);
    const bool vertically = portrait ? frontDuplex == 3 : frontDuplex == 2;
    return jpMirrorAlignment(code, !vertically, vertically);
}

POINT jpAlignInCell(const SheetNode& side, const SheetNode* front, const journal::JobFinishingConfig& config, SIZE box,
                    SIZE item, bool turned, WORD code) {
    const RECT& inset = side.cells.inset;
    const bool scaled = config.hasFlag(journal::kFlagScaledLayout);
    if (!scaled) box = {box.cx + inset.left + inset.right, box.cy + inset.top + inset.bottom};
    if (isNup(config)) {
        if (turned) {
            std::swap(box.cx, box.cy);
            std::swap(item.cx, item.cy);
        }
        if (side.flags & kSideMirrored) code = jpMirrorAlignment(code, true, true);
    }
    const WORD mode = config.word(cfg::kLayoutMode);
    if ((mode == journal::kLayoutFitToPaper || mode == journal::kLayoutLast) && (side.flags & kSideBack) && front) {
        const bool portrait = side.devmode.orientation != 2;
        code = jpBackSideAlignment(code, portrait, side.devmode.orientation == front->devmode.orientation,
                                   front->duplex);
    }
    POINT at{};
    if (across(code) == kRight) at.x = box.cx - item.cx;
    if (across(code) == kCentre) at.x = (box.cx - item.cx) / 2;
    if (down(code) == kMiddle) at.y = (box.cy - item.cy) / 2;
    if (down(code) == kBottom) at.y = box.cy - item.cy;
    const LONG sign = scaled ? 1 : -1;
    return {at.x + sign * inset.left, at.y + sign * inset.top};
}

}  // namespace player

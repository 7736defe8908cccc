// Borders the player draws itself, in the side's device units before the
// pages' records: a frame and grid over a side's cells, a frame (with a drop
// shadow) or corner marks around each page.
#pragma once

#include "reader/player_context.h"

#include <win/gdi_drawing.h>

namespace player {

// A grid to draw: rows x columns cells of pitch x pitch from (x, y).
struct BorderGrid {
    LONG rows = 0, columns = 0;
    LONG x = 0, y = 0;
    LONG pitchX = 0, pitchY = 0;
};

// At the start of a side that is not blank, before its first mark.
void jpDrawSheetBorder(PlayerContext& ctx, const SheetNode& side);
// Before a page's first mark, with the side's viewport still reset.
void jpDrawCellBorder(PlayerContext& ctx, const PageNode& page);

// The lines of a grid: a side grid inside its cells, or a page frame half a
// width outside the page; with a shadow behind the first cell.
void jpDrawGrid(const BorderGrid& grid, PlayerContext& ctx, const SheetNode& side, bool shadow, bool pageFrame);
// Crop marks (kind 0x10) or crosses (kind 0x20) at the page's corners.
void jpDrawCornerMarks(const BorderGrid& grid, PlayerContext& ctx, const SheetNode& side);

// A selected border pen: cosmetic only for a styled line of width 1.
struct BorderPen {
    HPEN pen = nullptr;
    HGDIOBJ before = nullptr;
};
BorderPen jpCreateBorderPen(PlayerContext& ctx, WORD style, LONG width, COLORREF colour);
// The pen before selected again and the border pen deleted.
void jpReleaseBorderPen(PlayerContext& ctx, const BorderPen& pen);

}  // namespace player

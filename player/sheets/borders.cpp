// Cell borders: the border entry of the job's settings drawn as lines on
// the side, the side's cell grid and each page's frame or corner marks. The
// cell grid left room for them when the pages were placed.
#include "sheets/borders.h"

#include "imposition/gdi_table.h"
#include "imposition/placement.h"
#include "sheets/sheet_output.h"
#include "drawing/turning.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace player {
namespace {

namespace cfg = journal::cfg;

// The border entry's fields.
constexpr DWORD kBorderBacks = 6;     // u16: kNoBordersOnBacks
constexpr DWORD kBorderColour = 8;    // u32 COLORREF
constexpr DWORD kBorderLine = 14;     // u16 line width
constexpr DWORD kBorderSecond = 16;   // u16 shadow width, or mark length
constexpr DWORD kBorderThird = 18;    // u16 shadow offset, or mark distance
constexpr WORD kNoBordersOnBacks = 22;

// Levels, the low byte of the border code.
constexpr WORD kLevelSide = 0x01, kLevelPage = 0x02;
constexpr WORD kLevelsThin = 3;  // both levels, in lines one unit wide
// Kinds, the high byte.
constexpr WORD kKindFrame = 0x01, kKindShadow = 0x02, kKindInnerGrid = 0x04, kKindCropMarks = 0x10,
               kKindCrosses = 0x20;

constexpr WORD kStyleNone = 1;
struct StyleRow {
    WORD code;
    DWORD penStyle;
};
constexpr StyleRow kStyles[] = {{3, PS_DASH}, {4, PS_DOT}, {5, PS_DASHDOT}, {6, PS_DASHDOTDOT}};

DWORD penStyleOf(WORD code) {
    for (const StyleRow& row : kStyles)
        if (row.code == code) return row.penStyle;
    return PS_SOLID;
}

const journal::JobFinishingConfig& configOf(const PlayerContext& ctx) { return ctx.imposition.config; }
WORD borderCode(const PlayerContext& ctx) { return configOf(ctx).word(cfg::kBorderCode); }
WORD kindOf(const PlayerContext& ctx) { return borderCode(ctx) >> 8; }
WORD levelsOf(const PlayerContext& ctx) { return borderCode(ctx) & 0xFF; }
WORD styleOf(const PlayerContext& ctx) { return configOf(ctx).word(cfg::kBorderPenStyle); }
COLORREF colourOf(const PlayerContext& ctx) { return configOf(ctx).get<DWORD>(kBorderColour); }

LONG length(const PlayerContext& ctx, const SheetNode& side, DWORD field) {
    return jpBorderLength(side, configOf(ctx), configOf(ctx).word(field));
}

bool drawsAt(const PlayerContext& ctx, const SheetNode& side, WORD level) {
    const journal::JobFinishingConfig& config = configOf(ctx);
    if (!config.hasFlag(journal::kFlagBorders) || styleOf(ctx) == kStyleNone || !(levelsOf(ctx) & level)) return false;
    if (config.word(kBorderBacks) == kNoBordersOnBacks && (side.flags & kSideBack)) return false;
    return !((side.flags & kSideInstruction) && side.cover);
}

int clampInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void line(PlayerContext& ctx, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    ctx.gdi->moveToEx(ctx.printerDC, clampInt(x0), clampInt(y0), nullptr);
    ctx.gdi->lineTo(ctx.printerDC, clampInt(x1), clampInt(y1));
}

// The lines of the grid: columns, then rows, each reaching half a width
// past the outer lines so that the corners close. An inner grid leaves the
// outer lines out.
void gridLines(PlayerContext& ctx, const BorderGrid& grid, LONG w, bool pageFrame) {
    const LONG half = w / 2;
    const std::int64_t firstX = pageFrame ? std::int64_t{grid.x} - half : std::int64_t{grid.x} + half;
    const std::int64_t firstY = pageFrame ? std::int64_t{grid.y} - half : std::int64_t{grid.y} + half;
    const std::int64_t stepX = pageFrame ? std::int64_t{grid.pitchX} + w : grid.pitchX;
    const std::int64_t stepY = pageFrame ? std::int64_t{grid.pitchY} + w : grid.pitchY;
    const std::int64_t lastX = firstX + grid.columns * stepX, lastY = firstY + grid.rows * stepY;
    const bool innerOnly = kindOf(ctx) == kKindInnerGrid;
    for (LONG i = 0; i <= grid.columns; ++i) {
        if (innerOnly && (i == 0 || i == grid.columns)) continue;
        const std::int64_t x = firstX + i * stepX;
        line(ctx, x, firstY - half, x, lastY + half);
    }
    for (LONG j = 0; j <= grid.rows; ++j) {
        if (innerOnly && (j == 0 || j == grid.rows)) continue;
        const std::int64_t y = firstY + j * stepY;
        line(ctx, firstX - half, y, lastX + half, y);
    }
}

// The drop shadow of the grid's first cell: right and below it, or left and
// above it on a side turned by 180 degrees.
void shadowLines(PlayerContext& ctx, const SheetNode& side, const BorderGrid& grid, LONG w) {
    const LONG s = length(ctx, side, kBorderSecond), r = length(ctx, side, kBorderThird);
    const BorderPen pen = jpCreateBorderPen(ctx, styleOf(ctx), s, colourOf(ctx));
    if (!pen.pen) return;
    const std::int64_t x = grid.x, y = grid.y, half = s / 2;
    const std::int64_t down = std::int64_t{grid.pitchY} + w + half, across = std::int64_t{grid.pitchX} + w + half;
    if (ctx.playFlags & kPlayHalfTurn) {
        const std::int64_t top = y - r - half - w, left = x - r - half - w;
        line(ctx, x - half, top, x - half, top + down);
        line(ctx, left, y - half, left + across, y - half);
    } else {
        const std::int64_t right = x + grid.pitchX + w + half, bottom = y + grid.pitchY + w + half;
        line(ctx, right, y + r, right, y + r + down);
        line(ctx, x + r, bottom, x + r + across, bottom);
    }
    jpReleaseBorderPen(ctx, pen);
}

BorderGrid sideGrid(const SheetNode& side) {
    return {side.cells.rows, side.cells.columns, 0, 0, side.cells.pitchX, side.cells.pitchY};
}

BorderGrid pageGrid(const PageNode& page) {
    const Box& box = page.placement.viewportCopy;
    return {1, 1, box.x, box.y, box.width, box.height};
}

}  // namespace

void jpDrawSheetBorder(PlayerContext& ctx, const SheetNode& side) {
    if (!drawsAt(ctx, side, kLevelSide)) return;
    switch (kindOf(ctx)) {
    case kKindFrame:
    case kKindInnerGrid: jpDrawGrid(sideGrid(side), ctx, side, false, false); break;
    case kKindShadow: jpDrawGrid(sideGrid(side), ctx, side, levelsOf(ctx) != kLevelsThin, false); break;
    default: break;
    }
}

void jpDrawCellBorder(PlayerContext& ctx, const PageNode& page) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side || !drawsAt(ctx, *side, kLevelPage)) return;
    switch (kindOf(ctx)) {
    case kKindFrame: jpDrawGrid(pageGrid(page), ctx, *side, false, true); break;
    case kKindShadow: jpDrawGrid(pageGrid(page), ctx, *side, true, true); break;
    case kKindCropMarks:
    case kKindCrosses: jpDrawCornerMarks(pageGrid(page), ctx, *side); break;
    default: break;
    }
}

void jpDrawGrid(const BorderGrid& grid, PlayerContext& ctx, const SheetNode& side, bool shadow, bool pageFrame) {
    const int saved = ctx.gdi->saveDC(ctx.printerDC);
    const LONG w = levelsOf(ctx) == kLevelsThin ? 1 : length(ctx, side, kBorderLine);
    const BorderPen pen = jpCreateBorderPen(ctx, styleOf(ctx), w, colourOf(ctx));
    if (pen.pen) {
        gridLines(ctx, grid, w, pageFrame);
        jpReleaseBorderPen(ctx, pen);
    }
    if (shadow) shadowLines(ctx, side, grid, w);
    ctx.gdi->restoreDC(ctx.printerDC, saved);
}

void jpDrawCornerMarks(const BorderGrid& grid, PlayerContext& ctx, const SheetNode& side) {
    const LONG w = length(ctx, side, kBorderLine), half = w / 2;
    const std::int64_t left = std::int64_t{grid.x} - half, top = std::int64_t{grid.y} - half;
    const std::int64_t right = std::int64_t{grid.x} + grid.pitchX + half, bottom = std::int64_t{grid.y} + grid.pitchY + half;
    const BorderPen pen = jpCreateBorderPen(ctx, styleOf(ctx), w, colourOf(ctx));
    if (!pen.pen) return;
    const std::int64_t m = length(ctx, side, kBorderSecond), d = length(ctx, side, kBorderThird);
    const bool crosses = kindOf(ctx) == kKindCrosses;
    struct Corner {
        std::int64_t x, y;
        int outX, outY;  // the directions away from the page
    };
    const Corner corners[] = {{left, top, -1, -1}, {right, top, 1, -1}, {left, bottom, -1, 1}, {right, bottom, 1, 1}};
    for (const Corner& c : corners) {
        if (crosses) {
            line(ctx, c.x - m, c.y, c.x + m, c.y);
            line(ctx, c.x, c.y - m, c.x, c.y + m);
        } else {
            line(ctx, c.x + c.outX * d, c.y, c.x + c.outX * (d + m), c.y);
            line(ctx, c.x, c.y + c.outY * d, c.x, c.y + c.outY * (d + m));
        }
    }
    jpReleaseBorderPen(ctx, pen);
}

BorderPen jpCreateBorderPen(PlayerContext& ctx, WORD style, LONG width, COLORREF colour) {
    ctx.gdi->setROP2(ctx.printerDC, R2_COPYPEN);
    const DWORD w = static_cast<DWORD>(std::max<LONG>(width, 1));
    DWORD penStyle = penStyleOf(style);
    // Only a cosmetic pen draws styled lines one unit wide; any other line
    // ends flat at its end points, which the grid's lengths allow for.
    if (!(w == 1 && penStyle != PS_SOLID)) penStyle |= PS_GEOMETRIC | PS_ENDCAP_FLAT;
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    BorderPen pen;
    pen.pen = ctx.gdi->extCreatePen(penStyle, w, &brush, 0, nullptr);
    if (pen.pen) pen.before = ctx.gdi->selectObject(ctx.printerDC, pen.pen);
    return pen;
}

void jpReleaseBorderPen(PlayerContext& ctx, const BorderPen& pen) {
    ctx.gdi->selectObject(ctx.printerDC, pen.before);
    ctx.gdi->deleteObject(pen.pen);
}

}  // namespace player

// The cell grid of a side: the cell pitch, the cell scale of the scaled
// layout, and the insets and border totals that borders and margins take.
#include "imposition/placement.h"

#include <win/strings.h>

#include <algorithm>
#include <cstdint>

namespace player {
namespace {

namespace cfg = journal::cfg;

constexpr WORD kBorderKindLine = 0x01;
// Kinds are compared as whole values and not as bits, so one border has one kind.
constexpr WORD kBorderKindShadow = 0x02;
constexpr WORD kBorderKindMarks = 0x10;
constexpr WORD kBorderKindMarkLength = 0x20;
constexpr WORD kBorderSheetFrame = 0x01;  // of the style byte
// Compared with the whole style byte. The value 3 contains the bit of kBorderSheetFrame, so this
// style also gets the sheet frame's treatment.
constexpr WORD kBorderFramesWithGrowth = 3;
// The border entry's lengths: the line width; the shadow width or mark
// length; the shadow offset or mark distance.
constexpr DWORD kBorderLine = 14, kBorderSecond = 16, kBorderThird = 18;

// The border code packs two bytes: 0x0103 is kind 1, a line, with style 3.
WORD borderStyle(const journal::JobFinishingConfig& config) { return config.word(cfg::kBorderCode) & 0xFF; }
WORD borderKind(const journal::JobFinishingConfig& config) { return config.word(cfg::kBorderCode) >> 8; }
bool hasMargins(const journal::JobFinishingConfig& config) { return config.hasFlag(journal::kFlagBorderExtra); }
bool scaledLayout(const journal::JobFinishingConfig& config) { return config.hasFlag(journal::kFlagScaledLayout); }

LONG configLength(const journal::JobFinishingConfig& config, DWORD offset) { return config.word(offset); }

// Border totals of large grids stay within a LONG.
LONG clampLong(std::int64_t value) { return static_cast<LONG>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); }
// One operand is widened first, so the multiplication itself cannot overflow before the clamp.
LONG product(LONG a, LONG b) { return clampLong(std::int64_t{a} * b); }

// Strict, so a square area does not count as portrait.
bool portraitArea(LONG w, LONG h) { return w < h; }

}  // namespace

// A unit divisor of zero leaves the value unchanged. Otherwise MulDiv rounds to the nearest device
// unit: a value of 10 with 254 units at 600 dpi is 23.6 and gives 24.
LONG jpConvertLength(const SheetNode& side, const journal::JobFinishingConfig& config, LONG value) {
    const WORD divisor = config.word(cfg::kSizeUnits);
    return divisor == 0 ? value : MulDiv(value, side.geometry.resolutionX, divisor);
}

// Lengths of borders, as opposed to margins, may shrink with the side's scale, given in
// thousandths. A result of zero becomes 1 so that a thin line does not vanish: 3 units at scale
// 100 round to 0 and come back as 1. An entry that is itself zero also gives 1.
LONG jpBorderLength(const SheetNode& side, const journal::JobFinishingConfig& config, LONG value) {
    LONG length = jpConvertLength(side, config, value);
    if (config.hasFlag(journal::kFlagScaleBorders)) length = MulDiv(length, side.scale, 1000);
    return length == 0 ? 1 : length;
}

// Shrinks and does not enlarge. The smaller of the two ratios serves both axes, which keeps the
// proportions: 4760 x 6816 in a box of 2380 x 6816 has the ratios 500 and 1000, so the result is
// 2380 x 3408.
SIZE jpFitWithin(SIZE item, SIZE box) {
    if (item.cx <= box.cx && item.cy <= box.cy) return item;
    // The sizes are divisors below, so an item without a positive size is returned as it came.
    if (item.cx <= 0 || item.cy <= 0) return item;
    const LONG ratio = std::min(MulDiv(1000, box.cx, item.cx), MulDiv(1000, box.cy, item.cy));
    return {MulDiv(item.cx, ratio, 1000), MulDiv(item.cy, ratio, 1000)};
}

// Sets two scales in thousandths, both 1000 unless the layout is scaled. For a printable area of
// 4760 x 6816 split into two rows, the cell of 4760 x 3408 is turned to 3408 x 4760. The area fits
// it as 3322 x 4758, so side.scale is 698 and the table's cellScale 700. Rows and columns are
// divisors here; jpSetupCells has checked them.
void jpComputeCellScale(PlacementJob& job, SheetNode& side, LONG width, LONG height, LONG rows, LONG columns,
                        bool keepOrientation) {
    side.scale = 1000;
    job.table.cellScale = 1000;
    if (!scaledLayout(job.settings.config)) return;
    SIZE cell{width / columns, height / rows};
    const LONG pw = side.geometry.printableWidth, ph = side.geometry.printableHeight;
    if (!keepOrientation) {
        const bool wide = cell.cx > cell.cy;
        // The cell is turned when it lies the other way from the printable area. A square area
        // counts as upright, so a wide cell is turned for it, while a square cell stays as it is.
        const bool differs = (portraitArea(pw, ph) && wide) || (pw > ph && cell.cx < cell.cy) || (pw == ph && wide);
        if (differs) std::swap(cell.cx, cell.cy);
    }
    const SIZE fitted = jpFitWithin({pw, ph}, cell);
    side.scale = std::min(MulDiv(1000, fitted.cx, pw), MulDiv(1000, fitted.cy, ph));
    // Rounded to a whole percent before it is put in thousandths, so it can differ slightly from
    // side.scale.
    job.table.cellScale = 10 * MulDiv(100, fitted.cx, pw);
}

// Margins, when configured, replace the border's own widths. They go through jpConvertLength and
// not jpBorderLength, so they do not shrink with the side and a margin of zero stays zero.
void jpSetInsets(SheetNode& side, const journal::JobFinishingConfig& config, bool growth) {
    RECT& inset = side.cells.inset;
    inset = {};
    if (hasMargins(config)) {
        inset = {jpConvertLength(side, config, configLength(config, cfg::kBorderExtra)),
                 jpConvertLength(side, config, configLength(config, cfg::kBorderExtra + 2)),
                 jpConvertLength(side, config, configLength(config, cfg::kBorderExtra + 4)),
                 jpConvertLength(side, config, configLength(config, cfg::kBorderExtra + 6))};
        if ((borderStyle(config) & kBorderSheetFrame) == 0) return;
    } else {
        const LONG line = jpBorderLength(side, config, configLength(config, kBorderLine));
        const LONG second = jpBorderLength(side, config, configLength(config, kBorderSecond));
        const LONG third = jpBorderLength(side, config, configLength(config, kBorderThird));
        switch (borderKind(config)) {
        case kBorderKindLine: inset = {line, line, line, line}; break;
        // The shadow falls to the right and below: a line of 2 and a shadow of 5 give insets of 2,
        // 2, 7 and 7.
        case kBorderKindShadow: inset = {line, line, line + second, line + second}; break;
        case kBorderKindMarks: inset = {third + second, third + second, third + second, third + second}; break;
        case kBorderKindMarkLength: inset = {second, second, second, second}; break;
        default: break;
        }
    }
    // One more device unit on each edge for this style, asked for by the scaled layout.
    if (growth && borderStyle(config) == kBorderFramesWithGrowth) {
        inset = {inset.left + 1, inset.top + 1, inset.right + 1, inset.bottom + 1};
    }
}

// What the borders of a whole row and column of cells take together. Margins are read from the
// inset, so jpSetInsets must have run.
SIZE jpBorderInsets(const SheetNode& side, const journal::JobFinishingConfig& config, LONG rows, LONG columns) {
    const RECT& inset = side.cells.inset;
    SIZE totals{};
    if (hasMargins(config)) {
        totals = {product(inset.left + inset.right, columns), product(inset.top + inset.bottom, rows)};
    } else {
        const LONG line = jpBorderLength(side, config, configLength(config, kBorderLine));
        const LONG shadow = jpBorderLength(side, config, configLength(config, kBorderSecond));
        // Neighbouring cells share a line, hence one line more than there are cells: three columns
        // with a line of 2 take 8. A shadow belongs to its own cell and is counted once per cell.
        if (borderKind(config) == kBorderKindLine) totals = {product(columns + 1, line), product(rows + 1, line)};
        if (borderKind(config) == kBorderKindShadow)
            totals = {product(columns, shadow + line), product(rows, shadow + line)};
    }
    if (borderStyle(config) == kBorderFramesWithGrowth) totals = {clampLong(std::int64_t{totals.cx} + columns + 1), clampLong(std::int64_t{totals.cy} + rows + 1)};
    return totals;
}

// Fills the side's grid and returns false, with nothing changed, for an empty one. The caller's
// borderTotals is written only for a scaled layout with borders or margins, so it needs a value
// beforehand.
bool jpSetupCells(PlacementJob& job, SheetNode& side, LONG width, LONG height, LONG rows, LONG columns,
                  bool keepOrientation, SIZE* borderTotals) {
    const journal::JobFinishingConfig& config = job.settings.config;
    // An empty grid or side has no cells to divide it into.
    if (rows <= 0 || columns <= 0 || width <= 0 || height <= 0) return false;
    CellGrid& cells = side.cells;
    cells.rows = rows;
    cells.columns = columns;
    cells.pitchX = width / columns;
    cells.pitchY = height / rows;
    cells.inset = {};
    cells.borderTotalX = cells.borderTotalY = 0;
    // Must come before the insets, because jpBorderLength reads side.scale.
    jpComputeCellScale(job, side, width, height, rows, columns, keepOrientation);
    if (!config.hasFlag(journal::kFlagBorders) && !hasMargins(config)) return true;
    // Without scaling the insets are set, but the totals stay zero and the pitch remains the plain
    // division.
    if (!scaledLayout(config)) {
        jpSetInsets(side, config, false);
        return true;
    }
    jpSetInsets(side, config, true);
    const SIZE totals = jpBorderInsets(side, config, rows, columns);
    cells.borderTotalX = totals.cx;
    cells.borderTotalY = totals.cy;
    if (borderTotals) *borderTotals = totals;
    // With a sheet frame the right and bottom insets are set aside before dividing: a width of
    // 4760 with an inset of 10 gives two columns a pitch of 2375 instead of 2380.
    if ((borderStyle(config) & kBorderSheetFrame) != 0) {
        cells.pitchX = (width - cells.inset.right) / columns;
        cells.pitchY = (height - cells.inset.bottom) / rows;
    }
    return true;
}

}  // namespace player

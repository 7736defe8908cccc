// Side geometry and the placement of pages on their sides: each side's
// orientation and device, the N-up cell of every page, and the pivot and
// scale every placement ends with.
#include "imposition/placement.h"

#include <win/devmode.h>
#include <win/strings.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace player {
namespace {

namespace cfg = journal::cfg;

// Works out where each page lands on its side, in device units. jpPlaceAllPages groups the sheets,
// then jpComputeSideGeometry settles the orientation and paper of each side, measures the side and
// its pages, and hands over to jpPlaceSidePages. There placePage picks the layout and
// finishPlacement adds pivot, scale and mirroring from the extents the layout left. The measuring
// has to come first, because cells, fitting and scale are computed from the geometry. The pages of
// a side share its cell grid and flags, and a step that fails stops the steps after it.
constexpr WORD kNeverTurn = 0x0200;  // page change flag: pages and cells keep their orientation
constexpr SHORT kPortrait = 1, kLandscape = 2;
// Layout modes of a booklet: pages at their size, or fitted into the halves.
constexpr WORD kBookletAtFullSize = 1, kBookletFitted = 4;

bool keepsOrientation(const journal::JobFinishingConfig& config) {
    return (config.word(cfg::kPageChange) & kNeverTurn) != 0;
}

// Null when the side holds nothing but blanks. The pointer goes into the side's page list and
// lasts only while that list is unchanged.
const PageNode* firstPrintedPage(const SheetNode& side) {
    auto it = std::find_if(side.pages->begin(), side.pages->end(), [](const PageNode& p) { return !p.blank(); });
    return it == side.pages->end() ? nullptr : &*it;
}

// Portrait is the fallback: an all-blank side and any orientation value other than 2 count as
// portrait.
bool firstPageIsPortrait(const SheetNode& side) {
    const PageNode* page = firstPrintedPage(side);
    return page == nullptr || page->devmode.orientation != kLandscape;
}

// The DEVMODE is a plain byte buffer, so the field is copied out instead of read through a cast
// pointer. The buffer must reach two bytes past offset.
SHORT devmodeField(std::span<const BYTE> devmode, std::size_t offset) {
    SHORT value = 0;
    std::memcpy(&value, devmode.data() + offset, sizeof value);
    return value;
}
void setDevmodeField(journal::Bytes& devmode, std::size_t offset, SHORT value) {
    std::memcpy(devmode.data() + offset, &value, sizeof value);
}

// A portrait page meets a wide cell, a landscape page a tall one, a square page a wide one.
bool aspectsDisagree(SIZE page, SIZE cell) {
    // The comparisons are strict, so a square cell turns no page. A page of 2100 x 2970 turns in a
    // cell of 1400 x 1000 but not in one of 1000 x 1000.
    const bool wideCell = cell.cx > cell.cy;
    if (page.cx < page.cy) return wideCell;
    if (page.cx > page.cy) return cell.cx < cell.cy;
    return wideCell;
}

// The turn of a page by the rotation rule, and its direction.
bool turnsInCell(const SheetNode& side, const PageNode& page, const journal::JobFinishingConfig& config, SIZE pageSize,
                 SIZE cell) {
    // The flag that forbids turning wins over both the configured rule and the comparison of
    // aspects.
    if (keepsOrientation(config)) return false;
    if (config.word(cfg::kRuleE) == 1) {
        // The first printed page chooses the setting for the whole side, then each page is
        // compared with it by its own orientation. With a portrait first page and kRuleF at 2,
        // portrait pages turn and landscape pages stay.
        const WORD wanted = firstPageIsPortrait(side) ? config.word(cfg::kRuleF) : config.word(cfg::kRuleG);
        return page.devmode.orientation != static_cast<SHORT>(wanted);
    }
    return aspectsDisagree(pageSize, cell);
}

bool turnsClockwiseSense(const SheetNode& side, const journal::JobFinishingConfig& config) {
    // A nonzero kRuleH takes the side's final orientation as the reference, zero that of its first
    // printed page. Any angle but 270, even 0, answers true.
    const bool portraitReference = config.bytes[cfg::kRuleH] != 0 ? side.devmode.orientation != kLandscape
                                                                   : firstPageIsPortrait(side);
    const WORD angle = portraitReference ? config.word(cfg::kRuleFirstAngle) : config.word(cfg::kRuleSecondAngle);
    return angle != 270;
}

// The pivot, scale and mirror flag every placement ends with.
void finishPlacement(const SheetNode& side, PageNode& page, const journal::JobFinishingConfig& config) {
    Placement& p = page.placement;
    // The layout has already exchanged the window extents of a turned N-up page. A printable area
    // of 600 x 800 arrives as 800 x 600, so the pivot is 599 with the turn sense set and 799
    // without it. A booklet page takes the first case whatever its flag said, and the flag is set
    // to match.
    if (page.flags & kPageTurned) {
        if ((page.flags & kPageTurnSense) || isBooklet(config)) {
            p.pivot = p.windowExtent.cy - 1;
            page.flags |= kPageTurnSense;
        } else {
            p.pivot = p.windowExtent.cx - 1;
        }
    }
    LONG scale = 1000;
    if (config.word(cfg::kLayoutMode) != journal::kLayoutNone) {
        const bool turned = (page.flags & kPageTurned) != 0;
        const LONG pw = page.geometry.printableWidth, ph = page.geometry.printableHeight;
        // The viewport of a turned page has its sides exchanged, so its height is compared with
        // the page's width and the other way round.
        const LONG sx = MulDiv(1000, turned ? p.viewportExtent.cy : p.viewportExtent.cx, pw);
        const LONG sy = MulDiv(1000, turned ? p.viewportExtent.cx : p.viewportExtent.cy, ph);
        // When neither axis shrinks the larger scale is taken, otherwise the smaller: 1200 and
        // 1250 give 1250, 900 and 1100 give 900.
        scale = sx >= 1000 && sy >= 1000 ? std::max(sx, sy) : std::min(sx, sy);
    }
    p.scaleX = p.scaleY = scale;
    // The flag is rewritten in both directions, so a page never keeps a mirroring its side no
    // longer has.
    page.flags = (page.flags & ~kPageMirrored) | ((side.flags & kSideMirrored) ? DWORD{kPageMirrored} : DWORD{0});
}

// The placement of a page by the layout of the job.
bool placePage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD k) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const WORD mode = config.word(cfg::kLayoutMode);
    // The booklet tests come first because the N-up flag does not matter for a booklet. A booklet
    // in another layout mode goes on to the poster test and ends in the scaled placement.
    if (isBooklet(config) && mode == kBookletAtFullSize) return jpPlaceBookletPage(job, side, page, k);
    if (isBooklet(config) && mode == kBookletFitted) return jpFitBookletPage(job, side, page, k);
    if (isNup(config) && !isBooklet(config)) return jpPlaceNupPage(job, side, page, k);
    if (isPoster(config)) return jpPlacePosterTile(job, side, page, k);
    return jpPlaceScaledPage(job, side, page, k, false);
}

}  // namespace

// Turns the zero-based cell number k into a column and row; columns and rows must not be zero.
// With 3 columns and 2 rows, k = 3 lands at column 0, row 1 by default, at column 1, row 1 in
// order 2, and at column 1, row 0 in order 3, which fills the columns from the bottom.
POINT jpCellPosition(const SheetNode& side, const ImpositionSettings& settings, DWORD k, LONG columns, LONG rows) {
    const journal::JobFinishingConfig& config = settings.config;
    const WORD order = config.word(cfg::kNupOrder);
    const auto a = static_cast<DWORD>(columns), d = static_cast<DWORD>(rows);
    DWORD column = k % a, row = k / a;
    switch (order) {
    case 2: column = k / d, row = k % d; break;
    case 3: column = k / d, row = d - 1 - k % d; break;
    case 4: {
        // The table lists 1-based page numbers cell by cell, so the place where k + 1 is found is
        // the cell. With 2 columns and the table 3, 1, 2, 4, page k = 0 is found at index 1 and
        // goes to column 1, row 0. A page the table does not list keeps k as its cell.
        const std::vector<DWORD>& table = settings.orderTables[side.devmode.orientation == kLandscape ? 1 : 0];
        auto found = std::find(table.begin(), table.end(), k + 1);
        const DWORD j = found != table.end() ? static_cast<DWORD>(found - table.begin()) : k;
        column = j % a, row = j / a;
        break;
    }
    default: break;
    }
    // A custom table already states the final order, so reading from right to left does not
    // reverse it.
    if (config.hasFlag(journal::kFlagRightToLeft) && order != 4) column = a - 1 - column;
    // Reversing both axes turns the grid by 180 degrees, in step with the mirror flag
    // finishPlacement sets on the pages. In a 3 x 2 grid the cell 0, 0 becomes 2, 1.
    if (side.flags & kSideMirrored) column = a - 1 - column, row = d - 1 - row;
    return {static_cast<LONG>(column), static_cast<LONG>(row)};
}

bool jpPlaceNupPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD k) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const bool portraitSide = side.devmode.orientation != kLandscape;
    const LONG first = config.word(cfg::kGridFirst), second = config.word(cfg::kGridSecond);
    // The grid is configured for a portrait side. A first value of 2 and a second of 3 give 2
    // columns and 3 rows there, but 3 columns and 2 rows on a landscape side.
    const LONG columns = portraitSide ? first : second, rows = portraitSide ? second : first;
    const DeviceGeometry& sg = side.geometry;
    // jpPlaceSidePages leaves a 1 x 1 grid, which the first page replaces. A blank first page is
    // skipped and never gets here with k = 0, so the comparison of the grid makes the next printed
    // page do it.
    if (k == 0 || side.cells.columns != columns || side.cells.rows != rows)
        if (!jpSetupCells(job, side, sg.printableWidth, sg.printableHeight, rows, columns, keepsOrientation(config)))
            return false;
    const CellGrid& cells = side.cells;
    const POINT at = jpCellPosition(side, job.settings, k % (static_cast<DWORD>(rows) * static_cast<DWORD>(columns)), columns, rows);
    SIZE cell{(sg.printableWidth - cells.borderTotalX) / columns, (sg.printableHeight - cells.borderTotalY) / rows};
    const POINT origin{at.x * cells.pitchX, at.y * cells.pitchY};
    const DeviceGeometry& pg = page.geometry;
    // The whole sheet of the page, margins included, is converted to the side's resolution: 4960
    // units at 600 dpi are 2480 at 300 dpi.
    const SIZE pageSize{MulDiv(pg.physicalWidth, sg.resolutionX, pg.resolutionX),
                        MulDiv(pg.physicalHeight, sg.resolutionY, pg.resolutionY)};
    const bool turned = turnsInCell(side, page, config, pageSize, cell);
    if (turned) {
        // The cell is turned instead of the page, so fitting and margins are worked out with the
        // page upright. The results are exchanged further down.
        std::swap(cell.cx, cell.cy);
        page.flags |= kPageTurned;
        if (turnsClockwiseSense(side, config)) page.flags |= kPageTurnSense;
    }
    const SIZE fitted = jpFitWithin(pageSize, cell);
    // A cell finer than the device's pixels holds no page.
    if (fitted.cx <= 0 || fitted.cy <= 0 || pageSize.cx <= 0) return false;
    // The reduction in thousandths: a width of 2480 fitted to 1240 gives 2000, and a margin of 100
    // then becomes 50. The test above has ruled out a zero fitted width, and also the -1 MulDiv
    // answers for a page resolution of zero.
    const LONG divisor = MulDiv(1000, pageSize.cx, fitted.cx);
    const RECT margins{MulDiv(pg.marginLeft, 1000, divisor), MulDiv(pg.marginTop, 1000, divisor),
                       MulDiv(pg.marginRight, 1000, divisor), MulDiv(pg.marginBottom, 1000, divisor)};
    const POINT offset =
        jpAlignInCell(side, jpFrontOf(job.table, side), config, cell, fitted, turned, config.word(cfg::kAlignment));
    Placement& p = page.placement;
    p.windowOrigin = {0, 0};
    p.viewportOrigin = {origin.x + offset.x + margins.left, origin.y + offset.y + margins.top};
    // The fitted size covers the whole sheet of the page; taking the margins off leaves the
    // printable area, which is what the window describes.
    p.viewportExtent = {fitted.cx - margins.left - margins.right, fitted.cy - margins.top - margins.bottom};
    p.windowExtent = {pg.printableWidth, pg.printableHeight};
    p.clip = {p.viewportOrigin.x, p.viewportOrigin.y, p.viewportExtent.cx + 1, p.viewportExtent.cy + 1};
    p.pageRect = cells.inset;
    if (turned) {
        // Viewport, clip and window change together so that they describe the same turned page.
        // finishPlacement counts on this for pivot and scale, and viewportCopy is taken afterwards
        // to hold the exchanged extents.
        std::swap(p.viewportExtent.cx, p.viewportExtent.cy);
        std::swap(p.clip.width, p.clip.height);
        std::swap(p.windowExtent.cx, p.windowExtent.cy);
    }
    p.viewportCopy = {p.viewportOrigin.x, p.viewportOrigin.y, p.viewportExtent.cx, p.viewportExtent.cy};
    return true;
}

bool jpPlaceSidePages(PlacementJob& job, SheetNode& side) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const DeviceGeometry& sg = side.geometry;
    // One cell over the whole printable area is the starting grid; the N-up layout sets up its own
    // over it.
    if (!jpSetupCells(job, side, sg.printableWidth, sg.printableHeight, 1, 1, keepsOrientation(config))) return false;
    PageList& pages = *side.pages;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        PageNode& page = pages[k];
        // k still counts the blank page, so its cell stays empty and the following pages do not
        // move up.
        if (page.blank()) continue;
        if (!placePage(job, side, page, static_cast<DWORD>(k))) return false;
        finishPlacement(side, page, config);
    }
    return true;
}

bool jpChooseNupOrientation(PlacementJob& job, SheetNode& side, bool& turn) {
    const journal::JobFinishingConfig& config = job.settings.config;
    if (config.word(cfg::kRuleKind) == 1) {
        const bool portrait = firstPageIsPortrait(side);
        // The turn is relative to the first page's orientation, not to the upright sheet. For
        // landscape pages kRuleB at 1 answers true, computeOneSide inverts that, and the sheet
        // stays portrait as the setting says.
        turn = config.word(portrait ? cfg::kRuleA : cfg::kRuleB) == (portrait ? 2 : 1);
        const bool mirrored = (config.bytes[portrait ? cfg::kRuleC : cfg::kRuleD] & 1) != 0;
        // Set or cleared here before placement, since jpCellPosition and finishPlacement both read
        // it.
        side.flags = mirrored ? side.flags | kSideMirrored : side.flags & ~kSideMirrored;
        return true;
    }
    const LONG columns = config.word(cfg::kGridFirst), rows = config.word(cfg::kGridSecond);
    const DeviceGeometry& g = side.geometry;
    SIZE totals{};
    if (!jpSetupCells(job, side, g.printableWidth, g.printableHeight, rows, columns, keepsOrientation(config), &totals))
        return false;
    // Turns when the cells of the upright sheet are wider than tall. On 2100 x 2970 without
    // borders, 1 column and 2 rows give 2100 against 1485 and turn; 2 by 2 gives 1050 against 1485
    // and does not.
    turn = (g.physicalWidth - totals.cx) / columns > (g.physicalHeight - totals.cy) / rows;
    return true;
}

namespace {

// Booklet sides are landscape when any page is portrait; else every side turns.
bool jpChooseBookletOrientation(PlacementJob& job, bool& forceLandscape) {
    forceLandscape = false;
    for (const SheetNode& side : job.table.sides)
        for (const PageNode& page : *side.pages) {
            if (page.blank()) continue;
            const journal::Bytes devmode = jpReadPageDevmode(job.host, page);
            if (devmode.empty()) return false;
            // The walk goes on after the first portrait page, so an unreadable DEVMODE on any
            // printed page still fails the job.
            if (devmodeField(devmode, offsetof(DEVMODEW, dmOrientation)) == kPortrait) forceLandscape = true;
        }
    return true;
}

// The paper of logical page 1, which booklet mode 4 prints every side on.
SHORT jpUseFirstPagePaper(const PageTable& table) {
    for (const SheetNode& side : table.sides)
        for (const PageNode& page : *side.pages)
            if (!page.blank() && page.logicalNumber == 1) return static_cast<SHORT>(page.entry.paperSize);
    // Zero tells computeOneSide to leave the paper of the side as it is.
    return 0;
}

bool computeOneSide(PlacementJob& job, SheetNode& side, bool bookletTurns, bool forceLandscape, SHORT bookletPaper) {
    const journal::JobFinishingConfig& config = job.settings.config;
    journal::Bytes devmode = jpReadSideDevmode(job.host, side);
    if (devmode.empty()) return false;
    constexpr std::size_t kOrientation = offsetof(DEVMODEW, dmOrientation);
    bool turn = bookletTurns;
    if (isNup(config) && !isBooklet(config)) {
        // The cells are measured on the upright sheet, but the turn is from
        // the pages' own orientation: landscape pages four up stay on a
        // landscape sheet, and two up turn to a portrait one.
        const bool landscapePages = devmodeField(devmode, kOrientation) == kLandscape;
        setDevmodeField(devmode, kOrientation, kPortrait);
        // This geometry serves only the choice of orientation; the query after the final DEVMODE
        // overwrites it.
        if (!jpQueryDeviceGeometry(job, devmode, kGeometrySide, side.geometry)) return false;
        if (!jpChooseNupOrientation(job, side, turn)) return false;
        if (landscapePages) turn = !turn;
    }
    if (turn)
        setDevmodeField(devmode, kOrientation,
                        devmodeField(devmode, kOrientation) == kLandscape ? kPortrait : kLandscape);
    if (bookletPaper != 0) setDevmodeField(devmode, offsetof(DEVMODEW, dmPaperSize), bookletPaper);
    if (forceLandscape) {
        setDevmodeField(devmode, kOrientation, kLandscape);
        side.flags |= kSideForcedLandscape;
    }
    // The final orientation has to be in the side before placement, because the grid, the order
    // table and the direction of turns are chosen by it.
    jpTakeDevmodeFields(side, devmode);
    if (!jpQueryDeviceGeometry(job, devmode, kGeometrySide, side.geometry)) return false;
    for (PageNode& page : *side.pages) {
        if (page.blank()) continue;
        // Each page is measured with its own DEVMODE, which may differ from the side's in paper,
        // orientation or resolution.
        const journal::Bytes own = jpReadPageDevmode(job.host, page);
        if (own.empty() || !jpQueryDeviceGeometry(job, own, kGeometryPage, page.geometry)) return false;
    }
    return jpPlaceSidePages(job, side);
}

}  // namespace

// Only the compared fields are taken over. The offset and length in side.devmode stay, so they
// still point at the DEVMODE in the journal and not at the changed copy.
void jpTakeDevmodeFields(SheetNode& side, std::span<const BYTE> devmode) {
    side.devmode.orientation = devmodeField(devmode, offsetof(DEVMODEW, dmOrientation));
    side.devmode.paperSize = devmodeField(devmode, offsetof(DEVMODEW, dmPaperSize));
    side.devmode.paperSource = devmodeField(devmode, offsetof(DEVMODEW, dmDefaultSource));
    side.devmode.copies = devmodeField(devmode, offsetof(DEVMODEW, dmCopies));
    side.duplex = devmodeField(devmode, offsetof(DEVMODEW, dmDuplex));
}

bool jpComputeSideGeometry(PlacementJob& job) {
    const journal::JobFinishingConfig& config = job.settings.config;
    // Runs before anything else, since computeOneSide reads the DEVMODE each side refers to.
    jpTakeSideDevmodes(job.table);
    bool forceLandscape = false;
    if (isBooklet(config) && !jpChooseBookletOrientation(job, forceLandscape)) return false;
    const bool bookletTurns = isBooklet(config) && !forceLandscape;
    const SHORT bookletPaper =
        isBooklet(config) && config.word(cfg::kLayoutMode) == 4 ? jpUseFirstPagePaper(job.table) : SHORT{0};
    for (SheetNode& side : job.table.sides)
        if (!computeOneSide(job, side, bookletTurns, forceLandscape, bookletPaper)) return false;
    return true;
}

bool jpPlaceAllPages(PageTable& table, const ImpositionSettings& settings, InfoContextHost& host) {
    PlacementJob job{table, settings, host, {}};
    bool ok = true;
    // A table without sides skips grouping and measuring, but the cover and instruction steps
    // still run.
    if (!table.sides.empty()) {
        jpGroupSheets(table);
        ok = jpComputeSideGeometry(job);
    }
    ok = ok && jpAddCoverSides(job) >= 0;
    ok = ok && jpOrderSides(table, settings, host);
    ok = ok && jpPlaceInstructionSides(job);
    // Outside the chain of conditions, so the context is released after a failure as well.
    host.deleteInfoContext();
    return ok;
}

}  // namespace player

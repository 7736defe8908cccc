// Booklet sides: two pages back to back against the fold in the middle of
// the sheet, the first page of the side before it, the second after it.
#include "imposition/placement.h"

#include <win/strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace player {
namespace {

namespace cfg = journal::cfg;

constexpr WORD kKeepPageSize = 0x0800;  // page change flag: pages neither turn nor shrink
constexpr WORD kNeverTurn = 0x0200;
constexpr SHORT kLandscape = 2;

bool landscapeSide(const SheetNode& side) { return side.devmode.orientation == kLandscape; }

// A page lying like its side is turned to stand on one half of it.
bool turnsOnSide(const SheetNode& side, const PageNode& page, WORD keepFlags, const journal::JobFinishingConfig& config) {
    return (config.word(cfg::kPageChange) & keepFlags) == 0 && page.devmode.orientation == side.devmode.orientation;
}

RECT turnedMargins(const RECT& m) { return {m.top, m.left, m.bottom, m.right}; }

// The viewport origin of a page of this extent and these margins against
// the fold; across the fold it takes the offset given.
POINT againstFold(const SheetNode& side, SIZE extent, const RECT& margins, bool firstOfSide, LONG across) {
    const DeviceGeometry& sg = side.geometry;
    if (landscapeSide(side)) {
        const LONG fold = sg.physicalWidth / 2 - sg.marginLeft;
        const LONG gap = std::max(margins.left, margins.right);
        return {firstOfSide ? fold - gap - extent.cx : fold + gap, across};
    }
    const LONG fold = sg.physicalHeight / 2 - sg.marginTop;
    const LONG gap = std::max(margins.top, margins.bottom);
    return {across, firstOfSide ? fold - gap - extent.cy : fold + gap};
}

void finishBooklet(Placement& p, SIZE window, const RECT& pageRect) {
    p.windowOrigin = {0, 0};
    p.windowExtent = window;
    p.clip = {p.viewportOrigin.x, p.viewportOrigin.y, p.viewportExtent.cx, p.viewportExtent.cy};
    p.pageRect = pageRect;
    jpSaveViewport(p);
}

// The gutter and the creep of the whole signature, in the side's units;
// false when it does not fit a LONG.
bool bookletGutter(PlacementJob& job, const SheetNode& side, LONG& gutter) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const std::int64_t signature = job.table.signatureSize;
    std::int64_t units = config.word(cfg::kBookletGutter);
    if (signature >= 4) units += 2 * std::int64_t{config.word(cfg::kBookletCreep)} * (signature / 4 - 1);
    if (units > std::numeric_limits<LONG>::max()) return false;
    gutter = jpConvertLength(side, config, static_cast<LONG>(units));
    return gutter >= 0;  // a conversion past a LONG answers -1
}

// The half of the printable area a page prints on: the gutter and the
// unevenness of the side's margins taken off across the fold.
SIZE halfSide(const SheetNode& side, LONG gutter) {
    const DeviceGeometry& sg = side.geometry;
    const LONG unevenX = std::abs(sg.marginLeft - sg.marginRight), unevenY = std::abs(sg.marginTop - sg.marginBottom);
    if (landscapeSide(side)) return {(sg.printableWidth - gutter - unevenX) / 2, sg.printableHeight - unevenY};
    return {sg.printableWidth - unevenX, (sg.printableHeight - gutter - unevenY) / 2};
}

}  // namespace

bool jpPlaceBookletPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD index) {
    const DeviceGeometry& pg = page.geometry;
    const DeviceGeometry& sg = side.geometry;
    SIZE size{pg.printableWidth, pg.printableHeight};
    RECT margins{pg.marginLeft, pg.marginTop, pg.marginRight, pg.marginBottom};
    if (turnsOnSide(side, page, kKeepPageSize, job.settings.config)) {
        std::swap(size.cx, size.cy);
        margins = turnedMargins(margins);
        page.flags |= kPageTurned;
    }
    const LONG across = landscapeSide(side) ? std::max<LONG>(0, margins.top - sg.marginTop)
                                            : std::max<LONG>(0, margins.left - sg.marginLeft);
    Placement& p = page.placement;
    p.viewportExtent = size;
    p.viewportOrigin = againstFold(side, size, margins, index % 2 == 0, across);
    finishBooklet(p, size, margins);
    return true;
}

bool jpFitBookletPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD index) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const DeviceGeometry& pg = page.geometry;
    const DeviceGeometry& sg = side.geometry;
    LONG gutter = 0;
    if (!bookletGutter(job, side, gutter)) return false;
    SIZE cell = halfSide(side, gutter);
    // A gutter and creep as wide as the side leave no half to print on.
    if (cell.cx <= 0 || cell.cy <= 0) return false;
    const bool landscape = landscapeSide(side);
    const bool turned = turnsOnSide(side, page, kKeepPageSize | kNeverTurn, config);
    if (turned) {
        std::swap(cell.cx, cell.cy);
        page.flags |= kPageTurned;
    }
    const SIZE physical{pg.physicalWidth, pg.physicalHeight};
    const SIZE fitted = (config.word(cfg::kPageChange) & kKeepPageSize) ? physical : jpFitWithin(physical, cell);
    if (fitted.cx <= 0 || fitted.cy <= 0 || pg.resolutionX <= 0) return false;
    const LONG divisor = MulDiv(1000, MulDiv(pg.printableWidth, sg.resolutionX, pg.resolutionX), fitted.cx);
    if (divisor <= 0) return false;
    RECT margins{MulDiv(pg.marginLeft, 1000, divisor), MulDiv(pg.marginTop, 1000, divisor),
                 MulDiv(pg.marginRight, 1000, divisor), MulDiv(pg.marginBottom, 1000, divisor)};
    SIZE extent{fitted.cx - margins.left - margins.right, fitted.cy - margins.top - margins.bottom};
    SIZE window{pg.printableWidth, pg.printableHeight};
    if (turned) {
        std::swap(extent.cx, extent.cy);
        std::swap(window.cx, window.cy);
        margins = turnedMargins(margins);
    }
    // Along the fold the page is centred on the sheet.
    const LONG along = landscape ? (sg.physicalHeight - extent.cy) / 2 - sg.marginTop
                                 : (sg.physicalWidth - extent.cx) / 2 - sg.marginLeft;
    Placement& p = page.placement;
    p.viewportExtent = extent;
    p.viewportOrigin = againstFold(side, extent, margins, index % 2 == 0, along);
    finishBooklet(p, window, margins);
    return true;
}

}  // namespace player

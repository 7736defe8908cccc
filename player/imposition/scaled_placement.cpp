// A page on a side of its own: fitted to the side's printable area, zoomed,
// at its own size, or mapped onto the side as it is.
#include "imposition/placement.h"

#include <win/strings.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace player {
namespace {

namespace cfg = journal::cfg;

// round(a / b) as the placement rounds: (a + b / 2) / b.
std::int64_t roundedDivision(std::int64_t a, std::int64_t b) { return (a + b / 2) / b; }

bool fitsLong(std::int64_t value) {
    return value >= std::numeric_limits<LONG>::min() && value <= std::numeric_limits<LONG>::max();
}

// The start every scaled placement takes: the page's printable area on the
// side's, the page rectangle its margins.
void startPlacement(const SheetNode& side, PageNode& page) {
    const DeviceGeometry& pg = page.geometry;
    Placement& p = page.placement;
    p.windowOrigin = {0, 0};
    p.windowExtent = {pg.printableWidth, pg.printableHeight};
    p.viewportOrigin = {0, 0};
    p.viewportExtent = {side.geometry.printableWidth, side.geometry.printableHeight};
    p.pageRect = {pg.marginLeft, pg.marginTop, pg.marginRight, pg.marginBottom};
}

// Modes 2 and 9: the page's printable area shrunk or grown onto the side's,
// d in 1/10000.
bool fitPage(PlacementJob& job, SheetNode& side, PageNode& page, bool aligned) {
    const DeviceGeometry& pg = page.geometry;
    const DeviceGeometry& sg = side.geometry;
    // A page without a printable area has nothing to fit.
    if (pg.printableWidth <= 0 || pg.printableHeight <= 0) return false;
    const std::int64_t d = std::min(roundedDivision(10000 * std::int64_t{sg.printableWidth}, pg.printableWidth),
                                    roundedDivision(10000 * std::int64_t{sg.printableHeight}, pg.printableHeight));
    if (!fitsLong(d)) return false;
    const auto scaled = [d](LONG length) { return roundedDivision(length * d, 10000); };
    const std::int64_t width = scaled(pg.printableWidth), height = scaled(pg.printableHeight);
    if (!fitsLong(width) || !fitsLong(height)) return false;
    Placement& p = page.placement;
    jpSetScalePercent(job, side, static_cast<LONG>(d / 100));
    p.viewportExtent = {static_cast<LONG>(width), static_cast<LONG>(height)};
    p.pageRect = {static_cast<LONG>(scaled(pg.marginLeft)), static_cast<LONG>(scaled(pg.marginTop)),
                  static_cast<LONG>(scaled(pg.marginRight)), static_cast<LONG>(scaled(pg.marginBottom))};
    if (aligned) {
        const journal::JobFinishingConfig& config = job.settings.config;
        p.viewportOrigin = jpAlignInCell(side, jpFrontOf(job.table, side), config,
                                         {sg.printableWidth, sg.printableHeight}, p.viewportExtent, false,
                                         config.word(cfg::kAlignment));
    }
    return true;
}

// Mode 5, and every page placed at 100 %: the side's printable area at z %
// aligned in the page's.
void zoomPage(PlacementJob& job, SheetNode& side, PageNode& page, LONG zoom) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const DeviceGeometry& pg = page.geometry;
    Placement& p = page.placement;
    p.viewportExtent = {MulDiv(side.geometry.printableWidth, zoom, 100), MulDiv(side.geometry.printableHeight, zoom, 100)};
    p.viewportOrigin = jpAlignInCell(side, jpFrontOf(job.table, side), config, {pg.printableWidth, pg.printableHeight},
                                     p.viewportExtent, false, config.word(cfg::kAlignment));
    jpSetScalePercent(job, side, zoom);
    p.pageRect = {MulDiv(pg.marginLeft, zoom, 100), MulDiv(pg.marginTop, zoom, 100), MulDiv(pg.marginRight, zoom, 100),
                  MulDiv(pg.marginBottom, zoom, 100)};
}

// Mode 7: device unit for device unit, the side's printable area aligned
// on the page's paper.
void ownSizePage(PlacementJob& job, SheetNode& side, PageNode& page) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const DeviceGeometry& pg = page.geometry;
    Placement& p = page.placement;
    const POINT at = jpAlignInCell(side, jpFrontOf(job.table, side), config, {pg.physicalWidth, pg.physicalHeight},
                                   {side.geometry.printableWidth, side.geometry.printableHeight}, false,
                                   config.word(cfg::kAlignment));
    p.viewportOrigin = {pg.marginLeft - at.x, pg.marginTop - at.y};
    p.viewportExtent = {pg.printableWidth, pg.printableHeight};
}

}  // namespace

void jpSetScalePercent(PlacementJob& job, SheetNode& side, LONG percent) {
    side.scale = percent * 10;
    job.table.cellScale = percent * 10;
}

void jpSaveViewport(Placement& placement) {
    placement.viewportCopy = {placement.viewportOrigin.x, placement.viewportOrigin.y, placement.viewportExtent.cx,
                              placement.viewportExtent.cy};
}

bool jpPlaceAtFullSize(PlacementJob& job, SheetNode& side) {
    PageNode& page = side.pages->front();
    const journal::Bytes devmode = jpReadPageDevmode(job.host, page);
    if (devmode.empty()) return false;
    jpTakeDevmodeFields(side, devmode);
    if (!jpQueryDeviceGeometry(job, devmode, kGeometrySide, side.geometry) ||
        !jpQueryDeviceGeometry(job, devmode, kGeometryPage, page.geometry))
        return false;
    const DeviceGeometry& sg = side.geometry;
    if (!jpSetupCells(job, side, sg.printableWidth, sg.printableHeight, 1, 1, true)) return false;
    if (!jpPlaceScaledPage(job, side, page, 0, true)) return false;
    page.placement.scaleX = page.placement.scaleY = 1000;
    return true;
}

bool jpPlaceInstructionSides(PlacementJob& job) {
    const SheetNode* placed = nullptr;
    for (SheetNode& side : job.table.sides) {
        if (!(side.flags & kSideInstruction)) continue;
        if (side.pages && !side.pages->empty()) {
            if (!jpPlaceAtFullSize(job, side)) return false;
            placed = &side;
        } else if (placed) {
            // The blank side behind an odd instruction page prints on its device.
            side.devmode = placed->devmode;
            side.duplex = placed->duplex;
            side.geometry = placed->geometry;
            side.cells = placed->cells;
            side.scale = placed->scale;
        }
    }
    return true;
}

bool jpPlaceScaledPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD /*index*/, bool fullSize) {
    const journal::JobFinishingConfig& config = job.settings.config;
    startPlacement(side, page);
    const WORD mode = config.word(cfg::kLayoutMode);
    if (fullSize || mode == journal::kLayoutZoom) {
        zoomPage(job, side, page, fullSize ? 100 : config.word(cfg::kZoom));
    } else if (mode == journal::kLayoutFitToPage || mode == journal::kLayoutLast) {
        if (!fitPage(job, side, page, mode == journal::kLayoutLast)) return false;
    } else if (mode == journal::kLayoutFitToPaper) {
        ownSizePage(job, side, page);
    }
    Placement& p = page.placement;
    p.clip = {p.viewportOrigin.x, p.viewportOrigin.y, p.viewportExtent.cx, p.viewportExtent.cy};
    jpSaveViewport(p);
    return true;
}

}  // namespace player

// Posters: a page zoomed past 100 % printed in tiles, each tile a side of
// its own, neighbouring tiles sharing the configured overlap.
#include "imposition/placement.h"

#include <win/strings.h>

#include <algorithm>

namespace player {
namespace {

namespace cfg = journal::cfg;

constexpr WORD kAcrossMask = 0x0F, kDownMask = 0xF0;
constexpr WORD kRight = 0x02, kCentre = 0x04;
constexpr WORD kMiddle = 0x20, kBottom = 0x40;

LONG ceilDivision(LONG a, LONG b) { return (a + b - 1) / b; }

// The overlap as a percentage of the tile, rounded up: rounded to the
// nearest, an overlap below half a percent counts as none, and the tiles
// counted with it stop short of the zoomed page's far edge by the overlaps.
LONG overlapPercent(LONG overlap, LONG printable) {
    const LONGLONG percent = (100LL * overlap + printable - 1) / printable;
    return percent > 100 ? 100 : static_cast<LONG>(percent);
}

// Tiles along one axis: enough that the zoomed page, overlaps included,
// is covered. An overlap of a whole tile or more never covers it.
bool countAxis(LONG zoom, LONG overlapPercent, LONG& tiles, LONG& extra) {
    if (overlapPercent < 0 || overlapPercent >= 100) return false;
    tiles = ceilDivision(zoom, 100);
    extra = 0;
    while (tiles <= kMaxPosterTiles && tiles != ceilDivision(zoom + overlapPercent * (tiles - 1), 100)) {
        ++tiles;
        ++extra;
    }
    return tiles <= kMaxPosterTiles;
}

// The overlap in the page's device units.
LONG overlapLength(const journal::JobFinishingConfig& config, LONG resolution) {
    const LONG overlap = config.word(cfg::kPosterOverlap);
    const WORD divisor = config.word(cfg::kSizeUnits);
    return divisor == 0 ? overlap : MulDiv(overlap, resolution, divisor);
}

// Where a tile's part of the zoomed page starts along one axis, before the
// tiles before it are taken off.
struct Axis {
    LONG printable, overlap, tiles, extra, index;
};
LONG tileStart(const Axis& a, LONG aligned, WORD alignment, WORD far, WORD middle) {
    if (alignment == far) return aligned + a.extra * a.printable - (a.tiles - a.index - 1) * a.overlap;
    if (alignment == middle)
        return aligned + a.index * a.overlap + a.extra * a.printable / 2 - a.overlap * (a.tiles - 1) / 2;
    return aligned + a.index * a.overlap;
}

// The part of a viewport inside the printable area.
Box clipToPrintable(POINT origin, SIZE extent, SIZE printable) {
    const LONG left = std::max<LONG>(origin.x, 0), top = std::max<LONG>(origin.y, 0);
    const LONG right = std::min<LONG>(origin.x + extent.cx, printable.cx);
    const LONG bottom = std::min<LONG>(origin.y + extent.cy, printable.cy);
    return {left, top, right - left, bottom - top};
}

}  // namespace

bool isPoster(const journal::JobFinishingConfig& config) {
    return config.word(cfg::kLayoutMode) == journal::kLayoutPoster && config.word(cfg::kZoom) > 100;
}

bool jpCountPosterTiles(const journal::JobFinishingConfig& config, const DeviceGeometry& page, PosterGrid& grid) {
    if (page.printableWidth <= 0 || page.printableHeight <= 0) return false;
    const LONG zoom = config.word(cfg::kZoom);
    grid.overlapX = overlapLength(config, page.resolutionX);
    grid.overlapY = overlapLength(config, page.resolutionY);
    return countAxis(zoom, overlapPercent(grid.overlapX, page.printableWidth), grid.columns, grid.extraColumns) &&
           countAxis(zoom, overlapPercent(grid.overlapY, page.printableHeight), grid.rows, grid.extraRows);
}

bool jpSplitPosterTiles(PageList& pages, const journal::JobFinishingConfig& config, InfoContextHost& host) {
    GeometryCache cache;
    PageList out;
    for (const PageNode& page : pages) {
        PosterGrid grid;
        if (!page.blank()) {
            const journal::Bytes devmode = jpReadPageDevmode(host, page);
            DeviceGeometry geometry;
            if (devmode.empty() || !cache.query(host, devmode, kGeometryPage, geometry) ||
                !jpCountPosterTiles(config, geometry, grid))
                return false;
        }
        const auto tiles = static_cast<std::size_t>(grid.columns * grid.rows);
        if (out.size() + tiles > kMaxPageNodes) return false;
        for (std::size_t t = 0; t < tiles; ++t) {
            out.push_back(page);
            out.back().tileIndex = static_cast<LONG>(t);
        }
    }
    host.deleteInfoContext();
    pages = std::move(out);
    return true;
}

bool jpPlacePosterTile(PlacementJob& job, SheetNode& side, PageNode& page, DWORD /*index*/) {
    const journal::JobFinishingConfig& config = job.settings.config;
    const DeviceGeometry& pg = page.geometry;
    PosterGrid grid;
    if (!jpCountPosterTiles(config, pg, grid)) return false;
    const LONG zoom = config.word(cfg::kZoom);
    const LONG column = page.tileIndex % grid.columns, row = page.tileIndex / grid.columns;
    if (row >= grid.rows) return false;
    side.postersPerPage = grid.columns * grid.rows;
    Placement& p = page.placement;
    p.overlapX = grid.overlapX;
    p.overlapY = grid.overlapY;
    p.extraColumns = grid.extraColumns;
    p.extraRows = grid.extraRows;

    // The zoomed page overhangs the last whole tiles by this much.
    const LONG rest = zoom % 100;
    const SIZE excess = rest == 0 ? SIZE{0, 0}
                                  : SIZE{MulDiv(rest - 100, pg.printableWidth, 100), MulDiv(rest - 100, pg.printableHeight, 100)};
    const WORD alignment = config.word(cfg::kAlignment);
    const POINT aligned = jpAlignInCell(side, jpFrontOf(job.table, side), config, {0, 0}, excess, false, alignment);
    const LONG x = tileStart({pg.printableWidth, grid.overlapX, grid.columns, grid.extraColumns, column}, aligned.x,
                             alignment & kAcrossMask, kRight, kCentre);
    const LONG y = tileStart({pg.printableHeight, grid.overlapY, grid.rows, grid.extraRows, row}, aligned.y,
                             alignment & kDownMask, kBottom, kMiddle);
    p.windowOrigin = {0, 0};
    p.windowExtent = {pg.printableWidth, pg.printableHeight};
    p.viewportOrigin = {x - column * pg.printableWidth, y - row * pg.printableHeight};
    p.viewportExtent = {MulDiv(pg.printableWidth, zoom, 100), MulDiv(pg.printableHeight, zoom, 100)};
    p.clip = clipToPrintable(p.viewportOrigin, p.viewportExtent, {pg.printableWidth, pg.printableHeight});
    p.pageRect = {};
    jpSetScalePercent(job, side, zoom);
    jpSaveViewport(p);
    return true;
}

}  // namespace player

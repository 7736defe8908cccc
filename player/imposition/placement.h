// The geometry of every side and the placement of every page on it: the
// device geometry of each DEVMODE (asked once per DEVMODE and kind), the
// side's orientation, the N-up cell grid with its borders and margins, and
// the alignment of a page in its cell.
#pragma once

#include "imposition/page_table.h"
#include "imposition/side_order.h"

#include <array>
#include <span>
#include <vector>

namespace player {

inline constexpr std::size_t kDevmodeHeadBytes = 220;

enum GeometryKind : int { kGeometryPage = 0, kGeometrySide = 1 };

// Device geometries asked while the placement runs, one per DEVMODE (device
// name, the 19 fields from dmSpecVersion to dmCollate, form name) and kind.
class GeometryCache {
public:
    // The geometry of this DEVMODE, from the cache or a new information
    // context. False when the context cannot be made or measures nothing.
    bool query(InfoContextHost& host, std::span<const BYTE> devmode, GeometryKind kind, DeviceGeometry& geometry);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::array<BYTE, kDevmodeHeadBytes> devmode{};
        DeviceGeometry geometry;
        GeometryKind kind = kGeometryPage;
    };
    std::vector<Entry> entries_;
};

struct PlacementJob;
// The geometry of a DEVMODE through the job's cache (error when false).
bool jpQueryDeviceGeometry(PlacementJob& job, std::span<const BYTE> devmode, GeometryKind kind,
                           DeviceGeometry& geometry);

// The geometry of the current information context.
DeviceGeometry jpQueryMargins(InfoContextHost& host);

// The DEVMODE of a page, or of a side with the paper size of its page entry.
journal::Bytes jpReadPageDevmode(InfoContextHost& host, const PageNode& page);
journal::Bytes jpReadSideDevmode(InfoContextHost& host, const SheetNode& side);

// What a placement works with.
struct PlacementJob {
    PageTable& table;
    const ImpositionSettings& settings;
    InfoContextHost& host;
    GeometryCache cache;
};

// A length of the settings in the side's device units.
LONG jpConvertLength(const SheetNode& side, const journal::JobFinishingConfig& config, LONG value);
// A border length: scaled with the cell scale when asked, never 0.
LONG jpBorderLength(const SheetNode& side, const journal::JobFinishingConfig& config, LONG value);

// Shrinks an item into a box keeping its aspect; never enlarges it.
SIZE jpFitWithin(SIZE item, SIZE box);

// The cell grid of a side W x H with rows and columns; false on an empty
// grid or an empty side.
bool jpSetupCells(PlacementJob& job, SheetNode& side, LONG width, LONG height, LONG rows, LONG columns,
                  bool keepOrientation, SIZE* borderTotals = nullptr);
void jpComputeCellScale(PlacementJob& job, SheetNode& side, LONG width, LONG height, LONG rows, LONG columns,
                        bool keepOrientation);
void jpSetInsets(SheetNode& side, const journal::JobFinishingConfig& config, bool growth);
SIZE jpBorderInsets(const SheetNode& side, const journal::JobFinishingConfig& config, LONG rows, LONG columns);

// Alignment codes: low nibble 1 left, 2 right, 4 centre; high nibble 0x10
// top, 0x20 middle, 0x40 bottom.
WORD jpMirrorAlignment(WORD code, bool horizontally, bool vertically);
WORD jpRotateAlignment(WORD code, bool clockwise);
// The code on a back side, against the front side of the same sheet.
WORD jpBackSideAlignment(WORD code, bool portrait, bool sameOrientation, SHORT frontDuplex);
// The offset of an item in a box; front is the front side of the sheet
// when side is a back side.
POINT jpAlignInCell(const SheetNode& side, const SheetNode* front, const journal::JobFinishingConfig& config, SIZE box,
                    SIZE item, bool turned, WORD code);
// The front side of the side's sheet when it is a back side, else null.
const SheetNode* jpFrontOf(const PageTable& table, const SheetNode& side);

// The side's orientation, paper size and source, copies and duplex from its DEVMODE.
void jpTakeDevmodeFields(SheetNode& side, std::span<const BYTE> devmode);

// The cell of the k-th page of a side.
POINT jpCellPosition(const SheetNode& side, const ImpositionSettings& settings, DWORD k, LONG columns, LONG rows);
bool jpPlaceNupPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD k);
// Every page of the side placed, with its pivot and scale.
bool jpPlaceSidePages(PlacementJob& job, SheetNode& side);

// The side's and the job's scale for a percentage.
void jpSetScalePercent(PlacementJob& job, SheetNode& side, LONG percent);
// Keeps the viewport for the cell border.
void jpSaveViewport(Placement& placement);
// Fit (modes 2 and 9), zoom (5), the page's own size (7) and the default
// mapping; fullSize places the page at 100 % whatever the mode.
bool jpPlaceScaledPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD index, bool fullSize);
// A side holding one page takes that page's device, and the page is placed
// on it at 100 % (covers and instruction sides).
bool jpPlaceAtFullSize(PlacementJob& job, SheetNode& side);
// Every instruction side placed at 100 %; a blank one takes the device of
// the instruction side before it.
bool jpPlaceInstructionSides(PlacementJob& job);

// Poster tiles of a page: how many, and the overlap they share.
struct PosterGrid {
    LONG columns = 1, rows = 1;
    LONG overlapX = 0, overlapY = 0;  // in the page's device units
    LONG extraColumns = 0, extraRows = 0;
};
// At most this many tiles across or down a page.
inline constexpr LONG kMaxPosterTiles = 64;
bool isPoster(const journal::JobFinishingConfig& config);
// The tile grid of a page of this geometry; false when the overlap reaches
// a whole tile, the grid grows past kMaxPosterTiles or the page has no
// printable area.
bool jpCountPosterTiles(const journal::JobFinishingConfig& config, const DeviceGeometry& page, PosterGrid& grid);
// Each page followed by its other tiles, the page geometries asked of the host.
bool jpSplitPosterTiles(PageList& pages, const journal::JobFinishingConfig& config, InfoContextHost& host);
bool jpPlacePosterTile(PlacementJob& job, SheetNode& side, PageNode& page, DWORD index);

// A booklet side's two pages against the fold: at 100 % (mode 1) or shrunk
// into the half side left by the gutter and creep (mode 4). An even index
// is the first page of the side.
bool jpPlaceBookletPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD index);
bool jpFitBookletPage(PlacementJob& job, SheetNode& side, PageNode& page, DWORD index);

// Covers: the front and back cover sides made from the cover pages, in
// front of and behind all sides. Answers the sides added, -1 on an error.
int jpAddCoverSides(PlacementJob& job);
// A cover page on a side of its own, at 100 % and centred.
bool jpMakeCoverSide(PlacementJob& job, const PageNode& page, SheetNode& side);
void jpCentreCoverPage(Placement& placement);
bool jpChooseNupOrientation(PlacementJob& job, SheetNode& side, bool& turn);
// Every side's geometry and the placement of its pages.
bool jpComputeSideGeometry(PlacementJob& job);

// Steps 7 to 19: geometry and placement, then the print order. The
// information context is deleted at the end.
bool jpPlaceAllPages(PageTable& table, const ImpositionSettings& settings, InfoContextHost& host);

}  // namespace player

// The player's imposition: the journal pages as PageNodes, the sides of
// paper they print on as SheetNodes, and the physical sheets as SheetGroups.
// The page table is built once from the journal's page directory and the
// document settings, then turned into sides in their final print order.
#pragma once

#include <journal/records.h>

#include <win/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace player {

class InfoContextHost;

// Sides (and pages) a job may grow to through repeats, sets, copies and
// poster tiles; beyond it the journal is refused before anything is allocated.
inline constexpr DWORD kMaxSides = 100000;
// Page nodes, blanks included, the page list may hold (a 4-up job at the cap).
inline constexpr DWORD kMaxPageNodes = 4 * kMaxSides;

// The device geometry of a DEVMODE, in its device units.
struct DeviceGeometry {
    LONG resolutionX = 0, resolutionY = 0;
    LONG printableWidth = 0, printableHeight = 0;
    LONG physicalWidth = 0, physicalHeight = 0;
    LONG marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    bool operator==(const DeviceGeometry&) const = default;
};

// A rectangle as origin and extent.
struct Box {
    LONG x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

// Where a journal page lands on its side: its own printable area (the
// window) maps to the viewport, clipped to the clip box.
struct Placement {
    POINT windowOrigin{};
    SIZE windowExtent{};
    POINT viewportOrigin{};
    SIZE viewportExtent{};
    Box clip;
    Box viewportCopy;  // for the cell borders
    RECT pageRect{};   // sent with the page marks
    LONG pivot = 0;    // rotation pivot of a turned page
    LONG scaleX = 0, scaleY = 0;  // 1/1000
    LONG overlapX = 0, overlapY = 0, extraColumns = 0, extraRows = 0;  // poster tiles
};

enum PageFlag : DWORD {
    kPageBlank = 1u << 0,      // inserted by the player, plays nothing
    kPageTurned = 1u << 1,     // by 90 degrees
    kPageTurnSense = 1u << 2,  // the direction of the turn
    kPageMirrored = 1u << 3,   // by 180 degrees
};

// Where a page's DEVMODE lies in the journal, and the fields the
// imposition compares.
struct DevmodeRef {
    DWORD offset = 0;  // journal offset of the DEVMODE
    WORD length = 0;   // 0: a u16 length precedes the DEVMODE
    SHORT paperSize = 0, paperSource = 0, orientation = 0, copies = 0;
};

// One journal page placed on a side; a blank page has no journal records.
struct PageNode {
    journal::PageEntry entry;  // firstRecord: where playing the page starts
    DevmodeRef devmode;
    DeviceGeometry geometry;
    Placement placement;
    LONG logicalNumber = 0;  // 1-based; -1 for an instruction page
    LONG tileIndex = 0;
    DWORD flags = 0;
    BYTE coverTaken = 0;  // kCoverTaken while a cover takes it out of the body
    bool blank() const { return (flags & kPageBlank) != 0; }
};

enum SideFlag : DWORD {
    kSideBlank = 1u << 0,
    kSideInstruction = 1u << 2,
    kSideDuplexPrompt = 1u << 3,  // show the manual duplex prompt before this side
    kSideForcedLandscape = 1u << 4,
    kSideBack = 1u << 6,
    kSideCopy = 1u << 7,  // shares its pages with another side
    kSideMirrored = 1u << 8,
};

// The cell grid of a side.
struct CellGrid {
    LONG rows = 0, columns = 0;
    LONG pitchX = 0, pitchY = 0;
    RECT inset{};  // left, top, right, bottom
    LONG borderTotalX = 0, borderTotalY = 0;
};

using PageList = std::vector<PageNode>;

// One side of a sheet of paper. Copies (sets, collated copies, selections)
// share the page list of the side they copy.
struct SheetNode {
    std::shared_ptr<PageList> pages;  // in cell order
    journal::PageEntry entry;  // of the side's first printed page
    DevmodeRef devmode;
    SHORT duplex = 0;
    DeviceGeometry geometry;
    CellGrid cells;
    LONG scale = 1000;  // 1/1000
    LONG postersPerPage = 0;
    DWORD flags = 0;
    DWORD setNumber = 0;
    DWORD sideNumber = 0;
    WORD copyNumber = 0;
    DWORD sheetIndex = 0;
    bool cover = false;
    bool blank() const { return (flags & kSideBlank) != 0; }
};

// One physical sheet: its front and, in a duplex job, its back.
struct SheetGroup {
    std::size_t front = 0;             // index into the side list
    std::vector<std::size_t> backs;    // at most one today
    DWORD index = 0;
};

// The imposition of one job.
struct PageTable {
    PageList pages;  // the page list until it is cut into sides
    PageList held;   // instruction pages held back from the start
    std::vector<SheetNode> sides;  // in print order
    std::vector<SheetGroup> groups;
    bool duplex = false;  // the header DEVMODE's dmDuplex is 2 or 3
    DWORD totalPhysicalSides = 0;
    DWORD totalJobSides = 0;
    DWORD signatureSize = 0;  // the booklet's S after padding, for the creep
    DWORD bodyPages = 0;      // pages once the list is transformed, covers aside
    LONG cellScale = 1000;    // the PlayerContext's copy of the last cell scale
    // The pages the covers print, taken from the page list.
    std::optional<PageNode> frontCover, backCover;
};

// The header DEVMODE as the directory refers to it.
struct HeaderDevmode {
    DWORD offset = 0;
    WORD length = 0;
};

// What the page table takes from the document settings.
struct ImpositionSettings {
    journal::JobFinishingConfig config;
    DWORD setCount = 1;
    WORD repeatCount = 0;
    std::array<std::vector<DWORD>, 2> orderTables;
    std::vector<journal::CoverEntry> covers;  // in journal order
};
ImpositionSettings impositionSettings(const journal::DocumentSettings& settings);

// Cells per side: 2 for a booklet, the grid for N-up, else 1; 0 when the grid is empty.
DWORD cellsPerSide(const journal::JobFinishingConfig& config);
bool isBooklet(const journal::JobFinishingConfig& config);
bool isNup(const journal::JobFinishingConfig& config);

// Steps 1-6: reads the header at the start of the journal and the page
// directory (the bytes from the directory's offset up to the settings
// record), then holds back, transforms and cuts the page list into sides.
// Poster tiles ask the host for the pages' geometry. False on any malformed
// part or a job past the caps.
bool jpBuildPageTable(PageTable& table, const ImpositionSettings& settings, std::span<const BYTE> journalStart,
                      std::span<const BYTE> directory, DWORD directoryOffset, DWORD pageCount,
                      InfoContextHost* host = nullptr);

// What the settings ask of a job of pageCount pages stays within the caps:
// held pages within the job, a grid with cells, whole booklet sheets, and
// repeats within the side cap. Checked before anything is allocated.
bool jpCheckJobLimits(const ImpositionSettings& settings, DWORD pageCount);

// The page directory alone (step 1).
bool jpReadPageDirectory(PageTable& table, const ImpositionSettings& settings, std::span<const BYTE> journalStart,
                         std::span<const BYTE> directory, DWORD directoryOffset, DWORD pageCount);

// Inserts count blank pages at position at of the list; answers the index
// after the last one inserted.
std::size_t jpInsertBlankPages(PageList& pages, std::size_t at, DWORD count);

// The page list transformations (step 4), each on its own.
bool jpRepeatPages(PageList& pages, DWORD repeat);
bool jpOrderBooklet(PageTable& table, const journal::JobFinishingConfig& config);
bool jpBreakNupOnPageChange(PageList& pages, const journal::JobFinishingConfig& config);
bool jpRepeatPosterTiles(PageList& pages, DWORD tiles);
bool jpTransformPageList(PageTable& table, const ImpositionSettings& settings, InfoContextHost* host = nullptr);

// Covers in the page list (step 3).
inline constexpr LONG kFrontCover = 1, kBackCover = -1;
inline constexpr BYTE kCoverTaken = 0x02;
const journal::CoverEntry* jpFindCover(const ImpositionSettings& settings, LONG key);
// The cover's page (the first, or the last for source -1) copied out,
// marked as taken unless the cover keeps it in the body.
std::optional<PageNode> jpTakeCoverPage(PageList& pages, const journal::CoverEntry& cover);
// Removes the pages a cover took; answers how many.
DWORD jpRemoveTakenPages(PageList& pages);
// Blank pages so that a back cover with a blank side begins a new sheet;
// padded tells how many were appended. False past the page cap.
bool jpPadForBackCover(PageTable& table, const ImpositionSettings& settings, DWORD& padded);
// The cover pages taken, the body padded; the counts follow.
bool jpAddCoverPages(PageTable& table, const ImpositionSettings& settings);

// Step 6: the list cut into sides of cellsPerSide pages, and the sheets.
bool jpBuildSheets(PageTable& table, const journal::JobFinishingConfig& config);
// Each side takes its DEVMODE and page entry from its first non-blank page,
// or from the nearest side that has one.
void jpTakeSideDevmodes(PageTable& table);
void jpTakePageDevmode(SheetNode& side, const PageNode& page);

}  // namespace player

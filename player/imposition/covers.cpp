// Covers: the first or last page of the document printed again (or only)
// on a side of its own in front of or behind the job, with a blank side
// behind it when the cover takes a whole sheet of a duplex job.
#include "imposition/placement.h"

#include <algorithm>
#include <cstdint>

namespace player {
namespace {

// A simplex job ignores the blank side of the entry. Null is accepted, so the result of
// jpFindCover can be passed straight in.
bool coverTakesSheet(const journal::CoverEntry* cover, const PageTable& table) {
    return cover != nullptr && cover->blankSide != 0 && table.duplex;
}

// A cover's sides in print order: the cover and its blank side in front,
// the blank side and the cover behind.
bool coverChain(PlacementJob& job, LONG key, const std::optional<PageNode>& page, std::vector<SheetNode>& chain) {
    const journal::CoverEntry* cover = jpFindCover(job.settings, key);
    // No entry, or no page taken because the document was empty, is a success with an empty chain.
    if (cover == nullptr || !page) return true;
    SheetNode side;
    if (!jpMakeCoverSide(job, *page, side)) return false;
    chain.push_back(side);
    if (coverTakesSheet(cover, job.table)) {
        SheetNode blank = jpBlankCopy(side);
        chain.insert(key == kFrontCover ? chain.end() : chain.begin(), blank);
    }
    return true;
}

}  // namespace

// The first entry with the key wins. The pointer leads into settings.covers and holds only while
// that list is unchanged.
const journal::CoverEntry* jpFindCover(const ImpositionSettings& settings, LONG key) {
    auto found = std::find_if(settings.covers.begin(), settings.covers.end(),
                              [key](const journal::CoverEntry& c) { return c.key == key; });
    return found == settings.covers.end() ? nullptr : &*found;
}

// A source of -1 means the last page, and other values mean the first. The page is merely marked
// here and stays in the list until jpRemoveTakenPages, so both covers can take the only page of a
// document.
std::optional<PageNode> jpTakeCoverPage(PageList& pages, const journal::CoverEntry& cover) {
    if (pages.empty()) return std::nullopt;
    PageNode& source = cover.sourcePage == -1 ? pages.back() : pages.front();
    PageNode copy = source;
    // The page may already bear the mark of the other cover, and the copy must not carry it along.
    copy.coverTaken = 0;
    // A kept page prints in the body as well.
    if (cover.keep == 0) source.coverTaken |= kCoverTaken;
    return copy;
}

DWORD jpRemoveTakenPages(PageList& pages) {
    return static_cast<DWORD>(std::erase_if(pages, [](const PageNode& p) { return (p.coverTaken & kCoverTaken) != 0; }));
}

// Fills the body with blank pages until the back cover starts a new sheet. With one cell per side,
// a front cover on its own sheet and 3 body pages, 2 + 3 leaves 1 of a sheet of 2, so one page is
// added. When the page limit would be passed it returns false and adds none.
bool jpPadForBackCover(PageTable& table, const ImpositionSettings& settings, DWORD& padded) {
    padded = 0;
    if (!coverTakesSheet(jpFindCover(settings, kBackCover), table)) return true;
    const std::uint64_t cells = cellsPerSide(settings.config);
    const journal::CoverEntry* front = jpFindCover(settings, kFrontCover);
    // Counted in cells: a cover fills its side however many cells a body side has. Duplex is
    // settled by the test above, so blankSide alone decides between one side and two.
    const std::uint64_t frontPart = front == nullptr ? 0 : front->blankSide != 0 ? 2 * cells : cells;
    const std::uint64_t sheet = 2 * cells;
    const std::uint64_t used = (frontPart + table.pages.size()) % sheet;
    const std::uint64_t padding = used == 0 ? 0 : sheet - used;
    if (table.pages.size() + padding > kMaxPageNodes) return false;
    jpInsertBlankPages(table.pages, table.pages.size(), static_cast<DWORD>(padding));
    padded = static_cast<DWORD>(padding);
    return true;
}

// Both covers are taken before any page is removed, so each sees the first and last page of the
// whole document. Padding comes last because it counts the pages that remain. On failure the taken
// pages are already gone from the list.
bool jpAddCoverPages(PageTable& table, const ImpositionSettings& settings) {
    if (settings.covers.empty()) return true;
    if (const journal::CoverEntry* front = jpFindCover(settings, kFrontCover))
        table.frontCover = jpTakeCoverPage(table.pages, *front);
    if (const journal::CoverEntry* back = jpFindCover(settings, kBackCover))
        table.backCover = jpTakeCoverPage(table.pages, *back);
    const DWORD removed = jpRemoveTakenPages(table.pages);
    DWORD padded = 0;
    if (!jpPadForBackCover(table, settings, padded)) return false;
    // The cover sides themselves are counted later, by jpAddCoverSides.
    table.totalPhysicalSides = table.totalPhysicalSides - removed + padded;
    return true;
}

void jpCentreCoverPage(Placement& placement) {
    placement.windowOrigin = {placement.windowExtent.cx / 2, placement.windowExtent.cy / 2};
    placement.viewportOrigin = {placement.viewportExtent.cx / 2, placement.viewportExtent.cy / 2};
    placement.clip = {0, 0, placement.viewportExtent.cx, placement.viewportExtent.cy};
}

// The side gets a page list of its own holding one copy, so placing the cover leaves the body's
// pages alone. The centring needs the extents from the placement at full size, and it precedes
// jpSaveViewport because it changes the viewport's origin.
bool jpMakeCoverSide(PlacementJob& job, const PageNode& page, SheetNode& side) {
    side = SheetNode{};
    side.cover = true;
    side.pages = std::make_shared<PageList>(1, page);
    jpTakePageDevmode(side, page);
    if (!jpPlaceAtFullSize(job, side)) return false;
    Placement& p = side.pages->front().placement;
    jpCentreCoverPage(p);
    jpSaveViewport(p);
    return true;
}

// Returns the number of sides added, or -1. Both chains are complete before the table is touched,
// so a failure leaves its sides as they were.
int jpAddCoverSides(PlacementJob& job) {
    PageTable& table = job.table;
    if (job.settings.covers.empty()) return 0;
    std::vector<SheetNode> front, back;
    if (!coverChain(job, kFrontCover, table.frontCover, front) || !coverChain(job, kBackCover, table.backCover, back))
        return -1;
    table.sides.insert(table.sides.begin(), front.begin(), front.end());
    table.sides.insert(table.sides.end(), back.begin(), back.end());
    const auto added = static_cast<int>(front.size() + back.size());
    table.totalPhysicalSides += static_cast<DWORD>(added);
    // The insertion in front shifts every body side, so the sheets are grouped afresh.
    jpGroupSheets(table);
    return added;
}

}  // namespace player

// The page list cut into sides, and the sides paired into physical sheets.
#include "imposition/page_table.h"
#include "imposition/placement.h"
#include "imposition/side_order.h"

#include <algorithm>
#include <optional>

namespace player {
namespace {

const PageNode* firstPrintedPage(const SheetNode& side) {
    if (!side.pages) return nullptr;
    auto it = std::find_if(side.pages->begin(), side.pages->end(), [](const PageNode& p) { return !p.blank(); });
    return it == side.pages->end() ? nullptr : &*it;
}

}  // namespace

bool jpBuildSheets(PageTable& table, const journal::JobFinishingConfig& config) {
    const DWORD cells = cellsPerSide(config);
    if (cells == 0) return false;  // an N-up grid without rows or columns
    const std::size_t count = table.pages.size();
    const std::size_t sides = (count + cells - 1) / cells;
    if (sides > kMaxSides) return false;
    table.sides.clear();
    table.sides.reserve(sides);
    for (std::size_t first = 0; first < count; first += cells) {
        const std::size_t last = std::min<std::size_t>(count, first + cells);
        SheetNode side;
        side.pages = std::make_shared<PageList>(table.pages.begin() + static_cast<std::ptrdiff_t>(first),
                                                table.pages.begin() + static_cast<std::ptrdiff_t>(last));
        if (std::all_of(side.pages->begin(), side.pages->end(), [](const PageNode& p) { return p.blank(); }))
            side.flags |= kSideBlank;
        table.sides.push_back(std::move(side));
    }
    table.pages.clear();
    jpTakeSideDevmodes(table);
    jpGroupSheets(table);
    return true;
}

void jpTakeSideDevmodes(PageTable& table) {
    std::vector<SheetNode>& sides = table.sides;
    std::optional<PageNode> recent;
    std::vector<std::size_t> waiting;  // sides before the first page printed
    for (std::size_t i = 0; i < sides.size(); ++i) {
        if (const PageNode* page = firstPrintedPage(sides[i])) {
            recent = *page;
            for (std::size_t w : waiting) jpTakePageDevmode(sides[w], *page);
            waiting.clear();
        }
        if (recent)
            jpTakePageDevmode(sides[i], *recent);
        else
            waiting.push_back(i);
    }
}

void jpGroupSheets(PageTable& table) {
    const std::size_t perSheet = table.duplex ? 2 : 1;
    const std::size_t groups = (table.sides.size() + perSheet - 1) / perSheet;
    table.groups.resize(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        SheetGroup& group = table.groups[g];
        group.index = static_cast<DWORD>(g);
        group.front = g * perSheet;
        group.backs.clear();
        SheetNode& front = table.sides[group.front];
        front.flags &= ~kSideBack;
        front.sheetIndex = group.index;
        if (perSheet == 2 && group.front + 1 < table.sides.size()) {
            group.backs.push_back(group.front + 1);
            SheetNode& back = table.sides[group.front + 1];
            back.flags |= kSideBack;
            back.sheetIndex = group.index;
        }
    }
}

void jpTakePageDevmode(SheetNode& side, const PageNode& page) {
    side.entry = page.entry;
    side.devmode = page.devmode;
}

SheetNode jpBlankCopy(const SheetNode& side) {
    SheetNode blank = side;
    blank.pages = std::make_shared<PageList>();
    blank.flags = (blank.flags | kSideBlank) & ~kSideCopy;
    return blank;
}

void jpInsertBlankSide(PageTable& table, std::size_t after) {
    table.sides.insert(table.sides.begin() + static_cast<std::ptrdiff_t>(after + 1), jpBlankCopy(table.sides[after]));
}

}  // namespace player

namespace player {

bool jpIsLastPageOnSide(const SheetNode& side, std::size_t index) { return !side.pages || index + 1 >= side.pages->size(); }

void jpFreeSide(PageTable& table, std::size_t index) {
    table.sides.erase(table.sides.begin() + static_cast<std::ptrdiff_t>(index));
    jpGroupSheets(table);
}

void jpFreePageTable(PageTable& table) { table = PageTable{}; }

const SheetNode* jpFrontOf(const PageTable& table, const SheetNode& side) {
    if (!(side.flags & kSideBack) || side.sheetIndex >= table.groups.size()) return nullptr;
    return &table.sides[table.groups[side.sheetIndex].front];
}

}  // namespace player

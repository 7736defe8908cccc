/*
 * Picks a column count from the model's table or, failing that, from a fixed rule, and derives the
 * rows from it.
 */
#include "access/nup_grid.h"

namespace pscore {
namespace {

LONG tableColumns(const ds::NupColumns* table, LONG pages) {
    if (!table) return 0;
    // An entry with no positive page count ends the table.
    for (; table->pages > 0; ++table)
        if (table->pages == pages) return table->columns;
    return 0;
}

LONG ruleColumns(LONG pages) {
    if (pages == 2) return 1;
    if (pages <= 8 && pages % 2 == 0) return 2;
    if (pages >= 64) return 8;
    if (pages > 48) return 7;
    if (pages > 35) return 6;
    if (pages > 24) return 5;
    if (pages >= 16) return 4;
    return 3;
}

}  // namespace

NupGrid nupGrid(const ds::NupColumns* table, LONG pages) noexcept {
    if (pages <= 1) return {1, 1};
    LONG columns = tableColumns(table, pages);
    if (columns <= 0) columns = ruleColumns(pages);
    // Five pages get three columns: 5 / 3 is 1 with a remainder, so two rows and six cells.
    LONG rows = pages / columns + (pages % columns != 0 ? 1 : 0);
    return {columns, rows};
}

}  // namespace pscore

// The N-up grid: columns and rows for a count of pages per sheet. The one
// rule that placement and the settings values share; every grid has at least
// as many cells as pages.
#pragma once

#include "pscore/ps_model_record.h"

namespace pscore {

struct NupGrid {
    LONG columns;
    LONG rows;
};

// Columns come from the model's table by exact page count, else: 2 pages one
// column; an even count up to 8 two columns; 64 or more 8, above 48 7, above
// 35 6, above 24 5, 16 or more 4, any other count 3. Rows are pages divided
// by columns, rounded up. One page or fewer: a single cell.
NupGrid nupGrid(const ds::NupColumns* table, LONG pages) noexcept;

}  // namespace pscore

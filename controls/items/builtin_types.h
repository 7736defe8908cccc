// The handlers of the built-in item types that the type table's rows name.
#pragma once

#include "controls/item_types.h"

namespace uic {

// Types 0 and 3: a static text that follows the first of its entries whose
// condition holds.
INT conditionalTextUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept;
INT conditionalTextRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept;
void conditionalTextDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept;

}  // namespace uic

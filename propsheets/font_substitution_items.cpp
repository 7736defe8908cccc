// The font substitution items and dialog. The substitution table and its
// dialog are not built yet: each item does nothing and answers 0.
#include "item_handlers.h"

namespace ps {

LONG piFontSubFillItem(const ItemCall&) noexcept { return 0; }
LONG piTrueTypeListItem(const ItemCall&) noexcept { return 0; }
LONG piDeviceListItem(const ItemCall&) noexcept { return 0; }
LONG piFontSubDialog(const ItemCall&) noexcept { return 0; }
LONG piFontSubForgetWindows(const ItemCall&) noexcept { return 0; }
LONG piFontSubOkItem(const ItemCall&) noexcept { return 0; }

}  // namespace ps

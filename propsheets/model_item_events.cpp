// The model layer's item events. The model's own controls and the paper,
// finishing and configuration items are not built yet: the model layer
// claims no event, so every event goes on to the generic handlers.
#include "item_handlers.h"

namespace ps {

LONG piModelItemEvent(const ItemCall&) noexcept { return 0; }
LONG piPaperItemEvent(const ItemCall&) noexcept { return 0; }

}  // namespace ps

// Item 17, the header job. The header job is not built yet: the item does
// nothing and answers 0.
#include "item_handlers.h"

namespace ps {

LONG piSendHeaderJob(const ItemCall&) noexcept { return 0; }

}  // namespace ps

// The order in which a build hands its pages over: ascending page id, or
// the order they were made in when the sort list cannot be had.
#include "construction/sheet_build.h"

#include "controls/pool.h"
#include "controls/sort_elements.h"

namespace uic {
namespace {

struct OrderEntry {
    LONG pageId;
    DWORD slot;  // keeps equal ids in creation order
    HPROPSHEETPAGE handle;
};

INT byPageId(const void* a, const void* b) noexcept {
    const auto* x = static_cast<const OrderEntry*>(a);
    const auto* y = static_cast<const OrderEntry*>(b);
    if (x->pageId != y->pageId) return x->pageId < y->pageId ? -1 : 1;
    return x->slot < y->slot ? -1 : x->slot > y->slot ? 1 : 0;
}

}  // namespace

DWORD orderedHandles(const SheetBuild& b, HPROPSHEETPAGE* out, DWORD limit) noexcept {
    if (b.life == nullptr || out == nullptr) return 0;
    const BuiltPage* built = b.life->built();
    auto* order = b.made ? static_cast<OrderEntry*>(Allocators().sortList(sizeof(OrderEntry) * b.made)) : nullptr;
    DWORD n = 0;
    for (DWORD i = 0; i < b.slots; ++i) {
        if (built[i].record.page == nullptr) continue;
        if (order) order[n++] = OrderEntry{built[i].record.pageId, i, built[i].record.page};
        else if (n < limit) out[n++] = built[i].record.page;
    }
    if (order == nullptr) return n;
    SortElements(order, n, sizeof(OrderEntry), &byPageId);
    const DWORD kept = n < limit ? n : limit;
    for (DWORD i = 0; i < kept; ++i) out[i] = order[i].handle;
    PoolFree(order);
    return kept;
}

}  // namespace uic

// Settling after a change an item reported: refresh passes until the
// settings stop moving, then the listeners, the triggered dialog and the
// settled state.
#include "controls/item_engine.h"
#include "controls/pool.h"

#include <win/sysinfo.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

void refreshPass(HWND page, PageData* d, ItemSpan items) {
    d->deferred = BeginDeferWindowPos(static_cast<int>(items.count));
    for (DWORD i = 0; i < items.count; ++i) {
        const ItemDescription& item = items.items[i];
        if (FindItemType(&item, d) != nullptr && itemNeedsRefresh(&item, d)) itemRefresh(page, &item, d);
    }
    if (d->deferred) EndDeferWindowPos(d->deferred);
    d->deferred = nullptr;
}

bool differsFrom(const BYTE* snapshot, PageData* d) {
    return std::memcmp(snapshot, currentCopy(d), d->settingsLength) != 0;
}

// Passes until one changes nothing; two rules that keep undoing each other
// stop at the limit and settle where they are. Each pass takes the list
// anew: a pass may show or hide child item sets.
void settle(HWND page, PageData* d, const PageDescription* description, BYTE* snapshot) {
    for (int pass = 1;; ++pass) {
        d->flags &= ~kChangedThisPass;
        std::memcpy(snapshot, currentCopy(d), d->settingsLength);
        refreshPass(page, d, passItems(page, d, description));
        if ((d->flags & kChangedThisPass) == 0) return;
        if (d->flags & kRepeatRefresh) {
            d->flags &= ~kRepeatRefresh;
        } else if (!differsFrom(snapshot, d)) {
            return;
        }
        if (pass >= kRefreshPassLimit) {
            OutputDebugStringW(u"DORVAXC: the items' settings did not settle; the refresh stopped\n");
            return;
        }
    }
}

}  // namespace

void refreshLoop(HWND page, PageData* d, const PageDescription* description) noexcept {
    if (d == nullptr) return;
    auto* snapshot = static_cast<BYTE*>(PoolAlloc(d->settingsLength ? d->settingsLength : 1));
    if (snapshot == nullptr) return;
    settle(page, d, description, snapshot);
    std::memcpy(snapshot, currentCopy(d), d->settingsLength);
    broadcastSettings(page, d, 0, nullptr);
    runTriggeredDialog(d);
    settleCopies(d);
    if (differsFrom(snapshot, d)) refreshItems(page, d, description, nullptr);
    PoolFree(snapshot);
}

}  // namespace uic

// The handlers the item-command dispatcher routes to whose own pages and
// dialogs are built elsewhere in the interface DLL: the model layer, the
// header job and the font substitution items. Each receives the call as it
// came (page, ItemEvent, HostObject, settings): the font substitution
// dialog runs its own message loop, so its HostObject and settings travel
// with the call rather than in process-wide variables another sheet could
// overwrite meanwhile.
#pragma once

#include <controls/item_records.h>
#include <settings/host_object.h>
#include <win/types.h>

namespace ps {

struct ItemCall {
    HWND page;
    uic::ItemEvent* event;
    const ds::HostObject* host;
    BYTE* settings;
};

// The model layer: non-zero when it took the event.
LONG piModelItemEvent(const ItemCall& call) noexcept;
LONG piPaperItemEvent(const ItemCall& call) noexcept;

// The two model-layer entries, asked in this order before the generic ids.
struct ModelLayer {
    LONG (*modelItemEvent)(const ItemCall&) noexcept;
    LONG (*paperItemEvent)(const ItemCall&) noexcept;
};
inline constexpr ModelLayer kModelLayer{piModelItemEvent, piPaperItemEvent};

// piHandleItemCommand with the model layer given.
LONG dispatchItemCommand(const ItemCall& call, const ModelLayer& layer) noexcept;

// Item 17: print the header job.
LONG piSendHeaderJob(const ItemCall& call) noexcept;

// Font substitution: item 18 fills the two lists, 33 and 34 are the TrueType
// and device lists, 1002 opens the dialog, 3100 forgets the list windows,
// 3115 is the OK button.
LONG piFontSubFillItem(const ItemCall& call) noexcept;
LONG piTrueTypeListItem(const ItemCall& call) noexcept;
LONG piDeviceListItem(const ItemCall& call) noexcept;
LONG piFontSubDialog(const ItemCall& call) noexcept;
LONG piFontSubForgetWindows(const ItemCall& call) noexcept;
LONG piFontSubOkItem(const ItemCall& call) noexcept;

}  // namespace ps

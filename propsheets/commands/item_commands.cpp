// The generic item-command dispatcher: the model layer first, then the
// generic item ids, each row with its handler and whether its answer counts.
#include "propsheets/item_commands.h"

#include "items/item_handlers.h"

#include <settings/setting_codes.h>
#include <win/user.h>
#include <win/user_controls.h>

namespace ps {
namespace {

using uic::ItemEvent;

constexpr DWORD kSizeUnitsCombo = ds::devmodeCode("iSizeUnitsCombo");
constexpr DWORD kSizeUnits = ds::devmodeCode("iSizeUnits");
constexpr LONG kSelectionChange = 1;  // the value word of a combo box selection change

// Item 2051 (and item 2050 for any code but a value change): the settings
// the page compares against when it was left.
LONG takeSnapshot(const ItemCall& call) noexcept {
    const ds::SettingsView v = ds::hostView(*call.host, call.settings);
    v.write32(ds::devmodeCode("iOrientationSD"), v.read32(ds::devmodeCode("iOrientation")));
    v.write32(ds::devmodeCode("iPaperSizeSD"), v.read32(ds::devmodeCode("iPaperSize")));
    v.write32(ds::devmodeCode("fEdge2EdgeSD"), v.read32(ds::devmodeCode("fEdge2Edge")));
    return 1;
}

LONG unitsOf(LONG itemData) { return itemData == 1 ? 300 : itemData == 2 ? 600 : 0; }

// Item 2050: the size-units combo box. A new selection changes the units
// and asks the core to reload the page; no selection changes nothing.
LONG sizeUnitsItem(const ItemCall& call) noexcept {
    ItemEvent& e = *call.event;
    if (e.code != uic::IE_VALUECHANGED) return takeSnapshot(call);
    if (e.value != kSelectionChange) return 1;
    if (e.control == nullptr) return 0;
    const LRESULT selection = SendMessageW(e.control, CB_GETCURSEL, 0, 0);
    if (selection == CB_ERR) return 1;
    const auto data = static_cast<LONG>(SendMessageW(e.control, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
    const ds::SettingsView v = ds::hostView(*call.host, call.settings);
    if (data == v.read32(kSizeUnitsCombo)) return 1;
    v.write32(kSizeUnits, unitsOf(data));
    v.write32(kSizeUnitsCombo, data);
    e.result = -1;
    return 1;
}

LONG colourAdjustment(const ItemCall& c) noexcept { return piColorAdjustmentItem(c.page, c.event, c.host, c.settings); }
LONG deviceColourAdjustment(const ItemCall& c) noexcept {
    return piDeviceColorAdjustmentItem(c.page, c.event, c.host, c.settings);
}

struct CommandRow {
    LONG eventId;
    LONG (*handler)(const ItemCall&) noexcept;
    bool answerCounts;  // false: the dispatcher answers 0 whatever the handler said
};

constexpr CommandRow kCommands[] = {
    {17, piSendHeaderJob, true},
    {18, piFontSubFillItem, true},
    {33, piTrueTypeListItem, true},
    {34, piDeviceListItem, true},
    {1000, colourAdjustment, true},
    {1001, deviceColourAdjustment, true},
    {1002, piFontSubDialog, true},
    {2050, sizeUnitsItem, true},
    {2051, takeSnapshot, true},
    {3100, piFontSubForgetWindows, false},
    {3115, piFontSubOkItem, false},
};

}  // namespace

LONG dispatchItemCommand(const ItemCall& call, const ModelLayer& layer) noexcept {
    if (call.event == nullptr || call.host == nullptr) return 0;
    if (layer.modelItemEvent(call) != 0 || layer.paperItemEvent(call) != 0) return 1;
    for (const CommandRow& row : kCommands) {
        if (row.eventId != call.event->eventId) continue;
        const LONG answer = row.handler(call);
        return row.answerCounts ? answer : 0;
    }
    return 0;
}

}  // namespace ps

extern "C" LONG piHandleItemCommand(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings) noexcept {
    return ps::dispatchItemCommand(ps::ItemCall{page, static_cast<uic::ItemEvent*>(itemEvent), host, settings},
                                   ps::kModelLayer);
}

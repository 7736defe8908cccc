// The built-in item types, one row per id in ascending order. A row carries
// only its id until the control it stands for is built and fills its
// handlers; rows 15-18 and 34 stay empty.
#include "controls/item_types.h"
#include "items/builtin_types.h"

#include "controls/spinner.h"

namespace uic {
namespace {

constexpr ItemTypeRecord row(INT typeId) {
    ItemTypeRecord r{};
    r.typeId = typeId;
    return r;
}

constexpr ItemTypeRecord conditionalText(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &conditionalTextUpdate;
    r.refresh = &conditionalTextRefresh;
    r.destroy = &conditionalTextDestroy;
    return r;
}

// The list types: pictures (26, 27) add the drawing, and every type but the
// INI lists (28, 29) has its own tips.
constexpr ItemTypeRecord list(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &listUpdate;
    r.refresh = &listRefresh;
    r.command = &listCommand;
    r.apply = &listApply;
    r.setDefault = &listSetDefault;
    r.destroy = &listDestroy;
    if (typeId == 26 || typeId == 27) {
        r.measureItem = &listMeasureItem;
        r.drawItem = &listDrawItem;
        r.ctlColor = &listCtlColor;
    }
    if (typeId != 28 && typeId != 29) r.getTipText = &listTipText;
    r.onLoadValue = &listLoadValue;
    r.onStoreValue = &listStoreValue;
    return r;
}

constexpr ItemTypeRecord numeric(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &numericUpdate;
    r.refresh = &numericRefresh;
    r.command = &numericCommand;
    r.notify = &numericNotify;
    r.ownsControl = &numericOwnsControl;
    r.setDefault = &numericSetDefault;
    r.lock = &numericLock;
    r.onLoadValue = &numericLoadValue;
    r.onStoreValue = &numericStoreValue;
    return r;
}

constexpr ItemTypeRecord paperRange(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &paperRangeUpdate;
    r.refresh = &paperRangeRefresh;
    r.ownsControl = &numericOwnsControl;
    r.lock = &paperRangeLock;
    return r;
}

// Type 21 also owns the spinner class.
constexpr ItemTypeRecord spinner(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &spinnerItemUpdate;
    r.refresh = &spinnerItemRefresh;
    r.command = &spinnerItemCommand;
    r.registerClass = &registerSpinnerClass;
    r.unregisterClass = &unregisterSpinnerClass;
    return r;
}

constexpr ItemTypeRecord tooltip(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.registerClass = &tooltipRegisterClass;
    r.unregisterClass = &tooltipUnregisterClass;
    return r;
}

constexpr ItemTypeRecord htmlItem(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.registerClass = &htmlItemRegisterClass;
    r.unregisterClass = &htmlItemUnregisterClass;
    return r;
}

}  // namespace

constexpr ItemTypeRecord kItemTypeTable[kItemTypeCount] = {
    conditionalText(0),
    row(1),   // banner
    row(2),   // conditional icon
    conditionalText(3),
    row(4),   // radio group
    list(5),
    list(6),
    row(7),   // check box
    row(8),   // text field
    numeric(9),
    row(10),  // file name with Browse
    row(11),  // scroll bar
    row(12),  // image
    row(13),  // paper
    row(14),  // multi-select list
    row(15),  // empty
    row(16),  // empty
    row(17),  // empty
    row(18),  // empty
    row(19),  // conditional caption
    row(20),  // conditional caption
    spinner(21),
    row(22),  // scroll bar with lock
    row(23),  // page preview
    row(24),  // increment button
    row(25),  // owner-drawn button
    list(26),
    list(27),
    list(28),
    list(29),
    paperRange(30),
    numeric(31),
    paperRange(32),
    numeric(33),
    row(34),  // empty
    row(35),  // option tree
    row(36),  // tab control
    tooltip(37),
    row(38),  // animation
    row(39),  // trackbar
    row(40),  // trackbar with lock
    row(41),  // module version list, list box
    row(42),  // module version list, combo box
    row(43),  // printer name text
    row(44),  // About title text
    htmlItem(45),
    row(46),  // hyperlink
    row(47),  // condition only
};

namespace {
constexpr bool idsAscendFromZero() {
    for (int i = 0; i < kItemTypeCount; ++i)
        if (kItemTypeTable[i].typeId != i) return false;
    return true;
}
}  // namespace
static_assert(idsAscendFromZero(), "one row per type id, in order");

}  // namespace uic

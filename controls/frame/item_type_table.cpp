// The built-in item types, one row per id in ascending order. A row carries
// only its id until the control it stands for is built and fills its
// handlers; rows 15-18 and 34 stay empty.
#include "controls/item_types.h"
#include "items/builtin_types.h"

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

// Scroll bars (11, 22) and trackbars (39, 40); 22 and 40 lock their
// companions too, and the trackbar's class row only removes a class of the
// prefix's name.
constexpr ItemTypeRecord bar(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &barUpdate;
    r.refresh = &barRefresh;
    r.command = &barCommand;
    r.destroy = &barDestroy;
    if (typeId == 22 || typeId == 40) r.lock = &barLock;
    if (typeId == 39) {
        r.registerClass = &trackbarRegisterClass;
        r.unregisterClass = &trackbarUnregisterClass;
    }
    r.onLoadValue = &barLoadValue;
    r.onStoreValue = &barStoreValue;
    return r;
}

constexpr ItemTypeRecord fileName(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &fileNameUpdate;
    r.refresh = &fileNameRefresh;
    r.command = &fileNameCommand;
    r.ownsControl = &fileNameOwnsControl;
    r.setDefault = &fileNameSetDefault;
    r.lock = &fileNameLock;
    r.onLoadValue = &fileNameLoadValue;
    r.onStoreValue = &fileNameStoreValue;
    return r;
}

constexpr ItemTypeRecord multiSelect(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &multiSelectUpdate;
    r.refresh = &multiSelectRefresh;
    r.command = &multiSelectCommand;
    r.setDefault = &multiSelectSetDefault;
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
    row(9),   // numeric edit
    fileName(10),
    bar(11),
    row(12),  // image
    row(13),  // paper
    multiSelect(14),
    row(15),  // empty
    row(16),  // empty
    row(17),  // empty
    row(18),  // empty
    row(19),  // conditional caption
    row(20),  // conditional caption
    row(21),  // spinner
    bar(22),
    row(23),  // page preview
    row(24),  // increment button
    row(25),  // owner-drawn button
    list(26),
    list(27),
    list(28),
    list(29),
    row(30),  // numeric with unit conversion
    row(31),  // numeric edit
    row(32),  // numeric with unit conversion
    row(33),  // numeric edit
    row(34),  // empty
    row(35),  // option tree
    row(36),  // tab control
    tooltip(37),
    row(38),  // animation
    bar(39),
    bar(40),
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

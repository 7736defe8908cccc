// The built-in item types, one row per id in ascending order. A row carries
// only its id until the control it stands for is built and fills its
// handlers; rows 15-18 and 34 stay empty.
#include "controls/item_types.h"
#include "items/builtin_types.h"

#include "controls/spinner.h"
#include "controls/tab_strip.h"

namespace uic {
namespace {

// Builds, at compile time, the table that gives each built-in item type its handlers. One small
// builder per type or family starts from row(), which sets the id, and fills just the slots that
// family uses; a slot left alone stays null. The table then calls the builders in id order, and a
// compile-time walk over the result rejects a row that is out of place, so the row of type n can
// be read at index n. The same order decides in which order the module's attach registers window
// classes.
constexpr ItemTypeRecord row(INT typeId) {
    // The braces value-initialise the record, so a handler that no builder sets is null. The class
    // walks in the module frame depend on this: they test a slot before calling through it.
    ItemTypeRecord r{};
    r.typeId = typeId;
    return r;
}

// Types 0 and 3 both come from here, and the tests hold their rows equal in everything but typeId.
// A handler filled for only one of the two ids breaks that.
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
    // For example, list(26) gets the three drawing handlers and the tips, list(5) the tips without
    // the drawing, and list(28) neither.
    if (typeId == 26 || typeId == 27) {
        r.measureItem = &listMeasureItem;
        r.drawItem = &listDrawItem;
        r.ctlColor = &listCtlColor;
    }
    // The test names the exceptions, so a further id passed to list() would get tips unless it is
    // added here.
    if (typeId != 28 && typeId != 29) r.getTipText = &listTipText;
    r.onLoadValue = &listLoadValue;
    r.onStoreValue = &listStoreValue;
    return r;
}

// Types 1 and 2. Neither tips nor a load or store default is filled, so whoever dispatches to this
// row has to accept null in those slots.
constexpr ItemTypeRecord picture(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &pictureItemUpdate;
    r.refresh = &pictureItemRefresh;
    r.command = &pictureItemCommand;
    r.destroy = &pictureItemDestroy;
    return r;
}

// The id is fixed inside the builder, so the call must stand at index 4 of the table. The same
// holds for the other builders that take no argument.
constexpr ItemTypeRecord radioGroup() {
    ItemTypeRecord r = row(4);
    r.update = &radioUpdate;
    r.refresh = &radioRefresh;
    r.command = &radioCommand;
    r.ownsControl = &radioOwnsControl;
    r.getTipText = &radioTipText;
    r.onStoreValue = &radioStoreValue;
    return r;
}

constexpr ItemTypeRecord checkBox() {
    ItemTypeRecord r = row(7);
    r.update = &checkBoxUpdate;
    r.refresh = &checkBoxRefresh;
    r.command = &checkBoxCommand;
    // Just the store default is set. The load slot stays null, unlike in the text field's row,
    // which fills both.
    r.onStoreValue = &checkBoxStoreValue;
    return r;
}

constexpr ItemTypeRecord textField() {
    ItemTypeRecord r = row(8);
    r.update = &textFieldUpdate;
    r.refresh = &textFieldRefresh;
    r.command = &textFieldCommand;
    r.setDefault = &textFieldSetDefault;
    r.needsRefresh = &textFieldNeedsRefresh;
    r.onLoadValue = &textFieldLoadValue;
    r.onStoreValue = &textFieldStoreValue;
    return r;
}

// The conditional captions (19, 20) count clicks too, but only the
// increment button (24) offers the count as a host's default store.
constexpr ItemTypeRecord captionButton(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &captionUpdate;
    r.refresh = &captionRefresh;
    // This handler and the three after it also serve the bitmap push button's row, so a change to
    // one of them reaches types 19, 20, 24 and 25.
    r.command = &buttonCommand;
    r.apply = &buttonApply;
    r.setDefault = &buttonSetDefault;
    r.destroy = &buttonDestroy;
    // Leaving the slot null for 19 and 20 keeps those two rows equal apart from their ids, which
    // the tests check.
    if (typeId == 24) r.onStoreValue = &incrementStoreValue;
    return r;
}

constexpr ItemTypeRecord conditionOnly() {
    ItemTypeRecord r = row(47);
    r.update = &conditionOnlyUpdate;
    r.refresh = &conditionOnlyRefresh;
    return r;
}

constexpr ItemTypeRecord image() {
    ItemTypeRecord r = row(12);
    r.update = &imageItemUpdate;
    r.refresh = &imageItemRefresh;
    r.notify = &imageItemNotify;
    r.needsRefresh = &imageItemNeedsRefresh;
    r.getTipText = &imageItemTipText;
    // The two class slots are filled as a pair, here and in the other builders that use them. With
    // registerClass alone, the class would outlive both a refused attach and a detach, as each
    // skips a row without unregisterClass.
    r.registerClass = &registerImageControl;
    r.unregisterClass = &unregisterImageControl;
    return r;
}

constexpr ItemTypeRecord paper() {
    ItemTypeRecord r = row(13);
    r.update = &paperItemUpdate;
    r.refresh = &paperItemRefresh;
    r.command = &paperItemCommand;
    r.registerClass = &registerPaperControl;
    r.unregisterClass = &unregisterPaperControl;
    return r;
}

constexpr ItemTypeRecord pagePreview() {
    ItemTypeRecord r = row(23);
    r.update = &pagePreviewUpdate;
    r.refresh = &pagePreviewRefresh;
    r.registerClass = &registerPagePreview;
    r.unregisterClass = &unregisterPagePreview;
    return r;
}

// Type 25: the bitmap push button's class and its item, a counter of
// clicks drawn by the host or as a picture line.
constexpr ItemTypeRecord ownerButton() {
    ItemTypeRecord r = row(25);
    r.update = &ownerButtonItemUpdate;
    r.refresh = &ownerButtonItemRefresh;
    // The four button handlers are those of captionButton(); the measuring, the drawing and the
    // class handlers are what this row adds to an increment button.
    r.command = &buttonCommand;
    r.apply = &buttonApply;
    r.setDefault = &buttonSetDefault;
    r.destroy = &buttonDestroy;
    r.measureItem = &ownerButtonItemMeasure;
    r.drawItem = &ownerButtonItemDraw;
    r.onStoreValue = &incrementStoreValue;
    r.registerClass = &registerOwnerButton;
    r.unregisterClass = &unregisterOwnerButton;
    return r;
}

constexpr ItemTypeRecord animation() {
    ItemTypeRecord r = row(38);
    r.update = &animationItemUpdate;
    r.refresh = &animationItemRefresh;
    r.command = &animationItemCommand;
    r.apply = &animationItemApply;
    r.setDefault = &animationItemSetDefault;
    r.destroy = &animationItemDestroy;
    // Besides this row, only the HTML item's fills killActive.
    r.killActive = &animationItemKillActive;
    r.onLoadValue = &animationItemLoadValue;
    r.registerClass = &registerAnimation;
    r.unregisterClass = &unregisterAnimation;
    return r;
}

// Types 41 and 42 list the modules; 43 and 44 only show texts.
constexpr ItemTypeRecord moduleText(INT typeId) {
    ItemTypeRecord r = row(typeId);
    // Types 41 and 42 also take a load default, but no store default; 43 and 44 take neither.
    switch (typeId) {
    case 41:
        r.update = &moduleListBoxUpdate;
        r.refresh = &moduleListBoxRefresh;
        r.onLoadValue = &moduleListBoxLoadValue;
        break;
    case 42:
        r.update = &moduleComboUpdate;
        r.refresh = &moduleComboRefresh;
        r.onLoadValue = &moduleComboLoadValue;
        break;
    case 43:
        r.update = &printerNameUpdate;
        r.refresh = &printerNameRefresh;
        break;
    // Reached by type 44. Any other id passed to this builder would land here too and get the
    // about caption's handlers.
    default:
        r.update = &aboutCaptionUpdate;
        r.refresh = &aboutCaptionRefresh;
        break;
    }
    return r;
}

constexpr ItemTypeRecord hyperlink() {
    ItemTypeRecord r = row(46);
    r.update = &hyperlinkItemUpdate;
    r.refresh = &hyperlinkItemRefresh;
    r.notify = &hyperlinkItemNotify;
    r.registerClass = &registerHyperlink;
    r.unregisterClass = &unregisterHyperlink;
    return r;
}

constexpr ItemTypeRecord numeric(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &numericUpdate;
    r.refresh = &numericRefresh;
    r.command = &numericCommand;
    r.notify = &numericNotify;
    // paperRange() fills its slot with this same function, so a change to it has to hold for types
    // 9, 30, 31, 32 and 33.
    r.ownsControl = &numericOwnsControl;
    r.setDefault = &numericSetDefault;
    r.lock = &numericLock;
    r.onLoadValue = &numericLoadValue;
    r.onStoreValue = &numericStoreValue;
    return r;
}

// Types 30 and 32. They have a lock handler of their own but no command, notify, load or store
// handler.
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
    // The table uses this builder once. A second row made by it would have attach call
    // registerSpinnerClass twice with the same instance and prefix.
    r.registerClass = &registerSpinnerClass;
    r.unregisterClass = &unregisterSpinnerClass;
    return r;
}

constexpr ItemTypeRecord tooltip(INT typeId) {
    ItemTypeRecord r = row(typeId);
    // The row has class handlers and nothing else: it takes part in attach and detach, while
    // update and refresh stay null as in the empty rows.
    r.registerClass = &tooltipRegisterClass;
    r.unregisterClass = &tooltipUnregisterClass;
    return r;
}

constexpr ItemTypeRecord htmlItem(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &htmlItemUpdate;
    r.refresh = &htmlItemRefresh;
    r.setDefault = &htmlItemSetDefault;
    r.destroy = &htmlItemDestroy;
    r.notify = &htmlItemNotify;
    r.needsRefresh = &htmlItemNeedsRefresh;
    r.killActive = &htmlItemKillActive;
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
    // Row 40 leaves the class slots null, so a class walk calls the trackbar's handlers once, not
    // twice. Traced through: bar(11) gets neither lock nor class handlers, bar(22) and bar(40) the
    // lock, bar(39) the class handlers.
    if (typeId == 39) {
        r.registerClass = &trackbarRegisterClass;
        r.unregisterClass = &trackbarUnregisterClass;
    }
    r.onLoadValue = &barLoadValue;
    r.onStoreValue = &barStoreValue;
    return r;
}

constexpr ItemTypeRecord optionTree() {
    ItemTypeRecord r = row(35);
    r.update = &optionTreeUpdate;
    r.refresh = &optionTreeRefresh;
    // The tree fills notify and leaves command null; the tab strip's row fills both.
    r.notify = &optionTreeNotify;
    r.needsRefresh = &optionTreeNeedsRefresh;
    r.apply = &optionTreeApply;
    r.setDefault = &optionTreeSetDefault;
    r.destroy = &optionTreeDestroy;
    r.onLoadValue = &optionTreeLoadValue;
    r.onStoreValue = &optionTreeStoreValue;
    return r;
}

constexpr ItemTypeRecord tabs() {
    ItemTypeRecord r = row(36);
    r.update = &tabItemUpdate;
    r.refresh = &tabItemRefresh;
    r.command = &tabItemCommand;
    r.notify = &tabItemNotify;
    r.apply = &tabItemApply;
    r.setDefault = &tabItemSetDefault;
    r.destroy = &tabItemDestroy;
    r.onLoadValue = &tabItemLoadValue;
    r.onStoreValue = &tabItemStoreValue;
    r.registerClass = &registerTabStrip;
    r.unregisterClass = &unregisterTabStrip;
    return r;
}

// The same slots as a numeric row, except that notify stays null.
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

// No load or store default is filled here, although the row takes commands and can be set to its
// default.
constexpr ItemTypeRecord multiSelect(INT typeId) {
    ItemTypeRecord r = row(typeId);
    r.update = &multiSelectUpdate;
    r.refresh = &multiSelectRefresh;
    r.command = &multiSelectCommand;
    r.setDefault = &multiSelectSetDefault;
    return r;
}

}  // namespace

// The array has a fixed size, so one row too many does not compile. One too few leaves a zeroed
// row at the end, whose id 0 fails the check below.
constexpr ItemTypeRecord kItemTypeTable[kItemTypeCount] = {
    conditionalText(0),
    picture(1),
    picture(2),
    conditionalText(3),
    radioGroup(),
    list(5),
    list(6),
    checkBox(),
    textField(),
    numeric(9),
    fileName(10),
    bar(11),
    image(),
    paper(),
    multiSelect(14),
    row(15),  // empty
    row(16),  // empty
    row(17),  // empty
    row(18),  // empty
    captionButton(19),
    captionButton(20),
    spinner(21),
    bar(22),
    pagePreview(),
    captionButton(24),
    ownerButton(),
    list(26),
    list(27),
    list(28),
    list(29),
    paperRange(30),
    numeric(31),
    paperRange(32),
    numeric(33),
    row(34),  // empty
    optionTree(),
    tabs(),
    tooltip(37),
    animation(),
    bar(39),
    bar(40),
    moduleText(41),
    moduleText(42),
    moduleText(43),
    moduleText(44),
    htmlItem(45),
    hyperlink(),
    conditionOnly(),
};

namespace {
// Compares each id with its index. If spinner(21) and bar(22) changed places, the walk would find
// 22 at index 21 and answer false, and the build would stop at the static_assert.
constexpr bool idsAscendFromZero() {
    for (int i = 0; i < kItemTypeCount; ++i)
        if (kItemTypeTable[i].typeId != i) return false;
    return true;
}
}  // namespace
static_assert(idsAscendFromZero(), "one row per type id, in order");

}  // namespace uic

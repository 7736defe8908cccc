/*
 * Builds at compile time the item lists and help tables of one property page and two dialogs, and
 * wraps them in the three descriptions that the accessors at the end hand out. Two hand-written
 * tables feed everything: one pairs controls with help ids, the other gives each control its item
 * type. The page takes both tables whole. The dialogs share one item list, which drops seven of
 * the page's controls and adds a help button, but each has its own help table. The page's
 * description is writable, the dialogs' are const.
 */
#include "module/page_descriptions.h"

#include <array>

namespace wm {
namespace {

// Item types of the UI control core.
constexpr LONG kText = 0;
constexpr LONG kList = 5;
constexpr LONG kCheckBox = 7;
constexpr LONG kEdit = 8;
constexpr LONG kScrollBar = 11;
constexpr LONG kButton = 24;

constexpr LONG kHelpButton = 306;

struct HelpPair {
    LONG controlId;
    LONG helpId;
};

// {control, help id} of every control of the page, in the help table's order.
constexpr HelpPair kControlHelp[] = {
    {19013, 19001}, {19014, 19002}, {19016, 19003}, {19015, 19004}, {19002, 19005}, {19003, 19006},
    {19006, 19007}, {19007, 19034}, {19008, 19032}, {19009, 19033}, {19010, 19008}, {19012, 19009},
    {19004, 19010}, {19017, 19011}, {19019, 19012}, {19001, 19013}, {19022, 19015}, {19023, 19016},
    {19024, 19017}, {19005, 19018}, {19011, 19019}, {19018, 19020}, {19020, 19021}, {19025, 19022},
    {19026, 19023}, {19027, 19024}, {19028, 19025}, {19029, 19026}, {19030, 19027}, {19031, 19028},
    {19032, 19029}, {19033, 19030}, {19034, 19031},
};

// A linear search, run while compiling. The help button has no row in the table, which pageHelp()
// copies whole, so its id is supplied here. A control found in neither place answers 0.
constexpr LONG helpOf(LONG control) {
    for (const HelpPair& p : kControlHelp)
        if (p.controlId == control) return p.helpId;
    return kHelpButton == control ? 19035 : 0;
}

// The page's controls by item type.
struct TypedControl {
    LONG type;
    LONG control;
};
constexpr TypedControl kPageControls[] = {
    {kList, 19013},
    {kButton, 19014}, {kButton, 19016}, {kButton, 19015}, {kButton, 19003}, {kButton, 19006},
    {kButton, 19012}, {kButton, 19033}, {kButton, 19034}, {kButton, 19001},
    {kEdit, 19002},
    {kScrollBar, 19008}, {kScrollBar, 19010}, {kScrollBar, 19004}, {kScrollBar, 19017}, {kScrollBar, 19019},
    {kCheckBox, 19022}, {kCheckBox, 19023}, {kCheckBox, 19024},
    {kText, 19007}, {kText, 19009}, {kText, 19005}, {kText, 19011}, {kText, 19018}, {kText, 19020},
    {kText, 19025}, {kText, 19026}, {kText, 19027}, {kText, 19028}, {kText, 19029}, {kText, 19030},
    {kText, 19031}, {kText, 19032},
};
// pageItems() reads exactly kPageItemCount rows, and the same count goes into the page's
// description, so the table and the constant must change together.
static_assert(std::size(kPageControls) == kPageItemCount);

// The controls only the page has: the list and its buttons, the three options.
constexpr bool pageOnly(LONG control) {
    for (LONG c : {19013, 19014, 19016, 19015, 19022, 19023, 19024})
        if (c == control) return true;
    return false;
}

// Each item's tip text id lies just below its help id: no string of the
// language library, so no tooltip shows.
constexpr uic::ItemDescription item(LONG type, LONG control) {
    uic::ItemDescription d{};
    d.typeId = type;
    d.controlId = control;
    d.helpContextId = helpOf(control);
    // Control 19014 has help id 19002, so its tip text id is 19001.
    d.tipTextId = d.helpContextId - 1;
    return d;
}

constexpr std::array<uic::ItemDescription, kPageItemCount> pageItems() {
    std::array<uic::ItemDescription, kPageItemCount> items{};
    for (std::size_t i = 0; i < kPageItemCount; ++i) items[i] = item(kPageControls[i].type, kPageControls[i].control);
    return items;
}

constexpr std::array<uic::ItemDescription, kDialogItemCount> dialogItems() {
    std::array<uic::ItemDescription, kDialogItemCount> items{};
    std::size_t n = 0;
    for (const TypedControl& c : kPageControls)
        if (!pageOnly(c.control)) items[n++] = item(c.type, c.control);
    // 26 of the 33 page controls pass the filter, and the help button makes 27.
    items[n++] = item(kButton, kHelpButton);
    // Reaching a throw while a constexpr variable is initialised does not compile, so a short list
    // stops the build instead of leaving zeroed items at its end. A list too long already fails on
    // the write past the array.
    return n == kDialogItemCount ? items : throw "the dialogs have 27 items";
}

// {dialog, default help}, the controls' pairs, {0, 0}.
constexpr std::array<HelpPair, std::size(kControlHelp) + 2> pageHelp() {
    // 33 pairs and two more places make 35. The last one is not assigned below: value
    // initialisation has already made it the closing {0, 0}.
    std::array<HelpPair, std::size(kControlHelp) + 2> t{};
    t[0] = {kPageTemplate, kPageTemplate};
    for (std::size_t i = 0; i < std::size(kControlHelp); ++i) t[i + 1] = kControlHelp[i];
    return t;
}

// The page's pairs from the text's on, without the three options, then
// the help button.
constexpr std::size_t kDialogHelpPairs = 1 + (std::size(kControlHelp) - 4 - 3) + 1 + 1;
// Fills 29 pairs: the dialog's own, 33 - 4 - 3 = 26 controls, the help button and the terminator.
constexpr std::array<HelpPair, kDialogHelpPairs> dialogHelp(LONG dialog) {
    std::array<HelpPair, kDialogHelpPairs> t{};
    std::size_t n = 0;
    t[n++] = {dialog, dialog};
    // The first four rows are the list and its buttons, 19013 to 19016, which the dialogs lack.
    // They are skipped by position, so reordering kControlHelp can drop the wrong controls while
    // the count below still matches.
    for (std::size_t i = 4; i < std::size(kControlHelp); ++i) {
        const LONG c = kControlHelp[i].controlId;
        if (c != 19022 && c != 19023 && c != 19024) t[n++] = kControlHelp[i];
    }
    t[n++] = {kHelpButton, helpOf(kHelpButton)};
    t[n++] = {0, 0};
    return n == kDialogHelpPairs ? t : throw "the dialogs' help table";
}

constexpr auto kPageItems = pageItems();
constexpr auto kDialogItems = dialogItems();
constexpr auto kPageHelp = pageHelp();
constexpr auto kEditHelp = dialogHelp(kEditDialogTemplate);
constexpr auto kNewHelp = dialogHelp(kNewDialogTemplate);

constexpr DWORD kDocumentSheetKind = 3;  // only a document sheet: the printing preferences

// The help and item pointers lead into arrays of static storage, so they stay valid as long as the
// module is loaded.
uic::PageDescription g_page = {
    nullptr, kPageTemplate, kDocumentSheetKind, kPageTemplate, 0, -1, kPageHelp.data(), kPageItemCount,
    kPageItems.data(), kPageTemplate, 0, {0, 0},
};

// Both dialogs point at the same item list. They differ only in the template id and in the help
// table, whose first pair repeats that id.
constexpr uic::PageDescription dialog(LONG templateId, const void* help) {
    return {nullptr, templateId, 0, templateId, 0, -1, help, kDialogItemCount, kDialogItems.data(), 0, 0, {0, 0}};
}
const uic::PageDescription kEditDialog = dialog(kEditDialogTemplate, kEditHelp.data());
const uic::PageDescription kNewDialog = dialog(kNewDialogTemplate, kNewHelp.data());

}  // namespace

uic::PageDescription& watermarkPage() noexcept { return g_page; }
const uic::PageDescription& editDialog() noexcept { return kEditDialog; }
const uic::PageDescription& newDialog() noexcept { return kNewDialog; }

}  // namespace wm

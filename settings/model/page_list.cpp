// The page list of the property sheets (ModelRecord field 17), one for all
// models: the four pages of the printing preferences and the configuration
// page of the printer properties. Each page lists an item for every visible
// control of its template that is bound to a setting of the settings name
// table, typed by its control; a radio group is one item whose entries are
// its buttons, each always offered.
#include "model/model_lists.h"

#include "settings/dialog_triggers.h"
#include "settings/setting_codes.h"

namespace ds::lists {
namespace {

using uic::EntryPair;
using uic::ItemDescription;
using uic::PageDescription;

// Item types by control.
constexpr LONG kRadioGroup = 4;
constexpr LONG kComboBox = 5;
constexpr LONG kCheckBox = 7;
constexpr LONG kEditWithSpinner = 9;
constexpr LONG kConditionOnly = 47;  // a hidden control the model layer hooks or explains by
constexpr LONG kIncrementButton = 24;  // counts its clicks: a dialog trigger watches the count

constexpr DWORD kDocumentPage = 3;
constexpr DWORD kDevicePage = 1;

// The SettingCode of a name of the settings name table: the private DEVMODE
// settings, else the printer settings; a name of neither does not compile.
consteval LONG code(std::string_view name) {
    const PlacedField devmode = layout_detail::find(blockLayout(SettingsBlock::Devmode), name);
    if (devmode.name != nullptr) return static_cast<LONG>(kDevmodeTag | devmode.offset);
    return static_cast<LONG>(printerCode(name));
}

// A push button's click counter (the system block's button settings).
constexpr ItemDescription button(LONG control, LONG settingCode) {
    return ItemDescription{kIncrementButton, control, 0, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1,
                           0, 1, settingCode};
}

constexpr ItemDescription item(LONG type, LONG control, LONG settingCode, DWORD entryCount = 0,
                               const EntryPair* entries = nullptr) {
    return ItemDescription{type,    control, 0,       0,  0, entryCount, entries, nullptr, nullptr, -1, nullptr, -1,
                           0,       1,       settingCode};
}

// An item the model layer answers: its event id, and its setting if any.
constexpr ItemDescription evented(LONG type, LONG control, LONG eventId, LONG settingCode = uic::kNoSetting) {
    ItemDescription d = item(type, control, settingCode);
    d.eventId = eventId;
    if (settingCode == uic::kNoSetting) d.settingWords = 0;
    return d;
}

// One always-offered entry per button of a radio group.
const EntryPair kFourButtons[] = {{0, uic::kAlways}, {1, uic::kAlways}, {2, uic::kAlways}, {3, uic::kAlways}};

const ItemDescription kMainItems[] = {
    item(kEditWithSpinner, 1003, code("iCopies")),
    item(kRadioGroup, 1006, code("iDuplex"), 4, kFourButtons),
    item(kComboBox, 1010, code("iPamphlet")),
    // The user settings sets: the hook subclasses and fills the combo box
    // behind it when it is created, so it is a button item, which raises
    // its creation and end (a condition-only item raises nothing).
    evented(kIncrementButton, 1013, 1028),
    evented(kComboBox, 1014, 1029, code("iUserSettings")),
    evented(kIncrementButton, 1015, 1030, systemCode("UserSaveButton")),
    evented(kIncrementButton, 1016, 1031),
    item(kComboBox, 1018, code("iMultiImage")),
    item(kCheckBox, 1019, code("iBorderType")),
    item(kComboBox, 1021, code("iBindingEdge")),
    item(kComboBox, 1023, code("iStaple")),
    item(kCheckBox, 1024, code("iPunch")),
    item(kCheckBox, 1027, code("iQueryConfidential")),
    // The watermark watcher; the printer picture's hook and the hidden
    // button the picture clicks.
    evented(kConditionOnly, 1029, 6010),
    evented(kConditionOnly, 1030, 6011),
    evented(kIncrementButton, 1032, 6012),
    // The warning items, each before its information picture: 2-sided,
    // booklet, finishing, staple and N-up.
    evented(kConditionOnly, 1033, 1001),
    evented(kConditionOnly, 1035, 1002),
    evented(kConditionOnly, 1037, 1003),
    evented(kConditionOnly, 1039, 1005),
    evented(kConditionOnly, 1041, 1004),
};

const ItemDescription kPaperItems[] = {
    evented(kConditionOnly, 1029, 6010),  // the watermark watcher
    item(kComboBox, 2005, code("iPaperSize")),
    item(kCheckBox, 2008, code("fFitToPageCheckBox")),
    item(kComboBox, 2010, code("iMultiPaperInd")),
    item(kRadioGroup, 2012, code("iOrientation"), 2, kFourButtons),
    item(kComboBox, 2017, code("iPaperSource")),
    item(kComboBox, 2019, code("iMediaType")),
    item(kComboBox, 2022, code("iPaperOutput")),
    // The warning items: different first page, transparency, paper
    // selection, output and fit to page.
    evented(kConditionOnly, 2026, 2005),
    evented(kConditionOnly, 2028, 2001),
    evented(kConditionOnly, 2030, 2003),
    evented(kConditionOnly, 2032, 2004),
    evented(kConditionOnly, 2034, 2002),
    button(2007, systemCode("CustomButton")),
    button(2020, systemCode("SetPaperDetailButton")),
    button(2023, systemCode("DiffButton")),
    button(2024, systemCode("InterleaveButton")),
};

const ItemDescription kAdvancedItems[] = {
    evented(kConditionOnly, 1029, 6010),
    item(kCheckBox, 3003, code("fMirrorVertical")),
    item(kCheckBox, 3004, code("fMirrorHorizontal")),
    item(kCheckBox, 3006, code("fErrHandler")),
    item(kCheckBox, 3007, code("fPassThrough")),
    item(kComboBox, 3010, code("iFlateCompressionLevel")),
    item(kComboBox, 3012, code("iJPEGCompression")),
    item(kCheckBox, 3017, code("fNegative")),
    item(kCheckBox, 3018, code("iEconomode")),
    item(kCheckBox, 3019, code("fRotate180")),
    item(kCheckBox, 3020, code("fEnableCharSubst")),
    item(kComboBox, 3022, code("iMarginShift")),
    // The warning items: pass-through and the euro character.
    evented(kConditionOnly, 3024, 3002),
    evented(kConditionOnly, 3026, 3003),
    button(3015, systemCode("ImageQualityButton")),
    button(3016, systemCode("FontButton")),
};

const ItemDescription kOverlayItems[] = {
    item(kCheckBox, 4005, code("fMacroQuery")),
};

const ItemDescription kConfigurationItems[] = {
    evented(kConditionOnly, 1029, 6010),
    item(kRadioGroup, 5003, code("iDrawerUnit"), 4, kFourButtons),
    item(kCheckBox, 5007, code("fBypassUnit")),
    item(kRadioGroup, 5009, code("iFinisherUnit"), 3, kFourButtons),
    item(kCheckBox, 5012, code("fSaddleUnit")),
    item(kComboBox, 5014, code("fPunchUnit")),
    item(kCheckBox, 5015, code("iDuplexUnit")),
    item(kCheckBox, 5016, code("fCopierUnit")),
    item(kCheckBox, 5017, code("fScannerUnit")),
    item(kComboBox, 5019, code("iPrinterMemory")),
    evented(kConditionOnly, 5024, 5001),  // the automatic configuration's warning
    button(5020, systemCode("SetTrayStatusButton")),
    button(5022, systemCode("AboutButton")),
};

template <std::size_t N>
constexpr PageDescription page(LONG templateId, DWORD kind, LONG number, const ItemDescription (&items)[N],
                               LONG pageEventId = 0) {
    // Shown always, help context = template id, open counter -1, no icon.
    return PageDescription{nullptr, templateId, kind, templateId, pageEventId, -1, nullptr, static_cast<DWORD>(N),
                           items,   0,          number, {0, 0}};
}

const PageDescription kPages[] = {
    page(1000, kDocumentPage, 1, kMainItems, 1000),
    page(2000, kDocumentPage, 2, kPaperItems, 2000),
    page(3000, kDocumentPage, 3, kAdvancedItems),
    page(4000, kDocumentPage, 4, kOverlayItems),
    page(5000, kDevicePage, 6, kConfigurationItems),
};

}  // namespace

// No sheet icon, bitmap, menu, apply caption or single-page flag.
const PageList kPageList = {sizeof kPages / sizeof kPages[0], kPages, 0, 0, 0, 0, 0};

}  // namespace ds::lists

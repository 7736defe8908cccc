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

// One always-offered entry per button of a radio group.
const EntryPair kFourButtons[] = {{0, uic::kAlways}, {1, uic::kAlways}, {2, uic::kAlways}, {3, uic::kAlways}};

const ItemDescription kMainItems[] = {
    item(kEditWithSpinner, 1003, code("iCopies")),
    item(kRadioGroup, 1006, code("iDuplex"), 4, kFourButtons),
    item(kComboBox, 1010, code("iPamphlet")),
    item(kComboBox, 1014, code("iUserSettings")),
    item(kComboBox, 1018, code("iMultiImage")),
    item(kCheckBox, 1019, code("iBorderType")),
    item(kComboBox, 1021, code("iBindingEdge")),
    item(kComboBox, 1023, code("iStaple")),
    item(kCheckBox, 1024, code("iPunch")),
    item(kCheckBox, 1027, code("iQueryConfidential")),
    button(1015, systemCode("UserSaveButton")),
};

const ItemDescription kPaperItems[] = {
    item(kComboBox, 2005, code("iPaperSize")),
    item(kCheckBox, 2008, code("fFitToPageCheckBox")),
    item(kComboBox, 2010, code("iMultiPaperInd")),
    item(kRadioGroup, 2012, code("iOrientation"), 2, kFourButtons),
    item(kComboBox, 2017, code("iPaperSource")),
    item(kComboBox, 2019, code("iMediaType")),
    item(kComboBox, 2022, code("iPaperOutput")),
    button(2007, systemCode("CustomButton")),
    button(2020, systemCode("SetPaperDetailButton")),
    button(2023, systemCode("DiffButton")),
    button(2024, systemCode("InterleaveButton")),
};

const ItemDescription kAdvancedItems[] = {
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
    button(3015, systemCode("ImageQualityButton")),
    button(3016, systemCode("FontButton")),
};

const ItemDescription kOverlayItems[] = {
    item(kCheckBox, 4005, code("fMacroQuery")),
};

const ItemDescription kConfigurationItems[] = {
    item(kRadioGroup, 5003, code("iDrawerUnit"), 4, kFourButtons),
    item(kCheckBox, 5007, code("fBypassUnit")),
    item(kRadioGroup, 5009, code("iFinisherUnit"), 3, kFourButtons),
    item(kCheckBox, 5012, code("fSaddleUnit")),
    item(kComboBox, 5014, code("fPunchUnit")),
    item(kCheckBox, 5015, code("iDuplexUnit")),
    item(kCheckBox, 5016, code("fCopierUnit")),
    item(kCheckBox, 5017, code("fScannerUnit")),
    item(kComboBox, 5019, code("iPrinterMemory")),
    button(5020, systemCode("SetTrayStatusButton")),
    button(5022, systemCode("AboutButton")),
};

template <std::size_t N>
constexpr PageDescription page(LONG templateId, DWORD kind, LONG number, const ItemDescription (&items)[N]) {
    // Shown always, help context = template id, open counter -1, no icon.
    return PageDescription{nullptr, templateId, kind, templateId, 0, -1, nullptr, static_cast<DWORD>(N), items, 0,
                           number,  {0, 0}};
}

const PageDescription kPages[] = {
    page(1000, kDocumentPage, 1, kMainItems),
    page(2000, kDocumentPage, 2, kPaperItems),
    page(3000, kDocumentPage, 3, kAdvancedItems),
    page(4000, kDocumentPage, 4, kOverlayItems),
    page(5000, kDevicePage, 6, kConfigurationItems),
};

}  // namespace

// No sheet icon, bitmap, menu, apply caption or single-page flag.
const PageList kPageList = {sizeof kPages / sizeof kPages[0], kPages, 0, 0, 0, 0, 0};

}  // namespace ds::lists

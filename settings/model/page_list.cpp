// The page list of the property sheets (ModelRecord field 17), one for all
// models: the four pages of the printing preferences and the configuration
// page of the printer properties. Each page lists an item for every visible
// control of its template that is bound to a setting of the settings name
// table, typed by its control; a radio group is one item whose entries are
// its buttons, each always offered.
#include "model/host_strings.h"
#include "model/model_lists.h"
#include "model/model_rules.h"
#include "model/printer_picture.h"

#include "settings/dialog_triggers.h"
#include "settings/media_programs.h"
#include "settings/rule_core.h"
#include "settings/setting_codes.h"

namespace ds::lists {

using host_strings::alias;

// Automatic, the bypass tray, manual feed, trays 1-4 and the LCT, each
// offered with the unit that feeds it, as the paper bins list them; manual
// feed never (the settings core always sends it back to automatic).
const uic::EntryPair kSourceEntries[kSourceEntryCount] = {
    {alias(7127), uic::kAlways},           {alias(7128), &rules::kHasBypassUnit},   {alias(7129), &rules::kNever},
    {alias(7130), uic::kAlways},           {alias(7131), &rules::kHasDrawerUnit},   {alias(7132), &rules::kHasThreeDrawers},
    {alias(7133), &rules::kHasThreeDrawers}, {alias(7134), &rules::kHasLargeCapacity}};

namespace {

using uic::EntryPair;
using uic::ItemDescription;
using uic::PageDescription;

// Item types by control.
constexpr LONG kText = 0;
constexpr LONG kRadioGroup = 4;
constexpr LONG kComboBox = 5;
constexpr LONG kListBox = 6;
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

// A job or printer setting the page shows goes back to the model's default
// with the page's Defaults button; a click counter, and a state word of the
// system block, do not.
constexpr LONG resetFlag(LONG type, LONG settingCode) {
    return settingCode != uic::kNoSetting && type != kIncrementButton &&
                   codeBlock(static_cast<DWORD>(settingCode)) != SettingsBlock::System
               ? 1
               : 0;
}

constexpr ItemDescription item(LONG type, LONG control, LONG settingCode, DWORD entryCount = 0,
                               const EntryPair* entries = nullptr) {
    return ItemDescription{type,    control, 0,       0,  0, entryCount, entries, nullptr, nullptr, -1, nullptr, -1,
                           resetFlag(type, settingCode), 1, settingCode};
}

// An item the model layer answers: its event id, and its setting if any
// (which the model layer keeps, Defaults included).
constexpr ItemDescription evented(LONG type, LONG control, LONG eventId, LONG settingCode = uic::kNoSetting) {
    ItemDescription d = item(type, control, settingCode);
    d.eventId = eventId;
    d.resetsToDefault = 0;
    if (settingCode == uic::kNoSetting) d.settingWords = 0;
    return d;
}

// An item of no setting: its conditions only.
constexpr ItemDescription unbound(LONG type, LONG control) {
    ItemDescription d = item(type, control, uic::kNoSetting);
    d.settingWords = 0;
    return d;
}

constexpr ItemDescription hiddenUnless(ItemDescription d, const RuleProgram* shown) {
    d.hideCondition = shown;
    return d;
}
template <std::size_t N>
constexpr ItemDescription listed(LONG control, LONG settingCode, const EntryPair (&entries)[N]) {
    return item(kComboBox, control, settingCode, static_cast<DWORD>(N), entries);
}

// One always-offered entry per button of a radio group.
const EntryPair kFourButtons[] = {{0, uic::kAlways}, {1, uic::kAlways}, {2, uic::kAlways}, {3, uic::kAlways}};
// The document style: one-sided always; two-sided on either edge and the
// booklet only with the duplex unit, the model's rule for printing on both
// sides. Without it those buttons are disabled and a two-sided setting
// falls back to one-sided, as the settings core prints it.
const EntryPair kDocumentStyles[] = {{0, uic::kAlways},
                                     {1, &rules::kHasDuplexUnit},
                                     {2, &rules::kHasDuplexUnit},
                                     {3, &rules::kHasDuplexUnit}};

// The list entries: value k is entry k, each a string of the language library.
const EntryPair kBookletKinds[] = {{alias(7013), uic::kAlways}, {alias(7014), uic::kAlways}};
const EntryPair kPagesPerSheet[] = {{alias(7016), uic::kAlways}, {alias(7017), uic::kAlways}, {alias(7018), uic::kAlways},
                                    {alias(7019), uic::kAlways}, {alias(7020), uic::kAlways}};
const EntryPair kBindingEdges[] = {{alias(7026), uic::kAlways}, {alias(7027), uic::kAlways}, {alias(7028), uic::kAlways}};
// No staple always; one or two staples only with a unit that staples, the
// finisher or the saddle finisher (the settings core drops a staple
// without one).
constexpr LONG kStaplingUnitWords[] = {code("iFinisherUnit"), 2, rule::kEqual, code("fSaddleUnit"), 1, rule::kEqual,
                                       rule::kOr, rule::kEnd};
constexpr RuleProgram kStaplingUnit{kStaplingUnitWords, 8};
const EntryPair kStaples[] = {{alias(7030), uic::kAlways}, {alias(7031), &kStaplingUnit}, {alias(7032), &kStaplingUnit}};
// The model's twenty papers, A3 to the custom size, in index order.
const EntryPair kPapers[] = {
    {alias(7069), uic::kAlways}, {alias(7070), uic::kAlways}, {alias(7072), uic::kAlways}, {alias(7074), uic::kAlways}, {alias(7075), uic::kAlways},
    {alias(7077), uic::kAlways}, {alias(7078), uic::kAlways}, {alias(7080), uic::kAlways}, {alias(7081), uic::kAlways}, {alias(7084), uic::kAlways},
    {alias(7086), uic::kAlways}, {alias(7087), uic::kAlways}, {alias(7088), uic::kAlways}, {alias(7090), uic::kAlways}, {alias(7091), uic::kAlways},
    {alias(7092), uic::kAlways}, {alias(7093), uic::kAlways}, {alias(7094), uic::kAlways}, {alias(7095), uic::kAlways}, {alias(7096), uic::kAlways}};
// The fit-to-paper label names the paper the document has ("Print A4 on"),
// one entry per paper held while iPaperSize is that paper.
template <LONG Index>
constexpr LONG kPaperIsWords[] = {code("iPaperSize"), Index, rule::kEqual, rule::kEnd};
template <LONG Index>
constexpr RuleProgram kPaperIs{kPaperIsWords<Index>, 4};
const EntryPair kFitLabels[] = {
    {alias(7102), &kPaperIs<0>}, {alias(7103), &kPaperIs<1>}, {alias(7104), &kPaperIs<2>}, {alias(7105), &kPaperIs<3>},
    {alias(7106), &kPaperIs<4>}, {alias(7107), &kPaperIs<5>}, {alias(7108), &kPaperIs<6>}, {alias(7109), &kPaperIs<7>},
    {alias(7110), &kPaperIs<8>}, {alias(7111), &kPaperIs<9>}, {alias(7112), &kPaperIs<10>}, {alias(7113), &kPaperIs<11>},
    {alias(7114), &kPaperIs<12>}, {alias(7115), &kPaperIs<13>}, {alias(7116), &kPaperIs<14>}, {alias(7117), &kPaperIs<15>},
    {alias(7118), &kPaperIs<16>}, {alias(7119), &kPaperIs<17>}, {alias(7120), &kPaperIs<18>}, {alias(7121), &kPaperIs<19>}};
constexpr LONG kPaperWatch[] = {code("iPaperSize"), -1};
ItemDescription fitLabel() {
    ItemDescription d = unbound(kText, 2009);
    d.entryCount = sizeof kFitLabels / sizeof kFitLabels[0];
    d.entries = kFitLabels;
    d.watchList = kPaperWatch;
    return d;
}
// Automatic to Japanese postcard, then what the tray holds (12), each
// offered while the printed sheet takes it: the sheet media on sheets, the
// envelope on envelope sizes, the postcard on the postcard (both on the
// custom size), what the tray holds with a tray chosen.
template <LONG Media>
constexpr RuleProgram kMediaAllowed{media::program(Media).data(), static_cast<UINT>(media::program(Media).size())};
const EntryPair kMedia[] = {{alias(7136), uic::kAlways},         {alias(7137), &kMediaAllowed<1>},
                            {alias(7138), &kMediaAllowed<2>},    {alias(7139), &kMediaAllowed<3>},
                            {alias(7140), &kMediaAllowed<4>},    {alias(7141), &kMediaAllowed<5>},
                            {alias(7142), &kMediaAllowed<6>},    {alias(7143), &kMediaAllowed<7>},
                            {alias(7144), &kMediaAllowed<8>},    {alias(7145), &kMediaAllowed<9>},
                            {alias(7146), &kMediaAllowed<10>},   {alias(7147), &kMediaAllowed<11>},
                            {alias(7150), &kMediaAllowed<12>}};

}  // namespace
namespace {
// No punch unit, then the four punch units, which mount on the saddle
// finisher: without it only "none" is offered, so that a punch unit stored
// without one goes back to none as the page loads (the unit events clear it
// whenever the saddle finisher goes or cannot be).
const EntryPair kPunchUnits[] = {{alias(7238), uic::kAlways},           {alias(7239), &rules::kHasSaddleUnit},
                                 {alias(7240), &rules::kHasSaddleUnit}, {alias(7241), &rules::kHasSaddleUnit},
                                 {alias(7242), &rules::kHasSaddleUnit}};
// The eight memory sizes, 32 MB to 320 MB.
const EntryPair kMemorySizes[] = {{alias(7246), uic::kAlways}, {alias(7247), uic::kAlways}, {alias(7248), uic::kAlways},
                                  {alias(7249), uic::kAlways}, {alias(7250), uic::kAlways}, {alias(7251), uic::kAlways},
                                  {alias(7252), uic::kAlways}, {alias(7253), uic::kAlways}};
// The Advanced page's lists. The JPEG rows by iJPEGCompression: none, then
// the best to the lowest quality (row 5, the image quality dialog's own
// values, has no entry here).
const EntryPair kJpegCompressions[] = {{alias(7204), uic::kAlways}, {alias(7205), uic::kAlways}, {alias(7206), uic::kAlways},
                                       {alias(7207), uic::kAlways}, {alias(7208), uic::kAlways}};
// The margin shift by iMarginShift: none, 5, 10 and 15 mm.
const EntryPair kMarginShifts[] = {{alias(7192), uic::kAlways}, {alias(7193), uic::kAlways}, {alias(7194), uic::kAlways},
                                   {alias(7195), uic::kAlways}};
// The Flate levels 1-9 by their value: fast 1, normal 5 (the model's
// default), high 7 and maximum 9; the levels between are not offered.
// "Ninguna" (7198) is not offered either: a level of 0 is no "none" to the
// generator, which compresses a page at zlib's default level then.
const EntryPair kFlateLevels[] = {{alias(7198), &rules::kNever}, {alias(7199), uic::kAlways}, {alias(7199), &rules::kNever}, {alias(7199), &rules::kNever},
                                  {alias(7200), &rules::kNever}, {alias(7200), uic::kAlways}, {alias(7200), &rules::kNever}, {alias(7201), uic::kAlways},
                                  {alias(7201), &rules::kNever}, {alias(7202), uic::kAlways}};

// The booklet kind is offered with a booklet only.
constexpr LONG kBookletWords[] = {code("iDuplex"), 3, rule::kNotEqual, rule::kEnd};
constexpr RuleProgram kNoBooklet{kBookletWords, 4};
// Punching needs the punch unit: without one the punch box is disabled
// and off (the settings core drops a punch without one).
constexpr LONG kNoPunchUnitWords[] = {code("fPunchUnit"), 0, rule::kEqual, rule::kEnd};
constexpr RuleProgram kNoPunchUnit{kNoPunchUnitWords, 4};
constexpr ItemDescription withoutPunchUnit(ItemDescription d) {
    d.disableCondition = &kNoPunchUnit;
    d.disabledValue = 0;
    return d;
}
// The lists a click on the printer picture also chooses in: each follows
// its own setting, so that it shows the clicked drawer or tray.
constexpr LONG kSourceWatch[] = {code("iPaperSource"), -1};
constexpr LONG kOutputWatch[] = {code("iPaperOutput"), -1};
constexpr ItemDescription followsPicture(ItemDescription d) {
    d.watchList = d.settingCode == code("iPaperSource") ? kSourceWatch : kOutputWatch;
    return d;
}
// The custom size is shown with custom paper only.
constexpr LONG kCustomWords[] = {code("iPaperSize"), 19, rule::kNotEqual, rule::kEnd};
constexpr RuleProgram kNoCustomPaper{kCustomWords, 4};

const ItemDescription kMainItems[] = {
    // The pictures: the banner, the printer and the warning symbols, each
    // symbol before the warning item that marks it.
    banner(1001, 0),
    printerPicture(),
    warningSymbol<systemCode("iWarning2Sided")>(1034, systemCode("InforImage2Sided")),
    warningSymbol<systemCode("iWarningPamphlet")>(1036, systemCode("InforImagePamphlet")),
    warningSymbol<systemCode("iWarningFinishing")>(1038, systemCode("InforImageFinishing")),
    warningSymbol<systemCode("iWarningStaple")>(1040, systemCode("InforImageStaple")),
    warningSymbol<systemCode("iWarningNUp")>(1042, systemCode("InforImageNUP")),
    item(kEditWithSpinner, 1003, code("iCopies")),
    withEvent(item(kRadioGroup, 1006, code("iDuplex"), 4, kDocumentStyles), 1014),
    hiddenUnless(withEvent(listed(1010, code("iPamphlet"), kBookletKinds), 1015), &kNoBooklet),
    // The user settings sets: the hook subclasses and fills the combo box
    // behind it when it is created, so it is a button item, which raises
    // its creation and end (a condition-only item raises nothing).
    evented(kIncrementButton, 1013, 1028),
    evented(kComboBox, 1014, 1029, code("iUserSettings")),
    evented(kIncrementButton, 1015, 1030, systemCode("UserSaveButton")),
    evented(kIncrementButton, 1016, 1031, systemCode("UserDeleteButton")),
    withEvent(listed(1018, code("iMultiImage"), kPagesPerSheet), 1017),
    item(kCheckBox, 1019, code("iBorderType")),
    // The model layer refuses an edge the chosen staple or punch cannot take.
    withEvent(listed(1021, code("iBindingEdge"), kBindingEdges), 1022),
    withEvent(listed(1023, code("iStaple"), kStaples), 1024),
    withEvent(withoutPunchUnit(item(kCheckBox, 1024, code("iPunch"))), 1025),
    evented(kIncrementButton, 1026, 1020, systemCode("AdvancedConfidential")),  // the job control dialog
    evented(kIncrementButton, 1028, 1032, systemCode("MainDefaultsButton")),  // the page's Defaults
    item(kCheckBox, 1027, code("iQueryConfidential")),
    // The watermark watcher; the printer picture's hook and the hidden
    // button the picture clicks.
    evented(kConditionOnly, 1029, 6010),
    evented(kConditionOnly, 1030, 6011),
    evented(kIncrementButton, 1032, 6012),
    // The fitted paper's holder, which the Paper page's list shows.
    item(kComboBox, 1011, code("iMultiPaperInd")),
    // The warning items, each before its information picture: 2-sided,
    // booklet, finishing, staple and N-up.
    evented(kConditionOnly, 1033, 1001),
    evented(kConditionOnly, 1035, 1002),
    evented(kConditionOnly, 1037, 1003),
    evented(kConditionOnly, 1039, 1005),
    evented(kConditionOnly, 1041, 1004),
};

// The first page's warning: the hidden combo box of its flag, which the
// model layer answers as it loads (it raises the flag itself when
// "Papel diferente" or "Separadores" is pressed without a drawer or the
// bypass unit), so it loads again whenever the flag or either button's
// count moves.
constexpr LONG kFeederWarningWatch[] = {static_cast<LONG>(systemCode("iWarningDiffFirst")),
                                        static_cast<LONG>(systemCode("DiffButton")),
                                        static_cast<LONG>(systemCode("InterleaveButton")), -1};
constexpr ItemDescription feederWarning() {
    ItemDescription d = evented(kComboBox, 2026, 2005, static_cast<LONG>(systemCode("iWarningDiffFirst")));
    d.watchList = kFeederWarningWatch;
    return d;
}

const ItemDescription kPaperItems[] = {
    banner(2001, 1),
    printerPicture(),
    warningSymbol<systemCode("iWarningDiffFirst")>(2027, systemCode("InforImageDiffFirst")),
    warningSymbol<systemCode("iWarningTransparency")>(2029, systemCode("InforImageTransparency")),
    warningSymbol<systemCode("iWarningPaperSelection")>(2031, systemCode("InforImagePaperSelection")),
    warningSymbol<systemCode("iWarningOutput")>(2033, systemCode("InforImageOutput")),
    warningSymbol<systemCode("iWarningFitToPage")>(2035, systemCode("InforImageFitToPage")),
    evented(kConditionOnly, 1029, 6010),  // the watermark watcher
    hook(evented(kIncrementButton, 2003, 2502)),  // the custom size text beside it
    hiddenUnless(unbound(kText, 2004), &kNoCustomPaper),
    withEvent(listed(2005, code("iPaperSize"), kPapers), 2013),
    withEvent(item(kCheckBox, 2008, code("fFitToPageCheckBox")), 2016),
    withEvent(listed(2010, code("iMultiPaperInd"), kPapers), 2018),
    fitLabel(),
    // The hook over the source list has each tray's reported paper named
    // beside it.
    hook(evented(kIncrementButton, 2016, 2501, systemCode("PaperSourceHook"))),
    withEvent(item(kRadioGroup, 2012, code("iOrientation"), 2, kFourButtons), 2020),
    withEvent(followsPicture(listed(2017, code("iPaperSource"), kSourceChoices)), 2023),
    withEvent(listed(2019, code("iMediaType"), kMedia), 2025),
    evented(kIncrementButton, 300, 2031),  // the page's Defaults
    followsPicture(listed(2022, code("iPaperOutput"), kOutputTrays)),
    // The warning items: different first page, transparency, paper
    // selection, output and fit to page.
    feederWarning(),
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
    banner(3001, 2),
    printerPicture(),
    warningSymbol<systemCode("iWarningPassthrough")>(3025, systemCode("InforImagePassthrough")),
    warningSymbol<systemCode("iWarningEuroCharacter")>(3027, systemCode("InforImageEuroCharacter")),
    evented(kConditionOnly, 1029, 6010),
    item(kCheckBox, 3003, code("fMirrorVertical")),
    item(kCheckBox, 3004, code("fMirrorHorizontal")),
    item(kCheckBox, 3006, code("fErrHandler")),
    withEvent(item(kCheckBox, 3007, code("fPassThrough")), 3033),
    listed(3010, code("iFlateCompressionLevel"), kFlateLevels),
    listed(3012, code("iJPEGCompression"), kJpegCompressions),
    // The holders of the image and page compression, which the image
    // quality and Defaults keep.
    item(kComboBox, 3013, code("iBitmapCompression")),
    item(kComboBox, 3014, code("fLZW")),
    item(kCheckBox, 3017, code("fNegative")),
    item(kCheckBox, 3018, code("iEconomode")),
    item(kCheckBox, 3019, code("fRotate180")),
    item(kCheckBox, 3020, code("fEnableCharSubst")),
    listed(3022, code("iMarginShift"), kMarginShifts),
    // The holders of the printer's font settings.
    item(kComboBox, 3028, code("iDownloadFontFmt")),
    item(kComboBox, 3029, code("fSubstituteFonts")),
    item(kCheckBox, 3030, code("fUsePrinterFonts")),
    // The warning items: pass-through and the euro character.
    evented(kConditionOnly, 3024, 3002),
    evented(kConditionOnly, 3026, 3003),
    button(3015, systemCode("ImageQualityButton")),
    button(3016, systemCode("FontButton")),
    evented(kIncrementButton, 300, 3021),  // the page's Defaults
};

// The form overlay page: its list, two statics and three buttons are the
// overlay support's items (their events carry the work), the hidden
// button the model layer's overlay sync.
const ItemDescription kOverlayItems[] = {
    evented(kListBox, 4003, 355),
    evented(kConditionOnly, 4004, 353),
    evented(kConditionOnly, 4011, 354),
    evented(kIncrementButton, 4006, 356),
    evented(kIncrementButton, 4007, 357),
    evented(kIncrementButton, 4008, 358),
    item(kCheckBox, 4005, code("fMacroQuery")),
    evented(kConditionOnly, 4002, 4012),
};

const ItemDescription kConfigurationItems[] = {
    banner(5001, 3),
    printerPicture(PictureUse::Properties),
    warningSymbol<systemCode("WarningAutoConfiguration")>(5025, systemCode("InforImageAutoConfiguration")),
    evented(kConditionOnly, 1029, 6010),
    withEvent(item(kRadioGroup, 5003, code("iDrawerUnit"), 4, kFourButtons), 5012),
    withEvent(item(kCheckBox, 5007, code("fBypassUnit")), 5013),
    withEvent(item(kRadioGroup, 5009, code("iFinisherUnit"), 3, kFourButtons), 5015),
    withEvent(item(kCheckBox, 5012, code("fSaddleUnit")), 5016),
    withEvent(listed(5014, code("fPunchUnit"), kPunchUnits), 5019),
    withEvent(item(kCheckBox, 5015, code("iDuplexUnit")), 5017),
    item(kCheckBox, 5016, code("fCopierUnit")),
    withEvent(item(kCheckBox, 5017, code("fScannerUnit")), 5026),
    listed(5019, code("iPrinterMemory"), kMemorySizes),
    evented(kConditionOnly, 5024, 5001),  // the automatic configuration's warning
    button(5020, systemCode("SetTrayStatusButton")),
    // The automatic configuration asks the status monitor for the units.
    evented(kIncrementButton, 5021, 5023, systemCode("AutoConfigButton")),
    button(5022, systemCode("AboutButton")),
    evented(kIncrementButton, 300, 5025),  // the page's Defaults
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
    page(4000, kDocumentPage, 4, kOverlayItems, 362),
    page(5000, kDevicePage, 6, kConfigurationItems),
};

}  // namespace

// No sheet icon, bitmap, menu, apply caption or single-page flag.
const PageList kPageList = {sizeof kPages / sizeof kPages[0], kPages, 0, 0, 0, 0, 0};

}  // namespace ds::lists

// The dialogs of the property sheets that open on their own (ModelRecord
// field 22), one list for all models, in the order of their templates. A
// dialog opens when the click counter of the push button on its page moves
// (that button's increment item counts clicks); three templates are of
// pages this model data never shows, and their triggers never hold. Each
// dialog lists an item per control of its template, typed by the control: an
// edit and its spinner are one numeric item, a radio group one item whose
// entries are its buttons. The never-shown pages list only the controls that
// hold a setting.
#include "model/host_strings.h"
#include "model/model_lists.h"
#include "model/printer_picture.h"

#include "settings/dialog_triggers.h"
#include "settings/rule_core.h"
#include "settings/setting_codes.h"

#include <string_view>

namespace ds::lists {
namespace {

using host_strings::alias;
using uic::EntryPair;
using uic::ItemDescription;

constexpr LONG kText = 0;
constexpr LONG kRadioGroup = 4;
constexpr LONG kComboBox = 5;
constexpr LONG kListBox = 6;
constexpr LONG kCheckBox = 7;
constexpr LONG kTextField = 8;
constexpr LONG kNumericEdit = 9;
constexpr LONG kPaperHeightField = 31;  // a numeric edit in the custom paper unit
constexpr LONG kPaperWidthField = 33;
constexpr LONG kScrollBar = 11;
constexpr LONG kIncrementButton = 24;
constexpr LONG kConditionOnly = 47;

// The SettingCode of a name of the settings name table, in whichever block
// holds it; a name of none does not compile.
consteval LONG code(std::string_view name) {
    for (SettingsBlock block : {SettingsBlock::Devmode, SettingsBlock::Printer, SettingsBlock::System})
        if (layout_detail::find(blockLayout(block), name).name != nullptr) return static_cast<LONG>(settingCode(block, name));
    throw "not a setting of the settings name table";
}
constexpr LONG kNone = uic::kNoSetting;

// One always-offered entry per button of a radio group.
const EntryPair kButtons[] = {{0, uic::kAlways}, {1, uic::kAlways}, {2, uic::kAlways}, {3, uic::kAlways}};

// A job or printer setting the dialog shows goes back to the model's
// default with the dialog's Defaults button; a click counter, and a state
// word of the system block, do not.
constexpr LONG resetFlag(LONG type, LONG settingCode) {
    return settingCode != kNone && type != kIncrementButton &&
                   codeBlock(static_cast<DWORD>(settingCode)) != SettingsBlock::System
               ? 1
               : 0;
}

constexpr ItemDescription item(LONG type, LONG control, LONG settingCode, DWORD buttons = 0) {
    return ItemDescription{type, control, 0, 0, 0, buttons, buttons ? kButtons : nullptr, nullptr, nullptr, -1, nullptr,
                           -1, resetFlag(type, settingCode), 1, settingCode};
}

// A list or combo box item offering `entries`, value k being entry k.
template <std::size_t N>
constexpr ItemDescription listed(LONG type, LONG control, LONG settingCode, const EntryPair (&entries)[N]) {
    return ItemDescription{type, control, 0, 0, 0, static_cast<DWORD>(N), entries, nullptr, nullptr, -1, nullptr,
                           -1, resetFlag(type, settingCode), 1, settingCode};
}

// A text field over a text setting, its longest text told by a length
// string of the interface DLL (entry 0), or by the setting alone.
consteval LONG wordsOf(std::string_view name) {
    for (SettingsBlock block : {SettingsBlock::Devmode, SettingsBlock::Printer, SettingsBlock::System})
        if (const PlacedField f = layout_detail::find(blockLayout(block), name); f.name != nullptr)
            return static_cast<LONG>(f.size / 4);
    throw "not a setting of the settings name table";
}
const EntryPair kLength20[] = {{host_strings::kLength20, nullptr}};
const EntryPair kLength1[] = {{host_strings::kLength1, nullptr}};
const EntryPair kLength3[] = {{host_strings::kLength3, nullptr}};
const EntryPair kLength5[] = {{host_strings::kLength5, nullptr}};
const EntryPair kLength15[] = {{host_strings::kLength15, nullptr}};
const EntryPair kLength25[] = {{host_strings::kLength25, nullptr}};
const EntryPair kLength33[] = {{host_strings::kLength33, nullptr}};
const EntryPair kLength54[] = {{host_strings::kLength54, nullptr}};
const EntryPair kLength80[] = {{host_strings::kLength80, nullptr}};
// `words` is the setting's size in words (wordsOf its name).
constexpr ItemDescription textField(LONG control, LONG settingCode, LONG words, const EntryPair* length = nullptr) {
    ItemDescription d = item(kTextField, control, settingCode);
    d.entryCount = length ? 1 : 0;
    d.entries = length;
    d.settingWords = words;
    return d;
}

// The media a different first page or an interleaved sheet can be, by the
// media index the setting holds: automatic, then plain to Japanese postcard.
// "As the tray holds" (12) is the main media's alone: the extra sheets take
// a media of their own, and the output tray rules never allow them 12.
const EntryPair kSheetMedia[] = {{alias(7136), uic::kAlways}, {alias(7137), uic::kAlways}, {alias(7138), uic::kAlways},
                                 {alias(7139), uic::kAlways}, {alias(7140), uic::kAlways}, {alias(7141), uic::kAlways},
                                 {alias(7142), uic::kAlways}, {alias(7143), uic::kAlways}, {alias(7144), uic::kAlways},
                                 {alias(7145), uic::kAlways}, {alias(7146), uic::kAlways}, {alias(7147), uic::kAlways}};
// The trays a paper is set for, by iSetStatusPaperSource: the bypass tray,
// manual feed, trays 1-4 and the LCT (automatic picks no tray).
const EntryPair kConfiguredTrays[] = {{alias(7128), uic::kAlways}, {alias(7129), uic::kAlways}, {alias(7130), uic::kAlways},
                                      {alias(7131), uic::kAlways}, {alias(7132), uic::kAlways}, {alias(7133), uic::kAlways},
                                      {alias(7134), uic::kAlways}};
// The paper a tray holds, by iSetStatusPaperSize: "not set" (the tray
// reports nothing), then the tray paper index + 1, A3 to the custom size,
// named as the source list beside it names a tray's paper.
const EntryPair kTrayPapers[] = {
    {alias(7065), uic::kAlways}, {alias(7069), uic::kAlways}, {alias(7070), uic::kAlways}, {alias(7071), uic::kAlways}, {alias(7073), uic::kAlways},
    {alias(7074), uic::kAlways}, {alias(7075), uic::kAlways}, {alias(7076), uic::kAlways}, {alias(7077), uic::kAlways}, {alias(7078), uic::kAlways},
    {alias(7079), uic::kAlways}, {alias(7080), uic::kAlways}, {alias(7082), uic::kAlways}, {alias(7085), uic::kAlways}, {alias(7086), uic::kAlways},
    {alias(7087), uic::kAlways}, {alias(7088), uic::kAlways}, {alias(7089), uic::kAlways}, {alias(7090), uic::kAlways}, {alias(7091), uic::kAlways},
    {alias(7092), uic::kAlways}, {alias(7093), uic::kAlways}, {alias(7097), uic::kAlways}, {alias(7095), uic::kAlways}, {alias(7098), uic::kAlways}};
// Where TrueType text comes from, by iDSFontSource (fSubstituteFonts):
// downloaded, or the printer's fonts in its place.
const EntryPair kFontSources[] = {{alias(7259), uic::kAlways}, {alias(7258), uic::kAlways}};
// How TrueType fonts are downloaded, by iDSDownloadFontFmt as the generator
// reads it: 0 bitmaps for small text and outlines above (automatic), 1
// bitmaps but for the largest sizes, 2 outlines at every size.
const EntryPair kDownloadFormats[] = {{alias(7265), uic::kAlways}, {alias(7267), uic::kAlways}, {alias(7266), uic::kAlways}};

// The custom paper dialog's unit (iPaperUnits: 0 millimetres, else inches):
// the controls of the other unit are hidden.
constexpr LONG kInchWords[] = {code("iPaperUnits"), 0, rule::kNotEqual, rule::kEnd};
constexpr RuleProgram kInches{kInchWords, 4};
constexpr LONG kMillimetreWords[] = {code("iPaperUnits"), 0, rule::kEqual, rule::kEnd};
constexpr RuleProgram kMillimetres{kMillimetreWords, 4};
constexpr ItemDescription inMillimetres(ItemDescription d) {
    d.hideCondition = &kInches;
    return d;
}
constexpr ItemDescription inInches(ItemDescription d) {
    d.hideCondition = &kMillimetres;
    return d;
}

// A different first page and interleaved sheets are fed from a tray of the
// drawer unit or the bypass unit: without either their boxes are disabled
// and off (the settings core drops both without them).
constexpr LONG kNoFeederWords[] = {code("iDrawerUnit"), 0, rule::kEqual, code("fBypassUnit"), 0, rule::kEqual,
                                   rule::kAnd, rule::kEnd};
constexpr RuleProgram kNoFeeder{kNoFeederWords, 8};
constexpr ItemDescription withFeeder(ItemDescription d) {
    d.disableCondition = &kNoFeeder;
    d.disabledValue = 0;
    return d;
}

// The button's counter moved since the copies last settled: current !=
// reference (a rule's second buffer is the reference copy).
template <LONG Code>
constexpr LONG kMoved[] = {Code, rule::kSelectSecond, Code, rule::kSelectFirst, rule::kNotEqual, rule::kEnd};
template <LONG Code>
constexpr RuleProgram moved() {
    return RuleProgram{kMoved<Code>, static_cast<UINT>(sizeof kMoved<Code> / sizeof(LONG))};
}

// 1500: name of a user settings set.
// The interface DLL answers the name edit, OK (disabled until a name is
// typed) and the hidden OK marker; the dialog's own events save the set.
const ItemDescription kItems1500[] = {
    item(kText, 1501, kNone),
    withEvent(textField(1502, code("szSettingName"), wordsOf("szSettingName"), kLength20), 1202),
    withEvent(item(kIncrementButton, 1, kNone), 1203),
    item(kConditionOnly, 2, kNone),
    withEvent(item(kIncrementButton, 1505, code("bSettingDummy")), 1205),
};
// 2500: custom paper. Each dimension has a millimetre and an inch field at
// the same place, each with its labels; only the unit chosen shows. The
// fields convert the size the settings hold (model units) to the unit the
// user reads and back, within the model's custom paper limits.
const ItemDescription kItems2500[] = {
    item(kText, 2501, kNone),
    inMillimetres(item(kText, 2502, kNone)),
    inInches(item(kText, 2503, kNone)),
    inMillimetres(item(kPaperWidthField, 2504, code("iPaperWidth"))),
    inInches(item(kPaperWidthField, 2506, code("iPaperWidth"))),
    inInches(item(kText, 2508, kNone)),
    inMillimetres(item(kText, 2509, kNone)),
    inMillimetres(item(kText, 2510, kNone)),
    inInches(item(kText, 2511, kNone)),
    inMillimetres(item(kPaperHeightField, 2512, code("iPaperHeight"))),
    inInches(item(kPaperHeightField, 2514, code("iPaperHeight"))),
    inInches(item(kText, 2516, kNone)),
    inMillimetres(item(kText, 2517, kNone)),
    withEvent(item(kRadioGroup, 2518, code("iPaperUnits"), 2), 2112),
    item(kIncrementButton, 2520, code("iRecUnitsRadioButton")),
    item(kNumericEdit, 2521, code("iCustomPaperFlag")),
    withEvent(item(kIncrementButton, 2523, code("CustomPaperOK")), 2113),
    // Cancel: made and destroyed with the dialog, it settles the units and size.
    withEvent(item(kIncrementButton, 2, kNone), 2114),
};
// 3500: tray status.
const ItemDescription kItems3500[] = {
    item(kText, 3501, kNone),
    item(kText, 3502, kNone),
    item(kText, 3503, kNone),
    item(kText, 3504, kNone),
    item(kText, 3505, kNone),
    // The hook rewrites each source the list is given into its tray's report.
    hook(withEvent(item(kIncrementButton, 3506, code("DetailPaperSourceHook")), 2415)),
    listed(kListBox, 3507, code("iPaperSource"), kSourceEntries),
    item(kIncrementButton, 3508, code("DetailGetTrayStatusButton")),
    item(kConditionOnly, 1, kNone),
    item(kConditionOnly, 2, kNone),
    warningSymbol<code("iWarningGetTrayStatus")>(3512, code("InforImageGetTrayStatus")),
    item(kComboBox, 3511, code("iWarningGetTrayStatus")),
};
// 4500: never shown.
const ItemDescription kItems4500[] = {
    item(kComboBox, 4501, code("iJFOption")),
    item(kCheckBox, 4502, code("fScaleBorders")),
    item(kComboBox, 4503, code("iPageLayout")),
    item(kCheckBox, 4504, code("fRightToLeft")),
    item(kComboBox, 4505, code("iScalePosition")),
    item(kComboBox, 4506, code("iPageChange")),
    item(kCheckBox, 4507, code("iRotationRule")),
    item(kCheckBox, 4508, code("iFillSignature")),
    item(kNumericEdit, 4509, code("iGutter")),
    item(kNumericEdit, 4511, code("iCreep")),
    item(kComboBox, 4513, code("iSignature")),
    item(kCheckBox, 4514, code("fInstructionPage")),
    item(kRadioGroup, 4515, code("iFaceUpTray"), 2),
    // The size units: the generic item commands set the units it stands for.
    withEvent(item(kComboBox, 4517, code("iSizeUnitsCombo")), 2050),
    item(kNumericEdit, 4518, code("iSizeUnits")),
    item(kNumericEdit, 4520, code("iScaleFactor")),
    item(kNumericEdit, 4522, code("iScaledPageFactor")),
    item(kNumericEdit, 4524, code("iPosterScaleFactor")),
    item(kComboBox, 4526, code("iPosterType")),
    item(kNumericEdit, 4527, code("iPosterOverlap")),
    item(kCheckBox, 4529, code("UsePDLForMultiUp")),
};
// 5500: different paper.
const ItemDescription kItems5500[] = {
    withEvent(withFeeder(item(kCheckBox, 5501, code("fDiffFirstPaperCheckBox"))), 2201),
    item(kText, 5502, kNone),
    item(kCheckBox, 5503, code("fDiffFirstDuplex")),
    item(kText, 5504, kNone),
    withEvent(listed(kComboBox, 5505, code("iDiffFirstPaperType"), kSheetMedia), 2210),
    item(kConditionOnly, 300, kNone),
    withEvent(item(kIncrementButton, 5507, code("DIFFOK")), 2207),
    item(kConditionOnly, 2, kNone),
};
// 6500: transparency backing.
const ItemDescription kItems6500[] = {
    withFeeder(item(kCheckBox, 6501, code("fIleaveCheckBox"))),
    item(kText, 6502, kNone),
    item(kRadioGroup, 6503, code("iInterRadioList"), 2),
    item(kText, 6505, kNone),
    withEvent(listed(kComboBox, 6506, code("iInterleaveType"), kSheetMedia), 2311),
    item(kText, 6507, kNone),
    withEvent(item(kIncrementButton, 300, kNone), 2307),  // Defaults
    withEvent(item(kIncrementButton, 6509, code("InterOK")), 2308),
    item(kConditionOnly, 2, kNone),
};
// 7500: tray configuration. The paper list shows what the chosen tray
// holds and sets it: the hook before the tray list has each tray's paper
// named beside it, the hook after it follows the tray chosen with its
// paper, and a paper chosen goes to that tray (the tray list is refilled
// to name it). OK has the Paper page's source list refilled likewise.
const ItemDescription kItems7500[] = {
    item(kText, 7501, kNone),
    item(kText, 7502, kNone),
    hook(withEvent(item(kIncrementButton, 7503, code("SetStatusPaperSourceHook")), 5110)),
    withEvent(listed(kComboBox, 7504, code("iSetStatusPaperSource"), kConfiguredTrays), 5103),
    hook(withEvent(item(kIncrementButton, 7505, code("SetStatusPaperSourceAfterHook")), 5111)),
    item(kText, 7506, kNone),
    withEvent(listed(kComboBox, 7507, code("iSetStatusPaperSize"), kTrayPapers), 5105),
    withEvent(item(kIncrementButton, 7508, code("SetDefaultsButton")), 5106),
    item(kNumericEdit, 7509, code("iSetStatusBypass")),
    item(kNumericEdit, 7511, code("iSetStatusBypassManual")),
    item(kNumericEdit, 7513, code("iSetStatusTray1")),
    item(kNumericEdit, 7515, code("iSetStatusTray2")),
    item(kNumericEdit, 7517, code("iSetStatusTray3")),
    item(kNumericEdit, 7519, code("iSetStatusTray4")),
    item(kNumericEdit, 7521, code("iSetStatusLCT")),
    // OK: made and destroyed with the dialog, it raises its end.
    withEvent(item(kIncrementButton, 1, kNone), 5107),
    item(kConditionOnly, 2, kNone),
};
// 8500: image quality.
const ItemDescription kItems8500[] = {
    item(kText, 8501, kNone),
    item(kCheckBox, 8502, code("fPhotoEnhancement")),
    item(kText, 8503, kNone),
    item(kNumericEdit, 8504, code("iDSScreenFrequency")),
    item(kText, 8506, kNone),
    item(kNumericEdit, 8507, code("iDSScreenAngle")),
    item(kCheckBox, 8509, code("iETech")),
    item(kConditionOnly, 300, kNone),
    item(kConditionOnly, 1, kNone),
    item(kConditionOnly, 2, kNone),
};
// 9500: fonts.
const ItemDescription kItems9500[] = {
    item(kText, 9501, kNone),
    listed(kComboBox, 9502, code("iDSFontSource"), kFontSources),
    item(kText, 9503, kNone),
    listed(kComboBox, 9504, code("iDSDownloadFontFmt"), kDownloadFormats),
    item(kConditionOnly, 300, kNone),
    item(kConditionOnly, 1, kNone),
    item(kConditionOnly, 2, kNone),
    withEvent(item(kIncrementButton, 9508, code("FontDlgOKDummy")), 3115),
    item(kText, 9509, kNone),
    item(kText, 9510, kNone),
    withEvent(item(kListBox, 9511, code("iUseForTrueTypeSub")), 33),
    item(kText, 9512, kNone),
    withEvent(item(kListBox, 9513, code("iUsePrinterSub")), 34),
};
// 10500: about.
const ItemDescription kItems10500[] = {
    banner(10501, 4),  // the about picture, whole
    // The hook has the model name drawn in the static after it.
    withEvent(item(kIncrementButton, 10502, code("ModelNameHook")), 5204),
    item(kText, 10503, kNone),
    item(kText, 10504, kNone),
    item(kConditionOnly, 1, kNone),
};
// 11500: never shown.
const ItemDescription kItems11500[] = {
    item(kCheckBox, 11501, code("fSmonCheck")),
    textField(11502, code("lpmcb"), wordsOf("lpmcb"), kLength1),
    item(kNumericEdit, 11503, code("iProcFlag")),
    item(kIncrementButton, 11505, code("bUntitledFlag")),
    item(kRadioGroup, 11506, code("iRetentionList"), 4),
    textField(11510, code("szPinNumber"), wordsOf("szPinNumber"), kLength5),
    item(kCheckBox, 11511, code("iJobEndNotify")),
    textField(11512, code("szAccountNumber"), wordsOf("szAccountNumber"), kLength5),
    textField(11513, code("szUserName"), wordsOf("szUserName"), kLength80),
    textField(11514, code("szJobName"), wordsOf("szJobName"), kLength80),
    textField(11515, code("szIPAddress"), wordsOf("szIPAddress"), kLength25),
    textField(11516, code("iIPAddressEnable"), wordsOf("iIPAddressEnable"), kLength15),
    textField(11517, code("szDriverName"), wordsOf("szDriverName"), kLength33),
    textField(11518, code("szPCName"), wordsOf("szPCName"), kLength15),
    item(kComboBox, 11519, code("iCurrentTrayPaperSize")),
    item(kCheckBox, 11520, code("iCase1Check")),
    item(kIncrementButton, 1029, code("iWatermarkFlag")),
    item(kCheckBox, 11521, code("iUseIDAlways")),
    item(kCheckBox, 11522, code("PamphletCheck")),
    item(kNumericEdit, 11523, code("fFirstMerge")),
    item(kNumericEdit, 11525, code("iDevModeCheck")),
    item(kRadioGroup, 11527, code("bRegionCheck"), 2),
    textField(11529, code("szStartTime"), wordsOf("szStartTime"), kLength54),
    textField(11530, code("hUserSettings"), wordsOf("hUserSettings"), kLength3),
    textField(11531, code("hPaperSource"), wordsOf("hPaperSource"), kLength3),
    textField(11532, code("hMimic2"), wordsOf("hMimic2"), kLength3),
    textField(11533, code("lpfnDetailPaperSource"), wordsOf("lpfnDetailPaperSource"), kLength3),
    textField(11534, code("lpfnPaperSource"), wordsOf("lpfnPaperSource"), kLength3),
    textField(11535, code("lpfnSetPaperSource"), wordsOf("lpfnSetPaperSource"), kLength3),
    textField(11536, code("lpfnDiffPaperSource"), wordsOf("lpfnDiffPaperSource"), kLength3),
    textField(11537, code("lpfnInterleavePaperSource"), wordsOf("lpfnInterleavePaperSource"), kLength3),
    textField(11538, code("lpfnUserSettings"), wordsOf("lpfnUserSettings"), kLength3),
    textField(11539, code("lpfnModelName"), wordsOf("lpfnModelName"), kLength3),
    textField(11540, code("lpfnMimic"), wordsOf("lpfnMimic"), kLength3),
    item(kCheckBox, 11541, code("bCheckSMON")),
};
// 12500: never shown.
const ItemDescription kItems12500[] = {
    item(kCheckBox, 12501, code("iMDeleteFromLocal")),
    item(kNumericEdit, 12502, code("iGammaLevel")),
    item(kComboBox, 12504, code("iSpotFunction")),
    item(kIncrementButton, 12505, code("iReversePrintJob")),
    item(kIncrementButton, 12506, code("iMacroDest")),
    item(kIncrementButton, 12507, code("MacroID")),
    item(kIncrementButton, 12508, code("ModelID")),
    item(kIncrementButton, 12509, code("iMacroMode")),
    item(kIncrementButton, 12510, code("iMNumOfOverlays")),
    item(kNumericEdit, 12511, code("iRepeatCount")),
    item(kIncrementButton, 12513, code("iPSPaperWidth")),
    item(kIncrementButton, 12514, code("iPSPaperLength")),
    item(kCheckBox, 12515, code("fEdge2Edge")),
    item(kScrollBar, 12516, code("iScale")),
    item(kRadioGroup, 12517, code("wRotation"), 4),
    textField(12521, code("szFileName"), wordsOf("szFileName")),
    item(kRadioGroup, 12523, code("iOutputDestination"), 2),
    item(kCheckBox, 12525, code("fPageProtect")),
    item(kRadioGroup, 12526, code("fOutputProtocol"), 2),
    item(kComboBox, 12528, code("iBPP")),
    item(kCheckBox, 12529, code("fBitmapSmoothing")),
    item(kScrollBar, 12530, code("iBright")),
    item(kScrollBar, 12532, code("iContrast")),
    item(kScrollBar, 12534, code("iRedLevel")),
    item(kScrollBar, 12536, code("iGreenLevel")),
    item(kScrollBar, 12538, code("iBlueLevel")),
    item(kRadioGroup, 12540, code("iColourAtDriver"), 2),
    item(kRadioGroup, 12542, code("iColourModel"), 4),
    item(kCheckBox, 12546, code("iTokenisedPS")),
    item(kComboBox, 12547, code("iPrnOrder")),
    item(kNumericEdit, 12548, code("JPEGQuality")),
    item(kCheckBox, 12550, code("JPEGSpeed")),
    item(kNumericEdit, 12551, code("JPEGSmoothing")),
    item(kCheckBox, 12553, code("iJFWatermarkOnLogical")),
    item(kRadioGroup, 12554, code("iOrientationSD"), 2),
    item(kComboBox, 12556, code("iPaperSizeSD")),
    item(kCheckBox, 12557, code("fEdge2EdgeSD")),
    item(kCheckBox, 12558, code("iStartDoc")),
    item(kRadioGroup, 12559, code("iHeaderDestination"), 2),
    textField(12561, code("szHeaderFilename"), wordsOf("szHeaderFilename")),
    item(kCheckBox, 12563, code("iSTR_UPPER_OUTPUT")),
    item(kCheckBox, 12564, code("iHiCapFeeder")),
    item(kCheckBox, 12565, code("iEnvFeed")),
    item(kComboBox, 12566, code("iType1ThresholdMode")),
    item(kNumericEdit, 12567, code("iType1Threshold")),
    item(kCheckBox, 12569, code("fHideJFPlayer")),
    item(kCheckBox, 12570, code("iPJLCommand")),
    item(kListBox, 9511, code("iUseForTrueTypeSub")),
    item(kListBox, 9513, code("iUsePrinterSub")),
    item(kListBox, 12571, code("OverlayNameCallback")),
    item(kNumericEdit, 12572, code("iMacroID")),
    item(kIncrementButton, 12574, code("EnableMacroQuery")),
    item(kIncrementButton, 12575, code("PostscriptOptions")),
    // The device colour adjustment (the printer's halftone) of the generic
    // item commands.
    withEvent(item(kIncrementButton, 12576, code("ColourOptions")), 1001),
    item(kIncrementButton, 12577, code("ImageOptions")),
    item(kComboBox, 12578, code("iResolution")),
    item(kCheckBox, 12579, code("fSendHeader")),
    item(kComboBox, 12580, code("fDSC")),
    item(kComboBox, 12581, code("iPageSizePolicy")),
    item(kCheckBox, 12582, code("fPerPage")),
    item(kComboBox, 12583, code("iIDC_PRINTQUALITY")),
    item(kComboBox, 12584, code("ControlD")),
    item(kNumericEdit, 12585, code("iJobTimeout")),
    item(kNumericEdit, 12587, code("iWaitTimeout")),
    item(kNumericEdit, 12589, code("iScreenFrequency")),
    item(kNumericEdit, 12591, code("iScreenAngle")),
    item(kNumericEdit, 12593, code("fStartDocPost")),
};

// Save answers "reload the page", and the reload settles the copies, so the
// name dialog opens on the request itself rather than on a moved counter;
// the dialog's end withdraws the request.
constexpr LONG kSaveAsked[] = {code("UserSaveButton"), rule::kLiteral, 1, rule::kEqual, rule::kEnd};
constexpr RuleProgram kOpens1500{kSaveAsked, static_cast<UINT>(sizeof kSaveAsked / sizeof(LONG))};
constexpr RuleProgram kOpens2500 = moved<code("CustomButton")>();
constexpr RuleProgram kOpens3500 = moved<code("SetPaperDetailButton")>();
constexpr RuleProgram kOpens5500 = moved<code("DiffButton")>();
constexpr RuleProgram kOpens6500 = moved<code("InterleaveButton")>();
constexpr RuleProgram kOpens7500 = moved<code("SetTrayStatusButton")>();
constexpr RuleProgram kOpens8500 = moved<code("ImageQualityButton")>();
constexpr RuleProgram kOpens9500 = moved<code("FontButton")>();
constexpr RuleProgram kOpens10500 = moved<code("AboutButton")>();

template <std::size_t N>
constexpr DialogTrigger trigger(const RuleProgram* condition, LONG templateId, const ItemDescription (&items)[N]) {
    // A dialog page; help context = template id, no page events, no counter.
    return DialogTrigger{condition, templateId, uic::kDialogPageKind, templateId, 0, -1, nullptr,
                         static_cast<DWORD>(N), items, 0, 0, {0, 0}};
}

// The name dialog raises its own creation and end events.
constexpr DialogTrigger withPageEvent(DialogTrigger t, LONG pageEventId) {
    t.pageEventId = pageEventId;
    return t;
}

const DialogTrigger kTriggers[] = {
    withPageEvent(trigger(&kOpens1500, 1500, kItems1500), 1200),
    trigger(&kOpens2500, 2500, kItems2500),
    trigger(&kOpens3500, 3500, kItems3500),
    trigger(nullptr, 4500, kItems4500),
    trigger(&kOpens5500, 5500, kItems5500),
    trigger(&kOpens6500, 6500, kItems6500),
    trigger(&kOpens7500, 7500, kItems7500),
    trigger(&kOpens8500, 8500, kItems8500),
    trigger(&kOpens9500, 9500, kItems9500),
    trigger(&kOpens10500, 10500, kItems10500),
    trigger(nullptr, 11500, kItems11500),
    trigger(nullptr, 12500, kItems12500),
};

}  // namespace

const DialogTriggerList kDialogTriggers = {sizeof kTriggers / sizeof kTriggers[0], kTriggers, 0, nullptr};

}  // namespace ds::lists

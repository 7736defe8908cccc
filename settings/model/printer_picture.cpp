// The printer picture of the model pages: bitmap 1004 (the printer with
// tray 1 on a stand) and thirteen zone lists over it, whose zone strings
// (the interface DLL's 6046-6079 and 6380) place the parts' pictures. The
// lists stand for the printer properties' installed units, which show or
// hide their parts, and for the document's paper source and output tray,
// whose chosen part shows selected; on the printing preferences' pages a
// click on a drawer, the bypass tray or an output tray chooses it, as
// choosing it in its list does (the refresh that follows raises the lists'
// events). The zones of a part the printer lacks are disabled: a click there
// does nothing. The printer properties' page shows the default source and
// tray and takes no click.
//
//  list  stands for                                zones
//   0    fScannerUnit: the scanner and its feeder     shown when installed
//   1    fCopierUnit: the hard disk                   shown when installed
//   2    iDuplexUnit: the duplex unit                 shown when installed
//   3    fBypassUnit: the bypass tray                 shown when installed
//   4    iFinisherUnit 2: the finisher                shown when installed
//   5    iFinisherUnit 1: the mailbox                 shown when installed
//   6    fSaddleUnit: the booklet finisher            shown when installed
//   7    iDrawerUnit 1-3: one drawer, three, LCT      the one installed
//   8    fPunchUnit: the punch unit                   shown when installed
//   9    iStaple 1-2: the staples in the stapler      of the stapling unit
//  10    iPunch: the punched sheet                    with a punch unit
//  11    iPaperSource: bypass, trays 1-4, LCT         the chosen one selected
//  12    iPaperOutput: the output trays               the chosen one selected
//
// Lists 0-10 only display: their zones take no clicks, so a click over a
// drawer reaches the drawer of list 11 under it. The selected zones of
// lists 11 and 12 are drawn last, over the parts.
#include "model/printer_picture.h"

#include "model/model_lists.h"
#include "model/model_rules.h"


namespace ds::lists {
namespace {

using uic::EntryPair;
using uic::ImageZoneList;
using uic::ItemDescription;

constexpr LONG kScanner = printerCode("fScannerUnit");
constexpr LONG kHardDisk = printerCode("fCopierUnit");
constexpr LONG kFinisher = printerCode("iFinisherUnit");
constexpr LONG kSaddle = printerCode("fSaddleUnit");
constexpr LONG kDrawers = printerCode("iDrawerUnit");
constexpr LONG kPunchUnit = printerCode("fPunchUnit");
constexpr LONG kDuplexUnit = printerCode("iDuplexUnit");
constexpr LONG kBypass = printerCode("fBypassUnit");
constexpr LONG kStaple = devmodeCode("iStaple");
constexpr LONG kPunch = devmodeCode("iPunch");
constexpr LONG kSource = devmodeCode("iPaperSource");
constexpr LONG kOutput = devmodeCode("iPaperOutput");

using rule::kAnd;
using rule::kEnd;
using rule::kEqual;
using rule::kNotEqual;

template <std::size_t N>
constexpr RuleProgram program(const LONG (&words)[N]) {
    return RuleProgram{words, static_cast<UINT>(N)};
}

constexpr LONG kScannerWords[] = {kScanner, 1, kEqual, kEnd};
constexpr LONG kHardDiskWords[] = {kHardDisk, 1, kEqual, kEnd};
constexpr LONG kFinisherWords[] = {kFinisher, 2, kEqual, kEnd};
constexpr LONG kMailboxWords[] = {kFinisher, 1, kEqual, kEnd};
constexpr LONG kSaddleWords[] = {kSaddle, 1, kEqual, kEnd};
constexpr LONG kOneDrawerWords[] = {kDrawers, 1, kEqual, kEnd};
constexpr LONG kPunchUnitWords[] = {kPunchUnit, 0, kNotEqual, kEnd};
constexpr LONG kPunchedWords[] = {kPunch, 0, kNotEqual, kPunchUnit, 0, kNotEqual, kAnd, kEnd};
// The finisher staples when there is one; else the booklet finisher does.
constexpr LONG kFinisherStaplesWords[][10] = {
    {kStaple, 1, kEqual, kFinisher, 2, kEqual, kAnd, kEnd},
    {kStaple, 2, kEqual, kFinisher, 2, kEqual, kAnd, kEnd},
};
constexpr LONG kSaddleStaplesWords[][12] = {
    {kStaple, 1, kEqual, kFinisher, 2, kNotEqual, kAnd, kSaddle, 1, kEqual, kAnd, kEnd},
    {kStaple, 2, kEqual, kFinisher, 2, kNotEqual, kAnd, kSaddle, 1, kEqual, kAnd, kEnd},
};

constexpr RuleProgram kScannerRule = program(kScannerWords);
constexpr RuleProgram kHardDiskRule = program(kHardDiskWords);
constexpr RuleProgram kFinisherRule = program(kFinisherWords);
constexpr RuleProgram kMailboxRule = program(kMailboxWords);
constexpr RuleProgram kSaddleRule = program(kSaddleWords);
constexpr RuleProgram kOneDrawerRule = program(kOneDrawerWords);
constexpr RuleProgram kPunchUnitRule = program(kPunchUnitWords);
constexpr RuleProgram kPunchedRule = program(kPunchedWords);
constexpr RuleProgram kStaplesRule[] = {RuleProgram{kFinisherStaplesWords[0], 8},
                                        RuleProgram{kFinisherStaplesWords[1], 8},
                                        RuleProgram{kSaddleStaplesWords[0], 12},
                                        RuleProgram{kSaddleStaplesWords[1], 12}};

// The display lists' zones, values 0-12, take no click.
constexpr EntryPair kNoClick{0, &rules::kNever};
const EntryPair kNoClicks[] = {kNoClick, kNoClick, kNoClick, kNoClick, kNoClick, kNoClick, kNoClick,
                               kNoClick, kNoClick, kNoClick, kNoClick, kNoClick, kNoClick};

const EntryPair kScannerZone[] = {{6046, &kScannerRule}};
const EntryPair kHardDiskZone[] = {{6047, &kHardDiskRule}};
const EntryPair kDuplexZone[] = {{6048, &rules::kHasDuplexUnit}};
const EntryPair kBypassZone[] = {{6049, &rules::kHasBypassUnit}};
const EntryPair kFinisherZone[] = {{6050, &kFinisherRule}};
const EntryPair kMailboxZone[] = {{6051, &kMailboxRule}};
const EntryPair kSaddleZone[] = {{6052, &kSaddleRule}};
const EntryPair kDrawerUnitZones[] = {
    {6380, &kOneDrawerRule}, {6053, &rules::kHasThreeDrawers}, {6054, &rules::kHasLargeCapacity}};
const EntryPair kPunchUnitZone[] = {{6055, &kPunchUnitRule}};
const EntryPair kStapleZones[] = {
    {6056, &kStaplesRule[0]}, {6057, &kStaplesRule[1]}, {6058, &kStaplesRule[2]}, {6059, &kStaplesRule[3]}};
const EntryPair kPunchedZone[] = {{6060, &kPunchedRule}};

// The paper sources' zones: the bypass tray (1), trays 1-4 (3-6) and the
// LCT (7); automatic and manual feed have no part of their own. A source
// takes a click with its tray, as the source list offers it (its entries'
// conditions are the values' here).
const EntryPair kSourceZones[] = {{6061, uic::kAlways}, {6062, uic::kAlways}, {6063, uic::kAlways},
                                  {6064, uic::kAlways}, {6065, uic::kAlways}, {6066, uic::kAlways}};
// The output trays' zones by iPaperOutput 0-12: the centre tray, the left
// tray, the finisher's two trays, the booklet finisher's two and the
// mailbox's upper tray and six bins, each taking a click with the units the
// output tray list offers it with.
const EntryPair kOutputZones[] = {{6067, uic::kAlways}, {6068, uic::kAlways}, {6069, uic::kAlways},
                                  {6070, uic::kAlways}, {6071, uic::kAlways}, {6072, uic::kAlways},
                                  {6073, uic::kAlways}, {6074, uic::kAlways}, {6075, uic::kAlways},
                                  {6076, uic::kAlways}, {6077, uic::kAlways}, {6078, uic::kAlways},
                                  {6079, uic::kAlways}};

template <std::size_t N>
constexpr ImageZoneList shows(const EntryPair (&zones)[N]) {
    return ImageZoneList{static_cast<LONG>(N), zones, uic::kNoSetting, nullptr, nullptr,
                         sizeof kNoClicks / sizeof kNoClicks[0], kNoClicks, nullptr, {}};
}
template <std::size_t N, std::size_t M>
constexpr ImageZoneList chooses(LONG setting, const EntryPair (&zones)[N], const EntryPair (&values)[M]) {
    return ImageZoneList{static_cast<LONG>(N), zones, setting, nullptr, nullptr, static_cast<LONG>(M), values,
                         nullptr, {}};
}

// The printer properties choose no document's source or tray: there the
// picture shows the printer's default ones, as lists that only display, each
// while the printer has it (a default the units no longer feed is not drawn,
// as the preferences' lists offer it only with its unit): `Needs` are the
// words of the unit's test, each ended by its And.
template <DWORD Code, LONG Value, LONG... Needs>
struct Chosen {
    static constexpr LONG kWords[] = {static_cast<LONG>(Code), Value, kEqual, Needs..., kEnd};
    static constexpr RuleProgram kRule{kWords, static_cast<UINT>(sizeof kWords / sizeof kWords[0])};
};
template <DWORD Code, LONG Value, LONG... Needs>
constexpr EntryPair chosen(LONG zone) {
    return EntryPair{zone, &Chosen<Code, Value, Needs...>::kRule};
}
// The bypass tray with its unit, tray 1 always, tray 2 with a drawer unit,
// trays 3 and 4 with three drawers, the LCT with it.
constexpr EntryPair kDefaultSourceZones[] = {
    chosen<kSource, 1, kBypass, 1, kEqual, kAnd>(6061),    chosen<kSource, 3>(6062),
    chosen<kSource, 4, kDrawers, 0, kNotEqual, kAnd>(6063), chosen<kSource, 5, kDrawers, 2, kEqual, kAnd>(6064),
    chosen<kSource, 6, kDrawers, 2, kEqual, kAnd>(6065),    chosen<kSource, 7, kDrawers, 3, kEqual, kAnd>(6066)};
// The centre tray without a finisher, the left tray with the duplex unit and
// no saddle finisher, the finisher's, the saddle finisher's and the
// mailbox's trays with their units (as the output tray list offers them).
constexpr EntryPair kDefaultOutputZones[] = {
    chosen<kOutput, 0, kFinisher, 0, kEqual, kAnd>(6067),
    chosen<kOutput, 1, kDuplexUnit, 1, kEqual, kAnd, kSaddle, 1, kNotEqual, kAnd>(6068),
    chosen<kOutput, 2, kFinisher, 2, kEqual, kAnd>(6069),
    chosen<kOutput, 3, kFinisher, 2, kEqual, kAnd>(6070),
    chosen<kOutput, 4, kSaddle, 1, kEqual, kAnd>(6071),
    chosen<kOutput, 5, kSaddle, 1, kEqual, kAnd>(6072),
    chosen<kOutput, 6, kFinisher, 1, kEqual, kAnd>(6073),
    chosen<kOutput, 7, kFinisher, 1, kEqual, kAnd>(6074),
    chosen<kOutput, 8, kFinisher, 1, kEqual, kAnd>(6075),
    chosen<kOutput, 9, kFinisher, 1, kEqual, kAnd>(6076),
    chosen<kOutput, 10, kFinisher, 1, kEqual, kAnd>(6077),
    chosen<kOutput, 11, kFinisher, 1, kEqual, kAnd>(6078),
    chosen<kOutput, 12, kFinisher, 1, kEqual, kAnd>(6079)};
static_assert(sizeof kDefaultSourceZones / sizeof kDefaultSourceZones[0] == sizeof kSourceZones / sizeof kSourceZones[0]);
static_assert(sizeof kDefaultOutputZones / sizeof kDefaultOutputZones[0] == sizeof kOutputZones / sizeof kOutputZones[0]);

}  // namespace

const ImageZoneList kPropertiesPictureLists[kPrinterPictureListCount] = {
    shows(kScannerZone),     shows(kHardDiskZone),   shows(kDuplexZone),  shows(kBypassZone),
    shows(kFinisherZone),    shows(kMailboxZone),    shows(kSaddleZone),  shows(kDrawerUnitZones),
    shows(kPunchUnitZone),   shows(kStapleZones),    shows(kPunchedZone),
    shows(kDefaultSourceZones), shows(kDefaultOutputZones),
};

const ImageZoneList kPrinterPictureLists[kPrinterPictureListCount] = {
    shows(kScannerZone),     shows(kHardDiskZone),   shows(kDuplexZone),  shows(kBypassZone),
    shows(kFinisherZone),    shows(kMailboxZone),    shows(kSaddleZone),  shows(kDrawerUnitZones),
    shows(kPunchUnitZone),   shows(kStapleZones),    shows(kPunchedZone),
    chooses(kSource, kSourceZones, kSourceChoices),  chooses(kOutput, kOutputZones, kOutputTrays),
};

// What the picture follows: a change of any of these refreshes it.
const LONG kPrinterPictureWatch[] = {kScanner, kHardDisk, kDuplexUnit, kBypass, kFinisher, kSaddle, kDrawers,
                                     kPunchUnit, kStaple, kPunch, kSource, kOutput, -1};

}  // namespace ds::lists

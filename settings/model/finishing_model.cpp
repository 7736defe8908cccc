// The shipped FinishingModelTable, row for row in the order of its fields.
#include "settings/finishing_model.h"

#include "model/model_rules.h"
#include "model/model_settings.h"

namespace ds {
namespace {

using namespace ds::op;
namespace s = ds::setting;

constexpr RuleWord kCharSubstWords[] = {s::fEnableCharSubst, 1, kEqual, kEnd};
constexpr RuleWord kFaceUpWords[] = {s::iFaceUpTray, 0, kEqual, kEnd};
constexpr RuleWord kScaleBordersWords[] = {s::fScaleBorders, 1, kEqual, kEnd};
constexpr RuleWord kRightToLeftWords[] = {s::fRightToLeft, 1, kEqual, kEnd};
constexpr RuleWord kDuplexUnitWords[] = {s::iDuplexUnit, 1, kEqual, kEnd};
constexpr RuleWord kHiddenPlayerWords[] = {s::fHideJFPlayer, 1, kEqual, kEnd};

constexpr RuleProgram kCharSubst = makeRule(kCharSubstWords);
constexpr RuleProgram kFaceUp = makeRule(kFaceUpWords);
constexpr RuleProgram kScaleBorders = makeRule(kScaleBordersWords);
constexpr RuleProgram kRightToLeft = makeRule(kRightToLeftWords);
constexpr RuleProgram kDuplexUnit = makeRule(kDuplexUnitWords);
constexpr RuleProgram kHiddenPlayer = makeRule(kHiddenPlayerWords);

constexpr DWORD kNupOrder[] = {1, 2, 3, 1, 2, 3};
constexpr DWORD kLayoutMode[] = {3, 3, 2, 2, 5, 6, 7, 1};
constexpr DWORD kBooklet[] = {0, 0, 0, 0, 0, 0, 0, 0};  // indexed like the layout map (same setting)
constexpr DWORD kPrintOrder[] = {1, 3, 4, 4};
constexpr DWORD kAlignment[] = {17, 18, 20, 33, 34, 36, 65, 66, 68};
constexpr DWORD kPageChange[] = {0x101, 0x105, 0x102, 0x801, 0x201, 0x401};

template <std::size_t N>
constexpr ValueMap map(const DWORD (&values)[N]) {
    return ValueMap{values, static_cast<UINT>(N)};
}

constexpr WORD kBorderExtra[] = {20, 30, 20, 30};

constexpr BorderEntry kBorders[] = {
    {{0x0000, 21, 0, 0, 0, 0, 0, 0}, nullptr},       // no border
    {{0x0101, 21, 0, 0, 2, 1, 0, 0}, kBorderExtra},  // style 1, kind 1, width code 2
};

constexpr PaperRemapEntry kPaperRemap[] = {{0xffff, 0, 0, 0}};  // empty

constexpr NupGridRow kNupGrid[] = {{2, 1}, {4, 2}, {6, 2}, {8, 2}};

//                                        kind a  b  c  d  e  f  g  angles h
constexpr RotationRuleEntry kRotationRules[] = {{3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};

}  // namespace

constinit const FinishingModelTable kFinishingModelTable = {
    kFinishingModelVersion,            // version
    sizeof(FinishingModelTable),       // size
    kFinishingHasDuplexUnit,           // flags
    nullptr,                           // page-start actions
    nullptr,                           // page-end actions
    &kCharSubst,                       // fEnableCharSubst == 1
    &kFaceUp,                          // iFaceUpTray == 0
    static_cast<DWORD>(s::iPageLayout),     // N-up order
    static_cast<DWORD>(s::iJFOption),       // layout choice
    static_cast<DWORD>(s::iBorderType),     // border choice
    static_cast<DWORD>(s::iJFOption),       // booklet
    0,                                      // not used
    static_cast<DWORD>(s::iPrnOrder),       // print order
    static_cast<DWORD>(s::iMultiPaperInd),  // fit-to-paper paper index
    static_cast<DWORD>(s::iScalePosition),  // alignment
    static_cast<DWORD>(s::iScaleFactor),    // zoom percentage
    static_cast<DWORD>(s::iSizeUnits),      // size units
    static_cast<DWORD>(s::iPageChange),     // page change
    static_cast<DWORD>(s::iPosterOverlap),  // poster overlap
    map(kNupOrder),
    map(kLayoutMode),
    kBorders, 2,
    map(kBooklet),
    kPaperRemap,
    kNupGrid, 4,
    map(kPrintOrder),
    map(kAlignment),
    map(kPageChange),
    nullptr,                           // embedding override
    &kScaleBorders,                    // fScaleBorders == 1
    &kRightToLeft,                     // fRightToLeft == 1
    &kDuplexUnit,                      // iDuplexUnit == 1
    &rules::kAlways,                   // collation handled by the printer
    static_cast<DWORD>(s::iRotationRule),   // rotation rule
    kRotationRules, 1,
    &kHiddenPlayer,                    // fHideJFPlayer == 1
    &rules::kAlways,                   // extra flag
    0,                                 // N-up variant: not configured
    ValueMap{nullptr, 0},
};

constinit const void* const kFinishingModelTables[kModelCount] = {
    &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable,
    &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable,
    &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable,
    &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable,
    &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable, &kFinishingModelTable,
};

}  // namespace ds

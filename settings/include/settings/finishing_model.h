// The FinishingModelTable: per-model data that drives the recorder's job
// finishing configuration. It is in-memory model data (it holds pointers), so
// its members have natural types; `size` is sizeof(FinishingModelTable).
// Value maps and entry arrays carry their counts: a setting value outside a
// map is "not configured", never a read past its end.
#pragma once

#include "settings/model.h"

namespace ds {

inline constexpr DWORD kFinishingModelVersion = 3;

// A setting's place in a SettingsBuffer, written like a SettingCode; 0: none.
using SettingLocator = DWORD;

struct ValueMap {
    const DWORD* values;  // indexed by the setting's value
    UINT count;
};

// The first 16 bytes go into the job's configuration as they stand.
struct BorderEntryHead {
    WORD borderCode;  // low byte style 1..3, high byte kind 1, 2, 4, 0x10 or 0x20
    WORD word2;
    WORD word4;
    WORD word6;
    WORD widthCode;
    WORD word10;
    WORD word12;
    WORD word14;
};
static_assert(sizeof(BorderEntryHead) == 16);

struct BorderEntry {
    BorderEntryHead head;
    const WORD* extra;  // four u16, or null
};

struct PaperRemapEntry {
    WORD paper;  // 0xffff ends the list
    WORD orientation;
    WORD newPaper;
    WORD newOrientation;
};
static_assert(sizeof(PaperRemapEntry) == 8);

struct NupGridRow {
    DWORD pages;
    DWORD firstDimension;
};

// Also the shape of the rendering host's rotation-rule answer: exact bytes.
struct RotationRuleEntry {
    DWORD kind;
    WORD a;
    WORD b;
    DWORD c;
    DWORD d;
    DWORD e;
    WORD f;
    WORD g;
    WORD firstAngle;
    WORD secondAngle;
    DWORD h;
};
static_assert(sizeof(RotationRuleEntry) == 32);
static_assert(offsetof(RotationRuleEntry, e) == 16);
static_assert(offsetof(RotationRuleEntry, firstAngle) == 24);
static_assert(offsetof(RotationRuleEntry, h) == 28);

// Page action lists: items of the generator's template format {type,
// operand}, ended by an item of type 1 (the recorder's page action walker
// tells the types).
struct PageActionItem {
    DWORD type;
    const void* operand;
};
// Operand of a condition item (type 2): a list is null when there is none.
struct PageActionCondition {
    const RuleProgram* rule;
    const PageActionItem* thenList;
    const PageActionItem* elseList;
};
// Operand of an add-on module call (type 4).
struct PageActionModuleCall {
    DWORD value;
    DWORD moduleId;
    DWORD argument;
};
// Operand of a model action (type 12).
struct PageActionModelAction {
    DWORD reserved;
    DWORD code;
    DWORD flag;
};

inline constexpr DWORD kFinishingHasDuplexUnit = 0x1;   // skip the duplex-unit condition
inline constexpr DWORD kFinishingSkipCollation = 0x2;   // skip the collation condition

struct FinishingModelTable {
    DWORD version;  // kFinishingModelVersion
    DWORD size;     // sizeof(FinishingModelTable)
    DWORD flags;
    const PageActionItem* pageStartActions;
    const PageActionItem* pageEndActions;
    const RuleProgram* charSubstCondition;
    const RuleProgram* faceUpCondition;
    SettingLocator nupOrderSetting;
    SettingLocator layoutSetting;
    SettingLocator borderSetting;
    SettingLocator bookletSetting;
    DWORD unused44;
    SettingLocator printOrderSetting;
    SettingLocator fitPaperSetting;
    SettingLocator alignmentSetting;
    SettingLocator zoomSetting;          // u16 read directly
    SettingLocator sizeUnitsSetting;     // u16 read directly
    SettingLocator pageChangeSetting;
    SettingLocator posterOverlapSetting; // u16 read directly
    ValueMap nupOrderMap;                // values 1..4, else 1
    ValueMap layoutModeMap;              // u16
    const BorderEntry* borders;
    UINT borderCount;
    ValueMap bookletMap;                 // values 0..1, else 0
    const PaperRemapEntry* paperRemap;   // ended by paper 0xffff
    const NupGridRow* nupGrid;           // indexed by iMultiImage - 1
    UINT nupGridCount;
    ValueMap printOrderMap;              // values 1..5, else 1
    ValueMap alignmentMap;
    ValueMap pageChangeMap;              // u16
    const RuleProgram* embeddingOverride;
    const RuleProgram* scaleBordersCondition;
    const RuleProgram* rightToLeftCondition;
    const RuleProgram* duplexUnitCondition;
    const RuleProgram* printerCollatesCondition;
    SettingLocator rotationRuleSetting;
    const RotationRuleEntry* rotationRules;
    UINT rotationRuleCount;
    const RuleProgram* hiddenPlayerCondition;
    const RuleProgram* extraFlagCondition;  // sets configuration flag bit 14
    SettingLocator nupVariantSetting;
    ValueMap nupVariantMap;                 // values 1..2, else 1
};

// The one table all twenty models share, and entry 8's per-model pointers.
extern const FinishingModelTable kFinishingModelTable;
extern const void* const kFinishingModelTables[kModelCount];

}  // namespace ds

// The model description: the table of the twenty models and the seven shared
// ModelRecords with every list they point to. All of it is constant data,
// compiled into both halves of the driver.
//
// Code outside this folder reads a ModelRecord only through dsGetModelField
// (the host object's first callback slot), which maps a field number to the
// address of the member below; the members are in field order and named for
// what they hold. A field that holds "a value or a RuleProgram" is a
// RuleOrValue: when `rule` is set the program answers, else `value` stands.
#pragma once

#include <cstddef>
#include <span>

#include <win/types.h>

namespace ds {

// ---- Rule programs ---------------------------------------------------------

// One word of a RuleProgram: literal, SettingCode or opcode (-42 .. -1); the
// program ends with kRuleEnd. Programs carry their length so that an
// interpreter never reads past the array, whatever the words say.
using RuleWord = LONG;
inline constexpr RuleWord kRuleEnd = -10;

struct RuleProgram {
    const RuleWord* words;
    UINT count;
};

template <std::size_t N>
constexpr RuleProgram makeRule(const RuleWord (&words)[N]) {
    return RuleProgram{words, static_cast<UINT>(N)};
}

struct RuleOrValue {
    LONG value;               // used when rule is null
    const RuleProgram* rule;  // when set, the program's answer replaces value
};

// An option offered under a condition: {available flag, condition or null}.
struct Availability {
    BOOL available;
    const RuleProgram* rule;  // null: whenever available is non-zero
};

// ---- List terminators ------------------------------------------------------

inline constexpr LONG kListEnd = 0x8000;      // first word (and second, for pairs) of a list's last row
inline constexpr LONG kCompatRowEnd = 0x4000; // ends one row of the tray/paper compatibility list
inline constexpr LONG kAnyPaper = 0xffff;     // a compatibility row entry that accepts every paper
inline constexpr LONG kWatchListEnd = -1;     // ends a watch list (SettingCodes)
inline constexpr DWORD kNoStringId = 0xffffffff;

// ---- List rows -------------------------------------------------------------

// {public DEVMODE value, private setting value}; also {bin id, copies limit}.
struct ValuePair {
    LONG first;
    LONG second;
};

// Sizes in model units (1/300 inch).
struct SizeBlock {
    LONG paperWidth;
    LONG paperHeight;
    LONG printableWidth;
    LONG printableHeight;
    LONG leftMargin;
    LONG topMargin;
};

inline constexpr DWORD kPaperEnvelope = 0x1;
inline constexpr DWORD kPaperMetric = 0x100;
inline constexpr DWORD kPaperInch = 0x200;

struct PaperRow {
    DWORD paperId;       // DEVMODE paper id; kListEnd in the closing row
    DWORD nameStringId;  // string id in the language library
    const SizeBlock* portrait;
    const SizeBlock* landscape;
    DWORD flags;  // kPaperMetric / kPaperInch, kPaperEnvelope
    const RuleProgram* secondCondition;  // null: none
    const RuleProgram* availability;     // null: always offered
};

struct TrayRow {
    DWORD binId;  // DEVMODE bin id; kListEnd in the closing row
    DWORD nameStringId;
    const RuleProgram* availability;  // null: always offered
};

struct ResolutionRow {
    LONG xDpi;  // kListEnd in the closing row
    LONG yDpi;
    const RuleProgram* availability;
};

// Copies list and N-up list rows: {value, condition or null}.
struct RuleRow {
    LONG value;  // kListEnd in the closing row
    const RuleProgram* rule;
};

struct PersonalityRow {
    WCHAR name[32];  // empty in the closing row
    RuleOrValue condition;
};

struct DatatypeRow {
    const WCHAR* name;  // null in the closing row
    DWORD reserved;
};

struct Extent {
    LONG width;
    LONG height;
};

struct PrintRate {
    RuleOrValue condition;  // value 1: always
    LONG pagesPerMinute;
    LONG printRate;
    LONG rateUnit;  // 1: pages per minute
};

// Pattern scales x 100 per resolution index, read by the generator.
struct ResolutionScale {
    LONG xScale;
    LONG yScale;
};

// {count, entries}: the property sheets' condition-message lists.
struct ConditionMessage;
struct ConditionMessageList {
    DWORD count;
    const ConditionMessage* entries;
};

// The spool-record-mode record of the generator: a condition that is on when set and holding.
struct SpoolRecordMode {
    const RuleProgram* rule;
};

// Record formats owned by other parts of the system; the model data points at them.
struct TemplateProgram;      // generator job-event template programs
struct PageList;             // property-sheet page list {count, PageDescriptions}
struct DialogTriggerList;    // property-sheet dialog triggers {count, entries}
struct FieldLayoutRow;       // settings buffer self-description
struct SettingsNameRow;      // settings buffer self-description
struct PsModelRecord;        // the generator's model record
struct MacroModelRecord;     // form overlay support of the property sheets

// ---- Dependent files -------------------------------------------------------

inline constexpr UINT kModelCount = 20;

struct DependentFileEntry {
    const WCHAR* fileName;         // null: no file; u"" names no file either
    const void* const* perModel;   // null, or kModelCount per-model data pointers
    DWORD id;
    DWORD stringId;                // kNoStringId: none
    const RuleProgram* activation; // null: always active
};

// Entries of the DependentFileTable with a fixed role.
enum DependentFile : UINT {
    kFileHeader = 0,           // id = first add-on entry
    kFileLanguage = 1,
    kFileAuxiliary = 2,
    kFileControls = 3,
    kFileGenerator = 5,
    kFileHelp = 6,
    kFileFinishingUi = 7,      // interface side of the finishing pair
    kFileRecorder = 8,         // rendering side; per-model FinishingModelTable
    kFilePlayer = 13,
    kFileOutputHooks = 14,
    kFileStatusMonitor = 20,
    kFileExtendedSettings = 25,
    kFileJobTicket = 26,
    kFileExtendedSettingsLib = 28,
    kFileWatermarkRender = 30,
    kFileWatermarkUi = 31,
};

// ---- The ModelRecord: fields 0-81 in order (6, 7 and 69 are not fields) ----
//
// Fields 5, 8, 16 and 36 point at the settings buffer's default images and
// self-describing tables (settings/buffer). Slots whose records belong to
// other parts of the system stay null until those parts supply them: the
// generator's model record (59), the property sheets' page and trigger lists
// (17, 22). The template programs (11-15) stay null for good: every model
// ships the same programs, and the generator takes them by model index
// (pscore/templates, pdlEventProgram), so this library needs no generator code.

struct ModelRecord {
    LONG iField0;                          // 0: 1
    LONG iDriverVersion;                   // 1: dmDriverVersion
    LONG iPrivateDevmodeSize;              // 2: without add-on blocks
    LONG iSystemBlockOffset;               // 3: without add-on blocks
    LONG iSettingsSize;                    // 4: without add-on blocks
    const BYTE* pDefaultDevmode;           // 5: default PrivateDevmode image
    const BYTE* pDefaultPrinterSettings;   // 8: default PrinterSettingsBlock image (A, B, G / C-F)
    LONG iDependentFileCount;              // 9
    const DependentFileEntry* pDependentFiles;  // 10
    const TemplateProgram* pTemplateEvent0;     // 11: job event 0
    const TemplateProgram* pTemplateEvent1;     // 12: job event 1
    const TemplateProgram* pTemplateEvent4;     // 13: job event 4
    const TemplateProgram* pTemplateEvent2;     // 14: job event 2
    const TemplateProgram* pTemplateEvent3;     // 15: job event 3
    const SettingsNameRow* pSettingsNameTable;  // 16
    const PageList* pPageList;                  // 17
    const ConditionMessageList* pConditionMessages1;  // 18
    const ConditionMessageList* pConditionMessages2;  // 19
    const ConditionMessageList* pConditionMessages3;  // 20
    const RuleProgram* pAfterMappingRule;       // 21: run after each DEVMODE mapping
    const DialogTriggerList* pDialogTriggers;   // 22
    const LONG* pTrayPaperCompat;               // 23: rows {bin, paper ..., 0x4000}
    const ValuePair* pTrayCopiesLimits;         // 24: {bin, limit}
    const ValuePair* pResolutionValues;         // 25: dmYResolution / dmPrintQuality
    const ValuePair* pTrueTypeValues;           // 26: dmTTOption
    const ValuePair* pOrientationValues;        // 27: dmOrientation
    const ValuePair* pDuplexValues;             // 28: dmDuplex
    const ValuePair* pCollateValues;            // 29: dmCollate
    const ValuePair* pColourValues;             // 30: dmColor
    const ValuePair* pExtraPairs1;              // 31
    const ValuePair* pExtraPairs2;              // 32
    const ValuePair* pExtraPairs3;              // 33
    const ValuePair* pExtraPairs4;              // 34
    const RuleRow* pCopiesList;                 // 35
    const FieldLayoutRow* pFieldLayoutTable;    // 36
    LONG iField37;                              // 37: 3086
    LONG iUnitsPerInch;                         // 38
    LONG iPaperCount;                           // 39
    const PaperRow* pPapers;                    // 40
    Extent largestPaper;                        // 41: two words
    Extent smallestPaper;                       // 42: two words
    LONG iTrayCount;                            // 43
    const TrayRow* pTrays;                      // 44
    LONG iResolutionCount;                      // 45
    const ResolutionRow* pResolutions;          // 46
    const ResolutionScale* pResolutionScales;   // 47: null, none
    WORD wTrueTypeCaps;                         // 48: 16 bits
    WORD wLandscapeRotation;                    // 49: 16 bits, same 32-bit word as 48
    Availability duplex;                        // 50
    Availability collate;                       // 51
    LONG iBinAdjustment;                        // 52
    LONG iEmfCompliant;                         // 53
    LONG iDatatypeCount;                        // 54
    const DatatypeRow* pDatatypes;              // 55
    const DWORD* pZeroBlock;                    // 56
    LONG iField57;                              // 57: -1
    LONG iField58;                              // 58: -1
    const PsModelRecord* pPsModelRecord;        // 59
    LONG iPrinterClass;                         // 60
    LONG iField61;                              // 61: 1
    const DWORD* pZeroWord;                     // 62
    LONG iDocumentEvents;                       // 63: non-zero, the interface half joins every document
    LONG iPaperRowSize;                         // 64: sizeof(PaperRow)
    LONG iField65;                              // 65: 300
    const SpoolRecordMode* pSpoolRecordMode;    // 66
    const MacroModelRecord* pMacroSupport;      // 67: form overlay support
    LONG iField68;                              // 68: 31
    RuleOrValue colourDevice;                   // 70: 1 monochrome, 2 colour
    RuleOrValue mediaReady;                     // 71: 1 yes, 0 no
    LONG iNupCount;                             // 72
    const RuleRow* pNupList;                    // 73
    LONG iPersonalityCount;                     // 74
    const PersonalityRow* pPersonalities;       // 75
    RuleOrValue printerMemory;                  // 76: 0 answer the size, 1 no answer
    const PrintRate* pPrintRate;                // 77
    RuleOrValue staple;                         // 78: 1 yes, 2 no
    const void* pHtmlItemList;                  // 79: none
    LONG iField80;                              // 80
    LONG iField81;                              // 81
};

inline constexpr INT kModelFieldCount = 82;  // indexes 0-81

// The model's paper list (fields 40 and 39); empty when it has none.
inline std::span<const PaperRow> modelPapers(const ModelRecord& record) {
    if (record.pPapers == nullptr || record.iPaperCount <= 0) return {};
    return {record.pPapers, static_cast<std::size_t>(record.iPaperCount)};
}

// ---- The ModelTable --------------------------------------------------------

struct ModelRow {
    WCHAR name[32];
    const ModelRecord* record;
};

struct ModelTable {
    ModelRow rows[kModelCount];
    DWORD count;  // kModelCount
};

extern const ModelTable kModelTable;

// The seven shared records, A-G.
extern const ModelRecord kModelRecordA;
extern const ModelRecord kModelRecordB;
extern const ModelRecord kModelRecordC;
extern const ModelRecord kModelRecordD;
extern const ModelRecord kModelRecordE;
extern const ModelRecord kModelRecordF;
extern const ModelRecord kModelRecordG;

// Loads and frees a companion module by file name (the host side's loader).
struct ModuleLoader {
    HMODULE (*load)(LPCWSTR fileName) noexcept;
    void (*unload)(HMODULE module) noexcept;
};

}  // namespace ds

// Address of field `index` of `record`, or null for 6, 7, 69, indexes outside
// 0-81 and a null record.
extern "C" const void* dsGetModelField(const ds::ModelRecord* record, INT index) noexcept;

// The model index 0-19 of a driver name (exact, case-sensitive), or -1.
extern "C" INT dsFindModel(LPCWSTR driverName) noexcept;

// 1 when the driver name is one of the twenty models, else 0. The language
// library is loaded and freed around the test through `loader` (may be null).
// dsIsKnownModel(name) lives beside dsLoadDriverModule in settings/buffer and
// passes that loader.
extern "C" INT dsIsKnownModelWith(LPCWSTR driverName, const ds::ModuleLoader* loader) noexcept;

// Fields 9 and 10 of a record. The HostObject forms (dsGetDependentFileCount,
// dsGetDependentFileTable, dsCountAddOnModules) are in model/host_files.h.
extern "C" INT dsModelDependentFileCount(const ds::ModelRecord* record) noexcept;
extern "C" const ds::DependentFileEntry* dsModelDependentFileTable(const ds::ModelRecord* record) noexcept;

// Number of add-on modules of a record's DependentFileTable (the host object's
// iModuleCount): (count - first add-on entry + 3 - (2 when entry 7 names no
// file)) / 2. The finishing pair counts only when entry 7 names a file.
extern "C" INT dsModelAddOnModuleCount(const ds::ModelRecord* record) noexcept;

// 1 when entry 7 (the interface side of the finishing pair) names a file: the
// first add-on module is then entry 7 itself.
extern "C" BOOL dsModelHasFinishingPair(const ds::ModelRecord* record) noexcept;

// The HostObject form: its module count, one less when entry 7 names a file.
extern "C" INT dsCountAddOnModulesOf(const ds::ModelRecord* record, INT moduleCount) noexcept;

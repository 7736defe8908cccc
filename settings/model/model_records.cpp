// The seven ModelRecords A-G. They are equal except in field 8 (the default
// printer settings image: one for A, B, G, another for C-F) and field 77
// (the print rate).
#include "buffer/default_images.h"
#include "buffer/settings_name_table.h"
#include "model/model_lists.h"
#include "model/model_rules.h"
#include "settings/dependent_files.h"
#include "settings/macro_model.h"

namespace ds {
namespace {

namespace l = ds::lists;

// {condition, pages per minute, print rate, rate unit}
constexpr PrintRate kRate35 = {RuleOrValue{1, nullptr}, 35, 35, 1};
// B and D share this entry. Records store the address of a rate, not a copy, so these constants
// need static storage; a local or temporary would leave pPrintRate dangling. RuleOrValue{1,
// nullptr} gives the literal 1 with no rule program.
constexpr PrintRate kRate45 = {RuleOrValue{1, nullptr}, 45, 45, 1};
// E and G both point here although their printer images differ, so editing this rate changes both
// records.
constexpr PrintRate kRate31 = {RuleOrValue{1, nullptr}, 31, 31, 1};
constexpr PrintRate kRate28 = {RuleOrValue{1, nullptr}, 28, 28, 1};

// The default images and the two self-describing tables are built from the
// settings buffer's field layout, so every value sits where its field lies.
constexpr const BYTE* kPrinterImage1 = kDefaultPrinterImage1.data();  // records A, B, G
// The image sets which options a record starts with. Image 2 holds 1 in iDrawerUnit, so on its
// defaults kHasDrawerUnit (1 != 0) answers 1, while kHasThreeDrawers (1 == 2) and
// kHasLargeCapacity (1 == 3) answer 0.
constexpr const BYTE* kPrinterImage2 = kDefaultPrinterImage2.data();  // records C-F

// Builds a whole record at compile time from the two things that vary. Everything else is fixed in
// the body, so a value that must differ for one model has to become a parameter; editing it in
// place changes all seven records. Only the pointers are stored, so both arguments must point to
// objects with static storage, which constant initialisation of the records demands too.
constexpr ModelRecord makeRecord(const BYTE* printerImage, const PrintRate* rate) {
    // Designated initialisers must follow the declaration order of ModelRecord, and a member left
    // out takes its default initialiser or an empty value without an error. Counts and their
    // tables come in pairs, such as iPaperCount with pPapers, and must stay in step. The rule
    // programs are defined in another source file, so only their addresses may be used here;
    // reading their contents would not be a constant expression. Example for staple: finisher 0
    // and no saddle unit gives (1 and 1) + 1 = 2, and finisher 2 gives (0 and 1) + 1 = 1.
    return ModelRecord{
        .iField0 = 1,                                    // 0
        .iDriverVersion = 0x401,                         // 1
        .iPrivateDevmodeSize = 0xb24,                    // 2
        .iSystemBlockOffset = 0x1058,                    // 3
        .iSettingsSize = 0x14b0,                         // 4
        .pDefaultDevmode = kDefaultDevmodeImage.data(),  // 5
        .pDefaultPrinterSettings = printerImage,         // 8
        .iDependentFileCount = kDependentFileCount,      // 9
        .pDependentFiles = kDependentFiles,              // 10
        .pTemplateEvent0 = nullptr,                      // 11
        .pTemplateEvent1 = nullptr,                      // 12
        .pTemplateEvent4 = nullptr,                      // 13
        .pTemplateEvent2 = nullptr,                      // 14
        .pTemplateEvent3 = nullptr,                      // 15
        .pSettingsNameTable = kSettingsNameTable.data(), // 16
        .pPageList = &l::kPageList,                      // 17
        .pConditionMessages1 = &l::kConditionMessages1,  // 18
        .pConditionMessages2 = &l::kConditionMessages2,  // 19
        .pConditionMessages3 = &l::kConditionMessages3,  // 20
        .pAfterMappingRule = nullptr,                    // 21: none
        .pDialogTriggers = &l::kDialogTriggers,          // 22
        .pTrayPaperCompat = l::kTrayPaperCompat,         // 23
        .pTrayCopiesLimits = l::kTrayCopiesLimits,       // 24
        .pResolutionValues = l::kResolutionValues,       // 25
        .pTrueTypeValues = l::kTrueTypeValues,           // 26
        .pOrientationValues = l::kOrientationValues,     // 27
        .pDuplexValues = l::kDuplexValues,               // 28
        .pCollateValues = l::kCollateValues,             // 29
        .pColourValues = l::kColourValues,               // 30
        .pExtraPairs1 = l::kExtraPairs1,                 // 31
        .pExtraPairs2 = l::kExtraPairs2,                 // 32
        .pExtraPairs3 = l::kExtraPairs3,                 // 33
        .pExtraPairs4 = l::kExtraPairs4,                 // 34
        .pCopiesList = l::kCopiesList,                   // 35
        .pFieldLayoutTable = kFieldLayoutTable.data(),   // 36
        .iField37 = 3086,                                // 37
        .iUnitsPerInch = 300,                            // 38
        .iPaperCount = l::kPaperCount,                   // 39
        .pPapers = l::kPapers,                           // 40
        .largestPaper = {3508, 5100},                    // 41
        .smallestPaper = {1162, 1748},                   // 42
        .iTrayCount = l::kTrayCount,                     // 43
        .pTrays = l::kTrays,                             // 44
        .iResolutionCount = l::kResolutionCount,         // 45
        .pResolutions = l::kResolutions,                 // 46
        .pResolutionScales = nullptr,                    // 47
        .wTrueTypeCaps = 6,                              // 48: download and substitute
        .wLandscapeRotation = 90,                        // 49
        .duplex = {1, &rules::kHasDuplexUnit},           // 50
        .collate = {1, nullptr},                         // 51
        .iBinAdjustment = 0,                             // 52
        .iEmfCompliant = 0,                              // 53
        .iDatatypeCount = l::kDatatypeCount,             // 54
        .pDatatypes = l::kDatatypes,                     // 55
        .pZeroBlock = l::kZeroBlock,                     // 56
        .iField57 = -1,                                  // 57
        .iField58 = -1,                                  // 58
        .pPsModelRecord = nullptr,                       // 59
        .iPrinterClass = 4,                              // 60
        .iField61 = 1,                                   // 61
        .pZeroWord = l::kZeroWord,                       // 62
        .iDocumentEvents = 1,                            // 63
        .iPaperRowSize = sizeof(PaperRow),               // 64
        .iField65 = 300,                                 // 65
        .pSpoolRecordMode = &l::kSpoolRecordMode,        // 66
        .pMacroSupport = &kMacroModelRecord,             // 67
        .iField68 = 31,                                  // 68
        .colourDevice = {1, nullptr},                    // 70: monochrome
        .mediaReady = {1, nullptr},                      // 71: yes
        .iNupCount = l::kNupCount,                       // 72
        .pNupList = l::kNupList,                         // 73
        .iPersonalityCount = l::kPersonalityCount,       // 74
        .pPersonalities = l::kPersonalities,             // 75
        .printerMemory = {0, nullptr},                   // 76: answer the memory size
        .pPrintRate = rate,                              // 77
        .staple = {0, &rules::kStapleAnswer},            // 78
        .pHtmlItemList = nullptr,                        // 79
        .iField80 = 0,                                   // 80
        .iField81 = 0,                                   // 81
    };
}

}  // namespace

// constinit makes the build fail if a record would need code at start-up, so other static
// initialisers can read these records whatever the order of source files. A const at namespace
// scope is private to its source file unless an extern declaration comes first, so the included
// headers must keep declaring these names.
constinit const ModelRecord kModelRecordA = makeRecord(kPrinterImage1, &kRate35);
constinit const ModelRecord kModelRecordB = makeRecord(kPrinterImage1, &kRate45);
// Same rate as A; only the default printer settings differ.
constinit const ModelRecord kModelRecordC = makeRecord(kPrinterImage2, &kRate35);
constinit const ModelRecord kModelRecordD = makeRecord(kPrinterImage2, &kRate45);
constinit const ModelRecord kModelRecordE = makeRecord(kPrinterImage2, &kRate31);
// The only record that uses the 28 page rate.
constinit const ModelRecord kModelRecordF = makeRecord(kPrinterImage2, &kRate28);
// G returns to image 1, so the images do not follow the letters as one split; pick the image for
// each record by itself.
constinit const ModelRecord kModelRecordG = makeRecord(kPrinterImage1, &kRate31);

}  // namespace ds

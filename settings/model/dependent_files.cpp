// The DependentFileTable: the companion files of the driver, in entry order,
// and the count of add-on modules it gives.
#include "settings/dependent_files.h"

#include "model/model_rules.h"
#include "settings/watermark_params.h"
#include "settings/finishing_model.h"

namespace ds {

// Entries are found by position, so a row without a file stays in as a placeholder; removing one
// would shift the rows behind it. Entry 0's id, 30, is the index where the add-on rows start, and
// addOnModuleCount reads it from there. The last two rows form one pair and share id, string,
// per-model data and activation rule. constinit makes the compiler reject an initialiser that
// would need code run at startup.
constinit const DependentFileEntry kDependentFiles[kDependentFileCount] = {
    // file              per-model data              id    string       activation
    {u"",                nullptr,                    30,   760,         nullptr},  // 0: header, first add-on entry
    {u"DORVAXL.DLL",     nullptr,                    1,    764,         nullptr},  // 1: language library
    {u"DORVAXX.DLL",     nullptr,                    2,    765,         nullptr},  // 2: auxiliary resources
    {u"DORVAXC.DLL",     nullptr,                    3,    762,         nullptr},  // 3: UI control core
    {u"",                nullptr,                    4,    763,         nullptr},  // 4
    {u"DORVAXP.DLL",     nullptr,                    5,    761,         nullptr},  // 5: PostScript generator
    {u"DORVAX.HLP",      nullptr,                    0,    kNoStringId, nullptr},  // 6: help file
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 7: finishing pair, interface side
    {u"DORVAXJ.DLL",     kFinishingModelTables,      8,    768,         nullptr},  // 8: recorder
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 9
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 10
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 11
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 12
    {u"DORVAXQ.EXE",     nullptr,                    13,   771,         nullptr},  // 13: journal player
    {u"DORVAXS.DLL",     nullptr,                    14,   770,         nullptr},  // 14: output hooks
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 15
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 16
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 17
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 18
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 19: companion server
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 20: status monitor
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 21: companion server
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 22: companion server
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 23
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 24
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 25: extended device settings file
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 26: job-ticket library
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 27
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 28: extended settings library
    {nullptr,            nullptr,                    0,    kNoStringId, nullptr},  // 29
    {u"DORVAXWK.DLL",    kWatermarkParamsPerModel,   6969, 716,         &rules::kWatermarkActive},  // 30: watermark, rendering side
    {u"DORVAXWU.DLL",    kWatermarkParamsPerModel,   6969, 716,         &rules::kWatermarkActive},  // 31: watermark, interface side
};

// A null name and an empty one both count as no file. The null test has to come first, since many
// rows hold a null name whose first unit cannot be read.
BOOL namesFile(const DependentFileEntry& entry) noexcept {
    return entry.fileName != nullptr && entry.fileName[0] != 0;
}

// Counts modules as pairs of entries, from the first add-on entry to the table's end, with one
// more pair in the sum when entry 7 names a file. A null or empty table gives 0.
INT addOnModuleCount(const DependentFileEntry* table, INT count) noexcept {
    if (table == nullptr || count <= 0) {
        return 0;
    }
    // The id is made signed so that a table ending before its first add-on entry gives a negative
    // difference instead of a huge unsigned one.
    const LONG first = static_cast<LONG>(table[kFileHeader].id);
    INT finishingAdjust = 0;
    // The length is tested before entry 7 is read; a table too short to hold that entry counts as
    // one without the finishing pair.
    if (count <= static_cast<INT>(kFileFinishingUi) || !namesFile(table[kFileFinishingUi])) {
        finishingAdjust = 2;
    }
    // For 32 entries with the first add-on at 30 and no finishing file, 32 - 30 + 3 - 2 = 3,
    // halved to 1 module. With entry 7 named the sum is 5, halved to 2.
    const LONG n = count - first + 3 - finishingAdjust;
    // A short table can make n negative, and halving it would return a negative count.
    return n > 0 ? static_cast<INT>(n / 2) : 0;
}

}  // namespace ds

extern "C" INT dsModelDependentFileCount(const ds::ModelRecord* record) noexcept {
    return record != nullptr ? record->iDependentFileCount : 0;
}

// The table carries no end marker, so walk it with the count from dsModelDependentFileCount.
extern "C" const ds::DependentFileEntry* dsModelDependentFileTable(const ds::ModelRecord* record) noexcept {
    return record != nullptr ? record->pDependentFiles : nullptr;
}

extern "C" INT dsModelAddOnModuleCount(const ds::ModelRecord* record) noexcept {
    if (record == nullptr) {
        return 0;
    }
    return ds::addOnModuleCount(record->pDependentFiles, record->iDependentFileCount);
}

// The record's count must exceed the entry's index before the entry is read, so a shorter table
// reports no pair.
extern "C" BOOL dsModelHasFinishingPair(const ds::ModelRecord* record) noexcept {
    if (record == nullptr || record->pDependentFiles == nullptr ||
        record->iDependentFileCount <= static_cast<LONG>(ds::kFileFinishingUi)) {
        return FALSE;
    }
    return ds::namesFile(record->pDependentFiles[ds::kFileFinishingUi]);
}

// Takes one off the caller's count when the record has the finishing pair, so 2 becomes 1. A null
// record has no pair and leaves the count as given.
extern "C" INT dsCountAddOnModulesOf(const ds::ModelRecord* record, INT moduleCount) noexcept {
    return dsModelHasFinishingPair(record) ? moduleCount - 1 : moduleCount;
}

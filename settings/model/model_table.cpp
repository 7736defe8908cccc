// The ModelTable: the twenty model names, each with its shared record.
#include "settings/model.h"

namespace ds {

// A row's position is the index dsFindModel returns, so reordering or inserting rows changes the
// number callers get for a model. Several rows may point at one record: rows 2, 6, 11 and 13 all
// use kModelRecordC, so an edit to that record reaches all four models.
constinit const ModelTable kModelTable = {
    {
        {u"NORVA VX-K710 PS", &kModelRecordA},   // 0
        {u"NORVA VX-K810 PS", &kModelRecordB},   // 1
        {u"NORVA VX-T710 PS", &kModelRecordC},   // 2
        {u"NORVA VX-T810 PS", &kModelRecordD},   // 3
        {u"NORVA QL-6100 PS", &kModelRecordA},   // 4
        {u"NORVA QL-6101 PS", &kModelRecordA},   // 5
        {u"NORVA QL-6161 PS", &kModelRecordC},   // 6
        {u"NORVA QL-7100 PS", &kModelRecordB},   // 7
        {u"NORVA QL-7101 PS", &kModelRecordB},   // 8
        {u"NORVA QL-7161 PS", &kModelRecordD},   // 9
        {u"NORVA VX-T610 PS", &kModelRecordE},   // 10
        {u"NORVA VX-T710E PS", &kModelRecordC},  // 11
        {u"NORVA VX-T810E PS", &kModelRecordD},  // 12
        {u"NORVA VX-T710W PS", &kModelRecordC},  // 13
        {u"NORVA VX-T810W PS", &kModelRecordD},  // 14
        {u"NORVA VX-T520 PS", &kModelRecordF},   // 15
        {u"NORVA VX-T520E PS", &kModelRecordF},  // 16
        {u"NORVA VX-T590 PS", &kModelRecordE},   // 17
        {u"NORVA VX-T590E PS", &kModelRecordE},  // 18
        {u"NORVA VX-K590 PS", &kModelRecordG},   // 19
    },
    kModelCount,
};

namespace {

// Exact, case-sensitive comparison of a driver name with a row's name; the
// row's name is terminated within its 32 units, the driver name is read only
// as far as it can match.
bool sameName(const WCHAR* row, LPCWSTR name) noexcept {
    for (std::size_t i = 0; i < 32; ++i) {
        // A shorter driver name stops here at its own terminator: "NORVA VX-T810W" has 0 at unit
        // 14 where row 14 has a blank, so nothing past its end is read.
        if (row[i] != name[i]) {
            return false;
        }
        if (row[i] == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace ds

// Scans the rows in order and returns the index of the first match, 0 to 19, or -1. Null is turned
// away first because sameName reads name[0] at once.
extern "C" INT dsFindModel(LPCWSTR driverName) noexcept {
    if (driverName == nullptr) {
        return -1;
    }
    for (DWORD i = 0; i < ds::kModelTable.count; ++i) {
        if (ds::sameName(ds::kModelTable.rows[i].name, driverName)) {
            return static_cast<INT>(i);
        }
    }
    return -1;
}

// The answer comes from dsFindModel alone; a failed load does not change it. The library name is
// taken from row 0's record whatever driverName is.
extern "C" INT dsIsKnownModelWith(LPCWSTR driverName, const ds::ModuleLoader* loader) noexcept {
    HMODULE language = nullptr;
    if (loader != nullptr && loader->load != nullptr) {
        language = loader->load(ds::kModelTable.rows[0].record->pDependentFiles[ds::kFileLanguage].fileName);
    }
    const INT known = dsFindModel(driverName) >= 0 ? 1 : 0;
    if (language != nullptr && loader->unload != nullptr) {
        loader->unload(language);
    }
    return known;
}

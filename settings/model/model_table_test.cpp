/*
 * Checks the model table through the two exported lookups and by reading its rows and records
 * directly. Expected names, indexes and records are written out here a second time, so a changed
 * row in the table shows up as a mismatch. The loader test swaps in two fake functions that count
 * their calls in LoaderLog, which has to be reset before the counts are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "settings/model.h"

namespace {

struct ModelCase {
    const char16_t* name;
    INT index;
    const ds::ModelRecord* record;
};

// Listed in row order with the index spelled out, so a swapped pair of rows fails even if both
// share a record, as rows 4 and 5 do.
const ModelCase kModels[] = {
    {u"NORVA VX-K710 PS", 0, &ds::kModelRecordA},   {u"NORVA VX-K810 PS", 1, &ds::kModelRecordB},
    {u"NORVA VX-T710 PS", 2, &ds::kModelRecordC},   {u"NORVA VX-T810 PS", 3, &ds::kModelRecordD},
    {u"NORVA QL-6100 PS", 4, &ds::kModelRecordA},   {u"NORVA QL-6101 PS", 5, &ds::kModelRecordA},
    {u"NORVA QL-6161 PS", 6, &ds::kModelRecordC},   {u"NORVA QL-7100 PS", 7, &ds::kModelRecordB},
    {u"NORVA QL-7101 PS", 8, &ds::kModelRecordB},   {u"NORVA QL-7161 PS", 9, &ds::kModelRecordD},
    {u"NORVA VX-T610 PS", 10, &ds::kModelRecordE},  {u"NORVA VX-T710E PS", 11, &ds::kModelRecordC},
    {u"NORVA VX-T810E PS", 12, &ds::kModelRecordD}, {u"NORVA VX-T710W PS", 13, &ds::kModelRecordC},
    {u"NORVA VX-T810W PS", 14, &ds::kModelRecordD}, {u"NORVA VX-T520 PS", 15, &ds::kModelRecordF},
    {u"NORVA VX-T520E PS", 16, &ds::kModelRecordF}, {u"NORVA VX-T590 PS", 17, &ds::kModelRecordE},
    {u"NORVA VX-T590E PS", 18, &ds::kModelRecordE}, {u"NORVA VX-K590 PS", 19, &ds::kModelRecordG},
};

TEST(ModelTable, EveryNameFindsItsRowAndRecord) {
    // Stops the test on a wrong count, before the loop uses c.index to subscript the rows.
    ASSERT_EQ(ds::kModelTable.count, 20u);
    for (const auto& c : kModels) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(dsFindModel(c.name), c.index);
        EXPECT_EQ(ds::kModelTable.rows[c.index].record, c.record);
        EXPECT_EQ(std::u16string_view(ds::kModelTable.rows[c.index].name), std::u16string_view(c.name));
        // With a null loader the library step is skipped and only the name lookup is exercised.
        EXPECT_EQ(dsIsKnownModelWith(c.name, nullptr), 1);
    }
}

// Each name breaks the exact match in a different way, and the null name takes the early return in
// dsFindModel.
TEST(ModelTable, NamesNotInTheTableFindNothing) {
    const char16_t* const kOthers[] = {
        u"norva vx-t810w ps",    // wrong case
        u"NORVA VX-T810W PS ",   // trailing blank
        u"NORVA VX-T810W",       // prefix of a name
        u"NORVA VX-T810W PS2",   // longer than a name
        u"",
        u"NORVA VX-K710 PS NORVA VX-K710 PS NORVA",  // longer than a row
    };
    for (const char16_t* name : kOthers) {
        EXPECT_EQ(dsFindModel(name), -1);
        EXPECT_EQ(dsIsKnownModelWith(name, nullptr), 0);
    }
    EXPECT_EQ(dsFindModel(nullptr), -1);
    EXPECT_EQ(dsIsKnownModelWith(nullptr, nullptr), 0);
}

TEST(ModelTable, T810WIsModel14WithRecordD) {
    const INT index = dsFindModel(u"NORVA VX-T810W PS");
    ASSERT_EQ(index, 14);
    EXPECT_EQ(ds::kModelTable.rows[index].record, &ds::kModelRecordD);
}

// The fakes are plain functions passed as pointers and carry no state of their own, so the counts
// live in static members that outlast a single test.
struct LoaderLog {
    static inline int loads = 0;
    static inline int unloads = 0;
    static inline std::u16string lastName;
};

// Any non-null handle will do, since it is never dereferenced; a null one would make
// dsIsKnownModelWith skip the unload.
HMODULE fakeLoad(LPCWSTR name) noexcept {
    ++LoaderLog::loads;
    LoaderLog::lastName = name;
    return reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x40));
}

void fakeUnload(HMODULE module) noexcept {
    // Counts only the handle fakeLoad gave out, so unloading a different one leaves the count
    // short.
    if (module == reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x40))) {
        ++LoaderLog::unloads;
    }
}

TEST(ModelTable, KnownModelTestLoadsAndFreesTheLanguageLibrary) {
    const ds::ModuleLoader loader = {fakeLoad, fakeUnload};
    LoaderLog::loads = LoaderLog::unloads = 0;
    EXPECT_EQ(dsIsKnownModelWith(u"NORVA QL-6161 PS", &loader), 1);
    // An unknown name still loads and unloads the library, which is why both counts below are 2
    // after one hit and one miss.
    EXPECT_EQ(dsIsKnownModelWith(u"NORVA QL-6161", &loader), 0);
    EXPECT_EQ(LoaderLog::loads, 2);
    EXPECT_EQ(LoaderLog::unloads, 2);
    EXPECT_EQ(LoaderLog::lastName, u"DORVAXL.DLL");
}

TEST(ModelTable, RecordsDifferOnlyInPrintRate) {
    const ds::ModelRecord* const records[] = {&ds::kModelRecordA, &ds::kModelRecordB, &ds::kModelRecordC,
                                              &ds::kModelRecordD, &ds::kModelRecordE, &ds::kModelRecordF,
                                              &ds::kModelRecordG};
    // In the order of records above, A to G: record C, third in the list, is expected at 35 pages
    // per minute.
    const LONG kPpm[] = {35, 45, 35, 45, 31, 28, 31};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const auto* rate = records[i]->pPrintRate;
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(rate->condition.value, 1);
        EXPECT_EQ(rate->condition.rule, nullptr);
        EXPECT_EQ(rate->pagesPerMinute, kPpm[i]);
        EXPECT_EQ(rate->printRate, kPpm[i]);
        EXPECT_EQ(rate->rateUnit, 1);
        // Compares addresses, not contents: every record must point at the same paper list and
        // dependent files as record A, so an equal copy would fail.
        EXPECT_EQ(records[i]->pPapers, records[0]->pPapers);
        EXPECT_EQ(records[i]->pDependentFiles, records[0]->pDependentFiles);
    }
}

}  // namespace

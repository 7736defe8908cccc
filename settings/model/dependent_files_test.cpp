/*
 * Checks the shipped dependent file table and the functions that read it, through model records
 * and through host objects. The shipped rows are compared with literal values, so an edit to the
 * table has to be repeated here. Cases the shipped table does not have, such as a named or empty
 * entry 7, are made in a local copy of the table that a copied record can point to.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "settings/watermark_params.h"
#include "settings/dependent_files.h"
#include "settings/finishing_model.h"

namespace {

TEST(DependentFiles, TableAsStated) {
    struct Row {
        UINT entry;
        const char16_t* file;  // null: no file
        DWORD id;
        DWORD stringId;
    };
    // These 13 rows are spelled out; the other 19 of the 32 entries are covered by the second loop
    // as having no file.
    const Row kRows[] = {
        {0, u"", 30, 760},           {1, u"DORVAXL.DLL", 1, 764},   {2, u"DORVAXX.DLL", 2, 765},
        {3, u"DORVAXC.DLL", 3, 762}, {4, u"", 4, 763},              {5, u"DORVAXP.DLL", 5, 761},
        {6, u"DORVAX.HLP", 0, ds::kNoStringId},                     {7, nullptr, 0, ds::kNoStringId},
        {8, u"DORVAXJ.DLL", 8, 768}, {13, u"DORVAXQ.EXE", 13, 771}, {14, u"DORVAXS.DLL", 14, 770},
        {30, u"DORVAXWK.DLL", 6969, 716},                           {31, u"DORVAXWU.DLL", 6969, 716},
    };
    const ds::DependentFileEntry* table = dsModelDependentFileTable(&ds::kModelRecordB);
    // Stops the test on a mismatch, because the loops below index this pointer.
    ASSERT_EQ(table, ds::kDependentFiles);
    EXPECT_EQ(dsModelDependentFileCount(&ds::kModelRecordB), 32);
    std::array<bool, 32> listed{};
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.entry);
        listed[r.entry] = true;
        const ds::DependentFileEntry& e = table[r.entry];
        if (r.file == nullptr) {
            EXPECT_EQ(e.fileName, nullptr);
        } else {
            // The name must be known to be non-null before a string view is built from it, since
            // that reads up to the terminator.
            ASSERT_NE(e.fileName, nullptr);
            EXPECT_EQ(std::u16string_view(e.fileName), std::u16string_view(r.file));
        }
        EXPECT_EQ(e.id, r.id);
        EXPECT_EQ(e.stringId, r.stringId);
        // An activation rule is expected on the watermark pair, 30 and 31, and per-model data on
        // those two and entry 8.
        EXPECT_EQ(e.activation != nullptr, r.entry >= 30);
        EXPECT_EQ(e.perModel != nullptr, r.entry == 8 || r.entry >= 30);
    }
    for (UINT i = 0; i < 32; ++i) {
        if (listed[i]) continue;
        EXPECT_EQ(table[i].fileName, nullptr) << i;
        EXPECT_EQ(table[i].id, 0u) << i;
        EXPECT_EQ(table[i].stringId, ds::kNoStringId) << i;
        EXPECT_EQ(table[i].perModel, nullptr) << i;
    }
}

// The per-model arrays are untyped, so each element is cast to the structure its entry uses; the
// version or kind and the size stored in it then confirm the cast for each model.
TEST(DependentFiles, PerModelData) {
    const ds::DependentFileEntry* table = ds::kDependentFiles;
    for (UINT m = 0; m < ds::kModelCount; ++m) {
        const auto* finishing = static_cast<const ds::FinishingModelTable*>(table[8].perModel[m]);
        ASSERT_NE(finishing, nullptr);
        EXPECT_EQ(finishing->version, 3u);
        EXPECT_EQ(finishing->size, sizeof(ds::FinishingModelTable));
        for (UINT e : {30u, 31u}) {
            const auto* wm = static_cast<const ds::WatermarkModelParams*>(table[e].perModel[m]);
            ASSERT_NE(wm, nullptr);
            EXPECT_EQ(wm->kind, 6u);
            EXPECT_EQ(wm->size, sizeof(ds::WatermarkModelParams));
            EXPECT_EQ(wm->previewMethod, nullptr);
            // Zero here selects the default limits given in the header, 32 characters and 300
            // points.
            EXPECT_EQ(wm->textLimit, 0u);
            EXPECT_EQ(wm->sizeLimit, 0u);
            ASSERT_NE(wm->iniLocation, nullptr);
            EXPECT_EQ(wm->iniLocation->kind, 1u);
            EXPECT_EQ(wm->iniLocation->value, 1u);
        }
    }
}

TEST(DependentFiles, AddOnModules) {
    // The shipped table: the watermark pair only.
    EXPECT_EQ(dsModelAddOnModuleCount(&ds::kModelRecordA), 1);
    // Entry 7 has a null name in the shipped table, so there is no finishing pair and the module
    // count passed next comes back unchanged.
    EXPECT_FALSE(dsModelHasFinishingPair(&ds::kModelRecordA));
    EXPECT_EQ(dsCountAddOnModulesOf(&ds::kModelRecordA, 1), 1);

    // A table whose entry 7 names a file: two add-on modules, entry 7 first.
    std::array<ds::DependentFileEntry, 32> table{};
    // The shipped table is const, so its entries are copied to make one that can be edited.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = ds::kDependentFiles[i];
    table[7].fileName = u"DORVAXJU.DLL";
    EXPECT_EQ(ds::addOnModuleCount(table.data(), 32), 2);
    // Copying the record keeps its entry count, so only the table pointer has to be changed.
    ds::ModelRecord record = ds::kModelRecordA;
    record.pDependentFiles = table.data();
    EXPECT_TRUE(dsModelHasFinishingPair(&record));
    EXPECT_EQ(dsModelAddOnModuleCount(&record), 2);
    EXPECT_EQ(dsCountAddOnModulesOf(&record, 2), 1);

    // An empty name is no file; tables too short give no modules.
    table[7].fileName = u"";
    EXPECT_EQ(ds::addOnModuleCount(table.data(), 32), 1);
    EXPECT_EQ(ds::addOnModuleCount(table.data(), 0), 0);
    EXPECT_EQ(ds::addOnModuleCount(nullptr, 32), 0);
    // Four entries end before both entry 7 and the first add-on entry: 4 - 30 + 3 - 2 = -25, which
    // must come out as 0.
    EXPECT_EQ(ds::addOnModuleCount(table.data(), 4), 0);
    EXPECT_EQ(dsModelAddOnModuleCount(nullptr), 0);
    EXPECT_EQ(dsModelDependentFileTable(nullptr), nullptr);
}

}  // namespace

#include "model/host_files.h"

namespace {

// The host forms reach the table through the host's model record, while the module count to be
// adjusted comes from the host itself.
TEST(DependentFiles, HostObjectForms) {
    ds::HostObject host{};
    host.pModelRecord = &ds::kModelRecordE;
    host.iModuleCount = 1;
    EXPECT_EQ(dsGetDependentFileCount(&host), 32);
    EXPECT_EQ(dsGetDependentFileTable(&host), ds::kDependentFiles);
    EXPECT_EQ(dsCountAddOnModules(&host), 1);

    std::array<ds::DependentFileEntry, 32> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = ds::kDependentFiles[i];
    table[7].fileName = u"DORVAXJU.DLL";
    ds::ModelRecord record = ds::kModelRecordE;
    record.pDependentFiles = table.data();
    host.pModelRecord = &record;
    host.iModuleCount = 2;
    // The host's 2 modules less one for the finishing pair, now that entry 7 names a file.
    EXPECT_EQ(dsCountAddOnModules(&host), 1);

    EXPECT_EQ(dsGetDependentFileCount(nullptr), 0);
    EXPECT_EQ(dsGetDependentFileTable(nullptr), nullptr);
    EXPECT_EQ(dsCountAddOnModules(nullptr), 0);
}

}  // namespace

// The page list of every model: the five pages, their kinds and numbers,
// and items whose SettingCodes name settings of the settings name table.
#include "buffer/settings_name_table.h"
#include "settings/dialog_triggers.h"
#include "settings/model.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const ds::ModelRecord* const kRecords[] = {&ds::kModelRecordA, &ds::kModelRecordB, &ds::kModelRecordC,
                                           &ds::kModelRecordD, &ds::kModelRecordE, &ds::kModelRecordF,
                                           &ds::kModelRecordG};

struct PageCase {
    LONG templateId;
    DWORD kind;
    LONG number;
    DWORD items;
};

// A SettingCode names a row of the name table: printer rows as 0x4000 |
// offset, DEVMODE rows as 0x8000 | offset.
bool namedSetting(LONG code) {
    for (const ds::SettingsNameRow& row : ds::kSettingsNameTable) {
        if (row.type == ds::kSettingsNameEnd) break;
        const bool printer = (row.type & ds::kPrinterSettingFlag) != 0;
        if (code == LONG((printer ? 0x4000u : 0x8000u) | row.offset)) return true;
    }
    return false;
}

TEST(PageList, EveryModelHasTheFourPreferencePagesAndTheConfigurationPage) {
    const PageCase kPages[] = {{1000, 3, 1, 10}, {2000, 3, 2, 7}, {3000, 3, 3, 11}, {4000, 3, 4, 1}, {5000, 1, 6, 9}};
    for (const ds::ModelRecord* r : kRecords) {
        const ds::PageList* list = r->pPageList;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list, ds::kModelRecordA.pPageList) << "one list for all models";
        ASSERT_EQ(list->pageCount, 5u);
        EXPECT_EQ(list->sheetIconId | list->bitmapId | list->menuId | list->applyCaption | list->singlePage, 0);
        for (size_t i = 0; i < 5; ++i) {
            const uic::PageDescription& p = list->pages[i];
            SCOPED_TRACE(p.templateId);
            EXPECT_EQ(p.templateId, kPages[i].templateId);
            EXPECT_EQ(p.kindFlags, kPages[i].kind);
            EXPECT_EQ(p.pageNumber, kPages[i].number);
            EXPECT_EQ(p.condition, nullptr);
            EXPECT_EQ(p.helpContextId, p.templateId);
            EXPECT_EQ(p.openCounter, -1);
            EXPECT_EQ(p.iconId, 0);
            // The items bound to a setting of the name table, one per control
            // as the template binds it; the model layer's event items and the
            // click counters of the system block's buttons come beside them.
            DWORD bound = 0;
            for (DWORD k = 0; k < p.itemCount; ++k) {
                const uic::ItemDescription& item = p.items[k];
                SCOPED_TRACE(item.controlId);
                if (item.settingWords == 0 || item.typeId == 24) continue;
                ++bound;
                EXPECT_TRUE(namedSetting(item.settingCode));
                EXPECT_EQ(item.controlId / 1000, p.templateId / 1000) << "a control of its own template";
                EXPECT_EQ(item.settingWords, 1);
                EXPECT_EQ(item.disabledValue, -1);
                EXPECT_EQ(item.hiddenValue, -1);
                const bool radio = item.typeId == 4;
                EXPECT_EQ(item.entryCount > 0, radio);
                const auto* entries = static_cast<const uic::EntryPair*>(item.entries);
                for (DWORD e = 0; e < item.entryCount; ++e) EXPECT_EQ(entries[e].condition, uic::kAlways);
            }
            EXPECT_EQ(bound, kPages[i].items);
        }
    }
}

}  // namespace

// The page list of every model: the five pages, their kinds and numbers,
// and items whose SettingCodes name settings of the settings name table.
#include "buffer/settings_name_table.h"
#include "model/host_strings.h"
#include "model/model_rules.h"
#include "settings/dialog_triggers.h"
#include "settings/model.h"
#include "settings/setting_codes.h"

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
    const PageCase kPages[] = {{1000, 3, 1, 11}, {2000, 3, 2, 7}, {3000, 3, 3, 16}, {4000, 3, 4, 1}, {5000, 1, 6, 9}};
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
                // The first page's warning: a hidden combo box over its flag
                // of the system block, no setting of the name table.
                if (item.controlId == 2026) {
                    EXPECT_EQ(item.settingCode, static_cast<LONG>(ds::systemCode("iWarningDiffFirst")));
                    continue;
                }
                ++bound;
                EXPECT_TRUE(namedSetting(item.settingCode));
                EXPECT_EQ(item.controlId / 1000, p.templateId / 1000) << "a control of its own template";
                EXPECT_EQ(item.settingWords, 1);
                // Only the punch box, off while disabled without a punch unit, forces a value.
                EXPECT_EQ(item.disabledValue, item.controlId == 1024 && p.templateId == 1000 ? 0 : -1);
                EXPECT_EQ(item.hiddenValue, -1);
                // Radio groups list their buttons; check boxes and edits none.
                if (item.typeId == 4) {
                    EXPECT_GT(item.entryCount, 0u);
                } else if (item.typeId != 5) {
                    EXPECT_EQ(item.entryCount, 0u);
                }
                const auto* entries = static_cast<const uic::EntryPair*>(item.entries);
                // Offered always, or never (a value the list does not offer
                // keeps its place, so that each entry's place is its value),
                // but for the document style's two-sided and booklet buttons,
                // which need the duplex unit, the staples, which need a unit
                // that staples, the paper sources and output trays, each
                // offered with the unit that feeds or holds it, the media,
                // each offered while the printed sheet takes it, and the punch
                // units, which need the saddle finisher.
                for (DWORD e = 0; e < item.entryCount; ++e) {
                    if (item.controlId == 1006 && e > 0) EXPECT_EQ(entries[e].condition, &ds::rules::kHasDuplexUnit);
                    else if (item.controlId == 5014 && e > 0) EXPECT_EQ(entries[e].condition, &ds::rules::kHasSaddleUnit);
                    else if (item.controlId == 2019 && e > 0) EXPECT_NE(entries[e].condition, nullptr);
                    else if (item.controlId == 1023 && e > 0) EXPECT_NE(entries[e].condition, uic::kAlways);
                    else if (item.controlId == 2017 || item.controlId == 2022) EXPECT_NE(entries[e].condition, nullptr);
                    else EXPECT_TRUE(entries[e].condition == uic::kAlways || entries[e].condition == &ds::rules::kNever) << e;
                }
                if (item.typeId == 5 && item.entryCount > 0) {
                    EXPECT_GE(ds::host_strings::languageOf(entries[0].value), 7006)
                        << "entries are the interface DLL's aliases of the property sheet texts";
                }
            }
            EXPECT_EQ(bound, kPages[i].items);
        }
    }
}

// The paper, finishing and unit items raise the events the model layer
// answers, each on its control; the booklet kind shows with a booklet only.
TEST(PageList, ThePaperFinishingAndUnitItemsRaiseTheirEvents) {
    struct Case {
        LONG templateId, controlId, eventId;
        LONG typeId;
        DWORD entries;
    };
    const Case kCases[] = {
        {1000, 1006, 1014, 4, 4},  {1000, 1010, 1015, 5, 2},  {1000, 1018, 1017, 5, 5},  {1000, 1026, 1020, 24, 0},
        {1000, 1023, 1024, 5, 3},  {1000, 1024, 1025, 7, 0},  {1000, 1028, 1032, 24, 0}, {2000, 2003, 2502, 24, 0},
        {2000, 2005, 2013, 5, 20}, {2000, 2008, 2016, 7, 0},  {2000, 2010, 2018, 5, 20}, {2000, 2012, 2020, 4, 2},
        {2000, 2017, 2023, 5, 8},  {2000, 2019, 2025, 5, 13}, {2000, 300, 2031, 24, 0},  {3000, 300, 3021, 24, 0},
        {3000, 3007, 3033, 7, 0},  {5000, 5003, 5012, 4, 4},  {5000, 5007, 5013, 7, 0},  {5000, 5009, 5015, 4, 3},
        {5000, 5012, 5016, 7, 0},  {5000, 5015, 5017, 7, 0},  {5000, 5014, 5019, 5, 5},  {5000, 300, 5025, 24, 0},
        {5000, 5017, 5026, 7, 0},
    };
    const ds::PageList* list = ds::kModelRecordA.pPageList;
    ASSERT_NE(list, nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.eventId);
        const uic::ItemDescription* found = nullptr;
        for (DWORD i = 0; i < list->pageCount; ++i) {
            const uic::PageDescription& p = list->pages[i];
            if (p.templateId != c.templateId) continue;
            for (DWORD k = 0; k < p.itemCount; ++k)
                if (p.items[k].eventId == c.eventId) found = &p.items[k];
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->controlId, c.controlId);
        EXPECT_EQ(found->typeId, c.typeId);
        EXPECT_EQ(found->entryCount, c.entries);
        // The booklet kind shows with a booklet; the size text's hook, which
        // sits over the paper list, never shows.
        const ds::RuleProgram* const hidden = c.eventId == 2502 ? uic::kAlways : nullptr;
        if (c.eventId == 1015) EXPECT_NE(found->hideCondition, nullptr);
        else EXPECT_EQ(found->hideCondition, hidden);
    }
    // The custom size text beside its hook is hidden but for custom paper.
    const uic::PageDescription& paperPage = list->pages[1];
    bool sizeText = false;
    for (DWORD k = 0; k < paperPage.itemCount; ++k)
        if (paperPage.items[k].controlId == 2004) sizeText = paperPage.items[k].hideCondition != nullptr;
    EXPECT_TRUE(sizeText);
}

}  // namespace

// The output tray, punch unit and memory lists offer one string of the
// language library per value of their setting, in value order.
TEST(PageList, TheTrayPunchAndMemoryListsNameEveryValue) {
    const struct {
        LONG templateId, controlId;
        LONG firstString;
        DWORD count;
    } kLists[] = {{2000, 2022, 7156, 13}, {5000, 5014, 7238, 5}, {5000, 5019, 7246, 8}};
    const ds::PageList* list = ds::kModelRecordA.pPageList;
    ASSERT_NE(list, nullptr);
    for (const auto& c : kLists) {
        SCOPED_TRACE(c.controlId);
        const uic::ItemDescription* found = nullptr;
        for (DWORD i = 0; i < list->pageCount; ++i) {
            const uic::PageDescription& p = list->pages[i];
            for (DWORD k = 0; k < p.itemCount; ++k)
                if (p.templateId == c.templateId && p.items[k].controlId == c.controlId) found = &p.items[k];
        }
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->entryCount, c.count);
        const auto* entries = static_cast<const uic::EntryPair*>(found->entries);
        for (DWORD e = 0; e < c.count; ++e)
            EXPECT_EQ(ds::host_strings::languageOf(entries[e].value), c.firstString + static_cast<LONG>(e));
    }
}

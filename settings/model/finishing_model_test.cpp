/*
 * Pins the shipped finishing table field by field, then checks the user-facing ranges derived from
 * it. The first two tests read kFinishingModelTable directly, while the last goes through
 * finishingChoices, which reaches a table by way of the recorder's per-model entry. A deliberate
 * change to a map or count in the table therefore has to be repeated here, often in both places.
 * The tests share only constant data and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/model_settings.h"
#include "settings/finishing_choices.h"
#include "settings/finishing_model.h"
#include "settings/setting_codes.h"

namespace {

const ds::FinishingModelTable& table() { return ds::kFinishingModelTable; }

// Copying into a vector makes one comparison cover both the length and the contents of a map.
std::vector<DWORD> values(const ds::ValueMap& m) { return std::vector<DWORD>(m.values, m.values + m.count); }

TEST(FinishingModel, HeaderLocatorsAndMaps) {
    // finishingChoices treats a table with another version or size as absent and returns an empty
    // list, so these two values decide whether the table is used at all.
    EXPECT_EQ(table().version, 3u);
    EXPECT_EQ(table().size, sizeof(ds::FinishingModelTable));
    EXPECT_EQ(table().flags, ds::kFinishingHasDuplexUnit);
    EXPECT_EQ(table().pageStartActions, nullptr);
    EXPECT_EQ(table().pageEndActions, nullptr);

    namespace s = ds::setting;
    EXPECT_EQ(table().nupOrderSetting, static_cast<DWORD>(s::iPageLayout));
    EXPECT_EQ(table().layoutSetting, static_cast<DWORD>(s::iJFOption));
    // Booklet and layout share one setting, so the same index reads both maps: 5 gives 6 in the
    // layout map and 0 in the booklet map.
    EXPECT_EQ(table().bookletSetting, static_cast<DWORD>(s::iJFOption));
    EXPECT_EQ(table().borderSetting, static_cast<DWORD>(s::iBorderType));
    EXPECT_EQ(table().printOrderSetting, static_cast<DWORD>(s::iPrnOrder));
    EXPECT_EQ(table().fitPaperSetting, static_cast<DWORD>(s::iMultiPaperInd));
    EXPECT_EQ(table().alignmentSetting, static_cast<DWORD>(s::iScalePosition));
    EXPECT_EQ(table().zoomSetting, static_cast<DWORD>(s::iScaleFactor));
    EXPECT_EQ(table().sizeUnitsSetting, static_cast<DWORD>(s::iSizeUnits));
    EXPECT_EQ(table().pageChangeSetting, static_cast<DWORD>(s::iPageChange));
    EXPECT_EQ(table().posterOverlapSetting, static_cast<DWORD>(s::iPosterOverlap));
    EXPECT_EQ(table().rotationRuleSetting, static_cast<DWORD>(s::iRotationRule));
    EXPECT_EQ(table().nupVariantSetting, 0u);

    EXPECT_EQ(values(table().nupOrderMap), (std::vector<DWORD>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(values(table().layoutModeMap), (std::vector<DWORD>{3, 3, 2, 2, 5, 6, 7, 1}));
    EXPECT_EQ(values(table().printOrderMap), (std::vector<DWORD>{1, 3, 4, 4}));
    EXPECT_EQ(values(table().alignmentMap), (std::vector<DWORD>{17, 18, 20, 33, 34, 36, 65, 66, 68}));
    EXPECT_EQ(values(table().pageChangeMap), (std::vector<DWORD>{0x101, 0x105, 0x102, 0x801, 0x201, 0x401}));
    for (DWORD v : values(table().bookletMap)) EXPECT_EQ(v, 0u);
    EXPECT_EQ(table().nupVariantMap.values, nullptr);
}

TEST(FinishingModel, EntriesAndConditions) {
    // The counts are asserted, not just expected, because the lines after them index the arrays.
    ASSERT_EQ(table().borderCount, 2u);
    EXPECT_EQ(table().borders[0].head.borderCode, 0x0000);
    EXPECT_EQ(table().borders[0].head.word2, 21);
    EXPECT_EQ(table().borders[0].extra, nullptr);
    EXPECT_EQ(table().borders[1].head.borderCode, 0x0101);
    EXPECT_EQ(table().borders[1].head.widthCode, 2);
    EXPECT_EQ(table().borders[1].head.word10, 1);
    ASSERT_NE(table().borders[1].extra, nullptr);
    EXPECT_EQ(table().borders[1].extra[0], 20);
    EXPECT_EQ(table().borders[1].extra[3], 30);

    // No count accompanies the remap list in the table; 0xffff in its first entry marks it as
    // empty.
    EXPECT_EQ(table().paperRemap[0].paper, 0xffff);

    ASSERT_EQ(table().nupGridCount, 4u);
    EXPECT_EQ(table().nupGrid[0].pages, 2u);
    EXPECT_EQ(table().nupGrid[3].pages, 8u);
    EXPECT_EQ(table().nupGrid[3].firstDimension, 2u);

    ASSERT_EQ(table().rotationRuleCount, 1u);
    // Comparing 32 raw bytes pins the layout as well as the values: the row's 3, 2 and 1 must land
    // in words 0, 4 and 7, although it is written with eleven initialisers.
    const DWORD kRule[8] = {3, 0, 0, 0, 2, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(&table().rotationRules[0], kRule, sizeof kRule));

    struct Cond {
        const ds::RuleProgram* rule;
        ds::RuleWord setting;
        ds::RuleWord value;
    };
    namespace s = ds::setting;
    // Each condition is a postfix program of setting, value, equality and end. The operators are
    // spelled as -1 and -10 so that a change in their encoding shows up here, and the count of 4
    // includes the end word.
    for (const Cond& c : {Cond{table().charSubstCondition, s::fEnableCharSubst, 1},
                          Cond{table().faceUpCondition, s::iFaceUpTray, 0},
                          Cond{table().scaleBordersCondition, s::fScaleBorders, 1},
                          Cond{table().rightToLeftCondition, s::fRightToLeft, 1},
                          Cond{table().duplexUnitCondition, s::iDuplexUnit, 1},
                          Cond{table().hiddenPlayerCondition, s::fHideJFPlayer, 1}}) {
        ASSERT_NE(c.rule, nullptr);
        ASSERT_EQ(c.rule->count, 4u);
        EXPECT_EQ(c.rule->words[0], c.setting);
        EXPECT_EQ(c.rule->words[1], c.value);
        EXPECT_EQ(c.rule->words[2], -1);
        EXPECT_EQ(c.rule->words[3], -10);
    }
    EXPECT_EQ(table().embeddingOverride, nullptr);
    ASSERT_NE(table().printerCollatesCondition, nullptr);
    EXPECT_EQ(table().printerCollatesCondition->words[0], 1);
    ASSERT_NE(table().extraFlagCondition, nullptr);
}

}  // namespace

namespace ds {
namespace {

// The choices a user may set outside the property sheets follow the maps
// of the model's table: an index below each map's count.
TEST(FinishingChoices, RangesFollowTheModelsMaps) {
    // The high end is the map's count less one, so eight layout entries give 0 to 7. iMultiImage
    // instead reaches the grid count itself, 4, because 0 already stands for one page a side.
    const std::vector<FinishingChoice> choices = finishingChoices(2);
    struct Expected {
        const char* name;
        DWORD code;
        LONG low, high;
    } expected[] = {
        {"iJFOption", devmodeCode("iJFOption"), 0, 7},        {"iMultiImage", devmodeCode("iMultiImage"), 0, 4},
        {"iPageLayout", devmodeCode("iPageLayout"), 0, 5},    {"iBorderType", devmodeCode("iBorderType"), 0, 1},
        {"iPrnOrder", devmodeCode("iPrnOrder"), 0, 3},        {"iScalePosition", devmodeCode("iScalePosition"), 0, 8},
        {"iScaleFactor", devmodeCode("iScaleFactor"), 50, 400}, {"iPosterOverlap", devmodeCode("iPosterOverlap"), 0, 150},
        {"iJFWatermarkOnLogical", devmodeCode("iJFWatermarkOnLogical"), 0, 1},
    };
    // Entries with a zero code or an empty range are dropped by finishingChoices, so a full count
    // shows that none were lost and keeps the loop within both arrays.
    ASSERT_EQ(choices.size(), std::size(expected));
    for (std::size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(choices[i].name, expected[i].name);
        // Most codes come from the table's setting constants, so this also checks that they agree
        // with the lookup by name.
        EXPECT_EQ(choices[i].code, expected[i].code);
        EXPECT_EQ(choices[i].low, expected[i].low);
        EXPECT_EQ(choices[i].high, expected[i].high);
    }
    EXPECT_EQ(choices[0].high + 1, static_cast<LONG>(kFinishingModelTable.layoutModeMap.count));
    // The two indexes just outside the valid range, which ends at kModelCount - 1.
    EXPECT_TRUE(finishingChoices(-1).empty());
    EXPECT_TRUE(finishingChoices(static_cast<INT>(kModelCount)).empty());
}

}  // namespace
}  // namespace ds

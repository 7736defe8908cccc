/*
 * Checks the model queries against the model record and the capability code, once for each model
 * index from 0 to kModelCount - 1. The fixture builds a host with default settings, and the tests
 * pass the same buffer to the queries and to deviceCapabilities so that both judge the same state.
 * A separate test without a fixture covers the answers to a null host.
 */
#include "settings/model_queries.h"

#include "settings/capabilities.h"
#include "settingstest/devmode_test_support.h"
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cstring>

namespace ds {
namespace {

class ModelQueries : public ::testing::TestWithParam<INT> {
protected:
    // The declaration order matters: settings is copied from host, and b is a view into settings,
    // so each member needs the ones above it to exist first.
    test::DefaultsHost host{GetParam()};
    std::vector<BYTE> settings = host.copy();
    SettingsView b = host.viewOf(settings);
    const ModelRecord& record() { return *host.host().pModelRecord; }
    const HostObject* h() { return &host.host(); }
};

// Each query answers what the model record holds and the capabilities say.
TEST_P(ModelQueries, AnswerTheModelRecord) {
    EXPECT_EQ(dsCountPapers(h(), settings.data()), record().iPaperCount);
    EXPECT_EQ(dsCountOrientations(h(), settings.data()), 2);
    EXPECT_EQ(dsGetPaperRecordSize(h()), record().iPaperRowSize);
    // Starting at -1 shows that the query really wrote the count.
    LONG count = -1;
    EXPECT_EQ(dsGetPaperTable(h(), &count), record().pPapers);
    EXPECT_EQ(count, record().iPaperCount);
    EXPECT_EQ(dsGetResolutionUnit(h()), 300);
    LONG extent[2] = {};
    ASSERT_TRUE(dsGetMinExtent(h(), settings.data(), extent));
    EXPECT_EQ(extent[0], 1162);
    EXPECT_EQ(extent[1], 1748);
    ASSERT_TRUE(dsGetMaxExtent(h(), settings.data(), extent));
    EXPECT_EQ(extent[0], 3508);
    EXPECT_EQ(extent[1], 5100);
    EXPECT_FALSE(dsGetMaxExtent(h(), settings.data(), nullptr));
    EXPECT_GE(dsGetMaxCopies(h(), settings.data()), 1);
}

TEST_P(ModelQueries, BinNamesAndDuplexFollowTheFields) {
    const LONG trays = deviceCapabilities(host.host(), b, DC_BINS, nullptr);
    ASSERT_GT(trays, 0);
    // DC_BINNAMES uses 24 characters a name. The one extra element is a guard: 3 trays give 73
    // elements, and the last must still hold 0xcdcd afterwards.
    std::vector<WCHAR> names(static_cast<std::size_t>(trays) * 24 + 1, 0xcdcd);
    EXPECT_EQ(dsGetBinNames(h(), nullptr, settings.data()), trays);
    EXPECT_EQ(dsGetBinNames(h(), names.data(), settings.data()), trays);
    EXPECT_NE(names[0], 0);
    EXPECT_EQ(names.back(), 0xcdcd) << "nothing past the names";
    // Each later write starts from these saved flags, so a flag removed for one check is back for
    // the next.
    const LONG fields = b.read32(devmodeCode("dmFields"));
    b.write32(devmodeCode("dmFields"), fields & ~LONG(DM_DEFAULTSOURCE));
    EXPECT_EQ(dsGetBinNames(h(), names.data(), settings.data()), -1);
    b.write32(devmodeCode("dmFields"), fields & ~LONG(DM_DUPLEX));
    EXPECT_EQ(dsIsDuplexAvailable(h(), settings.data()), 0);
    b.write32(devmodeCode("dmFields"), fields | DM_DUPLEX);
    // The expected value comes from the capabilities, so the check holds for models with and
    // without duplex.
    EXPECT_EQ(dsIsDuplexAvailable(h(), settings.data()), deviceCapabilities(host.host(), b, DC_DUPLEX, nullptr));
}

TEST(ModelQueriesWithoutHost, AnswerNothing) {
    EXPECT_EQ(dsCountPapers(nullptr, nullptr), 0);
    EXPECT_EQ(dsGetPaperTable(nullptr, nullptr), nullptr);
    EXPECT_EQ(dsGetMaxCopies(nullptr, nullptr), 1);
    EXPECT_EQ(dsGetBinNames(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(dsIsDuplexAvailable(nullptr, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(AllModels, ModelQueries, ::testing::Range(0, static_cast<INT>(kModelCount)));

}  // namespace
}  // namespace ds

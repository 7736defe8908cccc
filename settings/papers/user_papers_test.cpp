/*
 * Runs the user-paper accessors against a fake printer-data store, and the ".upm" path and file
 * reader against a temporary machine root. The accessors share lists cached for the life of the
 * process, so the fixture empties that cache around each of its tests, and a test that changes a
 * value already read must empty it again to see the change. Most tests store records first, let
 * the first accessor call load them, then compare ids, names and blocks with numbers worked out
 * from the test papers.
 */
#include "papers/user_papers.h"
#include "settings/user_paper_record.h"

#include "settings/bytes.h"
#include "settingstest/fake_store.h"
#include "settings/field_layout.h"
#include "settings/paper_readers.h"
#include "settingstest/test_host.h"
#include "settingstest/test_records.h"
#include <win/files.h>
#include <win/handleapi.h>

#include <gtest/gtest.h>

#include <dxtest/root.h>

#include <string>
#include <vector>

namespace ds {
namespace {

using test::FakeStore;
using test::TestHost;

using Paper = test::StoredPaper;

std::vector<BYTE> records(const std::vector<Paper>& papers) { return test::recordsBytes(papers); }
Paper paper(int n, DWORD base = 0) { return test::numberedPaper(n, base); }

class UserPapersTest : public ::testing::Test {
protected:
    // settings is a copy of the defaults at another address, since the accessors refuse the
    // HostObject's own block. It is built from host, so host must stay declared before it.
    UserPapersTest() : host(2), settings(host.defaults(), host.defaults() + host.host().iSettingsSize) {
        // Lists cached by an earlier test in the same process would otherwise answer here.
        dsUpmFreeAll();
    }
    ~UserPapersTest() override { dsUpmFreeAll(); }
    // The records get ids 259, 260 and 261. The third has base index 1 where the others have 0, so
    // a mapped id shows which record was used.
    void store3() { store.setBinary(kUserPaperValue, records({paper(0), paper(1), paper(2, 1)})); }
    const HostObject* h() { return &host.host(); }
    const BYTE* s() { return settings.data(); }

    FakeStore store;
    TestHost host;
    std::vector<BYTE> settings;
};

TEST_F(UserPapersTest, FirstIdFollowsTheLastIdAbove256) {
    EXPECT_EQ(firstUserPaperId(*h()->pModelRecord), 259u);
    ModelRecord plain = *h()->pModelRecord;
    plain.iPaperCount = 11;  // the list up to "Oficio": nothing above 256
    EXPECT_EQ(firstUserPaperId(plain), 257u);
    EXPECT_FALSE(hasCustomPaper(plain));
}

TEST_F(UserPapersTest, StoredRecordsJoinTheModelsPapers) {
    store3();
    ASSERT_TRUE(dsUpmLoad(h(), s(), u"Office", nullptr));
    EXPECT_EQ(store.openCount, 0);
    EXPECT_EQ(dsUpmCount(h(), s(), u"Office"), 3u);
    // The lower-case name finds the list loaded as "Office": printer names compare without case.
    EXPECT_EQ(dsUpmFirstId(h(), s(), u"office"), 259u);
    WCHAR name[64];
    ASSERT_TRUE(dsUpmGetName(h(), s(), u"Office", 1, name, 64));
    EXPECT_EQ(std::u16string(name), u"Paper B");
    // max counts the terminator, so 4 units leave room for three letters and the 0.
    ASSERT_TRUE(dsUpmGetName(h(), s(), u"Office", 1, name, 4));
    EXPECT_EQ(std::u16string(name), u"Pap");
    EXPECT_FALSE(dsUpmGetName(h(), s(), u"Office", 3, name, 64));

    BYTE record[kUserPaperRecordSize];
    ASSERT_TRUE(dsUpmGetRecord(h(), s(), u"Office", 2, record));
    // The id comes from the place in the list: first id 259 + index 2.
    EXPECT_EQ(loadAt<DWORD>(record, upm_layout::kPaperId), 261u);

    // 9 and 258 are below the user range and stay. 259 is record 0 with base index 0, whose model
    // id is 8; 261 is record 2 with base index 1, id 9. 262 is one past the last record and stays
    // too.
    const std::pair<DWORD, DWORD> maps[] = {{9, 9}, {258, 258}, {259, 8}, {261, 9}, {262, 262}};
    for (const auto& [in, out] : maps) EXPECT_EQ(dsUpmMapPaperId(h(), s(), u"Office", in), out) << in;
}

TEST_F(UserPapersTest, SizeBlocksComeInTheModelListsLayout) {
    store3();
    SizeBlock block{};
    ASSERT_TRUE(dsUpmGetBlock(h(), s(), u"Office", 1, &block));
    EXPECT_EQ(block.paperWidth, 2401);
    EXPECT_EQ(block.paperHeight, 3000);
    // Left and right margins come off the width, 2401 - 120 = 2281; top and bottom come off the
    // height, 3000 - 140 = 2860.
    EXPECT_EQ(block.printableWidth, 2401 - 50 - 70);
    EXPECT_EQ(block.printableHeight, 3000 - 60 - 80);
    EXPECT_EQ(block.leftMargin, 50);
    EXPECT_EQ(block.topMargin, 60);
    // Orientation is read from the settings at each call, so the change needs no reload. Landscape
    // swaps the sides, and the margins 50 and 70 now come off the height.
    storeAt<SHORT>(settings.data(), devmodeField("dmOrientation").offset, 2);
    ASSERT_TRUE(dsUpmGetBlock(h(), s(), u"Office", 1, &block));
    EXPECT_EQ(block.paperWidth, 3000);
    EXPECT_EQ(block.printableHeight, 2401 - 50 - 70);
}

// A stored record's margins come from outside: any values give a defined block.
TEST(UserPaperBlocks, ExtremeMarginsWrapAsThirtyTwoBitValues) {
    // The width less the left margin is -4244438268, which does not fit a LONG; modulo 2^32 it is
    // 50529028. The subtraction has to be done unsigned, as signed overflow is undefined.
    StoredPaperBlock stored{-2122219134, 10, 2122219134, 0, 0, 0};
    SizeBlock block = toModelSizeBlock(stored);
    EXPECT_EQ(block.printableWidth, static_cast<LONG>(0u - 2u * 2122219134u));
    EXPECT_EQ(block.printableHeight, 10);
    EXPECT_EQ(block.leftMargin, 2122219134);
}

TEST_F(UserPapersTest, CountsAreBoundedToWholeRecordsAndTheCapacity) {
    std::vector<Paper> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(paper(i));
    // Twenty records stop at the capacity of 16. 190 bytes hold one 188-byte record and two spare
    // bytes, which are dropped; 187 bytes hold none.
    const std::pair<std::vector<BYTE>, DWORD> cases[] = {
        {records(twenty), 16}, {[] { auto r = records({paper(0)}); r.resize(190); return r; }(), 1},
        {std::vector<BYTE>(187), 0}, {std::vector<BYTE>(), 0}};
    for (const auto& [bytes, count] : cases) {
        dsUpmFreeAll();
        store.setBinary(kUserPaperValue, bytes);
        EXPECT_EQ(dsUpmCount(h(), s(), u"Office"), count) << bytes.size();
    }
    dsUpmFreeAll();
    store.values.erase(kUserPaperValue);
    // A missing value is an empty list, not a failed load.
    EXPECT_TRUE(dsUpmLoad(h(), s(), u"Office", nullptr));
    EXPECT_EQ(dsUpmCount(h(), s(), u"Office"), 0u);
}

// A record with a base paper outside the model's list keeps its place: the
// records after it keep the ids that stored settings know them by.
TEST_F(UserPapersTest, RecordsAreCheckedAndTerminated) {
    Paper badBase = paper(1, 20);  // the model has 20 papers: 0-19
    Paper longName = paper(2, 9);
    // All 64 units are filled, so the loader has to give up the last one for the terminator: 63
    // letters remain, and the unit at byte 126 (63 * 2) reads 0.
    longName.name = std::u16string(64, u'x');  // no terminator within the field
    store.setBinary(kUserPaperValue, records({paper(0), badBase, longName}));
    ASSERT_EQ(dsUpmCount(h(), s(), u"Office"), 3u);
    WCHAR name[80] = {u'?', 0};
    BYTE record[kUserPaperRecordSize] = {};
    // The -7 values show that a refused call leaves the destination untouched.
    SizeBlock block{-7, -7, -7, -7, -7, -7};
    EXPECT_FALSE(dsUpmGetName(h(), s(), u"Office", 1, name, 80));
    EXPECT_FALSE(dsUpmGetRecord(h(), s(), u"Office", 1, record));
    EXPECT_FALSE(dsUpmGetBlock(h(), s(), u"Office", 1, &block));
    EXPECT_EQ(block.paperWidth, -7);
    EXPECT_EQ(dsUpmMapPaperId(h(), s(), u"Office", 260), 260u) << "no paper to map to";

    ASSERT_TRUE(dsUpmGetName(h(), s(), u"Office", 2, name, 80));
    EXPECT_EQ(std::u16string(name), std::u16string(63, u'x'));
    ASSERT_TRUE(dsUpmGetRecord(h(), s(), u"Office", 2, record));
    EXPECT_EQ(loadAt<WCHAR>(record, 126), 0);
    EXPECT_EQ(loadAt<DWORD>(record, upm_layout::kPaperId), 261u);
    ASSERT_TRUE(dsUpmGetBlock(h(), s(), u"Office", 2, &block));
    EXPECT_EQ(block.paperWidth, 2402);
    ASSERT_TRUE(dsUpmGetBlock(h(), s(), u"Office", 0, &block));
    EXPECT_EQ(block.paperWidth, 2400);
    EXPECT_EQ(dsUpmMapPaperId(h(), s(), u"Office", 259), 8u);
    EXPECT_EQ(dsUpmMapPaperId(h(), s(), u"Office", 261), 6u);  // "Factura", index 9
}

TEST_F(UserPapersTest, DefaultsAreRefusedAndCreateNoState) {
    store3();
    // The address decides, not the content: s() holds the same bytes and is accepted below.
    EXPECT_FALSE(dsUpmLoad(h(), host.defaults(), u"Office", nullptr));
    EXPECT_EQ(dsUpmCount(h(), host.defaults(), u"Office"), 0u);
    EXPECT_EQ(dsUpmFirstId(h(), host.defaults(), u"Office"), 257u);
    // The refused calls must not have left an empty list under "Office", or this would count 0.
    EXPECT_EQ(dsUpmCount(h(), s(), u"Office"), 3u);
    EXPECT_EQ(dsUpmCount(nullptr, s(), u"Office"), 0u);
    EXPECT_EQ(dsUpmCount(h(), s(), nullptr), 0u);
}

TEST_F(UserPapersTest, EachPrinterKeepsItsOwnPapers) {
    store3();
    store.lobbyValues[kUserPaperValue] = {REG_BINARY, records({paper(5)})};
    EXPECT_EQ(dsUpmCount(h(), s(), u"Office"), 3u);
    EXPECT_EQ(dsUpmCount(h(), s(), u"Lobby"), 1u);
    WCHAR name[64];
    ASSERT_TRUE(dsUpmGetName(h(), s(), u"Lobby", 0, name, 64));
    EXPECT_EQ(std::u16string(name), u"Paper F");
    // Office was read above, so its cached three records win over the new single one.
    store.setBinary(kUserPaperValue, records({paper(0)}));
    EXPECT_EQ(dsUpmCount(h(), s(), u"Office"), 3u) << "read once per process";
    EXPECT_EQ(dsUpmCount(h(), s(), u"Nowhere"), 0u);
}

TEST(UserPaperFile, PathAndRecords) {
    dxtest::MachineRoot root;
    WCHAR path[MAX_PATH];
    // Both kinds of slash become underscores, which keeps the file in its directory whatever the
    // base name holds. The ten units compared are the last separator and "a_b_c.upm".
    ASSERT_TRUE(dsUpmFilePath(path, MAX_PATH, u"a/b\\c"));
    const std::u16string p(path);
    ASSERT_GE(p.size(), 10u);
    EXPECT_EQ(p.substr(p.size() - 10), u"\\a_b_c.upm");
    EXPECT_FALSE(dsUpmFilePath(path, 5, u"PAPERDEF"));

    // 16 is the most records to take and 20 the model's paper count that base indexes are checked
    // against. No file exists yet, which reads as an empty list.
    std::optional<UserPaperList> none = readUserPaperFile(p, 16, 20);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    std::vector<Paper> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(paper(i));
    const std::vector<BYTE> bytes = records(twenty);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    // The file was opened without sharing, so it must be closed before the reader can open it.
    CloseHandle(file);
    std::optional<UserPaperList> read = readUserPaperFile(p, 16, 20);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 16u);
    ASSERT_TRUE((*read)[15]);
    EXPECT_EQ((*read)[15]->name, u"Paper P");
    // With a higher limit the same file gives all 20, so the 16 above came from the argument and
    // not from the file.
    EXPECT_EQ(readUserPaperFile(p, kMaxStoredUserPapers, 20)->size(), 20u);
}

}  // namespace
}  // namespace ds

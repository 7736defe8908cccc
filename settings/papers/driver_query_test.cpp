/*
 * Checks the driver query and the paper record lookup against a fake printer data store. The
 * parameterised suite runs each case twice, once with the caching reader and once with the reader
 * that goes to the store on every call, since both must give the same answers apart from how many
 * records they show. A test stores records, builds a PrinterCall that names the printer and
 * carries its handle, then asks through dsDriverQuery or dsGetPaperRecord. The chosen reader and
 * the cache are process-wide, so the fixture resets both around each test. Two plain tests at the
 * end set the reader themselves.
 */
#include "papers/driver_query.h"

#include <dx/handles.h>
#include "papers/user_papers.h"
#include "settings/bytes.h"
#include "settingstest/fake_store.h"
#include "settings/field_layout.h"
#include "settings/model_services.h"
#include "settings/paper_readers.h"
#include "settingstest/test_host.h"
#include "settingstest/test_records.h"
#include "settings/user_paper_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace ds {
namespace {

using test::FakeStore;
using test::numberedPaper;
using test::recordsBytes;
using test::StoredPaper;
using test::TestHost;

constexpr LONG kModelPapers = 20;
// No expected block holds -7, so a destination that still equals this was not written.
constexpr SizeBlock kUntouched{-7, -7, -7, -7, -7, -7};

struct Half {
    const char* name;
    UserPaperReader reader;
    // How many of twenty stored records this reader shows; the caching one stops at its capacity.
    DWORD visibleOfTwenty;
};
const Half kHalves[] = {{"interface", cachedUserPapers, kUserPaperCapacity}, {"rendering", freshUserPapers, 20}};

// One printer's call: its settings (hPrinter set) and the scope that names it.
class PrinterCall {
public:
    // The settings are a private copy of the host's defaults. The copy matters because both
    // readers refuse the defaults buffer itself.
    PrinterCall(TestHost& host, LPCWSTR name, HANDLE printer)
        : settings_(host.defaults(), host.defaults() + host.host().iSettingsSize),
          scope_(host.host(), name, settings_.data()) {
        // The rendering reader takes its printer from this field, while the interface reader goes
        // by the name in the scope.
        const DWORD at = host.host().iSystemBlockOffset + systemField("hPrinter").offset;
        storeAt<DWORD>(settings_.data(), at, dx::handleToSlot(printer));
    }
    BYTE* settings() { return settings_.data(); }
    void setPaper(WORD id, SHORT orientation) {
        storeAt<WORD>(settings(), devmodeField("dmPaperSize").offset, id);
        storeAt<SHORT>(settings(), devmodeField("dmOrientation").offset, orientation);
    }
    void setPaperIndex(LONG index) { storeAt<LONG>(settings(), devmodeField("iPaperSize").offset, index); }

private:
    // Must stay declared before scope_: members are built in this order, and the scope is given a
    // pointer into this vector.
    std::vector<BYTE> settings_;
    PrinterScope scope_;
};

class DriverQueryTest : public ::testing::TestWithParam<Half> {
protected:
    DriverQueryTest() : host(2) {
        // Papers cached by an earlier test under the same model and printer name would otherwise
        // be served here in place of this test's records.
        dsUpmFreeAll();
        setUserPaperReader(GetParam().reader);
    }
    ~DriverQueryTest() override {
        setUserPaperReader(nullptr);
        dsUpmFreeAll();
    }
    HostObject* h() { return &host.host(); }
    void storeOffice(const std::vector<StoredPaper>& papers) { store.setBinary(kUserPaperValue, recordsBytes(papers)); }

    LONG askBlock(PrinterCall& call, SizeBlock& out) {
        // The settings travel inside the block while the settings argument stays null, so the
        // answer shows that the block's own pointer is used.
        UserPaperBlockQuery q{call.settings(), &out};
        return dsDriverQuery(h(), nullptr, nullptr, kQueryUserPaperBlock, &q, 0);
    }
    LONG askRecord(PrinterCall& call, LONG index, PaperRow& row) {
        UserPaperRecordQuery q{call.settings(), index, &row};
        return dsDriverQuery(h(), nullptr, nullptr, kQueryUserPaperRecord, &q, 0);
    }

    FakeStore store;
    TestHost host;
};

void expectBlock(const SizeBlock& b, const SizeBlock& expected, const std::string& what) {
    EXPECT_EQ(b.paperWidth, expected.paperWidth) << what;
    EXPECT_EQ(b.paperHeight, expected.paperHeight) << what;
    EXPECT_EQ(b.printableWidth, expected.printableWidth) << what;
    EXPECT_EQ(b.printableHeight, expected.printableHeight) << what;
    EXPECT_EQ(b.leftMargin, expected.leftMargin) << what;
    EXPECT_EQ(b.topMargin, expected.topMargin) << what;
}

// Paper n's blocks in the model list's layout.
SizeBlock portraitOf(int n) { return {2400 + n, 3000, 2400 + n - 50 - 70, 3000 - 60 - 80, 50, 60}; }
// Width and height change places, and so do the margins. Paper 1 is 2401 x 3000 upright with 2281
// x 2860 printable and margins 50 and 60; turned, it is 3000 x 2401 with 2860 x 2281 printable and
// margins 60 and 50.
SizeBlock landscapeOf(int n) { return {3000, 2400 + n, 3000 - 60 - 80, 2400 + n - 50 - 70, 60, 50}; }

TEST_P(DriverQueryTest, KindTwoAnswersUserPaperIdsWithTheOrientationsBlock) {
    storeOffice({numberedPaper(0), numberedPaper(1), numberedPaper(2)});
    PrinterCall office(host, u"Office", store.handle);
    struct Case {
        WORD id;
        SHORT orientation;
        LONG answer;
        SizeBlock expected;
    };
    // Three records take the ids 259 to 261. Orientation 0 gives the portrait block because only 2
    // selects landscape. Ids 258, 9 and 256 lie below the first user id and 262 lies past the last
    // record, so these four answer 0 and leave the output alone.
    const Case cases[] = {{259, 1, 1, portraitOf(0)}, {260, 2, 1, landscapeOf(1)}, {261, 1, 1, portraitOf(2)},
                          {261, 0, 1, portraitOf(2)},  {258, 1, 0, kUntouched},   {9, 1, 0, kUntouched},
                          {262, 1, 0, kUntouched},     {256, 2, 0, kUntouched}};
    for (const Case& c : cases) {
        office.setPaper(c.id, c.orientation);
        SizeBlock out = kUntouched;
        EXPECT_EQ(askBlock(office, out), c.answer) << c.id;
        expectBlock(out, c.expected, std::to_string(c.id));
    }
}

// A bad record in the middle names no paper; the one after it keeps its id.
TEST_P(DriverQueryTest, ABadRecordLeavesTheOtherIdsInPlace) {
    storeOffice({numberedPaper(0), numberedPaper(1, 20), numberedPaper(2)});
    PrinterCall office(host, u"Office", store.handle);
    // The refused record still fills its place in the list, so 260 answers 0 and 261 goes on
    // naming the third record, 2402 wide.
    for (const auto& [id, answer, width] : {std::tuple{259, 1, 2400}, {260, 0, -7}, {261, 1, 2402}}) {
        office.setPaper(static_cast<WORD>(id), 1);
        SizeBlock out = kUntouched;
        EXPECT_EQ(askBlock(office, out), answer) << id;
        EXPECT_EQ(out.paperWidth, width) << id;
    }
    // The same gap seen by list index: 20 and 22 answer, and for 21 the row keeps the id 5 it was
    // given.
    for (const auto& [index, answer, id] :
         {std::tuple{kModelPapers, 1, 259u}, {kModelPapers + 1, 0, 5u}, {kModelPapers + 2, 1, 261u}}) {
        SizeBlock portrait = kUntouched, landscape = kUntouched;
        PaperRow row{5, 6, &portrait, &landscape, 7, nullptr, nullptr};
        EXPECT_EQ(askRecord(office, index, row), answer) << index;
        EXPECT_EQ(row.paperId, id) << index;
    }
}

TEST_P(DriverQueryTest, KindSixDescribesAUserPaperIndex) {
    StoredPaper envelope = numberedPaper(1);
    envelope.envelope = 1;
    envelope.unit = 1;
    StoredPaper inch = numberedPaper(2);
    inch.unit = 2;
    storeOffice({numberedPaper(0), envelope, inch});
    PrinterCall office(host, u"Office", store.handle);
    struct Case {
        LONG index;
        DWORD id;
        DWORD flags;
    };
    // The flags join the envelope byte and the unit byte: 0 when neither is set, 1 | 1 << 8 =
    // 0x101 for the metric envelope, 2 << 8 = 0x200 for the inch paper.
    for (const Case& c : {Case{kModelPapers, 259, 0}, {kModelPapers + 1, 260, kPaperEnvelope | kPaperMetric},
                          {kModelPapers + 2, 261, kPaperInch}}) {
        SizeBlock portrait = kUntouched, landscape = kUntouched;
        // Just a non-null address that is not followed; it shows that the query clears both rule
        // pointers.
        const RuleProgram* rule = reinterpret_cast<const RuleProgram*>(&portrait);
        PaperRow row{0, 77, &portrait, &landscape, 0xff, rule, rule};
        ASSERT_EQ(askRecord(office, c.index, row), 1) << c.index;
        EXPECT_EQ(row.paperId, c.id);
        EXPECT_EQ(row.nameStringId, 0u);
        EXPECT_EQ(row.flags, c.flags) << c.index;
        EXPECT_EQ(row.secondCondition, nullptr);
        EXPECT_EQ(row.availability, nullptr);
        EXPECT_EQ(row.portrait, &portrait);
        expectBlock(portrait, portraitOf(static_cast<int>(c.index - kModelPapers)), "portrait");
        expectBlock(landscape, landscapeOf(static_cast<int>(c.index - kModelPapers)), "landscape");
    }
    // Index 19 is the last model paper and 23 the first past the three user papers. The extremes
    // check that neither a negative place nor a very large one reaches the list.
    for (LONG outside : {LONG{-1}, LONG{0}, kModelPapers - 1, kModelPapers + 3, LONG{0x7fffffff}}) {
        SizeBlock portrait = kUntouched, landscape = kUntouched;
        PaperRow row{5, 6, &portrait, &landscape, 7, nullptr, nullptr};
        EXPECT_EQ(askRecord(office, outside, row), 0) << outside;
        EXPECT_EQ(row.paperId, 5u);
        EXPECT_EQ(row.flags, 7u);
        expectBlock(portrait, kUntouched, "portrait");
    }
    // A row without size blocks has nowhere to put the sizes, so the query must refuse it and not
    // write through null.
    PaperRow unwired{};
    EXPECT_EQ(askRecord(office, kModelPapers, unwired), 0);
}

TEST_P(DriverQueryTest, EveryOtherKindAnswersZero) {
    storeOffice({numberedPaper(0)});
    PrinterCall office(host, u"Office", store.handle);
    office.setPaper(259, 1);
    SizeBlock out = kUntouched;
    // The block and the paper id are valid for kind 2, so a 0 in the loop can only come from the
    // kind.
    UserPaperBlockQuery q{office.settings(), &out};
    for (LONG kind : {0, 1, 3, 5, 7, 25, 38, 40, 41, 60})
        EXPECT_EQ(dsDriverQuery(h(), nullptr, office.settings(), kind, &q, 0), 0) << kind;
    expectBlock(out, kUntouched, "untouched");
    // A null host and a null block are refused at the entry point, before the kind is looked at.
    EXPECT_EQ(dsDriverQuery(nullptr, nullptr, office.settings(), kQueryUserPaperBlock, &q, 0), 0);
    EXPECT_EQ(dsDriverQuery(h(), nullptr, office.settings(), kQueryUserPaperBlock, nullptr, 0), 0);
    // A block without settings takes the settings argument.
    UserPaperBlockQuery bare{nullptr, &out};
    EXPECT_EQ(dsDriverQuery(h(), nullptr, office.settings(), kQueryUserPaperBlock, &bare, 0), 1);
}

TEST_P(DriverQueryTest, TwentyStoredRecordsAreSeenAsEachHalfReadsThem) {
    std::vector<StoredPaper> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(numberedPaper(i));
    storeOffice(twenty);
    PrinterCall office(host, u"Office", store.handle);
    // Twenty records are more than the interface half may show. The last visible place must answer
    // and the one after it must not; for the rendering half these are index 39, with id 278, and
    // index 40.
    const LONG visible = static_cast<LONG>(GetParam().visibleOfTwenty);
    SizeBlock portrait, landscape;
    PaperRow row{0, 0, &portrait, &landscape, 0, nullptr, nullptr};
    EXPECT_EQ(askRecord(office, kModelPapers + visible - 1, row), 1);
    EXPECT_EQ(row.paperId, 259u + static_cast<DWORD>(visible) - 1);
    EXPECT_EQ(askRecord(office, kModelPapers + visible, row), 0);
}

TEST_P(DriverQueryTest, TwoPrintersOfOneModelKeepTheirOwnPapers) {
    storeOffice({numberedPaper(0), numberedPaper(1)});
    // Both printers share one host and so one model index; only the name in the cache key, or the
    // handle in the settings, tells their papers apart.
    store.lobbyValues[kUserPaperValue] = {REG_BINARY, recordsBytes({numberedPaper(5)})};
    struct Case {
        LPCWSTR printer;
        WORD id;
        LONG answer;
        LONG width;
    };
    // One call after the other, as the entry points take them.
    for (const Case& c : {Case{u"Lobby", 259, 1, 2405}, {u"Office", 259, 1, 2400}, {u"Lobby", 260, 0, -7},
                          {u"Office", 260, 1, 2401}}) {
        // A new PrinterCall for each case ends the previous scope before the next printer is
        // named.
        PrinterCall call(host, c.printer, c.printer == std::u16string_view(u"Lobby") ? store.lobby : store.handle);
        call.setPaper(c.id, 1);
        SizeBlock out = kUntouched;
        EXPECT_EQ(askBlock(call, out), c.answer) << c.id;
        EXPECT_EQ(out.paperWidth, c.width) << c.id;
    }
}

TEST_P(DriverQueryTest, PaperRecordIsTheModelRowOrTheUserPapersDescription) {
    storeOffice({numberedPaper(0), numberedPaper(1)});
    PrinterCall office(host, u"Office", store.handle);
    PaperRecordScratch scratch;
    const ModelRecord& model = *h()->pModelRecord;
    for (LONG index : {LONG{0}, LONG{7}, kModelPapers - 1}) {
        office.setPaperIndex(index);
        // Compares addresses, not contents: a model paper has to come back as the model's own row
        // and not as a copy in the scratch.
        EXPECT_EQ(dsGetPaperRecord(h(), office.settings(), &scratch), &model.pPapers[index]) << index;
    }
    office.setPaperIndex(kModelPapers + 1);
    const PaperRow* user = dsGetPaperRecord(h(), office.settings(), &scratch);
    ASSERT_EQ(user, &scratch.row);
    EXPECT_EQ(user->paperId, 260u);
    // The row's pointers must lead into the caller's scratch, which is what keeps them valid after
    // the call returns.
    ASSERT_EQ(user->landscape, &scratch.landscape);
    expectBlock(*user->landscape, landscapeOf(1), "landscape");
    // Two papers are stored, so the list ends at index 21 and 22 finds nothing.
    for (LONG none : {LONG{-1}, kModelPapers + 2}) {
        office.setPaperIndex(none);
        EXPECT_EQ(dsGetPaperRecord(h(), office.settings(), &scratch), nullptr) << none;
    }
    // This index does name a stored paper; null comes back only because there is no scratch to
    // describe it in.
    office.setPaperIndex(kModelPapers);
    EXPECT_EQ(dsGetPaperRecord(h(), office.settings(), nullptr), nullptr);
}

// The half's name becomes the test's suffix, so a failure tells which reader was in use.
INSTANTIATE_TEST_SUITE_P(BothHalves, DriverQueryTest, ::testing::ValuesIn(kHalves),
                         [](const ::testing::TestParamInfo<Half>& info) { return std::string(info.param.name); });

TEST(DriverQueryReader, NoReaderMeansNoUserPapers) {
    FakeStore store;
    TestHost host(2);
    // A valid record is in the store, so the 0 below is due to the missing reader alone.
    store.setBinary(kUserPaperValue, recordsBytes({numberedPaper(0)}));
    setUserPaperReader(nullptr);
    PrinterCall office(host, u"Office", store.handle);
    office.setPaper(259, 1);
    SizeBlock out = kUntouched;
    UserPaperBlockQuery q{office.settings(), &out};
    EXPECT_EQ(dsDriverQuery(&host.host(), nullptr, nullptr, kQueryUserPaperBlock, &q, 0), 0);
}

TEST(DriverQueryReader, TheRenderingHalfReadsAfreshAndRefusesOversizedValues) {
    FakeStore store;
    TestHost host(2);
    setUserPaperReader(freshUserPapers);
    store.setBinary(kUserPaperValue, recordsBytes({numberedPaper(0)}));
    PrinterCall office(host, u"Office", store.handle);
    office.setPaper(259, 1);
    SizeBlock out{};
    UserPaperBlockQuery q{office.settings(), &out};
    ASSERT_EQ(dsDriverQuery(&host.host(), nullptr, nullptr, kQueryUserPaperBlock, &q, 0), 1);
    // The store changes with no dsUpmFreeAll in between; a width of 2403, from paper 3, proves
    // that the second query did not reuse the first reading.
    store.setBinary(kUserPaperValue, recordsBytes({numberedPaper(3)}));
    ASSERT_EQ(dsDriverQuery(&host.host(), nullptr, nullptr, kQueryUserPaperBlock, &q, 0), 1);
    EXPECT_EQ(out.paperWidth, 2403);
    // One record more than the limit makes the whole value refused, not cut down to the part that
    // would fit.
    store.setBinary(kUserPaperValue, std::vector<BYTE>((kMaxStoredUserPapers + 1) * kUserPaperRecordSize));
    EXPECT_EQ(dsDriverQuery(&host.host(), nullptr, nullptr, kQueryUserPaperBlock, &q, 0), 0);
    PrinterCall closed(host, u"Office", nullptr);  // no hPrinter: no printer to read
    closed.setPaper(259, 1);
    UserPaperBlockQuery none{closed.settings(), &out};
    EXPECT_EQ(dsDriverQuery(&host.host(), nullptr, nullptr, kQueryUserPaperBlock, &none, 0), 0);
    // These tests have no fixture to undo the choice, so the global reader is put back by hand.
    setUserPaperReader(nullptr);
}

}  // namespace
}  // namespace ds

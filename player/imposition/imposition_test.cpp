// The sides a job prints, in order, from its page directory and settings.
#include "imposition/imposition_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace player;
using namespace player_test;
namespace cfg = journal::cfg;

// The setters return the object itself, so a chain such as Settings{}.nup(2, 2).repeat(3) changes
// one temporary, which the row then copies.
struct Settings {
    ImpositionSettings s;
    Settings& flag(WORD f) { s.config.setFlag(f, true); return *this; }
    Settings& word(DWORD offset, WORD value) { s.config.setWord(offset, value); return *this; }
    Settings& nup(WORD columns, WORD rows) { return flag(journal::kFlagNup).word(cfg::kGridFirst, columns).word(cfg::kGridSecond, rows); }
    // A signature of 0 puts the whole job in one booklet: five pages are rounded up to eight
    // places on four sides. With 8, as in the ten-page row, page 9 starts the next one.
    Settings& booklet(WORD signature = 0) { return word(cfg::kBooklet, 1).word(cfg::kBookletSignature, signature); }
    // The count is a single byte of the settings block, so it is written directly; setWord would
    // also change the byte next to it.
    Settings& held(BYTE pages) { s.config.bytes[cfg::kInstructionPages] = pages; return *this; }
    Settings& repeat(WORD count) { s.repeatCount = count; return *this; }
    Settings& sets(DWORD count) { s.setCount = count; return *this; }
};

struct Selection {
    DWORD referred = 0;
    std::vector<DWORD> entries;
};

struct Row {
    const char* name;
    Settings settings;
    std::vector<TestPage> pages;
    SHORT duplex;
    const char* expected;  // nullptr: the journal is refused
    Selection selection{};
};

constexpr SHORT kSimplex = 1, kDuplex = 2;
constexpr SHORT kA4 = 9, kA3 = 8;

std::vector<TestPage> withCopies(std::size_t count, SHORT copies) {
    std::vector<TestPage> pages(count);
    for (TestPage& p : pages) p.copies = copies;
    return pages;
}

// Apart from the size these are the defaults of TestPage, so a DEVMODE record appears just where
// the size changes: A4, A4, A3, A3, A3 gives one, before page 3.
std::vector<TestPage> papers(std::initializer_list<SHORT> sizes) {
    std::vector<TestPage> pages;
    for (SHORT size : sizes) pages.push_back({size, 1, 7, 1});
    return pages;
}

class ImpositionTable : public ::testing::TestWithParam<Row> {};

TEST_P(ImpositionTable, GivesTheSidesInOrder) {
    const Row& row = GetParam();
    const TestJournal journal = testJournal(row.pages, row.duplex);
    FakeHost host(journal);
    host.selectionReferred = row.selection.referred;
    host.selection = row.selection.entries;
    PageTable table;
    // Ordering runs only on a table that was built. A refusal may come from either step, and a row
    // without expected text accepts both.
    const bool built = jpBuildPageTable(table, row.settings.s, journal.start, journal.directory, journal.directoryOffset,
                                        journal.pageCount) &&
                       jpOrderSides(table, row.settings.s, host);
    if (row.expected == nullptr) {
        EXPECT_FALSE(built);
        return;
    }
    ASSERT_TRUE(built);
    EXPECT_EQ(describe(table), row.expected);
}

// In TwoSetsInDuplex five pages and a blank back make 6 job sides on three sheets, and two sets
// print 12, each sheet followed by its repeat. In ThreeHeldPagesInDuplex the first three pages
// become instruction sides with a blank of their own; pages 4 and 5 are then numbered 1 and 2, and
// just these count as job sides, 2 of 6. In PageSelectionTwoTwoZero the second 2 is a copy and the
// 0 a blank side.
const Row kRows[] = {
    {"FourUpOfFivePages", Settings{}.nup(2, 2), plainPages(5), kSimplex, "(1,2,3,4) (5) = 2/2"},
    {"FourUpOfFivePagesWithBreaks", Settings{}.nup(2, 2).word(cfg::kPageChange, 0x0002), plainPages(5), kSimplex,
     "(1,2,3,4) (5,_,_,_) = 2/2"},
    {"FourUpBreaksOnAPaperChange", Settings{}.nup(2, 2).word(cfg::kPageChange, 0x0002),
     papers({kA4, kA4, kA3, kA3, kA3}), kSimplex, "(1,2,_,_) (3,4,5,_) = 2/2"},
    {"FourUpIgnoresAPaperChangeWithoutTheFlag", Settings{}.nup(2, 2).word(cfg::kPageChange, 0x0400),
     papers({kA4, kA4, kA3, kA3, kA3}), kSimplex, "(1,2,3,4) (5,_,_,_) = 2/2"},
    {"BookletOfFivePages", Settings{}.booklet(), plainPages(5), kDuplex, "(_,1) (2,_) (_,3) (4,5) = 4/4"},
    {"BookletOfTenPagesInSignaturesOfEight", Settings{}.booklet(8).flag(journal::kFlagFillSignatures), plainPages(10),
     kDuplex, "(8,1) (2,7) (6,3) (4,5) (_,9) (10,_) (_,_)B (_,_)B = 8/8"},
    {"BookletRightToLeft", Settings{}.booklet().flag(journal::kFlagRightToLeft), plainPages(5), kDuplex,
     "(1,_) (_,2) (3,_) (5,4) = 4/4"},
    {"RepeatThree", Settings{}.repeat(3), plainPages(2), kSimplex, "(1) (1) (1) (2) (2) (2) = 6/6"},
    {"TwoSetsInDuplex", Settings{}.sets(2), plainPages(5), kDuplex,
     "(1) (2) (1)Cs1 (2)Cs1 (3) (4) (3)Cs1 (4)Cs1 (5) ()B (5)Cs1 ()BCs1 = 12/6"},
    {"CollatedCopiesTwo", Settings{}.flag(journal::kFlagCollate), withCopies(3, 2), kSimplex,
     "(1) (2) (3) (1)Cc1 (2)Cc1 (3)Cc1 = 6/3"},
    {"CollatedCopiesBelowOnePrintOnce", Settings{}.flag(journal::kFlagCollate), withCopies(2, -3), kSimplex,
     "(1) (2) = 2/2"},
    {"ManualDuplexOfFiveSides", Settings{}.flag(journal::kFlagManualDuplex), plainPages(5), kSimplex,
     "(1) (3) (5) (2)P (4) = 5/5"},
    {"ManualDuplexBacksReversed", Settings{}.flag(journal::kFlagManualDuplex).flag(journal::kFlagFaceUp),
     plainPages(5), kSimplex, "(1) (3) (5) (4)P (2) = 5/5"},
    {"ThreeDuplexSidesGetABlankFourth", Settings{}, plainPages(3), kDuplex, "(1) (2) (3) ()B = 4/4"},
    {"ThreeDuplexSidesDropTheTrailingBlank", Settings{}.flag(journal::kFlagExtra), plainPages(3), kDuplex,
     "(1) (2) (3) = 3/3"},
    {"OneDuplexSideIsNotPadded", Settings{}, plainPages(1), kDuplex, "(1) = 1/1"},
    {"PageSelectionTwoTwoZero", Settings{}.word(cfg::kPrintOrder, 4), plainPages(3), kSimplex,
     "(2) (2)C ()B = 3/3", {3, {2, 2, 0}}},
    {"PageSelectionBeyondTheSidesHeldIsBlank", Settings{}.word(cfg::kPrintOrder, 4), plainPages(2), kSimplex,
     "(1) ()B ()B = 3/3", {9, {1, 3, 9}}},
    {"PageSelectionOddInDuplexIsPadded", Settings{}.word(cfg::kPrintOrder, 4), plainPages(4), kDuplex,
     "(3) (1) (4) ()B = 4/4", {4, {3, 1, 4}}},
    {"PageSelectionOfNothingKeepsTheOrder", Settings{}.word(cfg::kPrintOrder, 4), plainPages(2), kSimplex,
     "(1) (2) = 2/2", {2, {}}},
    {"ReverseBySheets", Settings{}.word(cfg::kPrintOrder, 2), plainPages(4), kDuplex, "(3) (4) (1) (2) = 4/4"},
    {"ReverseBySides", Settings{}.word(cfg::kPrintOrder, 3), plainPages(4), kDuplex, "(4) (3) (2) (1) = 4/4"},
    {"TwoHeldPagesInDuplex", Settings{}.held(2), plainPages(4), kDuplex, "(h)I (h)I (1) (2) = 4/2"},
    {"ThreeHeldPagesInDuplex", Settings{}.held(3), plainPages(5), kDuplex, "(h)I (h)I (h)I ()BI (1) (2) = 6/2"},
    {"ThreeHeldPagesInManualDuplex", Settings{}.held(3).flag(journal::kFlagManualDuplex), plainPages(5), kDuplex,
     "(h)I (h)I (h)I (1) (2)P = 5/2"},
    {"DuplexBreakOnAPaperChange", Settings{}.word(cfg::kPageChange, 0x0004), papers({kA4, kA3, kA3}), kDuplex,
     "(1) ()B (2) (3) = 4/4"},
    {"HeldPagesBeyondTheJob", Settings{}.held(4), plainPages(3), kSimplex, nullptr},
    {"SignatureOfTwo", Settings{}.booklet(2), plainPages(5), kDuplex, nullptr},
    {"SignatureOfSix", Settings{}.booklet(6).flag(journal::kFlagFillSignatures), plainPages(5), kDuplex, nullptr},
    {"EmptyGrid", Settings{}.nup(0, 2), plainPages(5), kSimplex, nullptr},
    {"OverflowingRepeat", Settings{}.repeat(60000), plainPages(2), kSimplex, nullptr},
    {"OverflowingSets", Settings{}.sets(40000), plainPages(3), kSimplex, nullptr},
};

// The row's name becomes part of the test name, so gtest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ImpositionTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Stops before the ordering step. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value, so after a failure the caller still gets a table.
PageTable built(const TestJournal& journal, const Settings& settings = {}) {
    PageTable table;
    EXPECT_TRUE(jpBuildPageTable(table, settings.s, journal.start, journal.directory, journal.directoryOffset,
                                 journal.pageCount));
    return table;
}

// Takes the directory and page count apart from the journal, so a test can pass a cut, longer or
// altered directory with the same header and offset.
bool builds(const TestJournal& journal, std::span<const BYTE> directory, DWORD pageCount) {
    PageTable table;
    return jpBuildPageTable(table, Settings{}.s, journal.start, directory, journal.directoryOffset, pageCount);
}

// Page 1 uses the DEVMODE in the document header, at 1 + 22 = 23. Pages 2 and 3 share the one
// record written where the paper changes, so both must hold the same offset.
TEST(PageDirectory, PagesReferToTheirDevmodeRecordsOrTheHeader) {
    const TestJournal journal = testJournal(papers({kA4, kA3, kA3}), kSimplex);
    const PageTable table = built(journal);
    ASSERT_EQ(table.sides.size(), 3u);
    FakeHost host(journal);
    const PageNode& first = (*table.sides[0].pages)[0];
    EXPECT_EQ(first.devmode.offset, 23u) << "after the type byte and the fixed header";
    EXPECT_EQ(first.devmode.length, 220u);
    EXPECT_EQ(host.readDevmode(first.devmode.offset, first.devmode.length), testDevmode(papers({kA4})[0], kSimplex));
    for (std::size_t i : {1u, 2u}) {
        const PageNode& page = (*table.sides[i].pages)[0];
        // Page 1's entry takes 33 bytes and the record's type byte one more, so the offset is 4096
        // + 34 = 4130. It points to the length word, and the stored length of 0 tells readDevmode
        // to take the size from there.
        EXPECT_EQ(page.devmode.offset, journal.directoryOffset + 33 + 1) << "the length of the DEVMODE record after page 1";
        EXPECT_EQ(page.devmode.length, 0u);
        EXPECT_EQ(page.devmode.paperSize, kA3);
        EXPECT_EQ(page.entry.pageNumber, i + 1);
        EXPECT_EQ(host.readDevmode(page.devmode.offset, page.devmode.length), testDevmode(papers({kA3})[0], kSimplex));
    }
    EXPECT_EQ(table.sides[1].devmode.paperSize, kA3);
}

TEST(PageDirectory, AnyRecordButDevmodesAndEntriesIsRefused) {
    TestJournal journal = testJournal(plainPages(2), kSimplex);
    ASSERT_TRUE(builds(journal, journal.directory, 2));
    // Two pages that are alike give two entries of 33 bytes, so byte 33 is where a record type is
    // expected, not the inside of an entry.
    journal.directory.insert(journal.directory.begin() + 33, journal::kRecordEndPage);
    EXPECT_FALSE(builds(journal, journal.directory, 2));
}

TEST(PageDirectory, FewerEntriesThanPagesAreRefused) {
    const TestJournal journal = testJournal(papers({kA4, kA3}), kSimplex);  // two entries and a DEVMODE record
    // The entries and the DEVMODE record together are long enough for three entries of 33 bytes,
    // so a check of size alone would let the count of 3 through.
    ASSERT_GE(journal.directory.size() / 33, 3u);
    EXPECT_FALSE(builds(journal, journal.directory, 3));
}

TEST(PageDirectory, IsReadOnlyInsideItsExtent) {
    const TestJournal journal = testJournal(plainPages(3), kSimplex);
    // Adds 40 bytes that start like a fourth page entry. With three pages asked for, reading stops
    // after the third and the extra bytes make no difference.
    Bytes longer = journal.directory;
    longer.resize(longer.size() + 40, 0);
    longer[journal.directory.size()] = journal::kRecordPageEntry;
    EXPECT_FALSE(builds(journal, std::span<const BYTE>(journal.directory).first(journal.directory.size() - 1), 3))
        << "the last entry reaches past the extent";
    EXPECT_TRUE(builds(journal, longer, 3)) << "what follows the entries is not read";
}

TEST(PageDirectory, AHeaderOtherThanTenTwoThreeIsRefused) {
    TestJournal journal = testJournal(plainPages(2), kSimplex);
    for (std::size_t at : {1u, 3u, 4u}) {
        // A fresh copy per round leaves one byte wrong at a time, so each of these positions is
        // shown to matter by itself.
        TestJournal changed = journal;
        ++changed.start[at];
        EXPECT_FALSE(builds(changed, changed.directory, 2)) << at;
    }
}

TEST(PageDirectory, HeaderDuplexSetsTheDuplexFlag) {
    for (SHORT duplex : {1, 2, 3}) EXPECT_EQ(built(testJournal(plainPages(1), duplex)).duplex, duplex != 1);
}

TEST(PageSelection, TheAnswerIsReadOnlyUpToTheCountSent) {
    const TestJournal journal = testJournal(plainPages(3), kSimplex);
    FakeHost host(journal);
    host.selectionReferred = 3;
    host.selection = {3, 1};
    // Makes the second answer claim 1002 entries in a block with room for two. Reading has to be
    // bounded by the block that was sent, or it would run past the end.
    host.overstatedCount = 1000;
    const Settings settings = Settings{}.word(cfg::kPrintOrder, 4);
    PageTable table = built(journal, settings);
    ASSERT_TRUE(jpOrderSides(table, settings.s, host));
    EXPECT_EQ(describe(table), "(3) (1) = 2/2");
    // The first query is the bare 10-byte head and brings back the count of 2; the second adds 4
    // bytes for each entry, 10 + 2 * 4 = 18.
    EXPECT_EQ(host.escapeSizes, (std::vector<std::size_t>{10, 18}));
    EXPECT_EQ(host.contextsCreated, 1) << "made from the first side's DEVMODE";
}

TEST(PageSelection, AFailedEscapeKeepsTheOrder) {
    const TestJournal journal = testJournal(plainPages(3), kSimplex);
    FakeHost host(journal);
    host.answerSelection = false;
    const Settings settings = Settings{}.word(cfg::kPrintOrder, 4);
    PageTable table = built(journal, settings);
    // An unanswered query is not an error: the ordering succeeds and leaves the sides as built.
    ASSERT_TRUE(jpOrderSides(table, settings.s, host));
    EXPECT_EQ(describe(table), "(1) (2) (3) = 3/3");
}

// Three pages get a blank fourth side, so index 2 is the front of the second sheet and 3 its back.
// Side and sheet indexes count from 0, side numbers from 1.
TEST(SheetGroups, PairFrontsAndBacksInDuplex) {
    const TestJournal journal = testJournal(plainPages(3), kDuplex);
    PageTable table = built(journal);
    FakeHost host(journal);
    ASSERT_TRUE(jpOrderSides(table, ImpositionSettings{}, host));
    ASSERT_EQ(table.groups.size(), 2u);
    EXPECT_EQ(table.groups[1].front, 2u);
    EXPECT_EQ(table.groups[1].backs, std::vector<std::size_t>{3});
    EXPECT_EQ(table.sides[3].sheetIndex, 1u);
    EXPECT_TRUE(table.sides[3].flags & kSideBack);
    EXPECT_FALSE(table.sides[2].flags & kSideBack);
    for (std::size_t i = 0; i < table.sides.size(); ++i) EXPECT_EQ(table.sides[i].sideNumber, i + 1);
}

// Tiles stay next to their page and their index starts over at 0: node 4 has page 4 / 3 + 1 = 2
// and tile 4 % 3 = 1.
TEST(PosterTiles, EachPageIsFollowedByItsTiles) {
    PageList pages(2);
    pages[0].logicalNumber = 1;
    pages[1].logicalNumber = 2;
    ASSERT_TRUE(jpRepeatPosterTiles(pages, 3));
    ASSERT_EQ(pages.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(pages[i].logicalNumber, static_cast<LONG>(i / 3 + 1));
        EXPECT_EQ(pages[i].tileIndex, static_cast<LONG>(i % 3));
    }
    // One page more than half the cap, doubled, is over the cap whether the cap is even or odd.
    PageList many(kMaxPageNodes / 2 + 1);
    EXPECT_FALSE(jpRepeatPosterTiles(many, 2));
}

}  // namespace

namespace {

TEST(JobLimits, AreCheckedBeforeAnythingIsAllocated) {
    struct Case {
        const char* name;
        Settings settings;
        DWORD pages;
        bool fits;
    };
    // 60000 repeats of two pages are 120000 page images: one to a side that is too many sides,
    // while four up it fits. Seven pages give 420000 images, which are refused for their number
    // although 256 places share a side.
    const Case cases[] = {
        {"plain", Settings{}, 3, true},
        {"held beyond the job", Settings{}.held(4), 3, false},
        {"all held", Settings{}.held(3), 3, true},
        {"empty grid", Settings{}.nup(2, 0), 3, false},
        {"signature of six", Settings{}.booklet(6), 3, false},
        {"signature of eight", Settings{}.booklet(8), 3, true},
        {"repeat past the side cap", Settings{}.repeat(60000), 2, false},
        {"the same repeat four up", Settings{}.nup(2, 2).repeat(60000), 2, true},
        {"repeat past the page cap", Settings{}.nup(16, 16).repeat(60000), 7, false},
    };
    for (const Case& c : cases) EXPECT_EQ(jpCheckJobLimits(c.settings.s, c.pages), c.fits) << c.name;
}

}  // namespace

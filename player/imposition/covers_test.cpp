// Covers: their pages taken from the body, the body padded so that a back
// cover starts a sheet, and the cover sides in front of and behind the job.
// The settings go through the journal library's writer and reader.
#include "imposition/imposition_test_support.h"
#include "imposition/placement.h"

#include <journal/byte_io.h>
#include <journal/records.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;
using namespace player_test;
using journal::CoverEntry;
namespace cfg = journal::cfg;

constexpr SHORT kSimplex = 1, kDuplex = 2;

// The settings as the journal stores them; entries of another size are
// written by cutting each 16-byte entry short.
ImpositionSettings throughTheJournal(journal::DocumentSettings settings, WORD entryBytes = journal::kCoverEntryBytes) {
    // A writer without a buffer serves to measure the record, and the second pass writes into a
    // buffer of exactly that length.
    journal::ByteWriter counter;
    EXPECT_TRUE(journal::writeRecord(counter, settings));
    Bytes bytes(counter.position());
    journal::ByteWriter writer(bytes);
    EXPECT_TRUE(journal::writeRecord(writer, settings));
    if (entryBytes != journal::kCoverEntryBytes) {
        const std::size_t entries = settings.covers.size();
        // The cover list ends the record, so its start is found from the back: with two entries it
        // is 32 bytes before the end. The two bytes in front of it hold the entry size, low byte
        // first.
        const std::size_t listAt = bytes.size() - entries * journal::kCoverEntryBytes;
        Bytes shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(listAt));
        shorter[listAt - 2] = static_cast<BYTE>(entryBytes);
        shorter[listAt - 1] = static_cast<BYTE>(entryBytes >> 8);
        // Keeps the first entryBytes of each entry, so the size must not exceed 16 or the copy
        // would run into the next entry.
        for (std::size_t e = 0; e < entries; ++e)
            shorter.insert(shorter.end(), bytes.begin() + static_cast<std::ptrdiff_t>(listAt + e * 16),
                           bytes.begin() + static_cast<std::ptrdiff_t>(listAt + e * 16 + entryBytes));
        bytes = std::move(shorter);
    }
    journal::ByteReader in(bytes);
    in.skip(1);  // the type byte
    journal::DocumentSettings read;
    EXPECT_TRUE(journal::readDocumentSettings(in, read));
    // Entries of a size the reader does not use must still be stepped over, so nothing may be left
    // unread.
    EXPECT_EQ(in.remaining(), 0u);
    return impositionSettings(read);
}

// Builds settings in one expression. The calls return the object itself for chaining, and entries
// are stored in the order of the calls, which matters where a key occurs twice.
struct Covers {
    journal::DocumentSettings s;
    Covers& front(LONG source, LONG blank, LONG keep) { return add({kFrontCover, source, blank, keep}); }
    Covers& back(LONG source, LONG blank, LONG keep) { return add({kBackCover, source, blank, keep}); }
    Covers& add(CoverEntry entry) {
        s.covers.push_back(entry);
        return *this;
    }
    // Both the flag and the layout mode are set. nup(1, 2) is one column of two rows, so two pages
    // share a side.
    Covers& nup(WORD columns, WORD rows) {
        s.config.setFlag(journal::kFlagNup, true);
        s.config.setWord(cfg::kLayoutMode, journal::kLayoutNup);
        s.config.setWord(cfg::kGridFirst, columns);
        s.config.setWord(cfg::kGridSecond, rows);
        return *this;
    }
};


using Placed = PlacedJob;
Placed place(const ImpositionSettings& s, std::size_t pages, SHORT duplex) {
    return placedJob(s, plainPages(pages), duplex);
}

// One case of the table. In the expected text the parentheses hold the page numbers of a side, an
// underscore is a padding page, and V marks the sides that belong to a cover. The entry size comes
// last with a default, so that a row names it only when it differs.
struct Row {
    const char* name;
    Covers covers;
    std::size_t pages;
    SHORT duplex;
    const char* expected;
    WORD entryBytes = journal::kCoverEntryBytes;
};

class CoverTable : public ::testing::TestWithParam<Row> {};

// The settings pass through the journal first, so a row also covers how its cover entries are
// stored and read back.
TEST_P(CoverTable, GivesTheSidesInOrder) {
    const Row& row = GetParam();
    const Placed placed = place(throughTheJournal(row.covers.s, row.entryBytes), row.pages, row.duplex);
    ASSERT_TRUE(placed.ok);
    EXPECT_EQ(describe(placed.table), row.expected);
}

// Two rows worth tracing. BothCoversOnWholeSheets: pages 1 and 5 leave three in the body, the
// front cover's two sides make five, and one padding page completes the sheet, so 2 + 4 + 2 gives
// 8 sides. TwoUpWithBothCoversOnWholeSheets counts cells: 4 for the front cover and 3 pages leave
// 3 of a sheet of 4, so again one page is added, and the body's two sides with four cover sides
// make 6. Entries of 12 bytes yield no covers, so the three pages print as a plain body.
const Row kRows[] = {
    {"FrontFromTheFirstPage", Covers{}.front(1, 0, 0), 3, kSimplex, "(1)V (2) (3) = 3/3"},
    {"BackFromTheLastPageKept", Covers{}.back(-1, 0, 1), 3, kSimplex, "(1) (2) (3) (3)V = 4/4"},
    {"FrontFromTheLastPage", Covers{}.front(-1, 0, 0), 3, kSimplex, "(3)V (1) (2) = 3/3"},
    {"BothCoversOnWholeSheets", Covers{}.front(1, 1, 0).back(-1, 1, 0), 5, kDuplex,
     "(1)V ()BV (2) (3) (4) (_)B ()BV (5)V = 8/8"},
    {"BlankSidesOnlyInDuplex", Covers{}.front(1, 1, 0).back(-1, 1, 0), 5, kSimplex, "(1)V (2) (3) (4) (5)V = 5/5"},
    {"EntriesOfAnotherSizeAreSkipped", Covers{}.front(1, 1, 0).back(-1, 1, 0), 3, kSimplex, "(1) (2) (3) = 3/3", 12},
    {"ABackCoverAloneIsNotPadded", Covers{}.back(-1, 0, 0), 4, kDuplex, "(1) (2) (3) (4)V = 4/4"},
    {"ABackCoverOnItsSheetIsPadded", Covers{}.back(-1, 1, 0), 4, kDuplex, "(1) (2) (3) (_)B ()BV (4)V = 6/6"},
    {"ABackCoverAloneInSimplex", Covers{}.back(-1, 0, 0), 3, kSimplex, "(1) (2) (3)V = 3/3"},
    {"OtherKeysAreNotCovers", Covers{}.add({2, 1, 1, 0}).add({0, -1, 0, 0}), 2, kSimplex, "(1) (2) = 2/2"},
    {"TheOnlyPageAsBothCovers", Covers{}.front(1, 0, 0).back(-1, 0, 0), 1, kSimplex, "(1)V (1)V = 2/2"},
    // The imposition of 2-up jobs with covers: a cover side has a cell of its own.
    {"TwoUpWithBothCovers", Covers{}.nup(1, 2).front(1, 0, 0).back(-1, 0, 0), 5, kSimplex,
     "(1)V (2,3) (4) (5)V = 4/4"},
    {"TwoUpWithBothCoversOnWholeSheets", Covers{}.nup(1, 2).front(1, 1, 0).back(-1, 1, 0), 5, kDuplex,
     "(1)V ()BV (2,3) (4,_) ()BV (5)V = 6/6"},
    {"TwoUpWithAFrontCoverInDuplex", Covers{}.nup(1, 2).front(1, 0, 1), 4, kDuplex,
     "(1)V (1,2) (3,4) ()B = 4/4"},
};
// The row's name becomes part of the test's name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, CoverTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// One page becomes the cover and one stays in the body. The extents are the whole printable area,
// 4760 x 6816, so both origins must be at its half, 2380 and 3408, and the scales stay at 1000.
TEST(Covers, TheCoverPrintsItsPageCentredAtFullSize) {
    const Placed placed = place(throughTheJournal(Covers{}.front(1, 0, 0).s), 2, kSimplex);
    ASSERT_TRUE(placed.ok);
    const SheetNode& side = placed.table.sides.front();
    ASSERT_TRUE(side.cover);
    EXPECT_EQ(side.devmode.paperSize, 9);
    EXPECT_EQ(side.geometry, a4At600());
    EXPECT_EQ(side.scale, 1000);
    const PageNode& page = side.pages->front();
    EXPECT_EQ(page.logicalNumber, 1);
    EXPECT_EQ(page.geometry, a4At600());
    const Placement& p = page.placement;
    EXPECT_EQ(p.windowOrigin.x, 2380);
    EXPECT_EQ(p.windowOrigin.y, 3408);
    EXPECT_EQ(p.windowExtent.cx, 4760);
    EXPECT_EQ(p.windowExtent.cy, 6816);
    EXPECT_EQ(p.viewportOrigin.x, 2380);
    EXPECT_EQ(p.viewportOrigin.y, 3408);
    EXPECT_EQ(p.viewportExtent.cx, 4760);
    EXPECT_EQ(p.viewportExtent.cy, 6816);
    // The clip is the full viewport measured from zero, and does not move with the centred origin.
    EXPECT_EQ(p.clip, (Box{0, 0, 4760, 6816}));
    EXPECT_EQ(p.scaleX, 1000);
    EXPECT_EQ(p.scaleY, 1000);
    EXPECT_EQ(p.pageRect.left, 100);
}

// The cover's side follows the DEVMODE of the page it was taken from and not that of the job.
// Paper 8 is A3 and 9 is A4 in a DEVMODE, so the two sides must differ in size.
TEST(Covers, AnA3CoverTakesAnA3Side) {
    const TestJournal journal = testJournal({TestPage{8, 1, 7, 1}, TestPage{}}, kSimplex);
    FakeHost host(journal);
    const ImpositionSettings s = throughTheJournal(Covers{}.front(1, 0, 0).s);
    PageTable table;
    ASSERT_TRUE(jpBuildPageTable(table, s, journal.start, journal.directory, journal.directoryOffset,
                                 journal.pageCount, &host));
    // Placement goes through the whole run here, because the cover sides are added during it and
    // not while the page table is built.
    ASSERT_TRUE(jpPlaceAllPages(table, s, host));
    ASSERT_EQ(table.sides.size(), 2u);
    EXPECT_EQ(table.sides[0].devmode.paperSize, 8);
    EXPECT_EQ(table.sides[0].geometry, a3At600());
    EXPECT_EQ(table.sides[1].devmode.paperSize, 9);
}

// The front cover keeps its page and the back cover does not. Page 3 must therefore be marked but
// still be in the list until the removal, which leaves pages 1 and 2.
TEST(Covers, TakenPagesLeaveTheBodyAndKeptPagesStay) {
    PageList pages(3);
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].logicalNumber = static_cast<LONG>(i + 1);
    const auto front = jpTakeCoverPage(pages, {kFrontCover, 1, 0, 1});
    const auto back = jpTakeCoverPage(pages, {kBackCover, -1, 0, 0});
    ASSERT_TRUE(front && back);
    EXPECT_EQ(front->logicalNumber, 1);
    EXPECT_EQ(back->logicalNumber, 3);
    EXPECT_EQ(pages[0].coverTaken, 0);
    EXPECT_EQ(pages[2].coverTaken, kCoverTaken);
    EXPECT_EQ(jpRemoveTakenPages(pages), 1u);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].logicalNumber, 2);
    // Without pages there is nothing to copy, so the result is empty even though an entry exists.
    PageList none;
    EXPECT_FALSE(jpTakeCoverPage(none, {kFrontCover, 1, 0, 0}));
}

// The two front entries differ in their source, so the -1 shows which was found. The back entry
// ahead of them must be passed over, and a key that is absent gives null.
TEST(Covers, TheFirstEntryOfAKeyCounts) {
    ImpositionSettings s;
    s.covers = {{kBackCover, 1, 0, 0}, {kFrontCover, -1, 1, 0}, {kFrontCover, 1, 0, 0}};
    const CoverEntry* front = jpFindCover(s, kFrontCover);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->sourcePage, -1);
    EXPECT_EQ(jpFindCover(s, 2), nullptr);
}

TEST(Covers, ACoverListRunningPastTheSettingsIsRefused) {
    journal::DocumentSettings s;
    s.covers = {{kFrontCover, 1, 0, 0}};
    journal::ByteWriter counter;
    ASSERT_TRUE(journal::writeRecord(counter, s));
    Bytes bytes(counter.position());
    journal::ByteWriter writer(bytes);
    ASSERT_TRUE(journal::writeRecord(writer, s));
    // One entry of 16 bytes ends the record and the size word stands before it, so its low byte is
    // 18 from the end. The reader then wants 40 bytes where 16 remain.
    bytes[bytes.size() - 18] = 40;  // entries of 40 bytes, which are not there
    journal::ByteReader in(bytes);
    in.skip(1);
    journal::DocumentSettings read;
    EXPECT_FALSE(journal::readDocumentSettings(in, read));
}

}  // namespace

// Whole journals: the hand-written one-page file, built journals with pages,
// objects and bitmaps, and tails that do not hold together.
#include <journaltest/journal_test_data.h>

#include <journal/playback_marker.h>
#include <journal/walker.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace journal;
using journal_test::JournalBuilder;

struct Visited {
    DWORD page;
    DWORD offset;
    BYTE type;
    bool operator==(const Visited&) const = default;
};

std::vector<Visited> walk(const Bytes& file, std::string* why = nullptr) {
    std::vector<Visited> seen;
    const bool ok = walkJournal(
        file,
        [&](DWORD page, DWORD offset, const Record& r) {
            seen.push_back({page, offset, recordType(r)});
            return true;
        },
        why);
    if (!ok) seen.clear();
    return seen;
}

DocumentHeader header() {
    DocumentHeader h;
    h.strings[kStringPrinter] = {'P', 0};
    h.strings[kStringPort] = {'L', 0, 'P', 0, 'T', 0, '1', 0, ':', 0};
    h.strings[kStringDocument] = {'D', 0};
    h.devmode = journal_test::markedDevmode(220, 0);
    h.devmode[0] = 'N';
    return h;
}

TEST(JournalWalker, ReadsTheHandWrittenOneEmptyPage) {
    const Bytes file = journal_test::testFile("one_empty_page.jnl");
    std::string why;
    EXPECT_EQ(walk(file, &why), (std::vector<Visited>{{0, 0, kRecordDocumentHeader}, {1, 257, kRecordEndPage}})) << why;
    const auto tail = readJournalTail(file);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->trailer.pageCount, 1u);
    EXPECT_EQ(tail->trailer.sizeTableOffset, 0u);
    ASSERT_EQ(tail->pages.size(), 1u);
    EXPECT_EQ(tail->pages[0].entry.pageBytes, 1u);
    EXPECT_FALSE(tail->pages[0].devmode);
}

TEST(JournalWalker, BuildingTheOneEmptyPageGivesTheSameBytes) {
    JournalBuilder b(header());
    b.endPage();
    EXPECT_EQ(b.finish(), journal_test::testFile("one_empty_page.jnl"));
}

TEST(JournalWalker, VisitsEveryRecordOfEveryPage) {
    JournalBuilder b(header());
    Brush hatch;
    hatch.head = {0, kBrushHatch, 0};
    const DWORD brush = b.add(hatch);  // its own offset need not match for the walker
    b.add(Path{{kPathFill, 0x0D0D, 0, brush, 0, 1}, {{kPathBeginSubpath, {{0, 0}, {16, 16}}}}});
    b.endPage();
    Blit blit;
    blit.head.flags = 2 | kBlitSource;
    blit.source.header = {b.addBitmapSize(4), 0, 1, 1, 32, kBitmapTiled};
    blit.source.data = {1, 2, 3, 4};
    const DWORD blitAt = b.add(blit);
    const Bytes changed = journal_test::markedDevmode(220, 5);
    b.endPage(&changed);
    const Bytes file = b.finish();
    std::string why;
    const auto seen = walk(file, &why);
    ASSERT_EQ(seen.size(), 6u) << why;
    EXPECT_EQ(seen[1], (Visited{1, brush, kRecordBrush}));
    EXPECT_EQ(seen[4], (Visited{2, blitAt, kRecordBlit}));
    EXPECT_EQ(seen[5].type, kRecordEndPage);
    const auto tail = readJournalTail(file);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->sizeTable, std::vector<DWORD>{4});
    ASSERT_TRUE(tail->pages[1].devmode);
    EXPECT_TRUE(carriesPlaybackMarker(tail->pages[1].devmode->devmode));
}

TEST(JournalWalker, AJournalMayEndALargerFile) {
    JournalBuilder b(header());
    b.endPage();
    Bytes file(100, 0x5A);
    const Bytes journal = b.finish();
    file.insert(file.end(), journal.begin(), journal.end());
    const auto tail = readJournalTail(file);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->base, 100u);
    EXPECT_EQ(walk(file).size(), 2u);
}

// Each damage of a good journal is refused with a reason.
TEST(JournalWalker, RefusesTailsThatDoNotHoldTogether) {
    JournalBuilder b(header());
    b.add(Escape{4096, {1}});
    b.endPage();
    const Bytes good = b.finish();
    ASSERT_EQ(walk(good).size(), 3u);
    const std::size_t t = good.size() - kTrailerBytes;
    auto patched = [&](std::size_t at, DWORD value) {
        Bytes f = good;
        std::memcpy(f.data() + at, &value, 4);
        return f;
    };
    struct Damage {
        const char* name;
        Bytes file;
    };
    const std::vector<Damage> cases = {
        {"no magic", patched(t, 0x5344464B)},
        {"total past the file", patched(t + 20, static_cast<DWORD>(good.size() + 1))},
        {"total below a trailer", patched(t + 20, 23)},
        {"settings offset past the trailer", patched(t + 8, static_cast<DWORD>(good.size()))},
        {"directory after the settings", patched(t + 12, static_cast<DWORD>(t - 1))},
        {"size table after the directory", patched(t + 16, static_cast<DWORD>(t - 2))},
        {"page count too large", patched(t + 4, 2)},
        {"page count of 2^32 - 1", patched(t + 4, 0xFFFFFFFF)},
        {"no pages listed", patched(t + 4, 0)},
        {"page past the stream", patched(t - 83 - 32 + 24, static_cast<DWORD>(t))},
        {"page inside the document header", patched(t - 83 - 32 + 24, 5)},
        {"page length past its end record", patched(t - 83 - 32 + 2, 10)},
        {"page length short of its end record", patched(t - 83 - 32 + 2, 8)},
        {"too short", Bytes(good.begin(), good.begin() + 23)},
        {"empty", Bytes{}},
    };
    for (const Damage& d : cases) {
        std::string why;
        EXPECT_TRUE(walk(d.file, &why).empty()) << d.name;
        EXPECT_FALSE(why.empty()) << d.name;
    }
}

TEST(PlaybackMarker, SetTestedAndRestored) {
    Bytes dm(220);
    const WORD size = 220;
    std::memcpy(dm.data() + 68, &size, 2);
    const DWORD fields = 0x11;
    std::memcpy(dm.data() + 72, &fields, 4);
    const Bytes before = dm;
    EXPECT_FALSE(carriesPlaybackMarker(dm));
    MarkedFields kept;
    ASSERT_TRUE(setPlaybackMarker(dm, &kept));
    EXPECT_TRUE(carriesPlaybackMarker(dm));
    EXPECT_EQ(std::memcmp(dm.data() + 180, "ZEL DSPL", 8), 0);
    DWORD marked;
    std::memcpy(&marked, dm.data() + 72, 4);
    EXPECT_EQ(marked, 0x00600011u);
    restoreMarkedFields(dm, kept);
    EXPECT_EQ(dm, before);
    Bytes shortDm(219);
    EXPECT_FALSE(setPlaybackMarker(shortDm));
    EXPECT_FALSE(carriesPlaybackMarker(shortDm));
}

}  // namespace

// Recorded escapes sent again: their data whole, DOWNLOADFACE with its font
// selected, the header's block before the job starts, and the path brackets.
#include "escapes/escapes.h"
#include "frame/player_frame.h"
#include "testing/text_fixture.h"

#include <journaltest/journal_test_data.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace player_test;

// Plays small journals through the player and checks which escapes reach the driver. GDI calls are
// logged as text, while the fixture's escape handler keeps the bytes of each escape, so a test
// compares order in the log and content in the kept copies. A marker escape behind the record
// under test shows that reading went on at the right byte: with the file position off, the marker
// would not come out whole. The log is filtered by prefix, so other GDI calls do not disturb the
// comparison.
constexpr WORD kPassThrough = 4201, kMarker = 4202;

// The bytes run 1, 8, 15 and so on modulo 256. As 7 is odd, they repeat only after 256 bytes, so
// data that is shifted or cut compares unequal.
Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i * 7 + 1);
    return b;
}

// Keeps the low byte alone, so a value must stay below 256 to show unchanged in the log, as in
// "in=4:200".
Bytes marker(DWORD value) { return Bytes{static_cast<BYTE>(value), 0, 0, 0}; }

// The 12-byte layout the player reads: reference at 0, value at 4, inline byte count at 8, with
// bytes 6 and 7 left zero. A smaller size drops the fields that no longer fit, which gives the
// malformed case its data.
Bytes downloadFace(DWORD reference, WORD value, DWORD inlineBytes, std::size_t size = 12) {
    Bytes b(size);
    std::memcpy(b.data(), &reference, std::min<std::size_t>(size, 4));
    if (size >= 6) std::memcpy(b.data() + 4, &value, 2);
    if (size >= 12) std::memcpy(b.data() + 8, &inlineBytes, 4);
    return b;
}

// Holds copies, because the spans given to the handler are mere views of the caller's buffers. The
// output buffer is copied as the player filled it, since the handler writes nothing there.
struct Seen {
    int escape;
    Bytes in;
    Bytes out;
};

class EscapeTest : public TextTest {
protected:
    EscapeTest() {
        script.escape = [this](int escape, std::span<const BYTE> in, std::span<BYTE> out) {
            seen.push_back({escape, Bytes(in.begin(), in.end()), Bytes(out.begin(), out.end())});
            return 1;
        };
    }
    std::vector<Seen> seen;
};

TEST_F(EscapeTest, DataOfEveryLengthIsSentWholeAndTheNextRecordFollows) {
    TextJournal j;
    // No data goes out as a null pointer, 200 bytes exceed the player's 128-byte stack buffer, and
    // 70000 exceed what a 16-bit length can hold. The last marker is 70000 & 0xFF = 112.
    for (std::size_t n : {0u, 200u, 70000u}) {
        j.add(escapeRecord(kPassThrough, pattern(n)));
        j.add(escapeRecord(kMarker, marker(static_cast<DWORD>(n & 0xFF))));
    }
    j.add(journal::EmptyRecord{journal::kRecordNop39});
    int played = -1;
    auto ctx = playJournal(j, played);
    EXPECT_EQ(played, 0);
    EXPECT_EQ(only(takeCalls(), {"ExtEscape 42"}),
              (Log{"ExtEscape 4201 in=0 out=0", "ExtEscape 4202 in=4:0 out=0", "ExtEscape 4201 in=200 out=0",
                   "ExtEscape 4202 in=4:200 out=0", "ExtEscape 4201 in=70000 out=0", "ExtEscape 4202 in=4:112 out=0"}));
    std::vector<Bytes> passed;
    for (const Seen& s : seen)
        if (s.escape == kPassThrough) passed.push_back(s.in);
    EXPECT_EQ(passed, (std::vector<Bytes>{{}, pattern(200), pattern(70000)}));
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(EscapeTest, DownloadFaceSelectsTheInlineFontAndStepsOverIt) {
    TextJournal j;
    // 59 bytes of font record and a 1-byte record: 60 bytes inline.
    const Bytes font = journal_test::serialise(fontRecord(0, u"DejaVu"));
    // The count of 60 given below rests on this size. If the font record's layout changes, that
    // count must change with it, or the seek misses the marker.
    ASSERT_EQ(font.size(), 59u);
    j.add(escapeRecord(journal::kEscapeDownloadFace, downloadFace(0, 0x1234, 60)));
    const DWORD inlineAt = j.add(fontRecord(0, u"DejaVu"));
    j.add(journal::EmptyRecord{journal::kRecordNop39});
    j.add(escapeRecord(kMarker, marker(1)));
    int played = -1;
    auto ctx = playJournal(j, played);
    EXPECT_EQ(played, 0);
    // The order is the point: the font is created and selected, the driver is told, the former
    // object is selected again, and then the marker follows.
    const Log calls = only(takeCalls(), {"ExtEscape 514", "ExtEscape 42", "CreateFontIndirectW", "SelectObject"});
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_TRUE(calls[0].starts_with("CreateFontIndirectW F")) << calls[0];
    EXPECT_NE(calls[0].find(" DejaVu "), std::string::npos) << calls[0];
    EXPECT_TRUE(calls[1].starts_with("SelectObject F")) << calls[1];
    EXPECT_EQ(calls[2], "ExtEscape 514 in=0 out=2");
    EXPECT_TRUE(calls[3].starts_with("SelectObject")) << calls[3];
    EXPECT_EQ(calls[4], "ExtEscape 4202 in=4:1 out=0");
    // The driver got the value in its output buffer; the font is keyed by
    // where it stands in the journal.
    const auto download = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.escape == 514; });
    ASSERT_NE(download, seen.end());
    EXPECT_EQ(download->out, (Bytes{0x34, 0x12}));
    EXPECT_NE(fontDef(*ctx, inlineAt), nullptr);
    // A position left over would make a later DOWNLOADFACE with a nonzero reference believe it had
    // an inline font, and seek to its byte count from the start of the file.
    EXPECT_EQ(ctx->fontDownloadPosition, 0u);
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(EscapeTest, DownloadFaceOfARecordedFontSelectsIt) {
    TextJournal j;
    // The reference is the record's own offset in the journal. Being nonzero, it makes the player
    // look the font up and step over nothing.
    const DWORD fontAt = j.add(fontRecord(j.next(), u"DejaVu Sans"));
    j.add(escapeRecord(journal::kEscapeDownloadFace, downloadFace(fontAt, 7, 0)));
    j.add(escapeRecord(kMarker, marker(2)));
    int played = -1;
    auto ctx = playJournal(j, played);
    EXPECT_EQ(played, 0);
    EXPECT_EQ(only(takeCalls(), {"ExtEscape 514", "ExtEscape 42"}),
              (Log{"ExtEscape 514 in=0 out=2", "ExtEscape 4202 in=4:2 out=0"}));
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(EscapeTest, HeaderBlockReachesTheDriverBeforeTheJobStarts) {
    journal::DocumentHeader header = documentHeader();
    // The entry marked true holds the bare font record. The 59 bytes announced before it cover
    // exactly that record, so the replay resumes at escape 4204 and sends nothing for the font
    // itself.
    header.escapes = {{false, 4203, Bytes{1, 2, 3}},
                      {false, journal::kEscapeDownloadFace, downloadFace(0, 9, 59)},
                      {true, 0, journal_test::serialise(fontRecord(0, u"DejaVu"))},
                      {false, 4204, Bytes{4}}};
    TextJournal j(header);
    j.add(escapeRecord(kMarker, marker(3)));
    int played = -1;
    auto ctx = playJournal(j, played);
    EXPECT_EQ(played, 0);
    EXPECT_EQ(only(takeCalls(), {"ExtEscape 514", "ExtEscape 42", "StartDocW"}),
              (Log{"ExtEscape 4203 in=3 out=0", "ExtEscape 514 in=0 out=2", "ExtEscape 4204 in=1 out=0",
                   "StartDocW name=Report output=null type=Raw size=" + std::to_string(sizeof(DOCINFOW)),
                   "ExtEscape 4202 in=4:3 out=0"}));
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(EscapeTest, MalformedEscapesAreErrors) {
    // A block entry claiming more than the block holds.
    journal::DocumentHeader header = documentHeader();
    header.escapes = {{false, 4203, Bytes{1, 2, 3}}, {false, 4205, Bytes{0xA5, 0xA6, 0xA7, 0xA8}}};
    TextJournal overshoot(header);
    overshoot.add(escapeRecord(kMarker, marker(4)));
    Bytes bytes = overshoot.finish();
    // Escape 4205 is 0x106D, low byte first, then the length 4 and the first data byte. Raising
    // the length to 5 makes the entry end one byte past the block, which the replay notices after
    // playing it.
    const Bytes entry{0x6D, 0x10, 4, 0, 0, 0, 0xA5};
    auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
    ASSERT_NE(at, bytes.end());
    at[2] = 5;
    // DOWNLOADFACE data too short for its fields.
    TextJournal shortFace;
    shortFace.add(escapeRecord(journal::kEscapeDownloadFace, downloadFace(0, 1, 0, 11)));
    // Inline font bytes past the journal's end.
    TextJournal pastEnd;
    pastEnd.add(escapeRecord(journal::kEscapeDownloadFace, downloadFace(0, 1, 0x7FFFFFF0)));
    pastEnd.add(fontRecord(0, u"DejaVu"));
    // Data past the journal's end.
    TextJournal longData;
    longData.add(escapeRecord(kPassThrough, pattern(10)));
    Bytes longBytes = longData.finish();
    // Type 40, escape 4201 (0x1069) and the length 10. Index 5 is the third byte of the length, so
    // 0x7F there makes it 0x7F000A, over eight million bytes.
    const Bytes head{40, 0x69, 0x10, 10, 0, 0, 0};
    auto headAt = std::search(longBytes.begin(), longBytes.end(), head.begin(), head.end());
    ASSERT_NE(headAt, longBytes.end());
    headAt[5] = 0x7F;
    const Bytes shortBytes = shortFace.finish();
    const Bytes pastEndBytes = pastEnd.finish();
    // The rows hold references, so the bytes and the builders must be named locals that outlive
    // the loop. The builder supplies the range to play, the bytes may be patched.
    struct Row {
        const char* name;
        const Bytes& journal;
        const TextJournal& built;
    } rows[] = {
        {"block entry overshoots", bytes, overshoot},
        {"DOWNLOADFACE under 12 bytes", shortBytes, shortFace},
        {"inline font past the end", pastEndBytes, pastEnd},
        {"data past the end", longBytes, longData},
    };
    for (const Row& row : rows) {
        int played = -1;
        auto ctx = playJournal(row.journal, row.built.first(), row.built.end(), played);
        EXPECT_EQ(played, 1) << row.name;
        // The marker stands in the first journal, where its absence shows that a failed header
        // block keeps the page records from being played.
        EXPECT_TRUE(only(takeCalls(), {"ExtEscape 4202"}).empty()) << row.name;
        player::jpShutdownPlayer(*ctx, false);
    }
}

TEST_F(EscapeTest, PathBracketsAreCountedAndSent) {
    TextJournal j;
    j.add(escapeRecord(BEGIN_PATH, {}));
    j.add(escapeRecord(BEGIN_PATH, {}));
    j.add(escapeRecord(END_PATH, {}));
    int played = -1;
    auto ctx = playJournal(j, played);
    EXPECT_EQ(played, 0);
    // Two begins and one end leave 1. The count does not hold back any bracket: all three are sent
    // on.
    EXPECT_EQ(ctx->pathNesting, 1);
    EXPECT_EQ(only(takeCalls(), {"ExtEscape 409"}),
              (Log{"ExtEscape 4096 in=0 out=0", "ExtEscape 4096 in=0 out=0", "ExtEscape 4098 in=0 out=0"}));
    player::jpShutdownPlayer(*ctx, false);
}

}  // namespace

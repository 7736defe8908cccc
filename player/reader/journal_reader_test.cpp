// The journal reader on the recording GDI: what a journal's header and tail
// make of the job, and what damaged journals end in.
#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "testing/player_fixture.h"
#include "frame/player_frame.h"

#include <dx/paths.h>
#include <journal/records.h>
#include <win/errors.h>

#include <filesystem>
#include <fstream>

namespace player_test {
namespace {

using namespace journal;
using player::PlayerContext;

// Builds journals in memory, writes them to temporary files, plays them and compares the recorded
// GDI calls, the error code and the context with what the journal asked for. playBytes shuts the
// player down before it returns, so the calls taken afterwards include the end of the job. Tests
// that look into the context play it themselves and shut down after their checks, because shutdown
// empties parts of it. The damaged journals start from a good one with a few bytes changed or cut,
// and the last tests drive the dispatcher and the file layer directly.
class JournalReader : public PlayerTest {
protected:
    // Plays the bytes as the worker would and shuts down; answers the error
    // code, -1 when the journal did not open.
    int playBytes(const Bytes& bytes) {
        auto ctx = context(writeTemp(bytes));
        const int code = play(*ctx);
        player::jpShutdownPlayer(*ctx, true);
        return code;
    }
};

TEST_F(JournalReader, AJournalOfOnePageStartsTheJobWithTheHeadersDevmodeAndEndsIt) {
    EXPECT_EQ(playBytes(onePageJournal()), 0);
    EXPECT_EQ(takeCalls(), jobOf());
}

// The trailer's total is the journal's own length, so file size minus total gives a base of 1000,
// and the calls must equal those of the journal alone.
TEST_F(JournalReader, AJournalAtTheEndOfALargerFileIsPlayedFromItsOwnStart) {
    Bytes file(1000, 0xEE);
    const Bytes journal = onePageJournal();
    file.insert(file.end(), journal.begin(), journal.end());
    EXPECT_EQ(playBytes(file), 0);
    EXPECT_EQ(takeCalls(), jobOf());
}

TEST_F(JournalReader, ATrailerLengthOfZeroStartsTheJournalAtTheFilesStart) {
    const Bytes journal = onePageJournal();
    // The kTrailer constants used here count back from the journal's end, so size minus
    // kTrailerTotal is where the 32-bit total lies.
    EXPECT_EQ(playBytes(patched32(journal, journal.size() - kTrailerTotal, 0)), 0);
    EXPECT_EQ(takeCalls(), jobOf());
}

TEST_F(JournalReader, AJournalPastFourGibibytesInItsFileIsFoundAndPlayed) {
    const Bytes journal = onePageJournal();
    const std::string path = writeTemp({}, "TQKBIG.TMP");
    const auto host = dx::hostPath(u"C:\\WINDOWS\\TEMP\\TQKBIG.TMP");
    // The base is 4294967396; cut to 32 bits it would be 100, inside the gap.
    const std::uintmax_t gap = (std::uintmax_t{1} << 32) + 100;
    std::filesystem::resize_file(*host, gap);  // sparse: no disk is used
    // Append mode puts the journal behind the gap instead of over its start.
    std::ofstream(*host, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(journal.data()), static_cast<std::streamsize>(journal.size()));
    auto ctx = context(path);
    EXPECT_EQ(play(*ctx), 0);
    EXPECT_EQ(ctx->journalBase, gap);
    player::jpShutdownPlayer(*ctx, true);
    EXPECT_EQ(takeCalls(), jobOf());
}

TEST_F(JournalReader, NoOutputNameStartsTheJobWithoutOneAndANamedOutputIsPassedOn) {
    EXPECT_EQ(playBytes(onePageJournal(documentHeader(u"Report", u"C:\\out.prn"))), 0);
    EXPECT_EQ(takeCalls(), jobOf("Report", "C:\\out.prn"));
}

TEST_F(JournalReader, ALongDocumentNameBesideALargeDevmodeIsReadWhole) {
    // The name takes 60000 bytes as UTF-16, and the DEVMODE beside it 3072, which the expected
    // call splits into 220 public bytes and 2852 of driver extra.
    const std::u16string name(30000, u'n');
    EXPECT_EQ(playBytes(onePageJournal(documentHeader(name, u"", 3072))), 0);
    EXPECT_EQ(takeCalls(), jobOf(std::string(30000, 'n'), "null", "220+2852"));
}

TEST_F(JournalReader, TheTotalsFollowStartDocAndTheEscapeAnswersAreIgnored) {
    std::vector<int> escapes;
    script.escape = [&](int escape, std::span<const BYTE> in, std::span<BYTE> out) {
        // Other escapes are answered with 1 and not collected, so the vector holds just these two,
        // in the order they were sent.
        if (escape != 15200 && escape != 15201) return 1;
        escapes.push_back(escape);
        EXPECT_EQ(in.size(), 4u);
        EXPECT_EQ(out.size(), 4u);
        // A failing answer, yet the playback below must still end in 0.
        return -1;
    };
    EXPECT_EQ(playBytes(onePageJournal()), 0);
    EXPECT_EQ(escapes, (std::vector<int>{15200, 15201}));
    const Log calls = takeCalls();
    EXPECT_EQ(calls, jobOf());
}

TEST_F(JournalReader, AFailedCreateDcIsErrorOneAndNoJob) {
    script.createDcFails = true;
    EXPECT_EQ(playBytes(onePageJournal()), 1);
    Log calls = takeCalls();
    // The log stops at the fifth call of a normal job, so nothing after the failing step was
    // tried.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.back(), jobOf()[4]);
}

TEST_F(JournalReader, AStartDocCancelledIsErrorTwoAnyOtherFailureErrorOne) {
    struct Case {
        DWORD error;
        int code;
    };
    // StartDoc answers -1 in both rounds; the scripted error alone decides between 2 and 1.
    for (const Case c : {Case{ERROR_PRINT_CANCELLED, 2}, Case{ERROR_ACCESS_DENIED, 1}}) {
        script.startDocAnswer = -1;
        script.startDocError = c.error;
        EXPECT_EQ(playBytes(onePageJournal()), c.code) << c.error;
        const Log calls = takeCalls();
        // Nine in both rounds, which holds only because taking the calls empties the log.
        ASSERT_EQ(calls.size(), 9u);
        EXPECT_EQ(calls.back(), "DeleteDC");  // the DC goes, no EndDoc, no totals
    }
}

// The settings as the tail reading keeps them.
class DocumentSettingsRows : public PlayerTest {
protected:
    // Hands the context back still running, unlike playBytes: the caller checks it and then has to
    // call jpShutdownPlayer.
    std::unique_ptr<PlayerContext> playUntilStop(const DocumentSettings& settings) {
        auto ctx = context(writeTemp(onePageJournal(documentHeader(), settings)));
        EXPECT_EQ(play(*ctx), 0);
        return ctx;
    }
};

TEST_F(DocumentSettingsRows, AnEmptyDuplexTextIsPresentAndEmpty) {
    DocumentSettings s = playableSettings();
    // The flag alone makes the text present; an empty string could not be told from a missing one
    // without hasDuplexText.
    s.config.setFlag(kFlagDuplexTextFollows, true);
    auto ctx = playUntilStop(s);
    EXPECT_TRUE(ctx->extras.hasDuplexText);
    EXPECT_EQ(ctx->extras.duplexText, u"");
    player::jpShutdownPlayer(*ctx, true);
}

TEST_F(DocumentSettingsRows, ADuplexTextOfOddLengthDropsItsLastByte) {
    DocumentSettings s = playableSettings();
    s.config.setFlag(kFlagDuplexTextFollows, true);
    s.duplexText = utf16(u"Turn");
    // Nine bytes now: jpTextOf makes 9 / 2 = 4 characters and leaves this one out.
    s.duplexText.push_back(0x41);
    auto ctx = playUntilStop(s);
    EXPECT_EQ(ctx->extras.duplexText, u"Turn");
    player::jpShutdownPlayer(*ctx, true);
}

TEST_F(DocumentSettingsRows, OrderTablesComeOnlyWithOrderTypeFour) {
    DocumentSettings custom = playableSettings();
    custom.config.setWord(cfg::kNupOrder, 4);
    // The grid sets the length of both tables: 2 x 3 gives the six entries each holds below.
    custom.config.setWord(cfg::kGridFirst, 2);
    custom.config.setWord(cfg::kGridSecond, 3);
    custom.orderTables = {std::vector<DWORD>{1, 2, 3, 4, 5, 6}, std::vector<DWORD>{6, 5, 4, 3, 2, 1}};
    auto ctx = playUntilStop(custom);
    EXPECT_EQ(ctx->imposition.orderTables[0], (std::vector<DWORD>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ctx->imposition.orderTables[1], (std::vector<DWORD>{6, 5, 4, 3, 2, 1}));
    player::jpShutdownPlayer(*ctx, true);

    // The copy keeps the 2 x 3 grid, so the order type alone accounts for the missing tables.
    DocumentSettings columns = custom;
    columns.config.setWord(cfg::kNupOrder, 2);
    columns.orderTables = {};
    // The assignment destroys the previous context, which is why it was shut down first.
    ctx = playUntilStop(columns);
    EXPECT_TRUE(ctx->imposition.orderTables[0].empty());
    EXPECT_TRUE(ctx->imposition.orderTables[1].empty());
    player::jpShutdownPlayer(*ctx, true);
}

TEST_F(DocumentSettingsRows, EveryOptionalPartIsKept) {
    DocumentSettings s = playableSettings();
    // A flag announces that its value is stored, so each value here is set together with its flag.
    s.config.setFlag(kFlagPrintOrderFollows, true);
    s.printOrderWord = 3;
    s.config.setFlag(kFlagDuplexTextId, true);
    s.duplexTextId = 905;
    s.config.setFlag(kFlagRepeatFollows, true);
    s.repeatCount = 4;
    auto ctx = playUntilStop(s);
    EXPECT_EQ(ctx->imposition.setCount, 3u);
    EXPECT_EQ(ctx->extras.duplexTextId, 905u);
    // keepSettings looks at the id flag first, and with an id it marks no text as present.
    EXPECT_FALSE(ctx->extras.hasDuplexText);
    EXPECT_EQ(ctx->imposition.repeatCount, 4);
    EXPECT_EQ(ctx->imposition.config, s.config);
    player::jpShutdownPlayer(*ctx, true);

    // Without the print order flag the set count falls back to 1.
    ctx = playUntilStop(playableSettings());
    EXPECT_EQ(ctx->imposition.setCount, 1u);
    player::jpShutdownPlayer(*ctx, true);
}

TEST_F(DocumentSettingsRows, TheCoverListIsReadBeforeThePageTableIsBuilt) {
    DocumentSettings s = playableSettings();
    // The journal has a single page, so a second side in the page table can come only from covers
    // known when the table was built.
    s.covers = {CoverEntry{1, 1, 0, 1}, CoverEntry{-1, -1, 1, 0}};
    auto ctx = context(writeTemp(onePageJournal(documentHeader(), s)));
    EXPECT_EQ(play(*ctx), 0);
    EXPECT_EQ(ctx->imposition.covers, s.covers);
    // The page kept for the front cover, and taken again for the back cover.
    EXPECT_EQ(ctx->pages.sides.size(), 2u);
    player::jpShutdownPlayer(*ctx, true);
    // Shutdown empties the context but does not free the object, so it can still be looked at
    // here.
    EXPECT_TRUE(ctx->imposition.covers.empty()) << "freed at shutdown";
}

TEST_F(DocumentSettingsRows, TheSizeTableIsRead) {
    journal_test::JournalBuilder builder(documentHeader());
    builder.addBitmapSize(17);
    builder.addBitmapSize(4096);
    // The journal needs a page: the opening refuses a page count of 0, and the size table would
    // never be reached.
    builder.endPage();
    auto ctx = context(writeTemp(builder.finish(playableSettings())));
    EXPECT_EQ(play(*ctx), 0);
    EXPECT_EQ(ctx->sizeTable, (std::vector<DWORD>{17, 4096}));
    player::jpShutdownPlayer(*ctx, true);
}

// Damaged journals.
struct Damage {
    // Printed with a failed check, since all the rows run in one loop.
    const char* name;
    Bytes file;
    int code;  // -1: the journal does not open
};

// Reads a DWORD, low byte first, that starts fromEnd bytes before the end: 19 01 00 00 in hex
// gives 281. fromEnd must be at least 4 and at most the journal's length.
DWORD trailerField(const Bytes& j, std::size_t fromEnd) {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) v |= DWORD{j[j.size() - fromEnd + i]} << (8 * i);
    return v;
}

// Gives the trailer a size table offset other than 0, so there is a stored count to damage.
Bytes withSizeTable() {
    journal_test::JournalBuilder builder(documentHeader());
    builder.addBitmapSize(17);
    builder.endPage();
    return builder.finish(playableSettings());
}

// Builds a valid 1 x 1 grid with one-entry tables and overwrites the two grid words afterwards, so
// the stored tables no longer match. Real tables for 65535 x 65535 would need over four billion
// entries each.
Bytes withGrid(WORD columns, WORD rows) {
    DocumentSettings s = playableSettings();
    s.config.setWord(cfg::kNupOrder, 4);
    s.config.setWord(cfg::kGridFirst, 1);
    s.config.setWord(cfg::kGridSecond, 1);
    s.orderTables = {std::vector<DWORD>{1}, std::vector<DWORD>{1}};
    Bytes j = onePageJournal(documentHeader(), s);
    // The trailer's offset points at the settings' type byte; the config starts one byte later.
    const std::size_t at = trailerField(j, kTrailerSettings) + 1;
    j.at(at + cfg::kGridFirst) = static_cast<BYTE>(columns), j.at(at + cfg::kGridFirst + 1) = static_cast<BYTE>(columns >> 8);
    j.at(at + cfg::kGridSecond) = static_cast<BYTE>(rows), j.at(at + cfg::kGridSecond + 1) = static_cast<BYTE>(rows >> 8);
    return j;
}

Bytes withDevmodeExtra(WORD extra) {
    Bytes j = onePageJournal();
    // The DEVMODE lies behind the type byte, the fixed head and three texts. These must stay equal
    // to the texts onePageJournal writes, or the patch lands on other bytes.
    const std::size_t devmode = 1 + fixedSize<DocumentHeaderHead>() + utf16(u"NORVA VX-T710 PS").size() +
                                utf16(u"LPT1:").size() + utf16(u"Report").size();
    j.at(devmode + offsetof(DEVMODEW, dmDriverExtra)) = static_cast<BYTE>(extra);
    j.at(devmode + offsetof(DEVMODEW, dmDriverExtra) + 1) = static_cast<BYTE>(extra >> 8);
    return j;
}

// Takes the journal by value, so the caller's copy stays whole for the next row; at() throws if
// the position lies outside.
Bytes withByte(Bytes j, std::size_t at, BYTE value) {
    j.at(at) = value;
    return j;
}

// Overwrites five bytes in place instead of inserting them, so the length and the trailer's
// offsets stay true and the journal still opens.
Bytes debugTextFirst(WORD first, WORD second) {
    Bytes j = onePageJournal();
    Bytes debug = {kRecordDebugText, static_cast<BYTE>(first), static_cast<BYTE>(first >> 8), static_cast<BYTE>(second),
                   static_cast<BYTE>(second >> 8)};
    // The record replaces the header's first bytes: what follows is no header.
    std::copy(debug.begin(), debug.end(), j.begin());
    return j;
}

// A row expects -1 when the opening refuses the trailer, and 1 when the trailer passes and the
// playback meets the damage. A total of 23 is one byte short of a trailer, and a directory at n -
// 25 would start on the last byte of the settings. A size table count of 2^30 would need 4 GiB, so
// jpReadSizeTable turns it down against the bytes left before it allocates.
std::vector<Damage> damages() {
    const Bytes j = onePageJournal();
    const std::size_t n = j.size();
    // The count is the first DWORD of the size table, so the offset in this journal's trailer is
    // where it gets patched.
    const Bytes sized = withSizeTable();
    return {
        {"empty file", {}, -1},
        {"shorter than a trailer", Bytes(j.end() - 23, j.end()), -1},
        {"no trailer magic", withByte(j, n - 24, 'X'), -1},
        {"total length above the file size", patched32(j, n - kTrailerTotal, static_cast<DWORD>(n + 1)), -1},
        {"total length below a trailer", patched32(j, n - kTrailerTotal, 23), -1},
        {"settings offset past the end", patched32(j, n - kTrailerSettings, 0xFFFFFF00), -1},
        {"directory offset past the settings", patched32(j, n - kTrailerDirectory, static_cast<DWORD>(n - 25)), -1},
        {"size table offset past the end", patched32(j, n - kTrailerSizeTable, 0xFFFFFFF0), -1},
        {"page count of 0", patched32(j, n - kTrailerPageCount, 0), -1},
        {"page count of 2^32 - 1", patched32(j, n - kTrailerPageCount, 0xFFFFFFFF), -1},
        {"page count above the directory's extent", patched32(j, n - kTrailerPageCount, 2), -1},
        {"size table count of 2^30", patched32(sized, trailerField(sized, kTrailerSizeTable), 1u << 30), 1},
        {"a 65535 x 65535 grid with order type 4", withGrid(65535, 65535), 1},
        {"dmDriverExtra above the stored DEVMODE", withDevmodeExtra(100), 1},
        {"header version other than 10", withByte(j, 1, 11), 1},
        {"header bytes other than 2 and 3", withByte(j, 4, 2), 1},
        {"an unknown record type", withByte(j, 0, 7), 1},
        {"debug text running past the end", debugTextFirst(0xFFFF, 0xFFFF), 1},
    };
}

TEST_F(JournalReader, DamagedJournalsEndInErrorOneOrAFailedOpenAndNoJob) {
    for (const Damage& d : damages()) {
        EXPECT_EQ(playBytes(d.file), d.code) << d.name;
        // rfind from position 0 matches only at the start of the call. Other calls may have been
        // recorded before the damage was met, but none may start a job.
        for (const std::string& call : takeCalls()) EXPECT_EQ(call.rfind("StartDocW", 0), std::string::npos) << d.name;
    }
}

TEST_F(JournalReader, AnOpenThatFailsLeavesTheErrorCodeAsItWas) {
    // The trailer's magic begins 24 bytes before the end, so this changes its first byte.
    auto ctx = context(writeTemp(withByte(onePageJournal(), onePageJournal().size() - 24, 'X')));
    EXPECT_FALSE(player::jpOpenJournal(*ctx));
    EXPECT_EQ(ctx->error(), 0);
    player::jpShutdownPlayer(*ctx, true);
    // Here jpOpenFile itself fails and sets error 1, while the bad trailer above is refused
    // without touching the code.
    auto missing = context("C:\\WINDOWS\\TEMP\\TQKFFFF.TMP");
    EXPECT_FALSE(player::jpOpenJournal(*missing));
    EXPECT_EQ(missing->error(), 1);
}

TEST_F(JournalReader, TheDispatcherTakesEachRecordByItsLayout) {
    journal_test::JournalBuilder builder(documentHeader());
    // add answers the record's journal offset. The journal starts at the file's start, so the same
    // number also indexes the finished bytes.
    const DWORD first = builder.add(EmptyRecord{kRecordNop39});
    builder.add(ReservedRecord{kRecordReserved13, 0x01020304});
    builder.add(DebugText{2, utf16(u"ab")});
    builder.add(EmptyRecord{kRecordNop42});
    builder.add(journal::Escape{15, {}});
    const DWORD end = builder.add(EmptyRecord{kRecordNop39});  // its type byte becomes one no record has
    builder.endPage();
    Bytes bytes = builder.finish(playableSettings());
    bytes.at(end) = 99;
    auto ctx = context(writeTemp(bytes));
    ASSERT_TRUE(player::jpOpenJournal(*ctx));
    // Starts behind the document header, so the records are dispatched without starting a job.
    ASSERT_EQ(player::jpSeek(ctx->journal, ctx.get(), first, FILE_BEGIN), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(player::jpPlayNextRecord(*ctx), 0) << i;
    // Five records lie before this offset; landing exactly on it shows that each handler consumed
    // its whole body.
    EXPECT_EQ(player::jpTell(ctx->journal, ctx.get()), end);
    EXPECT_EQ(player::jpPlayNextRecord(*ctx), 1);
    // Only the escape reaches GDI; the other four records leave no call.
    EXPECT_EQ(takeCalls(), Log{"ExtEscape 15 in=0 out=0"});
    player::jpShutdownPlayer(*ctx, true);
}

TEST_F(JournalReader, AnEndRecordClosesThePageAndAnUnknownTypeIsAnError) {
    journal_test::JournalBuilder builder(documentHeader());
    const DWORD first = builder.add(EmptyRecord{kRecordNop39});
    builder.endPage();
    Bytes file = builder.finish(playableSettings());
    auto ctx = context(writeTemp(file));
    ASSERT_TRUE(player::jpOpenJournal(*ctx));
    // Set by hand, as no header was played, so that the end record has an open page to close.
    ctx->pageOpen = 1;
    // An empty record is its type byte alone, so one byte further lies the end record.
    ASSERT_EQ(player::jpSeek(ctx->journal, ctx.get(), first + 1, FILE_BEGIN), 0);
    EXPECT_EQ(player::jpPlayNextRecord(*ctx), 0);
    EXPECT_EQ(ctx->pageOpen, 0);
    player::jpShutdownPlayer(*ctx, true);
    file[first] = 33;  // no record has this type
    auto unknown = context(writeTemp(file, "TQK2.TMP"));
    ASSERT_TRUE(player::jpOpenJournal(*unknown));
    ASSERT_EQ(player::jpSeek(unknown->journal, unknown.get(), first, FILE_BEGIN), 0);
    EXPECT_EQ(player::jpPlayNextRecord(*unknown), 1);
    // The dispatcher has taken the type byte before it fails, and nothing behind it.
    EXPECT_EQ(player::jpTell(unknown->journal, unknown.get()), first + 1);
    player::jpShutdownPlayer(*unknown, true);
}

TEST_F(JournalReader, TheFileLayerSeeksFromTheJournalsBase) {
    Bytes file(100, 0);
    const Bytes journal = onePageJournal();
    file.insert(file.end(), journal.begin(), journal.end());
    auto ctx = context(writeTemp(file));
    ASSERT_TRUE(player::jpOpenJournal(*ctx));
    EXPECT_EQ(ctx->journalBase, 100u);
    EXPECT_EQ(player::jpTell(ctx->journal, ctx.get()), 0);
    // The same position as above, counted from the file's start: journal offset 0 plus the base of
    // 100.
    EXPECT_EQ(player::jpTell(ctx->journal, nullptr), 100);
    EXPECT_EQ(player::jpSeek(ctx->journal, ctx.get(), 5, FILE_BEGIN), 0);
    EXPECT_EQ(player::jpTell(ctx->journal, nullptr), 105);
    // This would be byte 99 of the file, which exists but lies before the journal, so the seek is
    // refused.
    EXPECT_EQ(player::jpSeek(ctx->journal, ctx.get(), -1, FILE_BEGIN), 1);
    // Without a context the move counts from the file's end, leaving exactly the four bytes read
    // below.
    EXPECT_EQ(player::jpSeek(ctx->journal, nullptr, -4, FILE_END), 0);
    EXPECT_EQ(player::jpTell(ctx->journal, nullptr), static_cast<std::int64_t>(file.size() - 4));
    BYTE four[4];
    EXPECT_EQ(player::jpReadExact(ctx->journal, four, 4), 0);
    EXPECT_EQ(player::jpReadExact(ctx->journal, four, 1), 1);  // a short read at the end is an error
    player::jpShutdownPlayer(*ctx, true);
}

TEST_F(JournalReader, DeletingAMissingFileOrNoneSucceedsAndTempNamesAreFresh) {
    EXPECT_TRUE(player::jpDeleteFile(nullptr));
    EXPECT_TRUE(player::jpDeleteFile("C:\\WINDOWS\\TEMP\\TQKA.TMP"));
    char first[MAX_PATH], second[MAX_PATH];
    ASSERT_TRUE(player::jpTempFileName("TTR", first));
    // The first file still exists at this point, so the second name has to differ.
    ASSERT_TRUE(player::jpTempFileName("TTR", second));
    EXPECT_STRNE(first, second);
    EXPECT_EQ(std::string(first).rfind("C:\\WINDOWS\\TEMP\\TTR", 0), 0u) << first;
    EXPECT_TRUE(player::jpDeleteFile(first));
    // Asks the file system itself instead of relying on jpDeleteFile's answer.
    EXPECT_EQ(GetFileAttributesA(first), INVALID_FILE_ATTRIBUTES);
    // Neither call gives a result to compare; they only have to return.
    player::jpCloseFile(nullptr);
    player::jpCloseFile(INVALID_HANDLE_VALUE);
}

}  // namespace
}  // namespace player_test

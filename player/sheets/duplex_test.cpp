// The manual duplex prompt: when it comes, what it says and who owns it;
// templates from the journal are printed as they are; a job cancelled at
// the end of a side.
#include "sheets/sheet_output.h"
#include "sheets/sheet_test_support.h"

#include <dx/messagebox.h>
#include <dxtest/child.h>
#include <journal/records.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/sync.h>

namespace player_test {
namespace {

using namespace journal;
using player::PlayerContext;

// An empty text leaves the follow flag off, and the prompt then comes from the player's own
// message instead of the journal.
DocumentSettings manualDuplex(std::u16string_view text = {}) {
    DocumentSettings s = gridSettings();
    s.config.setFlag(kFlagManualDuplex, true);
    if (!text.empty()) {
        s.config.setFlag(kFlagDuplexTextFollows, true);
        s.duplexText = utf16(text);
    }
    return s;
}

// The copy count multiplies the number in the prompt, and the document name turns up as the
// caption of the box.
DocumentHeader copies(SHORT count) {
    DocumentHeader h = documentHeader(u"Quarterly report");
    h.devmode = devmodeOf(count);
    return h;
}

// Reads the prompts back from the recorded message boxes. The records outlast a single play, so
// they are cleared on both sides of a test; a test that plays several journals has to clear them
// in between as well.
class ManualDuplex : public SheetTest {
protected:
    void SetUp() override { dx::resetMessageBoxes(); }
    void TearDown() override { dx::resetMessageBoxes(); }

    // The texts of the boxes shown while the journal played.
    std::vector<std::u16string> promptsOf(const Bytes& journal, const Tweak& tweak = {}) {
        // Expects the job to succeed, so tests of failing jobs call playJournal themselves.
        const Played played = playJournal(journal, tweak);
        EXPECT_EQ(played.code, 0);
        std::vector<std::u16string> texts;
        for (const dx::MessageBoxRecord& box : dx::shownMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ManualDuplex, ThreeSidesPromptOnceBeforeTheSecondPassWithThePagesPrinted) {
    // The made-up window handle is never used as a window; it only has to be recognisable as the
    // box's owner further down.
    const Played played = playJournal(emptyPages(3, manualDuplex(u"Turn the %d sheets over"), copies(2)),
                                      [](PlayerContext& ctx) { ctx.window = reinterpret_cast<HWND>(0x4242); });
    // Three pages give sides 1 and 3 in the first pass and side 2 in the second. The escape that
    // announces page 2 goes out ahead of the flush, but its EndPage comes after it. The prompt
    // counts printed sides times copies: 2 * 2 = 4.
    EXPECT_EQ(played.code, 0);
    // Fronts 1 and 3, the flush, then the back of sheet 1.
    EXPECT_EQ(lines(only(played.calls, {"ExtEscape 15204", "ExtEscape 15202", "EndPage"})),
              lines({"ExtEscape 15204 in=8:1,1 out=8", "EndPage", "ExtEscape 15204 in=8:1,3 out=8", "EndPage",
                     "ExtEscape 15204 in=8:1,2 out=8", "ExtEscape 15202 in=0 out=0", "EndPage"}));
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Turn the 4 sheets over") << "two sides of two copies";
    EXPECT_EQ(boxes[0].caption, u"Quarterly report");
    EXPECT_EQ(boxes[0].owner, reinterpret_cast<HWND>(0x4242));
    EXPECT_EQ(boxes[0].type, MB_OK);
}

TEST_F(ManualDuplex, TemplatesAreNeverFormats) {
    const std::u16string hostile = u"%s%s%n %d";
    // The text starts with "%d", so the expected result is the number followed by everything from
    // the third character on. The cut at 2000 falls inside a repetition and leaves an incomplete
    // tail, which must come through unchanged.
    std::u16string long2000;
    while (long2000.size() < 2000) long2000 += u"%d%s%n%x%%%*d ";
    long2000.resize(2000);
    struct Row {
        std::u16string text, expected;
    } rows[] = {
        {hostile, u"%s%s%n 2"},
        {long2000, u"2" + long2000.substr(2)},
        {u"No number at all %", u"No number at all %"},
        {u"%d and %d", u"2 and %d"},
    };
    // Three pages in one copy give the number 2. Just the first "%d" is replaced; a second one and
    // other percent signs stay as text, and a template without "%d" is shown as it is.
    for (const Row& row : rows) {
        dx::resetMessageBoxes();
        EXPECT_EQ(promptsOf(emptyPages(3, manualDuplex(row.text))), std::vector<std::u16string>{row.expected});
    }
    // The largest DWORD has to print unsigned; read as a signed number it would be -1. Its ten
    // digits replace two characters, so the text grows by 8 and stays within the 16 allowed below.
    EXPECT_EQ(player::jpFormatDuplexPrompt(u"%d", 4294967295u), u"4294967295");
    EXPECT_LE(player::jpFormatDuplexPrompt(long2000, 4294967295u).size(), long2000.size() + 16);
}

TEST_F(ManualDuplex, ALibraryStringTheJournalNamesIsTheTemplate) {
    root.installPackageFiles();
    DocumentSettings s = manualDuplex();
    // The flag makes the player look up the id, so both are set together. It takes precedence over
    // a text carried in the journal.
    s.config.setFlag(kFlagDuplexTextId, true);
    s.duplexTextId = 800;
    // The player frees its library at the end: the test checks the text it holds.
    const auto prompts = promptsOf(emptyPages(3, s), [](PlayerContext& ctx) {
        // Loaded as a data file, the library offers its resources without its code being run,
        // which is enough for reading strings.
        ctx.language = LoadLibraryExA("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL", nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(ctx.language, nullptr);
    });
    EXPECT_EQ(prompts, std::vector<std::u16string>{u"Job Finishing Player"});
}

TEST_F(ManualDuplex, ThePlayerWindowOwnsTheBoxTheWorkerWaitsIn) {
    root.installPackageFiles();
    const std::string path = writeTemp(emptyPages(3, manualDuplex(), copies(1)));
    // The whole program runs in the child, and the boxes are examined there too, before the child
    // ends and its records go with it.
    EXPECT_EQ(dxtest::runInChild([&] {
                  dx::resetMessageBoxes();
                  HWND window = nullptr;
                  // The window exists only while the player runs, so its handle is caught during
                  // StartDoc and compared after the program has returned.
                  script.duringStartDoc = [&] { window = playerWindow(); };
                  EXPECT_EQ(runPlayerProgram("-j\"" + path + "\" -lDORVAXL.DLL", script), 0);
                  const auto boxes = dx::shownMessageBoxes();
                  ASSERT_EQ(boxes.size(), 1u);
                  EXPECT_NE(window, nullptr);
                  EXPECT_EQ(boxes[0].owner, window);
                  // The test's own thread ran the program, so a different thread id shows that the
                  // box did not block the thread that called it.
                  EXPECT_NE(boxes[0].thread, GetCurrentThreadId()) << "shown by the worker";
                  EXPECT_EQ(boxes[0].text, u"Now re-insert the pages for Manual Duplexing");
                  EXPECT_EQ(boxes[0].caption, u"Quarterly report");
              }),
              0);
}

TEST_F(ManualDuplex, ASideEndedWhileTheSpoolerCancelsTheJobIsErrorTwo) {
    struct Row {
        // A cancelled print job has its own exit code, 2; the out-of-memory error gives the
        // general 1.
        DWORD error;
        int code;
    } rows[] = {{ERROR_PRINT_CANCELLED, 2}, {ERROR_NOT_ENOUGH_MEMORY, 1}};
    for (const Row& row : rows) {
        // The first EndPage already fails, so the job ends in the first pass: no second side is
        // attempted and the prompt is not reached.
        script.endPageAnswer = 0;
        script.endPageError = row.error;
        const Played played = playJournal(emptyPages(3, manualDuplex()));
        EXPECT_EQ(played.code, row.code);
        EXPECT_EQ(only(played.calls, {"EndPage"}), Log{"EndPage"}) << "nothing after the failed side";
        EXPECT_TRUE(dx::shownMessageBoxes().empty());
    }
}

}  // namespace
}  // namespace player_test

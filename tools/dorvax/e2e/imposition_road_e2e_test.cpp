// The imposition road end to end, on a root the package is installed into
// as `dorvax install` does it: a document of numbered squares recorded into
// the DC's own journal, handed to the journal player after EndDoc and
// printed imposed, judged against the same document printed plainly and
// imposed by psnup and psbook.
#include "job_checks.h"
#include "printer_devmode.h"
#include "road_document.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <journal/job_finishing_config.h>
#include <journal/walker.h>
#include <settings/field_layout.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/process.h>
#include <win/spooler.h>
#include <win/sync.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;
namespace cfg = journal::cfg;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr char16_t kTempFolder[] = u"C:\\WINDOWS\\TEMP\\";
constexpr char16_t kPlayer[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXQ.EXE";
constexpr int kDpi = 100;
// Ample for the player's start and job on a loaded two-core machine under
// the sanitizers; a road that never ends fails here, not at ctest's limit.
constexpr auto kPlayerWait = std::chrono::seconds(90);

constexpr DWORD kLayoutChoice = ds::devmodeField("iJFOption").offset;
constexpr DWORD kPagesPerSide = ds::devmodeField("iMultiImage").offset;
constexpr DWORD kPageOrder = ds::devmodeField("iPageLayout").offset;
// iJFOption 1 with iMultiImage 2: four pages a side.
const std::vector<PrivateSetting> kFourUp = {{kLayoutChoice, 1}, {kPagesPerSide, 2}};

bool haveTools() { return dxtest::haveTool("gs") && dxtest::haveTool("psnup") && dxtest::haveTool("psbook"); }

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

// The journal of a recording: the line the interface half started the
// player with, the journal it named and the journal's bytes.
struct Recorded {
    std::u16string line;
    std::u16string journal;
    std::string bytes;
};

// The journal path of a player's line: -j"<path>".
std::u16string journalOfLine(const std::u16string& line) {
    const std::size_t at = line.find(u" -j\"");
    if (at == std::u16string::npos) return {};
    const std::size_t end = line.find(u'"', at + 4);
    return end == std::u16string::npos ? std::u16string() : line.substr(at + 4, end - at - 4);
}

class ImpositionRoad : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        fs::create_directories(root.path() / "c/output");
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

    static fs::path host(const std::u16string& windowsPath) { return dx::hostPath(windowsPath).value_or(""); }
    static std::u16string outputPath(const std::u16string& name) { return u"C:\\OUTPUT\\" + name; }

    // Prints the document on A4, the oracles' paper, with the
    // private settings into C:\OUTPUT\name.
    void print(const std::vector<PrivateSetting>& sets, const std::u16string& name) {
        std::vector<BYTE> devmode = printerDevmode(kPrinter, sets);
        ASSERT_FALSE(devmode.empty());
        asDevmode(devmode)->dmPaperSize = DMPAPER_A4;
        asDevmode(devmode)->dmFields |= DM_PAPERSIZE;
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, asDevmode(devmode));
        ASSERT_NE(dc, nullptr) << GetLastError();
        ASSERT_TRUE(printRoadDocument(dc, outputPath(name), kRoadPages)) << GetLastError();
    }
    // The document printed one page a side, straight to the generator.
    std::string printPlain() {
        print({}, u"plain.prn");
        return postScriptPart(readFile(host(outputPath(u"plain.prn"))));
    }
    // The job the player prints into C:\OUTPUT\name, once the player is
    // done: the job is there and the journal deleted.
    std::string playedJob(const std::u16string& name) {
        const fs::path file = host(outputPath(name));
        EXPECT_TRUE(waitUntil([&] { return fs::exists(file); }, kPlayerWait)) << "the player printed no job";
        EXPECT_TRUE(waitUntil([&] { return journalsLeft().empty(); }, kPlayerWait)) << "the journal is left";
        return readFile(file);
    }

    // The TQK journals in the temporary folder. The owner marks beside them
    // (host names with ':', which no Windows path reaches) are not journals:
    // a living process's mark stays until that process has ended.
    std::vector<fs::path> journalsLeft() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(host(kTempFolder))) {
            const std::string name = entry.path().filename().string();
            if (name.find(':') != std::string::npos) continue;
            if (name.size() > 3 && dx::equalsNoCase(dx::utf8ToUtf16(name.substr(0, 3)), u"TQK")) found.push_back(entry.path());
        }
        return found;
    }

    // The child program stands in for the player: it notes its command line
    // and leaves the journal where it is.
    void standInForPlayer() {
        const fs::path driver = root.driverDirectory();
        fs::rename(driver / "dorvaxq.exe", driver / "dorvaxq.kept");
        fs::copy_file(dxtest::packageBuildDirectory() / "DXCHILD.EXE", driver / "dorvaxq.exe");
    }
    void restorePlayer() {
        const fs::path driver = root.driverDirectory();
        fs::remove(driver / "dorvaxq.exe");
        fs::rename(driver / "dorvaxq.kept", driver / "dorvaxq.exe");
    }
    // The stand-in's note, once it has written all of it: the line it was started with.
    std::u16string standInLine() {
        const fs::path note = host(u"C:\\WINDOWS\\TEMP\\dxchild.txt");
        std::string text;
        const bool noted = waitUntil([&] {
            text = readFile(note);
            return text.find("\n-d\n") != std::string::npos;
        }, kPlayerWait);
        EXPECT_TRUE(noted) << "the player was not started: " << text;
        fs::remove(note);
        return dx::utf8ToUtf16(text.substr(0, text.find('\n')));
    }
    // Records the document with the settings, the player stood in for.
    Recorded record(const std::vector<PrivateSetting>& sets, const std::u16string& name) {
        standInForPlayer();
        print(sets, name);
        Recorded r;
        if (HasFatalFailure()) return restorePlayer(), r;
        r.line = standInLine();
        restorePlayer();
        r.journal = journalOfLine(r.line);
        r.bytes = readFile(host(r.journal));
        return r;
    }
    // A new journal file of the interface half's kind holding bytes, and
    // the player's line naming it in place of the recorded one.
    std::u16string lineForCopy(const Recorded& recorded, const std::string& bytes) {
        WCHAR path[MAX_PATH] = {};
        EXPECT_NE(GetTempFileNameW(kTempFolder, u"TQK", 0, path), 0u);
        std::ofstream(host(std::u16string(dx::wideView(path))), std::ios::binary | std::ios::trunc) << bytes;
        std::u16string line = recorded.line;
        line.replace(line.find(recorded.journal), recorded.journal.size(), dx::wideView(path));
        return line;
    }
    // Starts the player with the line as the interface half does and waits
    // for it to end: its exit code.
    std::optional<DWORD> play(std::u16string line) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            ADD_FAILURE() << "the player does not start: " << GetLastError();
            return std::nullopt;
        }
        const DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(kPlayerWait.count() * 1000));
        DWORD code = 0;
        const bool ended = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_TRUE(ended) << "the player did not end";
        return ended ? std::optional<DWORD>(code) : std::nullopt;
    }

    // A pipeline of shell tools run over the PostScript: what it writes.
    std::string imposedBy(const std::string& command, const std::string& postScript) {
        const fs::path in = scratch / "plain.ps", out = scratch / "imposed.ps";
        std::ofstream(in, std::ios::binary) << postScript;
        int status = 0;
        const std::string said = runCommand("(" + command + ") < '" + in.string() + "' > '" + out.string() + "'", status);
        EXPECT_EQ(status, 0) << command << ": " << said;
        return readFile(out);
    }
    std::vector<GreyPage> sheets(const std::string& postScript) {
        std::string messages;
        std::vector<GreyPage> pages = renderGreyPages(postScript, scratch, kDpi, &messages);
        EXPECT_FALSE(pages.empty()) << messages;
        return pages;
    }

    dxtest::MachineRoot root;
    fs::path scratch;
};

// The played sheets hold the squares of the oracle's, each in the same cell
// of a grid of across x down cells, their centres within 3 % of the sheet
// and their sides within 6 %.
void expectSameSheets(const std::vector<GreyPage>& played, const std::vector<GreyPage>& oracle, int across, int down) {
    ASSERT_EQ(played.size(), oracle.size()) << "sheets";
    int squares = 0;
    for (std::size_t s = 0; s < oracle.size(); ++s) {
        SCOPED_TRACE("sheet " + std::to_string(s + 1));
        EXPECT_EQ(played[s].width, oracle[s].width);
        EXPECT_EQ(played[s].height, oracle[s].height);
        const auto cellOf = [&](const SquareSeen& q) {
            return std::min(down - 1, static_cast<int>(q.y * down)) * across + std::min(across - 1, static_cast<int>(q.x * across));
        };
        auto byCell = [&](std::vector<SquareSeen> found) {
            std::stable_sort(found.begin(), found.end(),
                             [&](const SquareSeen& a, const SquareSeen& b) { return cellOf(a) < cellOf(b); });
            return found;
        };
        const std::vector<SquareSeen> got = byCell(squaresOf(played[s])), want = byCell(squaresOf(oracle[s]));
        ASSERT_EQ(got.size(), want.size()) << "squares";
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("square in cell " + std::to_string(cellOf(want[i])));
            EXPECT_EQ(cellOf(got[i]), cellOf(want[i]));
            EXPECT_NEAR(got[i].x, want[i].x, 0.03);
            EXPECT_NEAR(got[i].y, want[i].y, 0.03);
            EXPECT_NEAR(got[i].width / want[i].width, 1.0, 0.06);
            EXPECT_NEAR(got[i].height / want[i].height, 1.0, 0.06);
            ++squares;
        }
    }
    EXPECT_GT(squares, 0) << "the sheets hold squares";
}

int pagesComment(const std::string& postScript) {
    // The last one: the header may defer it to the trailer with "(atend)".
    const std::size_t at = postScript.rfind("\n%%Pages: ");
    return at == std::string::npos ? -1 : std::atoi(postScript.c_str() + at + 10);
}

// Four pages a side: the interface half hands the DC's journal to the
// player, which prints the five pages on two sides as psnup does.
TEST_F(ImpositionRoad, FourUpPlaysAsPsnupImposes) {
    if (!haveTools()) GTEST_SKIP() << "Ghostscript or psutils is not installed";
    const std::string plain = printPlain();
    ASSERT_EQ(pagesComment(plain), kRoadPages);

    const Recorded recorded = record(kFourUp, u"four-up.prn");
    ASSERT_FALSE(recorded.bytes.empty()) << "no journal";
    EXPECT_TRUE(dx::equalsNoCase(recorded.journal.substr(0, 19), std::u16string(kTempFolder) + u"TQK"));
    EXPECT_TRUE(dx::equalsNoCase(recorded.line, u"\"" + std::u16string(kPlayer) + u"\" -j\"" + recorded.journal + u"\" -lDORVAXL.DLL -d"))
        << dx::utf16ToUtf8(recorded.line);
    std::string why;
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(recorded.bytes.data()), recorded.bytes.size());
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(bytes, &why);
    ASSERT_TRUE(tail) << why;
    EXPECT_EQ(tail->trailer.pageCount, static_cast<DWORD>(kRoadPages));
    EXPECT_EQ(tail->settings.config.word(cfg::kLayoutMode), journal::kLayoutNup);
    EXPECT_TRUE(tail->settings.config.hasFlag(journal::kFlagNup));
    EXPECT_EQ(tail->settings.config.word(cfg::kGridFirst) * tail->settings.config.word(cfg::kGridSecond), 4);
    EXPECT_TRUE(journal::walkJournal(bytes, [](DWORD, DWORD, const journal::Record&) { return true; }, &why)) << why;

    ASSERT_EQ(play(recorded.line), std::optional<DWORD>(0));
    const std::string played = postScriptPart(playedJob(u"four-up.prn"));
    EXPECT_EQ(pagesComment(played), 2);
    expectSameSheets(sheets(played), sheets(imposedBy("psnup -q -4 -pa4", plain)), 2, 2);
}

// Columns first (iPageLayout 1): the sides psnup makes with -c.
TEST_F(ImpositionRoad, ColumnsFirstPlaysAsPsnupColumns) {
    if (!haveTools()) GTEST_SKIP() << "Ghostscript or psutils is not installed";
    const std::string plain = printPlain();
    std::vector<PrivateSetting> sets = kFourUp;
    sets.emplace_back(kPageOrder, 1);
    print(sets, u"columns.prn");
    const std::string played = postScriptPart(playedJob(u"columns.prn"));
    EXPECT_EQ(pagesComment(played), 2);
    expectSameSheets(sheets(played), sheets(imposedBy("psnup -q -4 -c -pa4", plain)), 2, 2);
}

// A booklet, which the shipped settings never ask for: the four-up
// journal's layout rewritten to a booklet of pages fitted to their halves,
// N-up off, plays as psbook and psnup -2 impose the plain print.
TEST_F(ImpositionRoad, BookletPlaysAsPsbookImposes) {
    if (!haveTools()) GTEST_SKIP() << "Ghostscript or psutils is not installed";
    const std::string plain = printPlain();
    const Recorded recorded = record(kFourUp, u"booklet.prn");
    ASSERT_FALSE(recorded.bytes.empty()) << "no journal";
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(recorded.bytes.data()), recorded.bytes.size());
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(bytes);
    ASSERT_TRUE(tail);
    // The settings record: its type byte, then the configuration.
    journal::JobFinishingConfig config = tail->settings.config;
    config.setWord(cfg::kBooklet, 1);
    config.setWord(cfg::kLayoutMode, 4);
    config.setFlag(journal::kFlagNup, false);
    fs::remove(host(recorded.journal));
    std::string booklet = recorded.bytes;
    booklet.replace(tail->base + tail->trailer.settingsOffset + 1, config.bytes.size(),
                    reinterpret_cast<const char*>(config.data()), config.bytes.size());

    ASSERT_EQ(play(lineForCopy(recorded, booklet)), std::optional<DWORD>(0));
    const std::string played = postScriptPart(playedJob(u"booklet.prn"));
    expectSameSheets(sheets(played), sheets(imposedBy("psbook -q | psnup -q -2 -pa4", plain)), 1, 2);
}

// The player deletes the journal it was handed once it has printed it.
TEST_F(ImpositionRoad, TheJournalIsDeletedAfterPlay) {
    ASSERT_TRUE(journalsLeft().empty());
    print(kFourUp, u"deleted.prn");
    const fs::path job = host(outputPath(u"deleted.prn"));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(job); }, kPlayerWait)) << "the player printed no job";
    EXPECT_EQ(pagesComment(postScriptPart(readFile(job))), 2) << "printed imposed, from the journal";
    EXPECT_TRUE(waitUntil([&] { return journalsLeft().empty(); }, kPlayerWait)) << "the journal is left";
}

// A journal whose trailer was cut short prints nothing, and being the
// interface half's own temporary file it is deleted all the same.
TEST_F(ImpositionRoad, ACutJournalPrintsNothingAndIsDeleted) {
    const Recorded recorded = record(kFourUp, u"cut.prn");
    ASSERT_GT(recorded.bytes.size(), journal::kTrailerBytes) << "no journal";
    fs::remove(host(recorded.journal));
    const std::u16string line = lineForCopy(recorded, recorded.bytes.substr(0, recorded.bytes.size() - journal::kTrailerBytes / 2));
    // The player ends with 0 on every path, a journal it cannot read too.
    ASSERT_EQ(play(line), std::optional<DWORD>(0));
    EXPECT_FALSE(fs::exists(host(outputPath(u"cut.prn")))) << "a job was printed";
    EXPECT_TRUE(journalsLeft().empty()) << "the journal is left";
}

// The player's own job goes straight to the generator: nothing records it
// into a journal again, so no second journal is made or handed over, and
// the job it prints is PostScript.
TEST_F(ImpositionRoad, TheSecondPassRecordsNothing) {
    print(kFourUp, u"second.prn");
    const std::string job = playedJob(u"second.prn");
    const std::string postScript = postScriptPart(job);
    EXPECT_EQ(pagesComment(postScript), 2);
    EXPECT_EQ(job.find("JFDS"), std::string::npos) << "the job holds a journal's trailer";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
    DWORD needed = 0, jobs = 0;
    EnumJobsW(printer, 0, 16, 1, nullptr, 0, &needed, &jobs);
    EXPECT_EQ(jobs, 0u) << "a job waits in the queue";
    ClosePrinter(printer);
}

}  // namespace
}  // namespace dorvax::e2e

// What an application can hand the package, printed through the installed
// package plainly and through the journal road: DEVMODEs whose private part
// is random, at its fields' extremes, another model's or with unterminated
// texts, and document names that hold line ends, DSC and PJL words. Each job
// is whole (PJL header, PostScript from "%!PS-Adobe-3.0" to "%%EOF", PJL
// end), has no line starting with what the application wrote, and renders
// in Ghostscript without error.
#include "job_checks.h"
#include "printer_devmode.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr char16_t kOtherPrinter[] = u"NORVA QL-6100 PS";
constexpr auto kPlayerWait = std::chrono::seconds(90);
constexpr int kPages = 2;

constexpr DWORD kFirstPrivate = ds::devmodeField("iOrientation").offset;
constexpr DWORD kLayoutChoice = ds::devmodeField("iJFOption").offset;
constexpr DWORD kPagesPerSide = ds::devmodeField("iMultiImage").offset;

// Texts in the private part, each an 8-bit field the job header writes.
constexpr const char* kTextFields[] = {"szPinNumber", "szAccountNumber", "szUserName", "szJobName", "szIPAddress",
                                       "szDriverName", "szPCName", "szSettingName", "szStartTime"};

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

struct DevmodeCase {
    std::string name;
    std::vector<BYTE> devmode;
};

void setInt(std::vector<BYTE>& d, DWORD offset, LONG v) { std::memcpy(d.data() + offset, &v, 4); }

// Four pages a side through the journal and its player.
void throughTheJournal(std::vector<BYTE>& d) {
    setInt(d, kLayoutChoice, 1);
    setInt(d, kPagesPerSide, 2);
}

std::vector<BYTE> ownDevmode() { return printerDevmode(kPrinter, {}); }

std::vector<DevmodeCase> hostileDevmodes(bool journal) {
    std::vector<DevmodeCase> cases;
    auto add = [&](std::string name, std::vector<BYTE> d) {
        if (journal) throughTheJournal(d);
        cases.push_back({std::move(name), std::move(d)});
    };
    for (unsigned seed = 1; seed <= (journal ? 2u : 6u); ++seed) {
        std::vector<BYTE> d = ownDevmode();
        std::mt19937 random(seed);
        for (std::size_t i = kFirstPrivate; i < d.size(); ++i) d[i] = static_cast<BYTE>(random());
        add("random private part, seed " + std::to_string(seed), std::move(d));
    }
    for (LONG extreme : {INT_MIN, -1, INT_MAX}) {
        std::vector<BYTE> d = ownDevmode();
        for (std::size_t i = kFirstPrivate; i + 4 <= d.size(); i += 4) setInt(d, static_cast<DWORD>(i), extreme);
        add("every private field " + std::to_string(extreme), std::move(d));
    }
    {
        // Another model's private part under this printer's name: only the
        // public fields are merged.
        std::vector<BYTE> d = printerDevmode(kOtherPrinter, {});
        std::vector<BYTE> named = ownDevmode();
        std::memcpy(d.data(), named.data(), 64);
        add("another model's private part", std::move(d));
    }
    {
        std::vector<BYTE> d = ownDevmode();
        const std::string hostile = "\r\n%%EOF\r\n@PJL ENTER LANGUAGE=PCL\r\n\x1b%-12345X(\\";
        for (const char* name : kTextFields) {
            const ds::PlacedField f = ds::layout_detail::find(ds::kDevmodeLayout, name);
            for (DWORD i = 0; i < f.size; ++i) d[f.offset + i] = static_cast<BYTE>(hostile[i % hostile.size()]);
        }
        for (const char* name : {"szMacro", "szFileName"}) {
            const ds::PlacedField f = ds::layout_detail::find(ds::kDevmodeLayout, name);
            for (DWORD i = 0; i + 1 < f.size; i += 2) d[f.offset + i] = 'A', d[f.offset + i + 1] = 0x0a;
        }
        add("texts without their terminator", std::move(d));
    }
    return cases;
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        fs::create_directories(root.path() / "c/output");
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

public:
    static fs::path host(const std::u16string& windowsPath) { return dx::hostPath(windowsPath).value_or(""); }

    // Prints two pages, each a square and a line of text, into C:\OUTPUT\file
    // under the document name; false when a call failed (the error in why).
    bool print(const std::vector<BYTE>& devmode, const std::u16string& docName, const std::u16string& file,
               std::string& why) {
        std::vector<BYTE> d = devmode;
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, d.empty() ? nullptr : asDevmode(d));
        if (dc == nullptr) return why = "CreateDC: " + std::to_string(GetLastError()), false;
        const std::u16string output = u"C:\\OUTPUT\\" + file;
        DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), output.c_str(), nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0;
        for (int page = 1; ok && page <= kPages; ++page) {
            ok = StartPage(dc) > 0 && SelectObject(dc, GetStockObject(BLACK_BRUSH)) != nullptr &&
                 PatBlt(dc, 100 * page, 100, 200, 200, PATCOPY) &&
                 TextOutW(dc, 100, 400, docName.c_str(), static_cast<int>(docName.size())) && EndPage(dc) > 0;
        }
        if (!ok) why = "printing: " + std::to_string(GetLastError());
        ok = ok ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
        if (!ok && why.empty()) why = "EndDoc: " + std::to_string(GetLastError());
        DeleteDC(dc);
        return ok;
    }

    // The job of C:\OUTPUT\file once it is there (the player prints after EndDoc).
    std::string jobOf(const std::u16string& file) {
        const fs::path path = host(u"C:\\OUTPUT\\" + file);
        EXPECT_TRUE(waitUntil([&] { return fs::exists(path) && fs::file_size(path) > 0; }, kPlayerWait)) << "no job";
        return readFile(path);
    }

    dxtest::MachineRoot root;
    fs::path scratch;
};

// A job is whole: its PJL header, one PostScript job from its header to its
// "%%EOF", the PJL end of job, and nothing else; one line of each.
void expectWholeJob(const std::string& job) {
    const std::string uel = "\x1b%-12345X";
    ASSERT_EQ(job.rfind(uel + "@PJL JOB", 0), 0u) << "the job starts with its PJL header";
    const std::string ps = postScriptPart(job);
    ASSERT_FALSE(ps.empty()) << "no PostScript job";
    const std::size_t at = job.find(ps);
    const std::string tail = job.substr(at + ps.size());
    EXPECT_EQ(tail.rfind(uel + "@PJL EOJ", 0), 0u) << "the PJL end follows the PostScript";
    std::vector<std::string> pjl = pjlHeaderLines(job);
    EXPECT_EQ(std::count(pjl.begin(), pjl.end(), std::string("@PJL JOB")), 1);
    // One job header and one end in the whole file, as a DSC reader sees lines.
    int headers = 0, ends = 0;
    std::size_t start = 0;
    while (start < job.size()) {
        std::size_t end = job.find_first_of("\r\n", start);
        if (end == std::string::npos) end = job.size();
        const std::string line = job.substr(start, end - start);
        headers += line.rfind("%!PS-Adobe-3.0", 0) == 0;
        ends += line == "%%EOF";
        EXPECT_NE(line.rfind("@PJL ENTER LANGUAGE=PCL", 0), 0u) << line;
        start = end + 1;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(ends, 1);
}

void expectRendersWithoutError(const std::vector<std::string>& postScripts, const fs::path& scratch) {
    if (!dxtest::haveTool("gs")) return;
    const JobBatch batch = ghostscriptJobs(postScripts, scratch);
    ASSERT_EQ(batch.jobs.size(), postScripts.size()) << batch.output;
    for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
        SCOPED_TRACE("job " + std::to_string(i));
        EXPECT_EQ(batch.jobs[i].plain.status, 0) << batch.jobs[i].plain.output;
        EXPECT_FALSE(batch.jobs[i].handled.pageSizes.empty()) << batch.jobs[i].handled.output;
    }
}

void runDevmodeTable(HostileInput& test, bool journal, std::vector<std::string>& postScripts, int& printed) {
    int n = 0;
    for (DevmodeCase& c : hostileDevmodes(journal)) {
        SCOPED_TRACE(c.name);
        const std::u16string file = u"hostile-" + dx::utf8ToUtf16(std::to_string(n++)) + u".prn";
        std::string why;
        if (!test.print(c.devmode, u"Hostile DEVMODE", file, why)) {
            ADD_FAILURE() << "refused: " << why;
            continue;
        }
        const std::string job = test.jobOf(file);
        expectWholeJob(job);
        postScripts.push_back(postScriptPart(job));
        ++printed;
    }
}

TEST_F(HostileInput, DevmodesPrintWholeJobs) {
    std::vector<std::string> postScripts;
    int printed = 0;
    runDevmodeTable(*this, false, postScripts, printed);
    EXPECT_GT(printed, 0);
    expectRendersWithoutError(postScripts, scratch);
}

TEST_F(HostileInput, DevmodesPrintWholeJobsThroughTheJournal) {
    std::vector<std::string> postScripts;
    int printed = 0;
    runDevmodeTable(*this, true, postScripts, printed);
    EXPECT_GT(printed, 0);
    expectRendersWithoutError(postScripts, scratch);
}

// Document names with line ends, DSC and PJL words, ESC, unbalanced
// parentheses and backslashes: no line of the job starts with them.
TEST_F(HostileInput, DocumentNamesCannotEndTheJob) {
    const std::u16string names[] = {
        u"a\r\n%%EOF\r\n%!PS-Adobe-3.0\r\n@PJL ENTER LANGUAGE=PCL",
        u"\x1b%-12345X@PJL EOJ\n%%EOF",
        u"((( unbalanced \\ back\\slash ) \\",
        u"\n%%Trailer\n%%Page: 9 9\r",
    };
    std::vector<std::string> postScripts;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (bool journal : {false, true}) {
            SCOPED_TRACE(std::to_string(i) + (journal ? " through the journal" : ""));
            std::vector<BYTE> d = ownDevmode();
            if (journal) throughTheJournal(d);
            const std::u16string file = u"name-" + dx::utf8ToUtf16(std::to_string(i) + (journal ? "j" : "")) + u".prn";
            std::string why;
            ASSERT_TRUE(print(d, names[i], file, why)) << why;
            const std::string job = jobOf(file);
            expectWholeJob(job);
            const std::string ps = postScriptPart(job);
            EXPECT_EQ(ps.find("\n%%Trailer\n%%Page: 9"), std::string::npos);
            EXPECT_EQ(std::count(job.begin(), job.end(), '\x1b'), 3) << "only the job's three UELs hold ESC";
            postScripts.push_back(ps);
        }
    }
    expectRendersWithoutError(postScripts, scratch);
}

// Drawing before the first StartPage, and a document of no page at all,
// printed plainly and through the journal: the job header comes first all
// the same, and each job is whole.
TEST_F(HostileInput, DrawingBeforeTheFirstPageFollowsTheHeader) {
    std::vector<std::string> postScripts;
    for (int pages : {2, 0}) {
        for (bool journal : {false, true}) {
            SCOPED_TRACE(std::to_string(pages) + " pages" + (journal ? " through the journal" : ""));
            std::vector<BYTE> d = ownDevmode();
            if (journal) throughTheJournal(d);
            HDC dc = CreateDCW(nullptr, kPrinter, nullptr, asDevmode(d));
            ASSERT_NE(dc, nullptr);
            const std::u16string file = u"early-" + dx::utf8ToUtf16(std::to_string(pages) + (journal ? "j" : "")) + u".prn";
            const std::u16string output = u"C:\\OUTPUT\\" + file;
            DOCINFOW doc{sizeof(DOCINFOW), u"Early drawing", output.c_str(), nullptr, 0};
            ASSERT_GT(StartDocW(dc, &doc), 0);
            TextOutW(dc, 100, 100, u"before the page", 15);
            PatBlt(dc, 100, 200, 100, 100, BLACKNESS);
            bool ok = true;
            for (int page = 1; page <= pages; ++page)
                ok = ok && StartPage(dc) > 0 && TextOutW(dc, 100, 100, u"on the page", 11) && EndPage(dc) > 0;
            ASSERT_TRUE(ok) << GetLastError();
            const bool ended = EndDoc(dc) > 0;
            const DWORD error = GetLastError();
            DeleteDC(dc);
            if (!ended) {
                // A journal of no page is refused, with its reason.
                EXPECT_EQ(pages, 0);
                EXPECT_NE(error, 0u);
                continue;
            }
            if (journal && pages == 0) continue;  // the player has nothing to print
            const std::string job = jobOf(file);
            expectWholeJob(job);
            if (pages > 0) postScripts.push_back(postScriptPart(job));
        }
    }
    expectRendersWithoutError(postScripts, scratch);
}

}  // namespace
}  // namespace dorvax::e2e

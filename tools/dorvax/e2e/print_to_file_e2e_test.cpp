// dorvax print of a job that goes to a file: the save dialog answered with
// --save-as as a user would, the EPS Ghostscript renders, the journal
// player's second pass writing into the same file, and a to-file job
// without --save-as failing in one line.
#include "job_checks.h"

#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class PrintToFileJob : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string output = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << output;
        fs::create_directories(root.path() / "c/output");
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }
    std::string print(const std::string& arguments, int& status) {
        return runCommand(dorvaxProgram() + " --root '" + root.path().string() + "' print " + arguments, status);
    }
    dxtest::MachineRoot root;
    fs::path scratch;
};

TEST_F(PrintToFileJob, SaveAsWritesAnEpsGhostscriptRenders) {
    int status = 0;
    const std::string line = print("--save-as 'C:\\OUTPUT\\sample.eps'", status);
    ASSERT_EQ(status, 0) << line;
    // An EPS holds one page: the line says so, and nothing of a later page
    // (the escape page's PostScript and EPS) is in it.
    EXPECT_EQ(line, "printed 1 of 8 pages on NORVA VX-T710 PS into C:\\OUTPUT\\sample.eps: an EPS file holds one page\n");
    const std::string eps = readFile(root.path() / "c/output/sample.eps");
    ASSERT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u) << eps.substr(0, 64);
    const std::vector<std::string> dsc = dscComments(eps);
    EXPECT_EQ(std::count_if(dsc.begin(), dsc.end(), [](const std::string& l) { return l.rfind("%%Page:", 0) == 0; }), 1);
    EXPECT_NE(std::find(dsc.begin(), dsc.end(), "%%Pages: 1"), dsc.end());
    EXPECT_EQ(eps.find("%%BeginDocument"), std::string::npos) << "a later page's data";
    EXPECT_EQ(eps.find("BeginEPSF"), std::string::npos) << "a later page's EPS";
    const Rendering r = ghostscript(eps, scratch, true);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(r.errorReported()) << r.output;
}

TEST_F(PrintToFileJob, TheJournalPlayerWritesTheLaidOutJobIntoTheChosenFile) {
    int status = 0;
    const std::string line = print("--set iJFOption=1 --set iMultiImage=2 --save-as 'C:\\OUTPUT\\fourup.eps'", status);
    ASSERT_EQ(status, 0) << line;
    // An EPS file holds one page: the generator closes the page output after
    // the first sheet, so the file holds the first of the two 4-up sheets.
    EXPECT_EQ(line, "printed 1 sheet of the 8 pages laid out by the journal player on NORVA VX-T710 PS into "
                    "C:\\OUTPUT\\fourup.eps: an EPS file holds one sheet\n");
    const std::string eps = readFile(root.path() / "c/output/fourup.eps");
    ASSERT_FALSE(eps.empty());
    std::size_t pages = 0;
    for (std::size_t at = eps.find("\n%%Page:"); at != std::string::npos; at = eps.find("\n%%Page:", at + 1)) ++pages;
    EXPECT_EQ(pages, 1u);
    const Rendering r = ghostscript(postScriptPart(eps), scratch, true);
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(PrintToFileJob, AToFileJobWithoutAFileFailsInOneLine) {
    int status = 0;
    const std::string line = print("--set iOutputDestination=1", status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(line, "dorvax: printing failed: the job goes to a file and --save-as names none\n");
    EXPECT_TRUE(fs::is_empty(root.path() / "c/output"));
}

// A --save-as that cannot be a file of the machine root fails at once, in
// one line naming the cause in the system's words; a name the save dialog
// refuses fails with the dialog's words; an existing file is kept unless
// the dialog's question whether to replace it is answered yes. Nothing is
// written outside the root or through a link.
TEST_F(PrintToFileJob, ASaveAsThatIsNoFileSaysWhy) {
    fs::create_directories(root.path() / "outside");
    fs::create_directory_symlink(root.path() / "outside", root.path() / "c/output/lnk");
    writeFile(root.path() / "c/output/old.prn", "the old file");
    const std::string tooLong = "C:\\OUTPUT\\" + std::string(300, 'n') + ".prn";
    const struct {
        std::string saveAs;
        std::string words;
        std::string answer = {};
    } cases[] = {
        {"", "--save-as needs a file name"},
        {"C:\\OUTPUT/f3.prn", "the job stopped at the message \"Imprimir a archivo: C:\\OUTPUT/f3.prn The file name is not valid.\""},
        {"\\\\?\\C:\\OUTPUT\\q.prn", "the job stopped at the message \"Imprimir a archivo: \\\\?\\C:\\OUTPUT\\q.prn The file name is not valid.\""},
        {"C:\\OUTPUT\\old.prn", "--save-as \"C:\\OUTPUT\\old.prn\": the file exists; --answer yes replaces it"},
        {"C:\\OUTPUT\\old.prn", "--save-as \"C:\\OUTPUT\\old.prn\": the file exists; --answer yes replaces it", "--answer no"},
        {"C:\\OUTPUT", "it is a folder, not a file"},
        {"C:\\MISSING\\job.prn", "The system cannot find the path specified"},
        {tooLong, "The filename or extension is too long"},
        {"CON", "The filename, directory name, or volume label syntax is incorrect"},
        {"C:\\OUTPUT\\nul.prn", "The filename, directory name, or volume label syntax is incorrect"},
        {"C:\\OUTPUT\\lnk\\f.prn", "Access is denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saveAs.substr(0, 40));
        int status = 0;
        const std::string line = print("--save-as '" + c.saveAs + "' " + c.answer, status);
        EXPECT_NE(status, 0);
        EXPECT_EQ(line.rfind("dorvax: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.words), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
    EXPECT_TRUE(fs::is_empty(root.path() / "outside"));
    EXPECT_EQ(readFile(root.path() / "c/output/old.prn"), "the old file");
    EXPECT_FALSE(fs::exists(root.path() / "c/output/f3.prn"));
    EXPECT_FALSE(fs::exists(root.path() / "c/output/q.prn"));
}

// The README's own example run twice: the second run is refused naming the
// file, and with --answer yes (the save dialog's question) replaces it.
TEST_F(PrintToFileJob, AnExistingFileIsReplacedOnlyWhenTheQuestionIsAnsweredYes) {
    int status = 0;
    std::string line = print("--save-as 'C:\\OUTPUT\\sample.eps'", status);
    ASSERT_EQ(status, 0) << line;
    writeFile(root.path() / "c/output/sample.eps", "the old file");
    line = print("--save-as 'C:\\OUTPUT\\sample.eps'", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line, "dorvax: --save-as \"C:\\OUTPUT\\sample.eps\": the file exists; --answer yes replaces it (the "
                    "save dialog asks)\n");
    EXPECT_EQ(readFile(root.path() / "c/output/sample.eps"), "the old file");
    line = print("--save-as 'C:\\OUTPUT\\sample.eps' --answer yes", status);
    EXPECT_EQ(status, 0) << line;
    EXPECT_EQ(readFile(root.path() / "c/output/sample.eps").rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
}

}  // namespace
}  // namespace dorvax::e2e

// dorvax print of a job that goes to a file: the save dialog answered with
// --save-as as a user would, the EPS Ghostscript renders, the journal
// player's second pass writing into the same file, and a to-file job
// without --save-as failing in one line.
#include "job_checks.h"

#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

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

}  // namespace
}  // namespace dorvax::e2e

// The job identity through the installed package: the PJL header of the
// sample printed as an application prints it, plainly and four-up through
// the journal and its player (as the main job prints it), carries the
// user, the job name, the short printer name and the spool time of the
// fixed clock and zone.
#include <dxtest/root.h>
#include "job_checks.h"

#include <win/sysinfo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

std::string login() {
    WCHAR name[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(name, &size)) return {};
    std::string out;
    for (const WCHAR* c = name; *c && out.size() < 16; ++c) out.push_back(static_cast<char>(*c));
    return out;
}

std::vector<std::string> linesStarting(const std::vector<std::string>& lines, const std::string& head) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.rfind(head, 0) == 0) out.push_back(l);
    }
    return out;
}

class JobIdentityPrint : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

    // The PJL header lines of the sample printed with `args`.
    std::vector<std::string> header(const std::string& args, std::string* said = nullptr) {
        const fs::path job = scratch / "job.prn";
        fs::remove(job);
        int status = 0;
        const std::string out = runCommand("DORVAX_FIXED_TIME=2026-01-02T03:04:05 DORVAX_TZ=UTC+05:30 " +
                                               dorvaxProgram() + " --root '" + root.path().string() + "' print --output '" +
                                               job.string() + "' " + args + " 2>&1",
                                           status);
        if (said) *said = out;
        EXPECT_EQ(status, 0) << out;
        std::vector<std::string> lines = pjlHeaderLines(readFile(job));
        for (std::string& l : lines) {
            while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
        }
        return lines;
    }

    dxtest::MachineRoot root;
    fs::path scratch;
};

TEST_F(JobIdentityPrint, TheSamplesHeaderCarriesTheIdentity) {
    for (const std::string& args :
         {std::string(), std::string("--set iJFOption=1 --set iMultiImage=2 --set iBorderType=1")}) {
        SCOPED_TRACE(args);
        std::string said;
        const std::vector<std::string> lines = header(args, &said);
        if (!args.empty()) {
            EXPECT_NE(said.find("by the journal player"), std::string::npos) << said;
        }
        EXPECT_EQ(linesStarting(lines, "@PJL SET USERNAME="), std::vector<std::string>{"@PJL SET USERNAME=\"" + login() + "\""});
        EXPECT_EQ(linesStarting(lines, "@PJL SET JOBNAME="),
                  std::vector<std::string>{"@PJL SET JOBNAME=\"Dorvax sample document\""});
        EXPECT_EQ(linesStarting(lines, "@PJL SET DRIVERNAME="),
                  std::vector<std::string>{"@PJL SET DRIVERNAME=\"NORVA VX-T710 PS\\089E\""});
        EXPECT_EQ(linesStarting(lines, "@PJL SET SPOOLTIME="),
                  std::vector<std::string>{"@PJL SET SPOOLTIME=\"Fri, 02 Jan 2026 08:34:05 +0530\""});
    }
}

// A document name that would end the PJL line early gives one clean line.
TEST_F(JobIdentityPrint, AHostileDocumentNameGivesOneCleanJobName) {
    const std::vector<std::string> lines = header("--title \"$(printf 'Quarterly \\042Q1\\042\\r\\n@PJL SET COPIES=99')\"");
    const std::vector<std::string> names = linesStarting(lines, "@PJL SET JOBNAME=");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "@PJL SET JOBNAME=\"Quarterly Q1@PJL SET COPIES=99\"");
    EXPECT_TRUE(linesStarting(lines, "@PJL SET COPIES=99").empty());
}

}  // namespace
}  // namespace dorvax::e2e

#include "dx/shell.h"
#include "dxtest/root.h"
#include "win/errors.h"
#include "win/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class WinExecTest : public testing::Test {
protected:
    dxtest::MachineRoot root;
    void SetUp() override { dx::clearWinExecRecords(); }
    void TearDown() override { dx::clearWinExecRecords(); }
    void placeFile(const char* hostRelative) {
        std::filesystem::path path = root.path() / hostRelative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "MZ";
    }
};

// The browser line the interface builds from the registry: whatever it
// names, no process starts; only a stand-in runs, in this process.
TEST_F(WinExecTest, RecordsEveryLineAndRunsOnlyStandIns) {
    // The blank in the folder name exercises the prefix search: "C:\Program" names no file, so the
    // search goes on to viewer.exe.
    placeFile("c/program files/viewer/viewer.exe");
    placeFile("c/windows/notepad.exe");
    std::u16string seen;
    dx::setWinExecStandIn(u"C:\\Tools\\browse.exe", [&](std::u16string_view arguments) { seen = arguments; });
    struct Case {
        const char* line;
        UINT answer;
    } cases[] = {
        {"C:\\Tools\\browse.exe C:\\docs\\page.htm", 33},
        {"\"C:\\Tools\\browse.exe\" \"x y\"", 33},
        {"C:\\Program Files\\viewer\\viewer.exe C:\\a.htm", ERROR_ACCESS_DENIED},
        {"notepad readme.txt", ERROR_ACCESS_DENIED},
        {"C:\\missing\\tool.exe /x", ERROR_FILE_NOT_FOUND},
        {"rm -rf /", ERROR_FILE_NOT_FOUND},
        {"", ERROR_FILE_NOT_FOUND},
    };
    std::vector<std::u16string> lines;
    for (const Case& c : cases) {
        EXPECT_EQ(WinExec(c.line, SW_SHOW), c.answer) << c.line;
        // An empty line is answered before anything is recorded. It is the last case, so records
        // and cases keep the same index.
        if (*c.line) lines.push_back(std::u16string(c.line, c.line + std::char_traits<char>::length(c.line)));
    }
    EXPECT_EQ(seen, u"\"x y\"");
    auto records = dx::winExecRecords();
    ASSERT_EQ(records.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(records[i].commandLine, lines[i]);
        EXPECT_EQ(records[i].show, static_cast<UINT>(SW_SHOW));
        EXPECT_EQ(records[i].answer, cases[i].answer);
    }
}

TEST(ErrorMode, AnswersTheModeBefore) {
    UINT before = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(GetErrorMode(), SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(SetErrorMode(before), SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(GetErrorMode(), before);
}

}  // namespace

// DORVAXQ.EXE itself, started as the driver starts it.
#include "testing/player_fixture.h"

#include <win/errors.h>
#include <win/process.h>
#include <win/sync.h>

namespace player_test {
namespace {

// Starts the installed program as a real process and judges it by its exit code and by whether the
// journal is left. Unlike a direct call of WinMain, this also covers the splitting of the command
// line and its conversion to the ANSI code page.
const std::u16string kProgram = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXQ.EXE";

class Program : public PlayerTest {
protected:
    void SetUp() override { root.installPackageFiles(); }

    DWORD start(std::u16string arguments) {
        // The program's path is quoted, and its closing quote is where the arguments are taken to
        // begin. The string is a local copy because CreateProcessW may write into it.
        std::u16string line = u"\"" + kProgram + u"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
            return 0xFFFFFFFF;
        }
        // The limit of one minute turns a hang into a failed expectation.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
        DWORD code = 0xFFFFFFFF;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return code;
    }
};

TEST_F(Program, AJournalForAPrinterThatIsNotThereEndsQuietlyAndIsDeleted) {
    writeTemp(onePageJournal());
    EXPECT_EQ(start(u"-j\"C:\\WINDOWS\\TEMP\\TQK1.TMP\" -lDORVAXL.DLL -d"), 0u);
    EXPECT_FALSE(tempFileExists());
}

TEST_F(Program, ACommandLineOutsideTheAnsiCodePageIsRefused) {
    writeTemp(onePageJournal());
    // -p is ignored, so only its character matters: it has no ANSI form, the whole line becomes
    // empty, and the journal path is never learnt.
    EXPECT_EQ(start(u"-j\"C:\\WINDOWS\\TEMP\\TQK1.TMP\" -lDORVAXL.DLL -d -p\u6F22"), 0u);
    EXPECT_TRUE(tempFileExists());
}

}  // namespace
}  // namespace player_test

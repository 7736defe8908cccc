#include "module_fixture.h"

#include "dx/processes.h"
#include "dx/shell.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/handleapi.h"
#include "win/process.h"
#include "win/sync.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace dxmodules_test;

namespace {

class ProcessTest : public InstalledRoot {
protected:
    // Runs the child with a command line; answers its exit code and what it wrote.
    std::pair<DWORD, std::string> runChild(const std::u16string& commandLine, LPCWSTR application = nullptr) {
        std::u16string line = commandLine;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
            return {0, {}};
        }
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_TRUE(CloseHandle(info.hThread));
        EXPECT_TRUE(CloseHandle(info.hProcess));
        std::ifstream in(root_.path() / "c/windows/temp/dxchild.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return {code, text.str()};
    }
};

TEST_F(ProcessTest, ChildSeesItsCommandLineByteForByteAndExitsWithItsCode) {
    struct Case {
        std::u16string line;
        std::string written;  // the command line, then the host arguments
        DWORD code;
    } cases[] = {
        {u"\"" + kChildProgram + u"\" /exit:3", "\"" + dx::utf16ToUtf8(kChildProgram) + "\" /exit:3\n/exit:3\n", 3},
        {u"\"" + kChildProgram + u"\"  \"two words\"  \"q\\\"uote\" /exit:42",
         "\"" + dx::utf16ToUtf8(kChildProgram) + "\"  \"two words\"  \"q\\\"uote\" /exit:42\ntwo words\nq\"uote\n/exit:42\n", 42},
        {u"\"" + kChildProgram + u"\" caf\u00e9 \u20ac\U0001F600", "\"" + dx::utf16ToUtf8(kChildProgram) + "\" caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80\ncaf\xc3\xa9\n\xe2\x82\xac\xf0\x9f\x98\x80\n", 0},
        {kChildProgram + u" /exit:7", dx::utf16ToUtf8(kChildProgram) + " /exit:7\n/exit:7\n", 7},
    };
    for (const Case& c : cases) {
        auto [code, written] = runChild(c.line);
        EXPECT_EQ(code, c.code) << dx::utf16ToUtf8(c.line);
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(ProcessTest, ApplicationNameWithItsOwnCommandLine) {
    auto [code, written] = runChild(u"anything /exit:9", kChildProgram.c_str());
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(written, "anything /exit:9\n/exit:9\n");
    // A program inside the root knows itself by its Windows path.
    std::ifstream in(root_.path() / "c/windows/temp/dxchild-name.txt", std::ios::binary);
    std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(dx::equalsNoCase(dx::utf8ToUtf16(name), kChildProgram)) << name;
}

// A token of this process starts a program as CreateProcessW does; a token
// without the rights of a primary token, or another handle, starts nothing.
TEST_F(ProcessTest, ProcessTokenStartsTheProgramForItsUser) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY, &token));
    ASSERT_NE(token, nullptr);
    std::u16string line = u"\"" + kChildProgram + u"\" /exit:5";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessAsUserW(token, nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(token));

    HANDLE weak = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &weak));
    EXPECT_FALSE(CreateProcessAsUserW(weak, nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(weak));
    EXPECT_FALSE(CreateProcessAsUserW(weak, nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE none = reinterpret_cast<HANDLE>(0x5678);
    EXPECT_FALSE(OpenProcessToken(none, TOKEN_QUERY, &weak));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(weak, nullptr);
}

TEST_F(ProcessTest, RefusesProgramsThatAreNotProgramsOfTheRoot) {
    std::ofstream(root_.driverDirectory() / "script.exe") << "#!/bin/sh\ntouch /tmp/ran\n";
    std::filesystem::permissions(root_.driverDirectory() / "script.exe", std::filesystem::perms::owner_all);
    struct Case {
        std::u16string line;
        DWORD error;
    } cases[] = {
        {u"C:\\..\\..\\bin\\sh -c true", ERROR_PATH_NOT_FOUND},
        {u"/bin/sh -c true", ERROR_FILE_NOT_FOUND},  // C:\bin\sh inside the root: not there
        {kDriverDir + u"\\MISSING.EXE", ERROR_FILE_NOT_FOUND},
        {kDriverDir + u"\\SCRIPT.EXE", ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        std::u16string line = c.line;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        SetLastError(0);
        EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
        EXPECT_EQ(GetLastError(), c.error) << dx::utf16ToUtf8(c.line);
    }
}

TEST_F(ProcessTest, TerminateProcessSetsTheExitCode) {
    std::u16string line = u"\"" + kChildProgram + u"\" /linger /exit:5";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateProcess(info.hProcess, 77));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 77u);
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(info.hProcess, 78));  // it has ended
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
}

// A program started and not yet ended holds the wait for started programs;
// its end lets it go.
TEST_F(ProcessTest, TheWaitForStartedProgramsEndsWithTheirEnd) {
    ASSERT_TRUE(dx::waitForStartedProcesses(0)) << "none running before";
    std::u16string line = u"\"" + kChildProgram + u"\" /linger /exit:5";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_FALSE(dx::waitForStartedProcesses(50)) << "the lingering program runs on";
    EXPECT_TRUE(TerminateProcess(info.hProcess, 1));
    EXPECT_TRUE(dx::waitForStartedProcesses(60000));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

DWORD returnsParameter(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(p)); }
DWORD exitsEarly(LPVOID) {
    ExitThread(33);
}

TEST(Threads, ExitCodesAndWaits) {
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, returnsParameter, reinterpret_cast<LPVOID>(UINT_PTR(12)), 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(t, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 12u);
    EXPECT_TRUE(CloseHandle(t));

    t = CreateThread(nullptr, 64 * 1024, exitsEarly, nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 60000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 33u);
    EXPECT_TRUE(CloseHandle(t));
}

TEST(Threads, SuspendedUntilResumed) {
    HANDLE t = CreateThread(nullptr, 0, returnsParameter, reinterpret_cast<LPVOID>(UINT_PTR(4)), CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 0), DWORD(WAIT_TIMEOUT));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(ResumeThread(t), 0u);
    EXPECT_TRUE(CloseHandle(t));
}

TEST(ThreadLocalStorage, SlotsArePerThreadAndClearedByFree) {
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int here = 0;
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(TlsSetValue(slot, &here));
    EXPECT_EQ(TlsGetValue(slot), &here);
    struct Probe {
        DWORD slot;
        LPVOID seen;
    } probe{slot, &here};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* probe = static_cast<Probe*>(p);
            probe->seen = TlsGetValue(probe->slot);
            TlsSetValue(probe->slot, p);
            return 0;
        },
        &probe, 0, nullptr);
    ASSERT_NE(t, nullptr);
    WaitForSingleObject(t, 60000);
    CloseHandle(t);
    EXPECT_EQ(probe.seen, nullptr);  // a new thread starts empty
    EXPECT_EQ(TlsGetValue(slot), &here);  // its store did not touch this thread
    EXPECT_TRUE(TlsFree(slot));
    EXPECT_FALSE(TlsFree(slot));
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    DWORD again = TlsAlloc();
    EXPECT_EQ(TlsGetValue(again), nullptr);  // a reused slot starts empty in every thread
    EXPECT_TRUE(TlsFree(again));
}

TEST_F(ProcessTest, ShellExecuteOpensOnlySafeUrlsAndPackagePrograms) {
    dx::clearShellOpenedUrls();
    struct Case {
        std::u16string file;
        bool opened;
    } cases[] = {
        {u"http://example.com/a", true},
        {u"HTTPS://example.com/", true},
        {u"mailto:someone@example.com", true},
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"C:\\WINDOWS\\system32\\cmd.exe", false},
        {u"readme.txt", false},
        {kDriverDir + u"\\..\\DXCHILD.EXE", false},
    };
    for (const Case& c : cases) {
        INT_PTR answer = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", c.file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_EQ(answer > 32, c.opened) << dx::utf16ToUtf8(c.file);
    }
    EXPECT_EQ(dx::shellOpenedUrls(), (std::vector<std::u16string>{u"http://example.com/a", u"HTTPS://example.com/", u"mailto:someone@example.com"}));

    INT_PTR started = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, u"DXCHILD.EXE", u"/exit:0 shell", nullptr, SW_SHOWNORMAL));
    EXPECT_GT(started, 32);
    // The child runs on its own; wait for its record.
    std::filesystem::path record = root_.path() / "c/windows/temp/dxchild.txt";
    for (int i = 0; i < 600; ++i) {
        std::ifstream in(record);
        std::string line;
        if (std::getline(in, line) && line.find("shell") != std::string::npos) break;
        Sleep(100);
    }
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "\"" + dx::utf16ToUtf8(kChildProgram) + "\" /exit:0 shell");
}

}  // namespace

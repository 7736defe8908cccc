/*
 * Exercises the shell folders, the apartment count, the task allocator and both help entry points
 * through their public functions. The folder and help tests each build a MachineRoot and check the
 * answers of the calls against files in it. Help calls leave their trace in one record list shared
 * by the process, so the help fixture empties it around each test. HtmlHelpW is reached through
 * LoadLibraryW and GetProcAddress, whereas WinHelpW is called directly.
 */
#include "dx/help.h"
#include "dx/text.h"
#include "dxtest/root.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/help.h"
#include "win/modules.h"
#include "win/shell.h"
#include "win/sysinfo.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Sends a folder id to an item list and back to a path. The two failures stay apart: "(none)"
// means no list was made, "(no path)" means a list came back but names no directory, as for
// CSIDL_DRIVES.
std::u16string folderPath(INT folder) {
    LPITEMIDLIST list = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, folder, &list) != S_OK) return u"(none)";
    WCHAR path[MAX_PATH];
    std::u16string answer = SHGetPathFromIDListW(list, path) ? std::u16string(path) : u"(no path)";
    LPMALLOC shellMalloc = nullptr;
    EXPECT_EQ(SHGetMalloc(&shellMalloc), S_OK);
    // DidAlloc reads the header in front of the block, so it must be asked before Free. An answer
    // of 1 shows the list came from the task allocator and may be released through it.
    EXPECT_EQ(shellMalloc->DidAlloc(list), 1);
    shellMalloc->Free(list);
    return answer;
}

TEST(ShellFolders, SpecialFoldersAreDirectoriesOfTheRoot) {
    dxtest::MachineRoot root;
    WCHAR user[257];
    DWORD size = 257;
    ASSERT_TRUE(GetUserNameW(user, &size));
    std::u16string profile = u"C:\\Documents and Settings\\" + std::u16string(user);
    struct Case {
        INT folder;
        std::u16string path;
    } cases[] = {
        {CSIDL_PERSONAL, profile + u"\\My Documents"},
        {CSIDL_DESKTOP, profile + u"\\Desktop"},
        {CSIDL_APPDATA, profile + u"\\Application Data"},
        {CSIDL_WINDOWS, u"C:\\WINDOWS"},
        {CSIDL_SYSTEM, u"C:\\WINDOWS\\system32"},
        {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
        {CSIDL_DRIVES, u"(no path)"},
        {0x7F, u"(none)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderPath(c.folder), c.path) << c.folder;
        // Only real paths start with C; the two bracketed answers have no directory to look for.
        // The lookup also shows that asking for a folder creates it.
        if (c.path.front() == u'C') {
            DWORD attributes = GetFileAttributesW(c.path.c_str());
            EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << c.folder;
        }
    }
    // The same folder seen from the host: the drive is the directory "c" and the names below it
    // are in lower case.
    EXPECT_TRUE(fs::is_directory(root.path() / "c/documents and settings" / fs::path(dx::utf16ToUtf8(user)) / "my documents"));
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, nullptr), E_INVALIDARG);
}

// A list this shell did not make is not read past its own size.
TEST(ShellFolders, ForeignListsAreRefused) {
    WCHAR path[MAX_PATH];
    // The first two bytes are the item size, low byte first: 0x7FFF is 32767, far above the limit
    // of 4 + MAX_PATH * 2, so the text is never read.
    const BYTE lying[] = {0xFF, 0x7F, 'D', 'X', 'a', 0, 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lying), path));
    // Size 6 leaves (6 - 4) / 2 = 1 character, the "a", with no terminator inside the item. The
    // zeros after it belong to the end of the list and must not count as one.
    const BYTE unterminated[] = {6, 0, 'D', 'X', 'a', 0, 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(unterminated), path));
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
}

// The count goes 1, 2, then back to 0, so the third initialize is a first one again. The last
// CoUninitialize leaves this thread's count at zero for later tests.
TEST(Apartment, FirstInitializeIsOkThenFalse) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST(TaskMemory, ReallocKeepsTheBytesAndAnswersTheSize) {
    auto* block = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    block = static_cast<char*>(CoTaskMemRealloc(block, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, 4), "abcd");
    LPMALLOC taskMalloc = nullptr;
    ASSERT_EQ(CoGetMalloc(1, &taskMalloc), S_OK);
    // GetSize answers the 64 bytes asked for, not a rounded size.
    EXPECT_EQ(taskMalloc->GetSize(block), 64u);
    CoTaskMemFree(block);
    CoTaskMemFree(nullptr);
}

// The root is a member, so it exists before SetUp puts the two help files into it.
class HelpTest : public testing::Test {
protected:
    dxtest::MachineRoot root;
    void SetUp() override {
        dx::clearHelpRecords();
        fs::create_directories(root.path() / "c/windows/help");
        std::ofstream(root.path() / "c/windows/dorvax.hlp") << "help";
        std::ofstream(root.path() / "c/windows/help/dorvax.chm") << "chm";
    }
    void TearDown() override { dx::clearHelpRecords(); }
};

// WinHelp starts no viewer: every call is recorded in order, with the help
// pairs it was handed, and a file missing from the root fails.
TEST_F(HelpTest, WinHelpRecordsRequestsAndFailsForMissingFiles) {
    // The handle is only stored and compared, so it need not belong to a window.
    HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    // Reading stops at the first zero id, so the closing 0, 0 does not appear in the record.
    const DWORD pairs[] = {1001, 50001, 1002, 50002, 0, 0};
    // A bare name is looked for in the current, Windows and system directories; this one is found
    // in the Windows directory, in spite of its upper case.
    EXPECT_TRUE(WinHelpW(owner, u"DORVAX.HLP", HELP_CONTEXT, 4711));
    EXPECT_TRUE(WinHelpW(owner, u"C:\\WINDOWS\\DORVAX.HLP>main", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs)));
    SetLastError(0);
    EXPECT_FALSE(WinHelpW(owner, u"C:\\nowhere\\missing.hlp", HELP_CONTEXT, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(WinHelpW(owner, u"", HELP_CONTEXT, 1));
    // HELP_QUIT succeeds without a file, as nothing is looked up when help is closed.
    EXPECT_TRUE(WinHelpW(owner, nullptr, HELP_QUIT, 0));
    auto records = dx::helpRecords();
    // Failed requests are recorded too, hence five.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].file, u"DORVAX.HLP");
    EXPECT_EQ(records[0].command, HELP_CONTEXT);
    EXPECT_EQ(records[0].data, 4711u);
    EXPECT_EQ(records[0].window, owner);
    EXPECT_EQ(records[1].pairs, (std::vector<DWORD>{1001, 50001, 1002, 50002}));
    EXPECT_FALSE(records[2].found);
    EXPECT_EQ(records[4].command, HELP_QUIT);
    for (const auto& record : records) EXPECT_FALSE(record.html);
}

// HTML Help lives in HHCTRL.OCX of the system directory: absent, the load
// fails; present, each call is recorded and a hidden window stands in for
// the viewer until HH_CLOSE_ALL.
TEST_F(HelpTest, HtmlHelpOfTheSystemDirectory) {
    EXPECT_EQ(LoadLibraryW(u"HHCTRL.OCX"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    root.installPackageFiles();
    HMODULE library = LoadLibraryW(u"HHCTRL.OCX");
    ASSERT_NE(library, nullptr);
    auto htmlHelp = reinterpret_cast<HtmlHelpWFunction>(GetProcAddress(library, "HtmlHelpW"));
    ASSERT_NE(htmlHelp, nullptr);
    // The part from "::" on is cut off before the file is looked for, but the record keeps it.
    HWND shown = htmlHelp(nullptr, u"C:\\WINDOWS\\help\\dorvax.chm::/topic.htm", HH_HELP_CONTEXT, 4711);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(IsWindow(shown));
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_EQ(htmlHelp(nullptr, u"gone.chm", HH_DISPLAY_TOPIC, 0), nullptr);
    // Closing answers null even on success, so the IsWindow check below is what proves the window
    // was destroyed.
    EXPECT_EQ(htmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    EXPECT_FALSE(IsWindow(shown));
    auto records = dx::helpRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].html);
    EXPECT_EQ(records[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(records[0].data, 4711u);
    EXPECT_TRUE(records[0].found);
    EXPECT_FALSE(records[1].found);
    EXPECT_EQ(records[2].command, HH_CLOSE_ALL);
    FreeLibrary(library);
}

}  // namespace

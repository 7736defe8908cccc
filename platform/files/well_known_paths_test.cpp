/*
 * Checks the directory queries, path normalisation and temporary file names against fixed Windows
 * answers, in the UTF-16 forms and, for most calls, the ANSI ones. Each test builds its own
 * dxtest::MachineRoot first, and the expected strings presume the C: tree with its WINDOWS,
 * system32 and TEMP directories. The current directory, the ANSI code page and the last error
 * carry over from one call to the next, so the order of statements inside a test matters.
 */
#include "win/errors.h"
#include "win/files.h"
#include "win/handleapi.h"

#include "dx/text.h"
#include "dxtest/root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

TEST(WellKnownPaths, SizeQueriesAnswerAsWindows) {
    dxtest::MachineRoot root;
    // The lambdas give the queries one (size, buffer) shape: GetTempPath and GetCurrentDirectory
    // take the size first, the other two take the buffer first. A null ansi entry skips the ANSI
    // half.
    struct Case {
        const char* name;
        std::u16string expected;
        DWORD (*wide)(DWORD, WCHAR*);
        DWORD (*ansi)(DWORD, char*);
    } cases[] = {
        {"temp", u"C:\\WINDOWS\\TEMP\\", [](DWORD n, WCHAR* b) { return GetTempPathW(n, b); }, [](DWORD n, char* b) { return GetTempPathA(n, b); }},
        {"system", u"C:\\WINDOWS\\system32", [](DWORD n, WCHAR* b) { return GetSystemDirectoryW(b, n); },
         [](DWORD n, char* b) { return GetSystemDirectoryA(b, n); }},
        {"windows", u"C:\\WINDOWS", [](DWORD n, WCHAR* b) { return GetWindowsDirectoryW(b, n); },
         [](DWORD n, char* b) { return GetWindowsDirectoryA(b, n); }},
        {"current", u"C:\\", [](DWORD n, WCHAR* b) { return GetCurrentDirectoryW(n, b); }, nullptr},
    };
    for (const auto& c : cases) {
        DWORD length = static_cast<DWORD>(c.expected.size());
        WCHAR wide[MAX_PATH];
        // The fill shows whether a call that lacks room leaves the start of the buffer untouched.
        std::fill(std::begin(wide), std::end(wide), u'#');
        // Too little room returns the size needed with the terminator, success the length without
        // it: for C:\WINDOWS that is 11 against 10.
        EXPECT_EQ(c.wide(0, nullptr), length + 1) << c.name;
        EXPECT_EQ(c.wide(length, wide), length + 1) << c.name;  // no room for the terminator
        EXPECT_EQ(wide[0], u'#') << c.name;
        EXPECT_EQ(c.wide(length + 1, wide), length) << c.name;
        EXPECT_EQ(std::u16string(wide), c.expected) << c.name;
        if (!c.ansi) continue;
        char ansi[MAX_PATH];
        EXPECT_EQ(c.ansi(length, ansi), length + 1) << c.name;
        EXPECT_EQ(c.ansi(sizeof ansi, ansi), length) << c.name;
        EXPECT_EQ(std::string(ansi), dx::utf16ToUtf8(c.expected)) << c.name;
    }
}

TEST(WellKnownPaths, FullPathNamesAndFileParts) {
    dxtest::MachineRoot root;
    WCHAR buffer[MAX_PATH];
    WCHAR* part = nullptr;
    // The drive letter becomes upper case, "." drops out and "b\.." cancels, which leaves 13
    // characters.
    EXPECT_EQ(GetFullPathNameW(u"c:\\a\\.\\b\\..\\File.txt", MAX_PATH, buffer, &part), 13u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\a\\File.txt");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::u16string(part), u"File.txt");
    // A path ending in a backslash has no file part, so part must become null and not keep the
    // pointer from the call above.
    EXPECT_EQ(GetFullPathNameW(u"C:\\dir\\", MAX_PATH, buffer, &part), 7u);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(GetFullPathNameW(u"rel.txt", 3, buffer, &part), 11u);  // "C:\rel.txt" and its terminator
    // The relative names below resolve against this directory: 19 characters, a backslash and
    // x.dll make 25, and ..\y.ini climbs to C:\WINDOWS.
    EXPECT_TRUE(SetCurrentDirectoryW(u"C:\\WINDOWS\\system32"));
    EXPECT_EQ(GetFullPathNameW(u"x.dll", MAX_PATH, buffer, &part), 25u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\WINDOWS\\system32\\x.dll");
    char ansi[MAX_PATH];
    char* ansiPart = nullptr;
    EXPECT_EQ(GetFullPathNameA("..\\y.ini", MAX_PATH, ansi, &ansiPart), 16u);
    EXPECT_STREQ(ansi, "C:\\WINDOWS\\y.ini");
    EXPECT_STREQ(ansiPart, "y.ini");
    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\missing"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // No short names: both forms answer the path as given, for paths that exist.
    EXPECT_EQ(GetShortPathNameW(u"C:\\WINDOWS\\TEMP", buffer, MAX_PATH), 15u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\WINDOWS\\TEMP");
    // Without a buffer the answer counts the terminator, 15 + 1.
    EXPECT_EQ(GetLongPathNameW(u"C:\\WINDOWS\\TEMP", nullptr, 0), 16u);
    SetLastError(0);
    EXPECT_EQ(GetShortPathNameW(u"C:\\nothing.txt", buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ULARGE_INTEGER free{}, total{}, totalFree{};
    EXPECT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &free, &total, &totalFree));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(free.QuadPart, total.QuadPart);
}

// In a code page of two-byte characters the file part is found by bytes,
// not by UTF-16 units: 0x93 0xFA 0x96 0x7B is two characters in four bytes.
TEST(WellKnownPaths, AnsiFilePartsCountBytesOfDoubleByteNames) {
    dxtest::MachineRoot root;
    ASSERT_TRUE(dx::setAnsiCodePage(932));
    const char name[] = "C:\\\x93\xFA\x96\x7B\\f.txt";
    char ansi[MAX_PATH];
    char* part = nullptr;
    // The root takes 3 bytes, the directory name 4 and the backslash 1, so the file part starts at
    // byte 8. Counted in UTF-16 units the offset would be 6, in the middle of the name.
    EXPECT_EQ(GetFullPathNameA(name, MAX_PATH, ansi, &part), 13u);
    EXPECT_STREQ(ansi, name);
    EXPECT_STREQ(part, "f.txt");
    EXPECT_EQ(part, ansi + 8);
    dx::setAnsiCodePage(1252);
}

TEST(TempFileName, CreatesUniqueFilesWithThePrefix) {
    dxtest::MachineRoot root;
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, path), 0u);
    WCHAR first[MAX_PATH], second[MAX_PATH];
    // Three characters of the prefix go into the name, so TQKX gives TQK. A number of 0 makes the
    // call choose one and create the file, so the second call has to arrive at a different number.
    UINT a = GetTempFileNameW(path, u"TQKX", 0, first);
    UINT b = GetTempFileNameW(path, u"TQKX", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    std::regex form(R"(C:\\WINDOWS\\TEMP\\TQK[0-9A-F]{1,4}\.tmp)");
    EXPECT_TRUE(std::regex_match(dx::utf16ToUtf8(first), form)) << dx::utf16ToUtf8(first);
    EXPECT_NE(GetFileAttributesW(first), INVALID_FILE_ATTRIBUTES);  // created
    EXPECT_NE(GetFileAttributesW(second), INVALID_FILE_ATTRIBUTES);

    // A given number only forms the name.
    EXPECT_EQ(GetTempFileNameW(u"C:\\dir", u"ab", 0x1abcd, first), 0x1abcdu);
    EXPECT_EQ(std::u16string(first), u"C:\\dir\\abABCD.tmp");
    EXPECT_EQ(GetFileAttributesW(first), INVALID_FILE_ATTRIBUTES);

    char ansiPath[MAX_PATH], ansiName[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, ansiPath), 0u);
    ASSERT_NE(GetTempFileNameA(ansiPath, "FNT", 0, ansiName), 0u);
    EXPECT_EQ(std::strncmp(ansiName, "C:\\WINDOWS\\TEMP\\FNT", 19), 0) << ansiName;
    EXPECT_NE(GetFileAttributesA(ansiName), INVALID_FILE_ATTRIBUTES);

    SetLastError(0);
    EXPECT_EQ(GetTempFileNameW(u"C:\\missing", u"TQK", 0, first), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A directory above the root is refused with the same error as a missing one.
    EXPECT_EQ(GetTempFileNameW(u"C:\\..", u"TQK", 0, first), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace

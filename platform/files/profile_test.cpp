/*
 * Checks the profile functions through their public calls, comparing returned text, counts, last
 * errors and the bytes left on disk. Every test first makes a MachineRoot, under which
 * C:\data\test.ini is the host file c/data/test.ini, so a test can prepare a file on one side and
 * look at it from the other. Most of the work is done by writeHost, readHost and get. Two tests
 * need more than one thread of control: a forked child runs under a file size limit, and a second
 * thread contends for a lock.
 */
#include "win/errors.h"
#include "win/ini.h"
#include "win/sysinfo.h"

#include "dx/ini_lock.h"

#include "dxtest/root.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The folders are made first because ofstream does not create them. Binary mode here and in
// readHost keeps CR LF and encoded bytes exactly as given.
void writeHost(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each line serves a case: blanks around '=' and at a line's end, both kinds of quotes, signed and
// hexadecimal numbers, an empty value, and a blank line that shows where a new entry is put.
constexpr std::string_view kSample =
    "; settings\r\n"
    "[Fonts]\r\n"
    "Arial = arial.ttf \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Count=42\r\n"
    "Negative=-7\r\n"
    "Hex=0x1F\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Models]\r\n"
    "NORVA 1=one\r\n";

// The buffer has 64 cells, so size must not exceed that. The text is built from the returned count
// and not up to the first zero, which keeps the terminators inside a list; the '#' fill shows up
// if the count covers cells that were not written.
std::u16string get(const char16_t* section, const char16_t* key, const char16_t* fallback, DWORD size = 64, DWORD* answer = nullptr) {
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer, size, u"C:\\data\\test.ini");
    if (answer) *answer = n;
    return std::u16string(buffer, n);
}

TEST(Profile, ReadsValuesCaseInsensitivelyWithQuotesAndDefaults) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/data/test.ini", kSample);
    // Empty is present without a value, so it answers "" and not its fallback. The last row asks
    // for the comment line as if it were a key and gets the default, since comments are not
    // entries.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* fallback;
        std::u16string expected;
    } cases[] = {
        {u"Fonts", u"Arial", u"", u"arial.ttf"},
        {u"FONTS", u"arial", u"", u"arial.ttf"},
        {u"Fonts", u"Quoted", u"", u"  spaced  "},
        {u"Fonts", u"Single", u"", u"x"},
        {u"Fonts", u"Empty", u"dflt", u""},
        {u"Fonts", u"Missing", u"dflt  ", u"dflt"},  // a default loses its trailing blanks
        {u"Fonts", u"Missing", nullptr, u""},
        {u"Nothing", u"Arial", u"d", u"d"},
        {u"models", u"norva 1", u"", u"one"},
        {u"Fonts", u"; settings", u"d", u"d"},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.section, c.key, c.fallback), c.expected);

    // Arial has text but no number and gives 0, not its fallback 5; Empty and Missing do give the
    // fallback. Hex is 16 + 15 = 31.
    struct IntCase {
        const char16_t* key;
        INT fallback;
        UINT expected;
    } ints[] = {{u"Count", 0, 42}, {u"Negative", 0, static_cast<UINT>(-7)}, {u"Hex", 0, 31}, {u"Arial", 5, 0}, {u"Empty", 5, 5}, {u"Missing", 9, 9}};
    for (const auto& c : ints) EXPECT_EQ(GetPrivateProfileIntW(u"Fonts", c.key, c.fallback, u"C:\\data\\test.ini"), c.expected);
    EXPECT_EQ(GetPrivateProfileIntA("FONTS", "COUNT", 0, "C:\\data\\test.ini"), 42u);
    char ansi[32];
    EXPECT_EQ(GetPrivateProfileStringA("Fonts", "Arial", "", ansi, sizeof ansi, "C:\\data\\test.ini"), 9u);
    EXPECT_STREQ(ansi, "arial.ttf");
}

TEST(Profile, ListsAndTruncation) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/data/test.ini", kSample);
    DWORD n = 0;
    // Fonts takes 6 characters with its terminator and Models 7, hence 13. The explicit lengths
    // are needed because the expected literals contain zeros.
    EXPECT_EQ(get(nullptr, nullptr, u"", 64, &n), std::u16string(u"Fonts\0Models\0", 13));
    EXPECT_EQ(n, 13u);
    EXPECT_EQ(get(u"Models", nullptr, u""), std::u16string(u"NORVA 1\0", 8));
    // With a null key the answer is a list, so the absent section gives an empty one and the
    // fallback goes unused.
    EXPECT_EQ(get(u"Absent", nullptr, u"dflt"), u"");
    // Truncation: a string answers nSize - 1, a list nSize - 2 with its last item cut.
    EXPECT_EQ(get(u"Fonts", u"Arial", u"", 5, &n), u"aria");
    EXPECT_EQ(n, 4u);
    WCHAR buffer[9];
    // Fonts and its terminator fill 6 of the 9 cells and two are kept for the closing zeros, which
    // leaves one for the M.
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 9, u"C:\\data\\test.ini"), 7u);
    EXPECT_EQ(std::u16string(buffer, 9), std::u16string(u"Fonts\0M\0\0", 9));
    // With 8 cells no character of Models fits: 6 for Fonts and its terminator, then the two
    // closing zeros.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 8, u"C:\\data\\test.ini"), 6u);
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"Fonts\0\0\0", 8));
    WCHAR section[128];
    n = GetPrivateProfileSectionW(u"models", section, 128, u"C:\\data\\test.ini");
    // Eleven characters and one terminator; the comparison below takes n + 1 to include the zero
    // that ends the list.
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(std::u16string(section, n + 1), std::u16string(u"NORVA 1=one\0\0", 13));
    // Six cells hold four characters and the two terminators.
    EXPECT_EQ(GetPrivateProfileSectionW(u"models", section, 6, u"C:\\data\\test.ini"), 4u);
    EXPECT_EQ(std::u16string(section, 6), std::u16string(u"NORV\0\0", 6));
    EXPECT_EQ(GetPrivateProfileStringW(u"Fonts", u"Arial", u"", buffer, 0, u"C:\\data\\test.ini"), 0u);
}

TEST(Profile, WritesChangeOnlyWhatTheyName) {
    dxtest::MachineRoot root;
    fs::path host = root.path() / "c/data/test.ini";
    writeHost(host, kSample);
    const char16_t* file = u"C:\\data\\test.ini";
    // The key is found whatever its case, but the line is replaced as given, so the file shows
    // COUNT=43 below.
    EXPECT_TRUE(WritePrivateProfileStringW(u"fonts", u"COUNT", u"43", file));
    EXPECT_TRUE(WritePrivateProfileStringW(u"Fonts", u"New", u"v", file));
    EXPECT_TRUE(WritePrivateProfileStringW(u"Fonts", u"Single", nullptr, file));
    EXPECT_TRUE(WritePrivateProfileStringW(u"MODELS", nullptr, nullptr, file));
    EXPECT_TRUE(WritePrivateProfileStringW(u"Added", u"k", u"v", file));
    EXPECT_TRUE(WritePrivateProfileStringW(u"Nothing", u"k", nullptr, file));  // nothing to delete
    // New stands above the blank line, which belonged to [Fonts] and so outlived the deletion of
    // [Models]. Arial keeps the blanks around its '=' but has lost the one at the line's end, as
    // lines are kept trimmed.
    EXPECT_EQ(readHost(host),
              "; settings\r\n[Fonts]\r\nArial = arial.ttf\r\nQuoted=\"  spaced  \"\r\nCOUNT=43\r\nNegative=-7\r\nHex=0x1F\r\nEmpty=\r\n"
              "New=v\r\n\r\n[Added]\r\nk=v\r\n");
    // The literal's own terminator supplies the second zero that ends the list.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"fonts", u"a=1\0b=2\0", file));
    EXPECT_EQ(get(u"Fonts", nullptr, u""), std::u16string(u"a\0b\0", 4));
    EXPECT_TRUE(WritePrivateProfileSectionW(u"Added", nullptr, file));
    // The name is still spelled Fonts although the section was replaced as "fonts": the old header
    // line stays.
    EXPECT_EQ(get(nullptr, nullptr, u""), std::u16string(u"Fonts\0", 6));
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"k", u"v", file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Profile, BareNamesLiveInTheWindowsDirectoryAndKeepTheirEncoding) {
    dxtest::MachineRoot root;
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"caf\u00e9 \u20ac", u"dorvax.ini"));
    fs::path ansi = root.path() / "c/windows/dorvax.ini";
    // In code page 1252 the accented e is the single byte E9 and the euro sign 80.
    EXPECT_EQ(readHost(ansi), "[S]\r\nK=caf\xe9 \x80\r\n");  // new files are ANSI
    EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "\xe9", "dorvax.ini"));
    WCHAR buffer[16];
    // Reaches the file written under its bare name by its full path, in another case.
    EXPECT_EQ(GetPrivateProfileStringW(u"s", u"a", u"", buffer, 16, u"C:\\WINDOWS\\DORVAX.INI"), 1u);
    EXPECT_EQ(buffer[0], u'\u00e9');

    fs::path wide = root.path() / "c/windows/wide.ini";
    // The byte-order mark and five characters of two bytes make 12. The write adds K, '=', one
    // character, CR and LF, ten bytes more, hence 22 below; U+4E2D is stored as 2d 4e.
    writeHost(wide, std::string("\xff\xfe[\0S\0]\0\r\0\n\0", 12));
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"\u4e2d", u"wide.ini"));
    EXPECT_EQ(readHost(wide), std::string("\xff\xfe[\0S\0]\0\r\0\n\0K\0=\0\x2d\x4e\r\0\n\0", 22));
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buffer, 16, u"wide.ini"), 1u);
    EXPECT_EQ(buffer[0], u'\u4e2d');

    // Outside the root: refused, the default answered.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"v", u"C:\\..\\evil.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"d", buffer, 16, u"C:\\..\\evil.ini"), 1u);
    // A write creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"v", u"C:\\nodir\\x.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Profile, StructsCarryAChecksum) {
    dxtest::MachineRoot root;
    const BYTE data[3] = {0x01, 0xfe, 0x10};
    EXPECT_TRUE(WritePrivateProfileStructW(u"S", u"Blob", const_cast<BYTE*>(data), 3, u"s.ini"));
    WCHAR text[16];
    GetPrivateProfileStringW(u"S", u"Blob", u"", text, 16, u"s.ini");
    // The last two digits are the checksum: 01 + FE + 10 = 0x10F, of which 0F is kept.
    EXPECT_EQ(std::u16string(text), u"01FE100F");
    BYTE back[3] = {};
    EXPECT_TRUE(GetPrivateProfileStructW(u"S", u"Blob", back, 3, u"s.ini"));
    EXPECT_EQ(std::memcmp(back, data, 3), 0);
    // A struct of 2 bytes needs 6 characters and the value has 8, so the length alone refuses it.
    EXPECT_FALSE(GetPrivateProfileStructW(u"S", u"Blob", back, 2, u"s.ini"));
    // Right length and valid digits, but 10 where the sum is 0F, so only the checksum can refuse
    // it.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"Blob", u"01FE1010", u"s.ini"));
    EXPECT_FALSE(GetPrivateProfileStructW(u"S", u"Blob", back, 3, u"s.ini"));
}

TEST(Profile, AFailedWriteLeavesTheFileWhole) {
    dxtest::MachineRoot root;
    fs::path host = root.path() / "c/windows/big.ini";
    std::string original = "[S]\r\nK=small\r\n";
    writeHost(host, original);
    // The size limit applies to a whole process, so it is set in a child and the other tests do
    // not run under it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the limit raises SIGXFSZ, which by default ends the process. Once it is ignored,
        // the write fails with an error the call can report.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 5000 characters come to well over the limit of 1024 bytes, so the new content cannot be
        // written in full.
        std::u16string big(5000, u'x');
        BOOL ok = WritePrivateProfileStringW(u"S", u"K", big.c_str(), u"big.ini");
        // _exit skips the exit handlers and the destructor of root in the child; the exit code
        // carries the result to the parent, where the expectations are checked.
        _exit(!ok && GetLastError() == ERROR_DISK_FULL ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readHost(host), original);
    // No partly written file with ":new" in its name may remain beside the original.
    for (const auto& entry : fs::directory_iterator(host.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(":new"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

// The regional settings the interface reads live in win.ini of the Windows
// directory; a write there is what the next read sees.
TEST(Profile, SystemProfileIsWinIniOfTheWindowsDirectory) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/windows/win.ini", "[intl]\r\nsDecimal=,\r\niMeasure=1\r\n");
    WCHAR buffer[10];
    EXPECT_EQ(GetProfileStringW(u"Intl", u"sDecimal", u".", buffer, 10), 1u);
    EXPECT_EQ(std::u16string(buffer), u",");
    EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 0), 1u);
    // The file has no iCountry, and no regional setting fills it in, so the caller's 49 comes
    // back.
    EXPECT_EQ(GetProfileIntW(u"Intl", u"iCountry", 49), 49u);
    // A key the file does not set: the user's regional setting (an English
    // user's, as the tests run).
    EXPECT_EQ(GetProfileStringW(u"Intl", u"sThousand", u".", buffer, 10), 1u);
    EXPECT_EQ(std::u16string(buffer), u",");

    ASSERT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", u"."));
    EXPECT_EQ(GetProfileStringW(u"Intl", u"sDecimal", u"?", buffer, 10), 1u);
    EXPECT_EQ(std::u16string(buffer), u".");
    // Looks at the host file itself, to show that the write reached win.ini and not just a later
    // read.
    EXPECT_NE(readHost(root.path() / "c/windows/win.ini").find("sDecimal=."), std::string::npos);
}

// Where win.ini sets none, [Intl] answers the user's regional settings: the
// machine's locale when one was chosen, else the interface language's (a
// Spanish user's decimal comma); a value win.ini sets is kept.
TEST(Profile, IntlFollowsTheUsersRegionalSettingsWhereWinIniSetsNone) {
    dxtest::MachineRoot root;
    struct Row {
        LCID machine;       // 0: none chosen
        LANGID interface;   // the user's language when no machine locale is chosen
        const char16_t* decimal;
        const char16_t* thousand;
        UINT measure;
    };
    // Rows with both values set give them different conventions, so the result shows that the
    // machine's locale wins. The last row pairs a decimal point with measure 0, so the measure
    // cannot simply follow from the separators.
    const Row kRows[] = {
        {0, 0x0c0a, u",", u".", 0}, {0, 0x0409, u".", u",", 1},      {0x0c0a, 0x0409, u",", u".", 0},
        {0x0409, 0x0c0a, u".", u",", 1}, {0x0407, 0x0409, u",", u".", 0}, {0x0809, 0x0c0a, u".", u",", 0},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.machine << " " << r.interface);
        // Both settings are made afresh for each row; without the reset a row with no machine
        // locale would run under the one before it.
        if (r.machine != 0) dx::setLocale(r.machine);
        else dx::resetLocale();
        dx::setInterfaceLanguage(r.interface);
        WCHAR buffer[10];
        // "?" here and 7 for the measure are values no row expects, so a fallback passed through
        // would be noticed.
        GetProfileStringW(u"Intl", u"sDecimal", u"?", buffer, 10);
        EXPECT_EQ(std::u16string(buffer), r.decimal);
        GetProfileStringW(u"intl", u"sThousand", u"?", buffer, 10);
        EXPECT_EQ(std::u16string(buffer), r.thousand);
        EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 7), r.measure);
        EXPECT_EQ(GetProfileIntW(u"Intl", u"iCountry", 49), 49u) << "a key of no regional default";
    }
    writeHost(root.path() / "c/windows/win.ini", "[intl]\r\nsDecimal=.\r\n");
    WCHAR buffer[10];
    GetProfileStringW(u"Intl", u"sDecimal", u"?", buffer, 10);
    EXPECT_EQ(std::u16string(buffer), u".") << "win.ini's own value";
    // Undone so that the last row's settings do not outlast the test.
    dx::resetLocale();
    dx::resetInterfaceLanguage();
}

// A read and the write that follows it are one change: another writer
// waits for the holder, whose own profile calls run under its lock.
TEST(Profile, AnIniFileLockHoldsOtherWritersUntilItEnds) {
    dxtest::MachineRoot root;
    std::atomic<bool> written{false};
    // Declared outside the block so that it can be joined after the lock has ended; a join inside
    // would wait for a thread that is itself waiting for the lock.
    std::thread other;
    {
        const dx::IniFileLock lock(u"locked.ini");
        ASSERT_TRUE(lock.held());
        const dx::IniFileLock again(u"LOCKED.INI");
        EXPECT_TRUE(again.held()) << "the thread's own lock covers it";
        other = std::thread([&] {
            WritePrivateProfileStringW(u"s", u"k", u"theirs", u"locked.ini");
            written = true;
        });
        // Gives the other writer time to reach the lock. If the thread starts late, written is
        // still false, so a slow machine cannot make the check below fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(written) << "the other writer waits";
        ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"mine", u"locked.ini")) << "the holder writes";
        ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"j", u"mine", u"locked.ini"));
    }
    other.join();
    WCHAR value[16] = {};
    GetPrivateProfileStringW(u"s", u"k", u"", value, 16, u"locked.ini");
    // The other write could only go ahead once the block had ended, so it comes after both of the
    // holder's and its value is the one left.
    EXPECT_EQ(std::u16string(value), u"theirs");
    // A name that resolves to no host path leaves the object without a lock, which held() has to
    // report.
    EXPECT_FALSE(dx::IniFileLock(u"C:\\..\\x.ini").held());
}

}  // namespace

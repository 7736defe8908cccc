/*
 * Checks the mapping between Windows paths and host paths below a machine root, in both
 * directions, and the stricter check for file names that come from outside. Each test builds its
 * own MachineRoot first, since the expected host paths start with its path. Refusals are checked
 * by an empty result, mostly together with the last error, which is cleared beforehand so that a
 * stale code cannot pass.
 */
#include "dx/paths.h"
#include "dx/text.h"

#include "dxtest/root.h"
#include "win/errors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Paths, MapsDriveAndSystemRootInLowerCase) {
    dxtest::MachineRoot root;
    std::string r = root.path().string();
    struct Case {
        std::u16string_view windows;
        std::string host;
    } cases[] = {
        {u"C:\\WINDOWS\\System32\\Spool", r + "/c/windows/system32/spool"},
        {u"\\SystemRoot\\system32\\DORVAXL.DLL", r + "/c/windows/system32/dorvaxl.dll"},
        {u"\\??\\C:\\Temp\\a.txt", r + "/c/temp/a.txt"},
        {u"c:/x/./y/../z", r + "/c/x/z"},
        {u"C:\\", r + "/c"},
        {u"relative\\file", r + "/c/relative/file"},
    };
    for (const auto& c : cases) {
        auto mapped = dx::hostPath(c.windows);
        ASSERT_TRUE(mapped.has_value()) << dx::utf16ToUtf8(c.windows);
        // A path without a drive lands below /c, dots are resolved before mapping (x/./y/../z
        // becomes x/z), and the bare drive gives /c without a trailing slash.
        EXPECT_EQ(*mapped, c.host);
    }
}

TEST(Paths, RefusesPathsThatLeaveTheRoot) {
    dxtest::MachineRoot root;
    // In the second path the first ".." cancels "a" and the next one climbs above the drive, so
    // counting depth matters, not the mere presence of dots.
    for (std::u16string_view bad : {u"C:\\..\\etc\\passwd", u"C:\\a\\..\\..\\b", u"\\\\server\\share\\x", u"C:\\a<b"}) {
        SetLastError(0);
        EXPECT_FALSE(dx::hostPath(bad).has_value()) << dx::utf16ToUtf8(bad);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    }
}

TEST(Paths, HostPathsMapBack) {
    dxtest::MachineRoot root;
    // The drive letter comes back in upper case while the rest keeps the case of the host path.
    EXPECT_EQ(dx::windowsPathOf(root.path().string() + "/c/windows/temp/x.tmp").value(), u"C:\\windows\\temp\\x.tmp");
    EXPECT_FALSE(dx::windowsPathOf("/etc/passwd").has_value());
}

struct CheckedCase {
    std::u16string path;
    // Empty when the root alone is the limit.
    std::u16string directory;
    DWORD error;  // 0: taken
};

// A name from outside is a file of the root (or of the directory) by name
// only: no way out through "..", a link, a device or a name too long.
TEST(Paths, ACheckedFilePathStaysInsideTheRootAndTheDirectory) {
    dxtest::MachineRoot root;
    const auto base = root.path();
    // Lower case on disk, because mapping lowers names: C:\PAGEOVER is looked up as c/pageover.
    std::filesystem::create_directories(base / "c/pageover/sub");
    std::filesystem::create_directories(base / "c/windows");
    std::filesystem::create_directories(base / "outside");
    std::filesystem::create_directory_symlink(base / "outside", base / "c/pageover/lnk");
    // This link stays inside the root, yet the case using it is still refused.
    std::filesystem::create_directory_symlink(base / "c/windows", base / "c/pageover/inroot");
    const std::u16string dir = u"C:\\PAGEOVER";
    // The length limit counts the whole path: "C:\" plus 256 letters is 259 characters and passes,
    // one more makes 260 and fails. Device names are refused as a directory, with an extension or
    // with a trailing blank, but COM10 and console are ordinary names.
    const CheckedCase cases[] = {
        {u"C:\\PAGEOVER\\form.eps", dir, 0},
        {u"c:/pageover/sub/form.eps", dir, 0},
        {u"C:\\PAGEOVER\\..\\WINDOWS\\KestoP.INI", dir, ERROR_ACCESS_DENIED},
        {u"C:\\WINDOWS\\KestoP.INI", dir, ERROR_ACCESS_DENIED},
        {u"C:\\WINDOWS\\KestoP.INI", u"", 0},
        {u"C:\\PAGEOVERX\\form.eps", dir, ERROR_ACCESS_DENIED},
        {u"C:\\PAGEOVER", dir, ERROR_ACCESS_DENIED},
        {u"C:\\PAGEOVER\\lnk\\f.prn", dir, ERROR_ACCESS_DENIED},
        {u"C:\\PAGEOVER\\lnk\\f.prn", u"", ERROR_ACCESS_DENIED},
        {u"C:\\PAGEOVER\\inroot", u"", ERROR_ACCESS_DENIED},
        {u"C:\\PAGEOVER\\CON", dir, ERROR_INVALID_NAME},
        {u"CON", u"", ERROR_INVALID_NAME},
        {u"C:\\OUTPUT\\nul.txt", u"", ERROR_INVALID_NAME},
        {u"C:\\com1\\x.prn", u"", ERROR_INVALID_NAME},
        {u"C:\\OUTPUT\\LPT9 .prn", u"", ERROR_INVALID_NAME},
        {u"\\\\.\\PIPE\\x", u"", ERROR_INVALID_NAME},
        {u"C:\\OUTPUT\\COM10.prn", u"", 0},
        {u"C:\\OUTPUT\\console.prn", u"", 0},
        {u"C:\\..\\etc\\passwd", u"", ERROR_INVALID_NAME},
        {u"\\\\server\\share\\x", u"", ERROR_BAD_NETPATH},
        {u"C:\\", u"", ERROR_INVALID_NAME},
        {u"C:\\OUTPUT\\" + std::u16string(300, u'a'), u"", ERROR_FILENAME_EXCED_RANGE},
        {u"C:\\" + std::u16string(256, u'a'), u"", 0},
        {u"C:\\" + std::u16string(257, u'a'), u"", ERROR_FILENAME_EXCED_RANGE},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        const auto checked = dx::checkedFilePath(c.path, c.directory);
        EXPECT_EQ(checked.has_value(), c.error == 0) << dx::utf16ToUtf8(c.path);
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error) << dx::utf16ToUtf8(c.path);
        }
    }
    // Unlike hostPath, the accepted path keeps the case of its names.
    EXPECT_EQ(dx::checkedFilePath(u"c:/pageover/./Form.eps", dir).value(), u"C:\\pageover\\Form.eps");
}

}  // namespace

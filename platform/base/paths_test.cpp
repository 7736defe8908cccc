#include "dx/paths.h"
#include "dx/text.h"

#include "dxtest/root.h"
#include "win/errors.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(*mapped, c.host);
    }
}

TEST(Paths, RefusesPathsThatLeaveTheRoot) {
    dxtest::MachineRoot root;
    for (std::u16string_view bad : {u"C:\\..\\etc\\passwd", u"C:\\a\\..\\..\\b", u"\\\\server\\share\\x", u"C:\\a<b"}) {
        SetLastError(0);
        EXPECT_FALSE(dx::hostPath(bad).has_value()) << dx::utf16ToUtf8(bad);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    }
}

TEST(Paths, HostPathsMapBack) {
    dxtest::MachineRoot root;
    EXPECT_EQ(dx::windowsPathOf(root.path().string() + "/c/windows/temp/x.tmp").value(), u"C:\\windows\\temp\\x.tmp");
    EXPECT_FALSE(dx::windowsPathOf("/etc/passwd").has_value());
}

}  // namespace

/*
 * Checks companionPath against a table of accepted and refused names, without loading any module.
 */
#include "settings/driver_module.h"

#include <gtest/gtest.h>

namespace ds {
namespace {

TEST(CompanionPath, IsTheNameInTheModulesDirectory) {
    // Joined to a three-letter name, this directory stays far below the length limit. The last two
    // cases test the limit itself: "C:\" is 3 characters, the run of a's 251 and the backslash 1,
    // so "abc" makes 258 and passes, while "abcd" makes 259 and is refused.
    const std::u16string dir = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
    struct Case {
        std::u16string module;
        std::u16string name;
        std::optional<std::u16string> path;
    } cases[] = {
        {dir + u"DORVAXU.DLL", u"DORVAXC.DLL", dir + u"DORVAXC.DLL"},
        {u"C:\\x\\y.dll", u"DORVAXL.DLL", u"C:\\x\\DORVAXL.DLL"},
        {dir + u"DORVAXU.DLL", u"", std::nullopt},
        {u"DORVAXU.DLL", u"DORVAXC.DLL", std::nullopt},        // no directory
        {dir + u"DORVAXU.DLL", u"..\\evil.dll", std::nullopt},  // not a plain file name
        {dir + u"DORVAXU.DLL", u"sub/evil.dll", std::nullopt},
        {dir + u"DORVAXU.DLL", u"D:evil.dll", std::nullopt},
        {dir + u"DORVAXU.DLL", u"..", std::nullopt},
        // 258 characters are accepted, 259 are not.
        {u"C:\\" + std::u16string(251, u'a') + u"\\m.dll", u"abc", u"C:\\" + std::u16string(251, u'a') + u"\\abc"},
        {u"C:\\" + std::u16string(251, u'a') + u"\\m.dll", u"abcd", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(companionPath(c.module, c.name), c.path);
}

}  // namespace
}  // namespace ds

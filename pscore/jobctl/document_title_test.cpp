#include "jobctl/document_title.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

namespace pscore {
namespace {

struct TitleCase {
    std::u16string name;
    const char* replaced;
    std::string title;
};

std::string repeat(char c, size_t n) { return std::string(n, c); }
std::u16string repeat16(char16_t c, size_t n) { return std::u16string(n, c); }

const TitleCase kTitleCases[] = {
    {u"Report", nullptr, "Report"},
    {u"a(b)c\\d", nullptr, "a\\(b\\)c\\\\d"},
    {u"line\r\nend\t!", nullptr, "line**end*!"},
    {u"caf\u00e9 \u20ac", nullptr, "caf* *"},
    {u"\u4e2d", nullptr, "?"},  // no ANSI character: the default one
    {u"a;b;c", ";", "a*b*c"},
    {u"tab\there", ";", "tab*here"},  // control bytes are replaced even with a set
    {repeat16(u'x', 300), nullptr, repeat('x', 158)},
    // The copy stops once 158 bytes are written; an escaped pair begun
    // before that makes the title 159 bytes long.
    {repeat16(u'x', 157) + u"(", nullptr, repeat('x', 157) + "\\("},
    {repeat16(u'x', 158) + u"(", nullptr, repeat('x', 158)},
    {repeat16(u'x', 156) + u"(", nullptr, repeat('x', 156) + "\\("},
    {repeat16(u'(', 100), nullptr, [] {
         std::string s;
         for (int i = 0; i < 79; ++i) s += "\\(";
         return s;
     }()},
    {u"", nullptr, ""},
};

TEST(DocumentTitle, IsSafeAndNeverOverrunsItsField) {
    for (const TitleCase& c : kTitleCases) {
        CHAR title[kPdlTitleChars + 1];
        std::memset(title, 'Z', sizeof title);
        DWORD length = pdlBuildTitle(c.name.c_str(), c.replaced, title);
        EXPECT_EQ(std::string(title), c.title);
        EXPECT_EQ(length, c.title.size());
        EXPECT_LE(length, kPdlTitleChars);
    }
}

TEST(DocumentTitle, NullNameLeavesAnEmptyTitle) {
    CHAR title[kPdlTitleChars + 1] = "old";
    EXPECT_EQ(pdlBuildTitle(nullptr, nullptr, title), 0u);
    EXPECT_STREQ(title, "");
}

}  // namespace
}  // namespace pscore

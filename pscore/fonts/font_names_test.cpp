#include "fonts/font_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filters/test_support.h"

namespace pscore {
namespace {

std::string safe(std::string name) {
    name.push_back(0);
    pdlSanitizeFontName(name.data());
    return name.c_str();
}

std::string normal(std::string name) {
    name.push_back(0);
    pdlNormalizeFontName(name.data());
    return name.c_str();
}

// Regular characters of a PostScript name token: no white space, no delimiter.
bool regular(unsigned char c) {
    return c > 0x20 && c < 0x7F && std::strchr("()<>[]{}/%", c) == nullptr;
}

TEST(SafeFontNames, EveryByteBecomesARegularCharacter) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string out = safe(std::string("A") + static_cast<char>(byte) + "Z");
        ASSERT_EQ(out.size(), 3u) << byte;
        EXPECT_TRUE(regular(static_cast<unsigned char>(out[1]))) << byte << " -> " << out;
    }
}

TEST(SafeFontNames, TheRuleByByte) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Times-Roman", "Times-Roman"},          {"Arial Bold", "Arial_Bold"},
        {"a,b.c/d\\e", "a_b_c_d_e"},             {"(x)", "*x*"},
        {"%[]{}<>", "_______"},                  {"\x01", "b"},
        {"\x7F", std::string(1, 'a' + 0x7F % 26)}, {"\xE9t\xE9", std::string(1, 'a' + 0xE9 % 26) + "t" + std::string(1, 'a' + 0xE9 % 26)},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(safe(c.in), c.out) << c.in;
}

TEST(SafeFontNames, NamesStayWithin79Bytes) {
    EXPECT_EQ(safe(std::string(79, 'N')), std::string(79, 'N'));
    EXPECT_EQ(safe(std::string(200, 'N')), std::string(79, 'N'));
}

TEST(SafeFontNames, GhostscriptReadsTheSafeFormAsOneName) {
    if (!testing::haveGhostscript()) GTEST_SKIP() << "no Ghostscript";
    const std::string name = safe("Evil%) pop {quit} >> (Font");
    const std::string program = "[ /" + name + " ] dup length =only ( ) print 0 get =\n";
    const std::string printed = testing::runGhostscript(testing::Bytes(program.begin(), program.end()));
    EXPECT_EQ(printed, "1 " + name + "\n");
}

TEST(NormalFontNames, MakersSuffixesAndBlanksGo) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Arial MT", "Arial"},     {"ArialMT", "Arial"},    {"Arial", "Arial"},
        {"ArialPSMT", "Arial"},    {"ArialPSPS", "ArialPS"}, {"Courier PS", "Courier"},
        {"arialmt", "arial"},      {"MT", "MT"},            {"XMT", "X"},
        {"A  ", "A"},              {"   ", " "},             {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(normal(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pscore

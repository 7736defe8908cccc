/*
 * Checks the PJL text functions with tables of inputs and expected answers; span() views a
 * string's whole length, so a NUL inside it reaches the code under test.
 */
#include "templates/pjl_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace pscore {
namespace {

std::span<const char> span(const std::string& s) { return {s.data(), s.size()}; }

TEST(PjlQuotedValue, DropsQuotesAndControlBytes) {
    // An explicit length keeps the bytes after a NUL in the input, which a plain literal would
    // lose. The split after \x1b keeps the e of esc out of the hex escape.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Report", "Report"},
        {"a\"b", "ab"},
        {"x\r\n@PJL SET COPIES=99", "x@PJL SET COPIES=99"},
        {std::string("tab\there\x1b" "esc\x7f", 13), "tabhereesc"},
        {std::string("cut\0after", 9), "cut"},
        {"caf\xe9", "caf\xe9"},
    };
    for (const Case& c : cases) EXPECT_EQ(pjlQuotedValue(span(c.in)), c.out) << c.in;
}

TEST(SpoolTimeLine, OnlyTheDriversExactForm) {
    // The line with 5 Dec has the full length, so it fails on the quotation mark where the comma
    // should be, not on its size.
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"@PJL SET SPOOLTIME=\"Tue, 15 Dec 2026 09:44:27 -0100\"\r\n", true},
        {"@PJL SET SPOOLTIME=\"Sun, 01 Mar 2026 23:59:59 +0930\"\r\n", true},
        {"@PJL SET SPOOLTIME=\"Tue, 15 Dec 2026 09:44:27 -0100\"\n", false},
        {"@PJL SET SPOOLTIME=\"Tue, 15 Dec 2026 09:44:27 -0100\"\r\n@PJL SET COPIES=9\r\n", false},
        {"@PJL SET SPOOLTIME=\"Tue\", 5 Dec 2026 09:44:27 -0100\"\r\n", false},
        {"@PJL SET COPIES=\"Tue, 15 Dec 2026 09:44:27 -0100\"\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSpoolTimeLine(span(c.text)), c.ok) << c.text;
}

TEST(OnePjlLine, EmptyOrOneCleanLine) {
    EXPECT_TRUE(isEmptyOrOnePjlLine(span(std::string())));
    EXPECT_TRUE(isEmptyOrOnePjlLine(span(std::string("@PJL SET IPADDRESS=\"10.0.0.1\"\r\n"))));
    // The inner CR LF is still there after the last one is taken off, and fails as a control byte.
    EXPECT_FALSE(isEmptyOrOnePjlLine(span(std::string("@PJL A\r\n@PJL B\r\n"))));
    EXPECT_FALSE(isEmptyOrOnePjlLine(span(std::string("10.0.0.1"))));
}

// A line from the settings cannot change the language, start or end a job.
TEST(OnePjlLine, NoLanguageOrJobCommand) {
    // Only the first word after @PJL counts: SET ENTER=1 and COMMENT JOB pass, while Eoj in mixed
    // case does not.
    const std::pair<const char*, bool> cases[] = {
        {"@PJL ENTER LANGUAGE=PCL\r\n", false}, {"@PJL   enter LANGUAGE = PCL\r\n", false},
        {"@PJL JOB NAME=\"x\"\r\n", false},    {"@PJL EOJ\r\n", false},
        {"@PJL Eoj NAME=\"x\"\r\n", false},     {"@PJL SET ENTER=1\r\n", true},
        {"@PJL SET JOBNAME=\"EOJ\"\r\n", true}, {"@PJL \x1b%-12345X\r\n", false},
        {"@PJL COMMENT JOB\r\n", true},
    };
    for (const auto& [line, ok] : cases) EXPECT_EQ(isEmptyOrOnePjlLine(span(std::string(line))), ok) << line;
}

}  // namespace
}  // namespace pscore

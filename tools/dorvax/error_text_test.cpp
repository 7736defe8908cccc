// The words a user reads for each failure the package reports: the system's
// text for the error that happened, never a bare number or a wrong cause.
#include "error_text.h"

#include <dxtest/root.h>
#include <win/errors.h>

#include <gtest/gtest.h>

namespace dorvax {
namespace {

struct Words {
    const char* what;  // the failure
    DWORD code;        // the error it leaves
    const char* text;  // what the user reads
};

TEST(ErrorText, EachFailureIsSaidInWords) {
    dxtest::MachineRoot root;
    const Words cases[] = {
        {"a full disk under the spool file", ERROR_DISK_FULL, "There is not enough space on the disk (error 112)"},
        {"an I/O error at a flush or a module read", ERROR_GEN_FAILURE,
         "A device attached to the system is not functioning (error 31)"},
        {"a printer name that names none", ERROR_INVALID_PRINTER_NAME, "The printer name is invalid (error 1801)"},
        {"a damaged module", ERROR_BAD_EXE_FORMAT, "is not a valid Win32 application (error 193)"},
    };
    for (const Words& c : cases) EXPECT_NE(systemErrorText(c.code).find(c.text), std::string::npos) << c.what;
    // A store another process holds says so and what to do.
    const std::string busy = describeError("the job cannot start", ERROR_BUSY);
    EXPECT_NE(busy.find("the machine root is busy"), std::string::npos) << busy;
    EXPECT_NE(busy.find("(error 170)"), std::string::npos) << busy;
}

// A value in an error line: quoted, its control bytes, quotes and broken
// UTF-8 escaped, cut once 100 bytes are shown (never inside a character) with its length.
TEST(ErrorText, AnEchoedValueIsQuotedEscapedAndCut) {
    std::string twentyFiveEscapes;
    for (int i = 0; i < 25; ++i) twentyFiveEscapes += "\\xff";
    const struct {
        std::string value;
        std::string shown;
    } cases[] = {
        {"73519", "\"73519\""},
        {"", "\"\""},
        {"a\nb", "\"a\\nb\""},
        {"\x1b[31mred", "\"\\x1b[31mred\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\OUTPUT\\job.eps", "\"C:\\OUTPUT\\job.eps\""},
        {"Buz\xc3\xb3n", "\"Buz\xc3\xb3n\""},
        {"\xc3", "\"\\xc3\""},
        {"\xc2\x9b", "\"\\xc2\\x9b\""},  // a C1 control, the terminal's CSI
        {"\x7f", "\"\\x7f\""},
        {std::string(100, '1'), "\"" + std::string(100, '1') + "\""},
        {std::string(100000, '1'), "\"" + std::string(100, '1') + "\"... (100000 bytes)"},
        {std::string(99, 'a') + "\xc3\xb3", "\"" + std::string(99, 'a') + "\"... (101 bytes)"},
        // Escapes count as the bytes they show: 25 of them fill the line.
        {std::string(200, '\xff'), "\"" + twentyFiveEscapes + "\"... (200 bytes)"},
        {std::string(98, 'a') + "\n", "\"" + std::string(98, 'a') + "\\n\""},
        {std::string(99, 'a') + "\n", "\"" + std::string(99, 'a') + "\"... (100 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(quotedValue(c.value), c.shown) << c.value.substr(0, 20);
}

}  // namespace
}  // namespace dorvax

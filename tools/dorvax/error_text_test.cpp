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

}  // namespace
}  // namespace dorvax

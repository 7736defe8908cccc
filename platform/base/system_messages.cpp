// The system's English message texts, by error number. Every text ends in
// CR LF, as the system's message table stores it.
#include "system_messages.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table: a system error number and its English text. The rows hold no line end;
// systemMessage adds CR LF to the string it hands out, so a new row should be written without it.
struct Message {
    // The search key. A number may occur in one row at most, and rows must rise by it; sorted()
    // turns a breach of either rule into a compile error.
    DWORD id;
    // Points to a string literal, which lives as long as the program, so nothing owns or frees it.
    // Insert marks such as %1 in the row for 193 are plain characters here and reach the caller
    // unexpanded.
    const char16_t* text;
};

// Sorted by number.
constexpr Message kMessages[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough storage is available to process this command."},
    {13, u"The data is invalid."},
    {14, u"Not enough storage is available to complete this operation."},
    {15, u"The system cannot find the drive specified."},
    {18, u"There are no more files."},
    {21, u"The device is not ready."},
    {24, u"The program issued a command but the command length is incorrect."},
    {29, u"The system cannot write to the specified device."},
    {30, u"The system cannot read from the specified device."},
    {31, u"A device attached to the system is not functioning."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {33, u"The process cannot access the file because another process has locked a portion of the file."},
    {38, u"Reached the end of the file."},
    {39, u"The disk is full."},
    {50, u"The request is not supported."},
    {53, u"The network path was not found."},
    {61, u"The printer queue is full."},
    {62, u"Space to store the file waiting to be printed is not available on the server."},
    {63, u"Your file waiting to be printed was deleted."},
    {80, u"The file exists."},
    {82, u"The directory or file cannot be created."},
    {87, u"The parameter is incorrect."},
    {109, u"The pipe has been ended."},
    {110, u"The system cannot open the device or file specified."},
    {111, u"The file name is too long."},
    {112, u"There is not enough space on the disk."},
    {119, u"The system does not support the command requested."},
    {120, u"This function is not supported on this system."},
    {121, u"The semaphore timeout period has expired."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {124, u"The system call level is not correct."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {131, u"An attempt was made to move the file pointer before the beginning of the file."},
    {132, u"The file pointer cannot be set on the specified device or file."},
    {145, u"The directory is not empty."},
    {157, u"The segment is already discarded and cannot be locked."},
    {158, u"The segment is already unlocked."},
    {160, u"One or more arguments are not correct."},
    {161, u"The specified path is invalid."},
    {170, u"The requested resource is in use."},
    {183, u"Cannot create a file when that file already exists."},
    {193, u"%1 is not a valid Win32 application."},
    {203, u"The system could not find the environment option that was entered."},
    {206, u"The filename or extension is too long."},
    {234, u"More data is available."},
    {258, u"The wait operation timed out."},
    {259, u"No more data is available."},
    {267, u"The directory name is invalid."},
    {288, u"Attempt to release mutex not owned by caller."},
    {298, u"Too many posts were made to a semaphore."},
    {317, u"The system cannot find message text for message number 0x%1 in the message file for %2."},
    {487, u"Attempt to access invalid address."},
    {534, u"Arithmetic result exceeded 32 bits."},
    {998, u"Invalid access to memory location."},
    {1004, u"Invalid flags."},
    {1006, u"The volume for a file has been externally altered so that the opened file is no longer valid."},
    {1008, u"An attempt was made to reference a token that does not exist."},
    {1009, u"The configuration registry database is corrupt."},
    {1010, u"The configuration registry key is invalid."},
    {1011, u"The configuration registry key could not be opened."},
    {1012, u"The configuration registry key could not be read."},
    {1013, u"The configuration registry key could not be written."},
    {1015, u"The registry is corrupted. The structure of one of the files containing registry data is corrupted, or the "
           u"system's memory image of the file is corrupted, or the file could not be recovered because the alternate "
           u"copy or log was absent or corrupted."},
    {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1113, u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {1114, u"A dynamic link library (DLL) initialization routine failed."},
    {1155, u"No application is associated with the specified file for this operation."},
    {1157, u"One of the library files needed to run this application cannot be found."},
    {1168, u"Element not found."},
    {1223, u"The operation was canceled by the user."},
    {1242, u"The service is already registered."},
    {1400, u"Invalid window handle."},
    {1401, u"Invalid menu handle."},
    {1407, u"Cannot find window class."},
    {1410, u"Class already exists."},
    {1411, u"Class does not exist."},
    {1450, u"Insufficient system resources exist to complete the requested service."},
    {1460, u"This operation returned because the timeout period expired."},
    {1722, u"The RPC server is unavailable."},
    {1784, u"The supplied user buffer is not valid for the requested operation."},
    {1796, u"The specified port is unknown."},
    {1797, u"The printer driver is unknown."},
    {1798, u"The print processor is unknown."},
    {1799, u"The specified separator file is invalid."},
    {1800, u"The specified priority is invalid."},
    {1801, u"The printer name is invalid."},
    {1802, u"The printer already exists."},
    {1803, u"The printer command is invalid."},
    {1804, u"The specified datatype is invalid."},
    {1805, u"The environment specified is invalid."},
    {1812, u"The specified image file did not contain a resource section."},
    {1813, u"The specified resource type cannot be found in the image file."},
    {1814, u"The specified resource name cannot be found in the image file."},
    {1815, u"The specified resource language ID cannot be found in the image file."},
    {1816, u"Not enough quota is available to process this command."},
    {1902, u"The specified form name is invalid."},
    {1903, u"The specified form size is invalid."},
    {1904, u"The specified printer handle is already being waited on"},
    {1905, u"The specified printer has been deleted."},
    {1906, u"The state of the printer is invalid."},
    {3001, u"The specified printer driver is currently in use."},
    {3002, u"The spool file was not found."},
    {3003, u"A StartDocPrinter call was not issued."},
    {3004, u"An AddJob call was not issued."},
    {3012, u"No printers were found."},
};

// Walks neighbouring rows at compile time and reports whether the numbers strictly rise. Checking
// neighbours is enough, because rising from row to row means rising over the whole table.
constexpr bool sorted() {
    // Starts at 1 because each step looks back at row i - 1. Equal numbers count as unsorted too:
    // with two rows for 5 the test 5 >= 5 holds and the result is false, so a duplicate cannot
    // hide behind the row the search finds first.
    for (size_t i = 1; i < std::size(kMessages); ++i)
        if (kMessages[i - 1].id >= kMessages[i].id) return false;
    // Also the answer for a table of a single row, where the loop body never runs.
    return true;
}
// Stops the build when a row is put in the wrong place. Without it a misplaced row would compile,
// and the search could then miss that row or its neighbours while the numbers are plainly in the
// table.
static_assert(sorted(), "the table is searched by halving");

}  // namespace

namespace dx {

// Finds the row by binary search and returns a fresh string that the caller owns. The table is
// constant, so calls from several threads need no lock. Zero is an ordinary number here and yields
// the success text, not an empty result.
std::optional<std::u16string> systemMessage(DWORD id) {
    // Gives the first row whose number is not below id, in about seven comparisons for a little
    // over a hundred rows. The lambda takes a row on the left and a bare number on the right, the
    // order in which lower_bound passes them.
    auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), id, [](const Message& m, DWORD v) { return m.id < v; });
    // lower_bound gives a position even when the number is absent, so the row must be compared
    // again. For 7 it stops at the row for 8, and 8 != 7 gives nothing; for 5000 it gives the end,
    // which must be tested first because there is no row there to read.
    if (it == std::end(kMessages) || it->id != id) return std::nullopt;
    // The line end is added to the copy, so the length counts it: "Incorrect function." has 19
    // characters and comes back as 21.
    return std::u16string(it->text) + u"\r\n";
}

}  // namespace dx

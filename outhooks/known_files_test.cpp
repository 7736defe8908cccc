/*
 * Builds overlay lists byte by byte and checks which paths overlayPaths returns, above all that a
 * malformed record ends the walk while the paths before it are kept.
 */
#include "known_files.h"
#include "test_stream.h"

#include <gtest/gtest.h>

using namespace outhooks;
using namespace outhooks::testing;

namespace {

// One overlay record {size, id, destination, path offset, title offset, path, title}.
Bytes overlayRecord(std::u16string_view path, std::u16string_view title, DWORD id = 1) {
    // Lengths are in bytes and include the NUL: C:\o\a.ovl has 10 characters, so 22 bytes. With
    // the title "A" (4 bytes) the record is 46 bytes long and its title offset is 42.
    const DWORD pathBytes = static_cast<DWORD>(2 * (path.size() + 1));
    const DWORD titleBytes = static_cast<DWORD>(2 * (title.size() + 1));
    Bytes b;
    appendU32(b, 20 + pathBytes + titleBytes);
    appendU32(b, id);
    appendU32(b, 0);
    appendU32(b, 20);
    appendU32(b, 20 + pathBytes);
    appendText(b, path);
    appendText(b, title);
    return b;
}

// A fixed part of zeros: its size field of 0 ends the run.
const Bytes kEnd(20, 0);

TEST(OverlayPaths, ReadsTheRunOfRecordsAndStopsAtAnythingThatDoesNotFit) {
    const Bytes two = overlayRecord(u"C:\\o\\a.ovl", u"A") + overlayRecord(u"C:\\o\\b.ovl", u"", 2);
    Bytes tooLong = overlayRecord(u"C:\\o\\c.ovl", u"C");
    tooLong[0] = 0xff;  // a size past the value
    Bytes unterminated = overlayRecord(u"C:\\o\\d.ovl", u"");
    // Dropping the title's NUL leaves 42 bytes. Size and title offset are both set to 42, and the
    // path's NUL at byte 40 becomes 'x', so the path reaches the record's end unterminated while
    // its size still fits.
    unterminated.resize(unterminated.size() - 2);
    unterminated[0] = static_cast<BYTE>(unterminated.size());
    unterminated[16] = static_cast<BYTE>(unterminated.size());
    for (size_t i = 20; i < unterminated.size(); i += 2)
        if (!unterminated[i] && !unterminated[i + 1]) unterminated[i] = 'x';
    struct Case {
        const char* what;
        Bytes value;
        std::vector<std::u16string> paths;
    } cases[] = {
        {"two records and the end", two + kEnd, {u"C:\\o\\a.ovl", u"C:\\o\\b.ovl"}},
        {"no end bytes", two, {u"C:\\o\\a.ovl", u"C:\\o\\b.ovl"}},
        {"empty", {}, {}},
        {"a record larger than the value", two + tooLong + kEnd, {u"C:\\o\\a.ovl", u"C:\\o\\b.ovl"}},
        {"a path without its end", unterminated + two, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(overlayPaths(c.value.data(), static_cast<DWORD>(c.value.size())), c.paths);
    }
}

}  // namespace

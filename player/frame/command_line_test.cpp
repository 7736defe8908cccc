// The command line, row by row: what the parse yields for each form.
#include "frame/player_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs a table of command lines through the parser and compares the result, the two values and the
// delete flag with what each row expects. The parser cuts the line up in place and returns
// pointers into it, so every row is parsed from its own writable copy with a new context. Rows
// expected to fail leave the later fields at their defaults, as these are not compared.
struct Row {
    const char* name;
    const char* line;
    bool ok;
    const char* journal = nullptr;
    const char* library = nullptr;
    bool deletes = false;
};

// Order matters in several rows. In "-j x.jnl -lL.DLL" the journal value is empty, and the parse
// stops at the x before it has seen -l, so it fails. With -l first, the same stop comes after both
// values are set, so the line is accepted with an empty journal path.
const Row kRows[] = {
    {"as the driver builds it", "-j\"C:\\WINDOWS\\TEMP\\TQK1A.tmp\" -lDORVAXL.DLL -d", true,
     "C:\\WINDOWS\\TEMP\\TQK1A.tmp", "DORVAXL.DLL", true},
    {"any order, a quoted path with a blank", "-lDORVAXL.DLL -j\"C:\\My Jobs\\a b.jnl\" -d", true,
     "C:\\My Jobs\\a b.jnl", "DORVAXL.DLL", true},
    {"upper-case letters", "-J\"x.jnl\" -LDORVAXL.DLL -D", true, "x.jnl", "DORVAXL.DLL", true},
    {"unquoted path, no delete", "-jx.jnl -lDORVAXL.DLL", true, "x.jnl", "DORVAXL.DLL", false},
    {"blanks and tabs between options", " \t -jx.jnl \t -lDORVAXL.DLL  ", true, "x.jnl", "DORVAXL.DLL"},
    {"a tab belongs to a value", "-ja\tb -lL.DLL", true, "a\tb", "L.DLL"},
    {"-p and its word are ignored", "-pword -jx -lL.DLL", true, "x", "L.DLL"},
    {"no -l", "-jx.jnl -d", false},
    {"no -j", "-lDORVAXL.DLL -d", false},
    {"an unknown letter before -j ends the parse", "-x -jx -lL.DLL", false},
    {"a word that is no option ends the parse", "-lL.DLL word -jx", false},
    {"a detached value is empty and ends the parse", "-j x.jnl -lL.DLL", false},
    {"a detached value after -l and -j", "-lL.DLL -j x.jnl", true, "", "L.DLL"},
    {"a repeated option: the later value holds", "-ja -lL.DLL -jb -lM.DLL", true, "b", "M.DLL"},
    {"the rest of a quoted value's word is skipped", "-j\"a b\"c -lL.DLL", true, "a b", "L.DLL"},
    {"a quotation mark inside an unquoted path", "-ja\"b -lL.DLL", false},
    {"a quotation mark after a quoted path", "-j\"a\"b\" -lL.DLL", false},
    {"an unclosed quote", "-lL.DLL -j\"abc", false},
    {"a path on -l", "-jx -lC:\\WINDOWS\\DORVAXL.DLL", false},
    {"a relative path on -l", "-jx -l..\\DORVAXL.DLL", false},
    {"a folder on -l", "-jx -l..", false},
    {"a quotation mark on -l", "-jx -l\"L.DLL\"", false},
    {"an empty -l", "-jx -l", false},
    {"a lone dash", "-", false},
    {"an empty line", "", false},
};

TEST(CommandLine, EachFormYieldsItsValues) {
    for (const Row& row : kRows) {
        // A new context per row keeps a delete flag set by one line from showing up in the next.
        player::PlayerContext ctx;
        // The added 1 copies the terminating zero, where the parser stops.
        std::vector<char> line(row.line, row.line + std::char_traits<char>::length(row.line) + 1);
        LPSTR journal = nullptr, library = nullptr;
        const bool ok = player::jpParseCommandLine(ctx, line.data(), &journal, &library);
        EXPECT_EQ(ok, row.ok) << row.name;
        // Without this, a row that wrongly failed would go on to compare pointers that were never
        // set.
        if (!ok || !row.ok) continue;
        EXPECT_STREQ(journal, row.journal) << row.name;
        EXPECT_STREQ(library, row.library) << row.name;
        EXPECT_EQ((ctx.playFlags & player::kPlayDeleteJournal) != 0, row.deletes) << row.name;
        // The values point into the line itself.
        EXPECT_TRUE(journal >= line.data() && journal < line.data() + line.size()) << row.name;
    }
}

}  // namespace

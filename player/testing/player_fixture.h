// What the player's tests share: a machine root with the package, journals
// built record by record and written into it, and contexts that play them
// on the recording GDI.
#pragma once

#include "testing/call_log.h"
#include "reader/player_context.h"

#include <dxtest/root.h>
#include <journaltest/journal_test_data.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace player_test {

using journal::Bytes;

// UTF-16 bytes of a text, no terminator.
Bytes utf16(std::u16string_view text);
// A document header naming a printer, a port, an output file (empty: none)
// and a document, with a marked DEVMODE of devmodeBytes.
journal::DocumentHeader documentHeader(std::u16string_view document = u"Report", std::u16string_view output = u"",
                                       WORD devmodeBytes = 220, WORD flags = 0);
// Settings the imposition places today: one page a side on an N-up grid of 1 x 1.
journal::DocumentSettings playableSettings();
// A journal of one empty page.
Bytes onePageJournal(const journal::DocumentHeader& header = documentHeader(),
                     const journal::DocumentSettings& settings = playableSettings());
// The calls of a job up to the totals it announces: the imposition's
// information contexts, the header's DEVMODE, the DC and StartDocW.
Log jobStart(const std::string& document = "Report", const std::string& output = "null",
             const std::string& devmode = "220+0");
// The calls that put the recording GDI's A4 side back in its own device
// units, deleting the page clip when one is named.
Log viewportReset(const std::string& pageClip = "");
// The calls that print the one side of a one-page journal, from the device
// change to EndPage.
Log onePageSide(const std::string& devmode = "220+0");
// The calls of the whole job of a one-page journal: its start, its side
// and the end of the document.
Log jobOf(const std::string& document = "Report", const std::string& output = "null",
          const std::string& devmode = "220+0");
void append(Log& calls, const Log& more);
// The little-endian u32 at an offset, replaced.
Bytes patched32(Bytes bytes, std::size_t offset, DWORD value);
// Offsets of a journal's trailer fields, from the journal's end.
inline constexpr std::size_t kTrailerPageCount = 20, kTrailerSettings = 16, kTrailerDirectory = 12,
                             kTrailerSizeTable = 8, kTrailerTotal = 4;

// The player's window while the program runs.
HWND playerWindow();
// WinMain with the program's module in the driver folder (the package must
// be installed) and the recording GDI on the script. Run it inside a child
// process, whose EXPECTs count: a process registers the window class once.
int runPlayerProgram(const std::string& arguments, GdiScript& script);

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest();
    ~PlayerTest() override;

    // Writes bytes to a file of the temporary folder; answers its Windows path.
    std::string writeTemp(const Bytes& bytes, const std::string& name = "TQK1.TMP");
    bool tempFileExists(const std::string& name = "TQK1.TMP") const;
    // A context over the journal at path, on the recording GDI, not yet opened.
    std::unique_ptr<player::PlayerContext> context(const std::string& path);
    // Opens and plays records as the worker does, until an error or the end;
    // answers the error code, -1 when the journal did not open. The caller shuts down.
    int play(player::PlayerContext& ctx);

    dxtest::MachineRoot root;
    GdiScript script;

private:
    std::string pathStore_;
};

}  // namespace player_test

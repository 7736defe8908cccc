// What the sheet output tests share: journals of several pages with the
// settings and DEVMODEs a test asks for, played on the recording GDI with
// an optional change to the imposed sides before the first is printed, and
// the calls of a kind picked out of the log.
#pragma once

#include "testing/player_fixture.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

namespace player_test {

// A header DEVMODE of 220 bytes with these copies and dmDuplex.
Bytes devmodeOf(SHORT copies = 0, SHORT duplex = 0);
// Settings of an N-up grid of columns x rows (one page a side by default).
journal::DocumentSettings gridSettings(WORD columns = 1, WORD rows = 1);
// A journal of empty pages.
Bytes emptyPages(int count, const journal::DocumentSettings& settings = gridSettings(),
                 const journal::DocumentHeader& header = documentHeader());

struct Played {
    int code = -1;
    Log calls;
};

class SheetTest : public PlayerTest {
protected:
    using Tweak = std::function<void(player::PlayerContext&)>;
    // Plays the journal to its end and shuts down; tweak runs once the
    // header has made the DC, before the first side is stepped to.
    Played playJournal(const Bytes& journal, const Tweak& tweak = {});
};

// The calls starting with any of the prefixes, in order.
Log only(const Log& calls, std::initializer_list<std::string> prefixes);
// One call a line, for readable differences.
std::string lines(const Log& calls);

// Answers the mark escape with more (1) or no more (0) marks in the answer
// field; every other escape answers 1.
int answerMarks(int escape, std::span<BYTE> out, DWORD more);

}  // namespace player_test

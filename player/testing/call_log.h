// A GDI for the player's tests: every call is written to a log, one line a
// call (GetDeviceCaps aside: it answers an A4 page at 600 dpi), and answered
// as the test scripts it. GDI objects it makes are named objN in the log,
// numbered from 1 after each take (oldN: made before it); what a DC holds
// at first is "stock", GetStockObject(N) stockN. SelectObject answers what
// the DC held before of the object's kind, and DeleteObject refuses (FALSE,
// "refused" in the log) an object still selected. Regions are its own too
// (CombineRgn keeps no shape); what the table's system rows make (bitmaps)
// DeleteObject hands back to the system, "system" in the log.
#pragma once

#include "imposition/gdi_table.h"

#include <win/types.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace player_test {

using Log = std::vector<std::string>;

struct GdiScript {
    bool createDcFails = false;
    bool resetDcFails = false;
    int endPageAnswer = 1;
    DWORD endPageError = 0;  // the last error of a failing EndPage
    int startDocAnswer = 42;
    DWORD startDocError = 0;  // the last error of a failing StartDocW
    // Called inside StartDocW, on the thread that plays.
    std::function<void()> duringStartDoc;
    // Answers ExtEscape; without one, escapes answer 1 and leave the output alone.
    std::function<int(int escape, std::span<const BYTE> in, std::span<BYTE> out)> escape;
};

// The recording table; calls go to the script and log given last.
const player::PlayerGdi& recordingGdi();
void useScript(GdiScript* script);
// Adds a line to the log, as a recording call does.
void recordCall(std::string line);
// The calls since the last take, oldest first.
Log takeCalls();
// The GDI objects made and not deleted; and a fresh start for them, the
// DC holding its stock objects again.
std::size_t liveObjects();
void resetObjects();
// The DC the recording CreateDCW answers.
HDC recordedDc();
// The abort procedure the last SetAbortProc gave.
ABORTPROC recordedAbortProc();

}  // namespace player_test

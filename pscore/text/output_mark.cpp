// The output mark: a few blanks and tabs after "MF" at fixed points of a
// PDEV's first text calls, by which output of this driver can be told. The
// high byte counts steps; the low three bytes hold the pending characters
// (0xFFFFFF: none pending, so the next step may come).
#include "text/text_output.h"

namespace pscore {
namespace {

constexpr DWORD kNothingPending = 0x00FFFFFF;
constexpr DWORD kMarkLimit = 12;

// The characters a step arms, low byte first; 0 for none.
DWORD patternAt(DWORD counter) {
    switch (counter) {
        case 3: return ' ';
        case 6: return '\t';
        case 10: return ' ' | '\t' << 8 | ' ' << 16;
        default: return 0;
    }
}

}  // namespace

void pdlStepOutputMark(PdlPdev* pdev) noexcept {
    if (!pdev || (pdev->dwOutputMark & kNothingPending) != kNothingPending) return;
    const DWORD counter = (pdev->dwOutputMark >> 24) + 1;
    pdev->dwOutputMark = counter << 24 | patternAt(counter);
}

void pdlTakeOutputMark(PdlPdev* pdev, char out[4]) noexcept {
    out[0] = 0;
    if (!pdev) return;
    const DWORD pending = pdev->dwOutputMark & kNothingPending;
    if (pending == kNothingPending) return;
    int n = 0;
    for (DWORD bytes = pending; bytes & 0xFF; bytes >>= 8) out[n++] = static_cast<char>(bytes & 0xFF);
    out[n] = 0;
    // Past its limit the mark stays put: nothing pending is ever released again.
    if ((pdev->dwOutputMark >> 24) < kMarkLimit) pdev->dwOutputMark |= kNothingPending;
}

}  // namespace pscore

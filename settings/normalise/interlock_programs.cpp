/*
 * Finds the interlock program for a tray, source or media number. Trays and sources index a table
 * through one bounds-checked helper; media numbers go straight to media::program.
 */
#include "normalise/interlock_programs.h"

#include "normalise/feed_programs.h"
#include "settings/media_programs.h"

namespace ds::interlock {
namespace {

// The output trays' and paper sources' programs.
using namespace feed;

const std::span<const LONG> kOutputTrays[] = {kTray0, kTray1, kTray2, kTray3, kTray4, kTray5, kTray6,
                                              kMailbox, kMailbox, kMailbox, kMailbox, kMailbox, kMailbox, kMailbox};
// Entry 0 is empty so that the index is the source number itself; sources 5 and 6 share a program.
const std::span<const LONG> kPaperSources[] = {{}, kSourceBypass, kSourceManual, kSourceTray1,
                                               kSourceTray2, kSourceTray34, kSourceTray34, kSourceLct};
template <std::size_t N>
std::span<const LONG> pick(const std::span<const LONG> (&table)[N], LONG index) {
    // Tray 14 or source -1 gives an empty span, which evalInterlockRule answers with 0.
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : std::span<const LONG>();
}

}  // namespace

std::span<const LONG> outputTrayProgram(LONG tray) { return pick(kOutputTrays, tray); }
std::span<const LONG> paperSourceProgram(LONG source) { return pick(kPaperSources, source); }
std::span<const LONG> mediaProgram(LONG media) { return media::program(media); }

}  // namespace ds::interlock

#include "normalise/interlock_programs.h"

#include "normalise/feed_programs.h"

namespace ds::interlock {
namespace {

// The output trays' and paper sources' programs, and the setting
// references and operators the media programs are written in.
using namespace feed;

// Media types.
constexpr LONG kMediaSheet[] = {P, 13, LT, P, 18, GT, OR, END};
constexpr LONG kMediaEnvelope[] = {P, 13, GE, P, 16, LE, AND, P, 18, EQ, OR, P, 19, EQ, OR, END};
constexpr LONG kMediaPostcard[] = {P, 17, EQ, P, 19, EQ, OR, END};
constexpr LONG kMediaSkip[] = {SRC, 0, NE, END};

const std::span<const LONG> kOutputTrays[] = {kTray0, kTray1, kTray2, kTray3, kTray4, kTray5, kTray6,
                                              kMailbox, kMailbox, kMailbox, kMailbox, kMailbox, kMailbox, kMailbox};
const std::span<const LONG> kPaperSources[] = {{}, kSourceBypass, kSourceManual, kSourceTray1,
                                               kSourceTray2, kSourceTray34, kSourceTray34, kSourceLct};
const std::span<const LONG> kMedia[] = {{}, kMediaSheet, kMediaSheet, kMediaSheet, kMediaSheet, kMediaSheet,
                                        kMediaSheet, kMediaSheet, kMediaSheet, kMediaSheet, kMediaEnvelope,
                                        kMediaPostcard, kMediaSkip};

template <std::size_t N>
std::span<const LONG> pick(const std::span<const LONG> (&table)[N], LONG index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : std::span<const LONG>();
}

}  // namespace

std::span<const LONG> outputTrayProgram(LONG tray) { return pick(kOutputTrays, tray); }
std::span<const LONG> paperSourceProgram(LONG source) { return pick(kPaperSources, source); }
std::span<const LONG> mediaProgram(LONG media) { return pick(kMedia, media); }

}  // namespace ds::interlock

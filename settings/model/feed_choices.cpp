// The paper sources and output trays the Paper page's lists and the printer
// picture offer. Each is offered with the units its tray needs, and only
// while the interlock program the settings normalisation runs for it holds
// (the other choices of the job, its paper and media, the staple and the
// interleaved sheets), so that a choice the job would lose at printing is
// not there to be made: a mailbox bin under interleaved transparencies, tray
// 1 or the large-capacity tray for a saddle-stitched booklet of two staples.
// A two-in-one booklet keeps its tray and source whatever they are, as the
// normalisation leaves them.
#include "model/host_strings.h"
#include "model/model_lists.h"
#include "model/model_rules.h"

#include "normalise/feed_programs.h"
#include "settings/rule_core.h"

#include <array>
#include <cstddef>

namespace ds::lists {
namespace {

using host_strings::alias;
using uic::EntryPair;
namespace feed = interlock::feed;

constexpr LONG kTwoInOneBooklet = 2;

// The units a choice needs, and its program of the normalisation (each
// ends with the end word): units and (a two-in-one booklet or the program).
template <const auto& Units, const auto& Program>
struct OfferedWith {
    static constexpr std::size_t kUnits = std::size(Units) - 1, kProgram = std::size(Program) - 1;
    static constexpr std::array<LONG, kUnits + 3 + kProgram + 3> kWords = [] {
        std::array<LONG, kUnits + 3 + kProgram + 3> out{};
        std::size_t at = 0;
        for (std::size_t i = 0; i < kUnits; ++i) out[at++] = Units[i];
        for (LONG w : {feed::JF, kTwoInOneBooklet, rule::kEqual}) out[at++] = w;
        for (std::size_t i = 0; i < kProgram; ++i) out[at++] = Program[i];
        for (LONG w : {rule::kOr, rule::kAnd, rule::kEnd}) out[at++] = w;
        return out;
    }();
    static constexpr RuleProgram kRule{kWords.data(), static_cast<UINT>(kWords.size())};
};
template <const auto& Units, const auto& Program>
constexpr const RuleProgram* offered() {
    return &OfferedWith<Units, Program>::kRule;
}

// The units of each output tray.
constexpr LONG kCentreTray[] = {feed::FIN, 0, rule::kEqual, rule::kEnd};
constexpr LONG kLeftTray[] = {feed::DUP, 1, rule::kEqual, feed::SAD, 1, rule::kNotEqual, rule::kAnd, rule::kEnd};
constexpr LONG kFinisher[] = {feed::FIN, 2, rule::kEqual, rule::kEnd};
constexpr LONG kSaddle[] = {feed::SAD, 1, rule::kEqual, rule::kEnd};
constexpr LONG kMailbox[] = {feed::FIN, 1, rule::kEqual, rule::kEnd};

// The units of each paper source.
constexpr LONG kAnyUnits[] = {1, rule::kEnd};
constexpr LONG kBypass[] = {feed::BYP, 1, rule::kEqual, rule::kEnd};
constexpr LONG kDrawer[] = {feed::DRW, 0, rule::kNotEqual, rule::kEnd};
constexpr LONG kThreeDrawers[] = {feed::DRW, 2, rule::kEqual, rule::kEnd};
constexpr LONG kLargeCapacity[] = {feed::DRW, 3, rule::kEqual, rule::kEnd};

}  // namespace

// The centre and left trays, the finisher's upper and offset trays, the
// saddle finisher's offset and booklet trays, the mailbox's upper tray and
// its bins 1-6. The seventh bin (13) has no name in the language library
// and is not offered.
const EntryPair kOutputTrays[kOutputTrayCount] = {
    {alias(7156), offered<kCentreTray, feed::kTray0>()}, {alias(7157), offered<kLeftTray, feed::kTray1>()},
    {alias(7158), offered<kFinisher, feed::kTray2>()},   {alias(7159), offered<kFinisher, feed::kTray3>()},
    {alias(7160), offered<kSaddle, feed::kTray4>()},     {alias(7161), offered<kSaddle, feed::kTray5>()},
    {alias(7162), offered<kMailbox, feed::kTray6>()},    {alias(7163), offered<kMailbox, feed::kMailbox>()},
    {alias(7164), offered<kMailbox, feed::kMailbox>()},  {alias(7165), offered<kMailbox, feed::kMailbox>()},
    {alias(7166), offered<kMailbox, feed::kMailbox>()},  {alias(7167), offered<kMailbox, feed::kMailbox>()},
    {alias(7168), offered<kMailbox, feed::kMailbox>()}};

// Automatic always; manual feed never (the settings core always sends it
// back to automatic); the bypass tray, trays 1-4 and the LCT by their units
// and programs.
const EntryPair kSourceChoices[kSourceEntryCount] = {
    {alias(7127), uic::kAlways},
    {alias(7128), offered<kBypass, feed::kSourceBypass>()},
    {alias(7129), &rules::kNever},
    {alias(7130), offered<kAnyUnits, feed::kSourceTray1>()},
    {alias(7131), offered<kDrawer, feed::kSourceTray2>()},
    {alias(7132), offered<kThreeDrawers, feed::kSourceTray34>()},
    {alias(7133), offered<kThreeDrawers, feed::kSourceTray34>()},
    {alias(7134), offered<kLargeCapacity, feed::kSourceLct>()}};

}  // namespace ds::lists

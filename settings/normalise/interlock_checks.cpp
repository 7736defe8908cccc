// The rule sets, the printed sheet's paper and the tray match, with the
// facts about the job the other checks share.
#include "settings/interlock_checks.h"

#include "normalise/interlock_programs.h"
#include "normalise/interlock_rule.h"
#include "normalise/job_facts.h"

#include <algorithm>

namespace ds {
namespace interlock {
namespace {

// Works out which sheet a job prints on and whether the selected tray holds a given paper, and
// runs the numbered rule programs. The small predicates read the settings afresh on each call and
// keep nothing, so they follow any change at once. piUpdateTrayMatch is the one that writes: it
// leaves the tray paper and the match flag in the system block for later readers, so it has to run
// again after the source or the paper changes.
constexpr DWORD kPaperSize = devmodeCode("iPaperSize");
constexpr DWORD kSheetPaper = devmodeCode("iMultiPaperInd");
constexpr DWORD kFitToPage = devmodeCode("fFitToPageCheckBox");
constexpr DWORD kDuplex = devmodeCode("iDuplex");
constexpr DWORD kPamphlet = devmodeCode("iPamphlet");
constexpr DWORD kPaperSource = devmodeCode("iPaperSource");
constexpr DWORD kDrawerUnit = printerCode("iDrawerUnit");
constexpr DWORD kBypassUnit = printerCode("fBypassUnit");
constexpr DWORD kTrayPaper = systemCode("iCurrentTrayPaperSize");
constexpr DWORD kCase1Check = systemCode("iCase1Check");

// Equals none of the tray values in kBothWays, so a job without a usable source cannot match.
constexpr LONG kNoTray = 99;
constexpr LONG kPaperCount = 20;

// What the status monitor reported for each paper source 1-7.
constexpr DWORD kReportedTrayPaper[] = {
    printerCode("iSetStatusBypass"), printerCode("iSetStatusBypassManual"), printerCode("iSetStatusTray1"),
    printerCode("iSetStatusTray2"),  printerCode("iSetStatusTray3"),        printerCode("iSetStatusTray4"),
    printerCode("iSetStatusLCT"),
};

// The papers that feed either way, with their tray paper indexes upright
// and rotated: A4, B5, Letter, 16K.
constexpr struct {
    LONG paper, upright, rotated;
} kBothWays[] = {{1, 1, 2}, {4, 5, 6}, {6, 8, 9}, {12, 15, 16}};

// Papers whose tiled booklet prints on them: A3, A4, B4, Ledger, Letter
// from A4, A5, B5, Letter, Invoice.
constexpr struct {
    LONG sheet, document;
} kTiledSheets[] = {{0, 1}, {1, 2}, {3, 4}, {5, 6}, {6, 9}};

}  // namespace

std::optional<LONG> documentPaper(const SettingsView& v) {
    // Callers must handle the empty result: a fit-to-page value other than 0 or 1 names no
    // document paper.
    switch (v.read32(kFitToPage)) {
    case 1: return v.read32(kSheetPaper);
    case 0: return v.read32(kPaperSize);
    default: return std::nullopt;
    }
}

bool booklet(const SettingsView& v) { return v.read32(kDuplex) == 3; }
bool tiledBooklet(const SettingsView& v) { return booklet(v) && v.read32(kPamphlet) == 0; }

bool documentEnvelope(const SettingsView& v) {
    const std::optional<LONG> d = documentPaper(v);
    return d && envelope(*d);
}

bool customWithoutFit(const SettingsView& v) { return v.read32(kFitToPage) == 0 && v.read32(kPaperSize) == kCustomPaper; }

bool drawerOrBypass(const SettingsView& v) { return v.read32(kDrawerUnit) != 0 || v.read32(kBypassUnit) == 1; }

bool sheetIsOneOf(const SettingsView& v, std::initializer_list<LONG> papers) {
    // An empty list gives false, and so does a list whose numbers all lie outside the paper range.
    return std::any_of(papers.begin(), papers.end(), [&](LONG p) { return piIsSheetPaper(p, v) != 0; });
}

bool holds(std::span<const LONG> program, const SettingsView& v) {
    return evalInterlockRule(program, InterlockBlocks::of(v)) != 0;
}

}  // namespace interlock

LONG piCheckRuleSet(LONG set, const SettingsView& settings) noexcept {
    // A set number without a program answers 0. The tray match is not refreshed here, so a program
    // that reads it sees what the last piUpdateTrayMatch stored.
    const std::span<const LONG> program = interlock::ruleSetProgram(set);
    return !program.empty() && interlock::holds(program, settings) ? 1 : 0;
}

LONG piIsSheetPaper(LONG paper, const SettingsView& v) noexcept {
    using namespace interlock;
    if (paper < 0 || paper >= kPaperCount) return 0;
    if (paper == kCustomPaper) return customWithoutFit(v) ? 1 : 0;
    const std::optional<LONG> d = documentPaper(v);
    const bool tiled = tiledBooklet(v);
    const bool plain = d && *d == paper;
    // For a tiled A4 booklet, document 1, sheet 0 answers 1 through its row {0, 1}, while sheet 1
    // answers 0 because its row wants document 2.
    for (const auto& t : kTiledSheets)
        if (t.sheet == paper) return (plain && !tiled) || (tiled && v.read32(kPaperSize) == t.document) ? 1 : 0;
    // Tiled, these papers print on a larger sheet, so they are the printed sheet only outside a
    // tiled booklet.
    if (paper == 2 || paper == 4 || paper == 9) return plain && !tiled ? 1 : 0;
    return plain ? 1 : 0;
}

LONG piUpdateTrayMatch(LONG paper, const SettingsView& v) noexcept {
    using namespace interlock;
    const LONG source = v.read32(kPaperSource);
    const LONG tray = source >= 1 && source <= 7 ? v.read32(kReportedTrayPaper[source - 1]) : kNoTray;
    v.write32(kTrayPaper, tray);
    LONG match = 0;
    for (const auto& b : kBothWays)
        if (b.paper == paper && (tray == b.upright || tray == b.rotated)) match = 1;
    // Written on a miss too, so that a match from an earlier call does not linger.
    v.write32(kCase1Check, match);
    return match;
}

}  // namespace ds

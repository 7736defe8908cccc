// Whether the chosen stapling and punching can be done: by the paper the
// selected tray reports when it holds the job's paper, else by the
// document paper, against the printed sheet's orientation and binding edge.
#include "settings/interlock_checks.h"

#include "normalise/interlock_programs.h"
#include "normalise/job_facts.h"

#include <algorithm>
#include <initializer_list>

namespace ds {
namespace {

using namespace interlock;

// Answers 0 or 1 to whether the chosen staple setting and the fitted punch unit suit the job. Once
// their early refusals are past, piCanPunch and piCanStaple call piUpdateTrayMatch, which stores
// the selected tray's paper in the system block, and then branch. On a match the ByTray functions
// judge by that stored value, otherwise the ByPaper functions judge by paper number. The match has
// to run first, because the ByTray side reads what it has just written. Tray values and paper
// numbers are separate numberings, so a list of one kind cannot serve for the other.
constexpr DWORD kPaperSize = devmodeCode("iPaperSize");
constexpr DWORD kSheetPaper = devmodeCode("iMultiPaperInd");
constexpr DWORD kFitToPage = devmodeCode("fFitToPageCheckBox");
constexpr DWORD kBindingEdge = devmodeCode("iBindingEdge");
constexpr DWORD kPamphlet = devmodeCode("iPamphlet");
constexpr DWORD kStaple = devmodeCode("iStaple");
constexpr DWORD kFinisherUnit = printerCode("iFinisherUnit");
constexpr DWORD kSaddleUnit = printerCode("fSaddleUnit");
constexpr DWORD kPunchUnit = printerCode("fPunchUnit");
constexpr DWORD kTrayPaper = systemCode("iCurrentTrayPaperSize");

bool in(LONG value, std::initializer_list<LONG> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

// Portrait and landscape sheets take the binding edge the other way round:
// `portraitWants` is what a portrait sheet needs of "the edge is the top".
bool edgeFits(bool portrait, bool topEdge, bool portraitWantsTop) {
    // With portraitWantsTop false, a portrait sheet passes on any edge but the top, and a
    // landscape sheet passes only on the top.
    return portrait ? topEdge == portraitWantsTop : topEdge != portraitWantsTop;
}

// Punching by the paper the tray reports.
bool punchByTray(LONG unit, LONG tray, bool portrait, bool top) {
    switch (unit) {
    case 1:
    case 4:
        // Upright tray values need a portrait sheet bound off the top; the rotated ones in the
        // next list need the opposite.
        if (in(tray, {1, 5, 8, 15})) return edgeFits(portrait, top, false);
        if (in(tray, {2, 6, 9, 16})) return edgeFits(portrait, top, true);
        return false;
    case 2:
        if (in(tray, {1, 8})) return edgeFits(portrait, top, false);
        if (tray == 9) return edgeFits(portrait, top, true);
        return false;
    case 3: return tray == 1 && edgeFits(portrait, top, false);
    default: return false;
    }
}

// Punching by the document paper.
bool punchByPaper(LONG unit, LONG paper, bool portrait, bool top) {
    if (paper < 0 || paper > kCustomPaper) return false;
    switch (unit) {
    case 1:
    case 4:
        // These four papers pass on either edge here, though the tray branch still tests the edge
        // for the same papers.
        if (in(paper, {1, 4, 6, 12})) return true;
        if (paper == 2 || paper == 9 || paper > 12) return false;
        return edgeFits(portrait, top, true);
    case 2:
        if (paper == 6) return true;
        if (paper == 1) return edgeFits(portrait, top, false);
        if (in(paper, {0, 5, 7, 10})) return edgeFits(portrait, top, true);
        return false;
    case 3:
        if (paper == 0) return edgeFits(portrait, top, true);
        if (paper == 1) return edgeFits(portrait, top, false);
        return false;
    default: return false;
    }
}

// Paper a staple is never offered on.
bool unstapleablePaper(const SettingsView& v) {
    const std::optional<LONG> d = documentPaper(v);
    if (customWithoutFit(v)) return true;
    // A fit-to-page value other than 0 or 1 gives no document paper, so nothing is refused at this
    // point.
    if (!d) return false;
    return ((*d == 2 || *d == 9) && !tiledBooklet(v)) || *d == 8 || envelope(*d);
}

struct Binding {
    bool notBooklet, shortEdge, longEdge;
};

LONG stapleByTray(const SettingsView& v, LONG staple, const Binding& b) {
    const LONG tray = v.read32(kTrayPaper);
    if (v.read32(kSaddleUnit) == 1 && booklet(v) && in(tray, {5, 6, 15, 16})) return 0;
    const bool upright = in(tray, {1, 5, 8, 15}), rotated = in(tray, {2, 9});
    // This comes before the staple count and the booklet test, so a rotated sheet bound on its
    // short edge passes whatever those say.
    if (rotated && b.shortEdge) return 1;
    const bool finisher = v.read32(kFinisherUnit) == 2;
    if (staple < 2) return b.notBooklet && (upright || (!finisher && rotated)) ? 1 : 0;
    return b.notBooklet && upright && b.longEdge ? 1 : 0;
}

// The saddle finisher's answer; nothing when a booklet cannot be stapled
// at all.
std::optional<LONG> saddleAnswer(const SettingsView& v, LONG staple, const Binding& b) {
    // Zero and nothing differ for the caller: after 0 the finisher may still accept the job, after
    // nothing stapleByPaper refuses at once.
    if (v.read32(kSaddleUnit) != 1) return 0;
    if (booklet(v)) {
        const LONG kind = v.read32(kPamphlet);
        if ((kind != 0 && kind != 1) || !sheetIsOneOf(v, {0, 1, 3, 5, 6})) return std::nullopt;
    }
    switch (staple) {
    case 0: return 1;
    case 1: return b.notBooklet ? 1 : 0;
    default:
        if (sheetIsOneOf(v, {5, 7, 10, 0, 3, 11})) return b.shortEdge ? 1 : 0;
        if (sheetIsOneOf(v, {6, 1})) return 1;
        if (sheetIsOneOf(v, {4, 12})) return b.notBooklet && b.longEdge ? 1 : 0;
        return 0;
    }
}

LONG stapleByPaper(const SettingsView& v, LONG staple, const Binding& b) {
    const std::optional<LONG> s = saddleAnswer(v, staple, b);
    if (!s) return 0;
    if (v.read32(kFinisherUnit) != 2) return *s;
    if (staple == 0) return 1;
    const bool finisherSheet = sheetIsOneOf(v, {6, 1, 4, 12});
    if (staple == 1) return b.notBooklet && finisherSheet ? 1 : 0;
    if (!finisherSheet) return 0;
    // A4 on the short edge with two staples fails with the finisher alone, where *s is 0, and
    // passes when the saddle unit is also fitted, where *s is 1.
    return (b.longEdge && b.notBooklet) || (b.shortEdge && *s != 0) ? 1 : 0;
}

}  // namespace

LONG piCanPunch(const SettingsView& v) noexcept {
    if (booklet(v)) return 0;
    // Any fit-to-page value other than 1 falls back to the document size, unlike documentPaper,
    // which then has no answer.
    const LONG paper = v.read32(kFitToPage) == 1 ? v.read32(kSheetPaper) : v.read32(kPaperSize);
    const LONG match = piUpdateTrayMatch(paper, v);
    const bool portrait = holds(portraitSheetProgram(), v), landscape = holds(landscapeSheetProgram(), v);
    if (portrait == landscape) return 0;  // neither (both cannot occur)
    const bool top = v.read32(kBindingEdge) == 2;
    const LONG unit = v.read32(kPunchUnit);
    const bool ok = match == 1 ? punchByTray(unit, v.read32(kTrayPaper), portrait, top)
                               : punchByPaper(unit, paper, portrait, top);
    return ok ? 1 : 0;
}

LONG piCanStaple(const SettingsView& v) noexcept {
    const LONG staple = v.read32(kStaple);
    if (staple < 0 || staple > 2) return 0;
    // With no staple chosen the paper filter is skipped, so the tray match below still runs and
    // refreshes the system block.
    if (staple != 0 && unstapleablePaper(v)) return 0;
    const LONG match = piUpdateTrayMatch(v.read32(kSheetPaper), v);
    const Binding b{!booklet(v), holds(shortEdgeBindingProgram(), v), holds(longEdgeBindingProgram(), v)};
    return match == 1 ? stapleByTray(v, staple, b) : stapleByPaper(v, staple, b);
}

}  // namespace ds

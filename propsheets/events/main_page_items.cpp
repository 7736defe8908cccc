// The Main page's paper and finishing items: two-sided printing and the
// booklet, N-up, the job control button, staple and punch, and the page's
// Defaults button.
#include "job_identity/job_identity.h"
#include "paper_items.h"

#include <settings/interlock_checks.h>
#include <win/user.h>
#include <win/user_controls.h>

namespace ps {
namespace {

using uic::IE_QUERYLOAD;
using uic::IE_SHOWN;
using uic::IE_VALUECHANGED;

constexpr LONG kButtonClick = 0;
constexpr LONG kSelectionChange = 1;

constexpr DWORD kDuplex = ds::devmodeCode("iDuplex");
constexpr DWORD kPamphlet = ds::devmodeCode("iPamphlet");
constexpr DWORD kMultiImage = ds::devmodeCode("iMultiImage");
constexpr DWORD kStaple = ds::devmodeCode("iStaple");
constexpr DWORD kPunch = ds::devmodeCode("iPunch");
constexpr DWORD kJFOption = ds::devmodeCode("iJFOption");
constexpr DWORD kPaperOutput = ds::devmodeCode("iPaperOutput");
constexpr DWORD kPaperSize = ds::devmodeCode("iPaperSize");
constexpr DWORD kMultiPaper = ds::devmodeCode("iMultiPaperInd");
constexpr DWORD kBindingEdge = ds::devmodeCode("iBindingEdge");
constexpr DWORD kSaddleUnit = ds::printerCode("fSaddleUnit");
constexpr DWORD kFinisherUnit = ds::printerCode("iFinisherUnit");

// The interlock checks of the job kinds, which exclude each other: a
// booklet is refused under fit to page or N-up (11), N-up under fit to
// page or a booklet (10).
constexpr LONG kBookletRefused = 11;
constexpr LONG kNUpRefused = 10;

constexpr LONG kNoUp = 0;
constexpr LONG kBooklet = 3;
constexpr LONG kTiled = 0, kTwoInOne = 1;
constexpr LONG kJobNUp = 1, kJobTwoInOne = 2, kJobFitToPage = 3, kJobTiledBooklet = 7;

bool saddle(const PaperEvent& e) { return e.get(kSaddleUnit) == 1; }

// The conflicts a change on this page can bring: each is refused, the
// change taken back and told in the text the warning item beside the
// control gives it, so that what the page stores is what prints.
struct Refusals {
    bool sides, staple, punch;
    static Refusals of(const PaperEvent& e) {
        return {ds::sidesRefused(e.view()), ds::stapleRefused(e.view()), ds::punchRefused(e.view())};
    }
    // What `after` has that this had not.
    Refusals added(const Refusals& after) const {
        return {after.sides && !sides, after.staple && !staple, after.punch && !punch};
    }
    bool any() const { return sides || staple || punch; }
};

constexpr LONG kInterleaveWithFeeders = 5;
constexpr LONG kTwoSidedImpossible = 1;

bool mediaRefusesFinishing(const PaperEvent& e) {
    return ds::piCheckInterlock(39, e.view()) != 0 || ds::piCheckInterlock(391, e.view()) != 0;
}

// The texts of the two-sided warning (interleave, the paper, the media)
// and of the finishing warning (interleave, the media, the paper), told
// for the settings the refused change left in place; the finishing one
// asks the media checks with the refused `choice` of `code` in place.
void tellSidesRefused(const PaperEvent& e) {
    if (ds::piCheckInterlock(kInterleaveWithFeeders, e.view()) != 0) e.refuse(kInterleaveRefusesString);
    else if (ds::piCheckInterlock(kTwoSidedImpossible, e.view()) != 0)
        e.refuse(kNoTwoSidedString, kNoTwoSidedMoreString);
    else e.refuse(kMediaOneSidedString);
}
void tellFinishingRefused(const PaperEvent& e, DWORD code, LONG choice) {
    const LONG kept = e.get(code);
    e.set(code, choice);
    const bool media = mediaRefusesFinishing(e);
    e.set(code, kept);
    if (ds::piCheckInterlock(kInterleaveWithFeeders, e.view()) != 0) e.refuse(kInterleaveRefusesString);
    else if (media) e.refuse(kMediaNoFinishingString);
    else e.refuse(kFinishingRefusesPaperString);
}

// A job kind (`code` := `value`) that a chosen staple or punch cannot take
// is taken back and told; false when it stays.
bool refusedByFinishing(const PaperEvent& e, DWORD code, LONG value) {
    const LONG old = e.get(code);
    const Refusals before = Refusals::of(e);
    e.set(code, value);
    if (!before.added(Refusals::of(e)).any()) return false;
    e.set(code, old);
    e.refuse(kFinishingRefusesJobString);
    return true;
}

// 1014: one-sided, two-sided on either edge, or a booklet.
LONG duplexGroup(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kButtonClick)) return 0;
    LONG value = 0;
    if (!e.radioValue(4, &value)) return 0;
    const LONG old = e.get(kDuplex);
    if (value == old) return 1;
    if (value == kBooklet && ds::piCheckInterlock(kBookletRefused, e.view()) != 0) {
        e.refuse(kBookletRefusedString);
        return 1;
    }
    const Refusals before = Refusals::of(e);
    e.set(kDuplex, value);
    if (const Refusals added = before.added(Refusals::of(e)); added.any()) {
        e.set(kDuplex, old);
        if (added.sides) tellSidesRefused(e);
        else e.refuse(kFinishingRefusesJobString);  // a booklet the staple or punch cannot take
        return 1;
    }
    if (old == kBooklet) {
        e.set(kJFOption, 0);
        e.passThroughRule();
    }
    if (value == kBooklet) {
        e.set(ds::devmodeCode("iMarginShift"), 0);
        if (e.get(kStaple) == 2 && saddle(e)) e.set(kPaperOutput, 5);
        e.passThroughOff();
    } else {
        if (e.get(kStaple) != 0 && saddle(e)) e.set(kPaperOutput, 4);
        if (e.layoutWork()) e.passThroughOff();
    }
    if (value == 0) e.set(ds::devmodeCode("fDiffFirstDuplex"), 0);
    e.trayMatchInUse();
    e.changed();
    return 1;
}

// The job kind and sheet paper of the booklet kind shown.
void bookletKind(const PaperEvent& e) {
    const LONG kind = e.get(kPamphlet);
    if (kind == kTiled) {
        e.set(kJFOption, kJobTiledBooklet);
        e.set(kMultiPaper, tiledBookletSheet(e.get(kPaperSize)));
    } else if (kind == kTwoInOne) {
        e.set(kJFOption, kJobTwoInOne);
        e.set(kMultiPaper, e.get(kPaperSize));
    } else {
        e.set(kJFOption, 0);
    }
    e.trayMatch(kMultiPaper);
    e.changed();
}

// 1015: the booklet kind, shown with a booklet.
LONG pamphletCombo(const PaperEvent& e) {
    if (e.is(IE_SHOWN)) {
        bookletKind(e);
        return 1;
    }
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG value = 0;
    if (!e.selection(&value)) return 0;
    if (value != e.get(kPamphlet) && refusedByFinishing(e, kPamphlet, value)) return 1;
    bookletKind(e);
    return 1;
}

// 1017: pages per sheet.
LONG multiImageCombo(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG value = 0;
    if (!e.selection(&value)) return 0;
    if (value == e.get(kMultiImage)) return 1;
    if (value != kNoUp && ds::piCheckInterlock(kNUpRefused, e.view()) != 0) {
        e.refuse(kNUpRefusedString);
        return 1;
    }
    // N-up turns the printed sheet, and with it the edge a staple goes on.
    if (refusedByFinishing(e, kMultiImage, value)) return 1;
    if (value != kNoUp) {
        e.set(kJFOption, kJobNUp);
        e.passThroughOff();
    } else {
        e.set(kJFOption, 0);
        if (e.layoutWork()) e.passThroughOff();
        else e.passThroughRule();
    }
    e.changed();
    return 1;
}

// 1022: the binding edge, which is the edge a staple or punch goes on: one
// the chosen finishing cannot take is refused, as a job kind that turns the
// sheet is.
LONG bindingEdgeCombo(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG value = 0;
    if (!e.selection(&value)) return 0;
    if (value == e.get(kBindingEdge)) return 1;
    if (!refusedByFinishing(e, kBindingEdge, value)) e.changed();
    return 1;
}

// 1020: the job control dialog, which the user may cancel; a dialog that
// cannot be made says so.
LONG jobControlButton(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    const JobControlRecord record{e.call().host, nullptr, e.call().settings, 0};
    const INT_PTR answer = piRunJobControlDialog(e.owner(), record);
    if (answer == -1)
        MessageBoxW(nullptr, u"Failed to open the dialog box", u"Information", MB_OK | MB_ICONINFORMATION);
    else if (answer == 1)
        e.changed();
    return 1;
}

// Where finished sheets go once staple or punch is chosen.
void finishingTray(const PaperEvent& e) {
    if (e.get(kStaple) == 0 && e.get(kPunch) == 0) e.defaultOutputTray();
    else if (e.get(kFinisherUnit) == 2) e.set(kPaperOutput, 3);
    else if (saddle(e)) e.set(kPaperOutput, e.booklet() ? 5 : 4);
}

// 1024: staples. The combo box is filled by its item after the query.
LONG stapleCombo(const PaperEvent& e) {
    if (e.is(IE_QUERYLOAD)) {
        const LONG staple = e.get(kStaple);
        // The rule sets let the saddle finisher staple A5; the stapling
        // check refuses it, and the check holds.
        if ((staple == 1 || staple == 2) &&
            (ds::piCheckRuleSet(staple - 1, e.view()) == 0 || ds::piCanStaple(e.view()) == 0)) {
            e.defaultOutputTray();
            e.set(kStaple, 0);
            if (e.event().control) SendMessageW(e.event().control, CB_SETCURSEL, 0, 0);
        }
        if (e.event().control) SendMessageW(e.event().control, CB_RESETCONTENT, 0, 0);
        if (e.get(kPunch) == 1 && ds::piCheckRuleSet(2, e.view()) != 0) e.defaultOutputTray();
        return 1;
    }
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG value = 0;
    if (!e.selection(&value)) return 0;
    const LONG old = e.get(kStaple);
    if (value != old && value != 0) {
        e.set(kStaple, value);
        const bool refused = ds::stapleRefused(e.view());
        e.set(kStaple, old);
        if (refused) {
            tellFinishingRefused(e, kStaple, value);
            return 1;
        }
    }
    if (old == 0 && value != 0) {
        if (e.get(kFinisherUnit) == 2) e.tell(kFinisherCapacityString);
        else if (saddle(e)) e.tell(kSaddleCapacityString, kSaddleCapacityMoreString);
    }
    if (value == old) return 1;
    e.set(kStaple, value);
    finishingTray(e);
    e.changed();
    return 1;
}

// 1025: punch.
LONG punchCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    if (e.get(kPunch) == 0) {
        e.set(kPunch, 1);
        if (ds::punchRefused(e.view())) {
            e.set(kPunch, 0);
            tellFinishingRefused(e, kPunch, 1);
            return 1;
        }
        if (saddle(e)) e.set(kPaperOutput, 4);
    } else {
        e.set(kPunch, 0);
        if (e.get(kStaple) == 0) e.defaultOutputTray();
    }
    e.changed();
    return 1;
}

// 1032: the Main page's Defaults button. The generic defaults run after it.
LONG mainDefaults(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    if (e.get(kStaple) != 0 || e.get(kPunch) != 0) {
        const LONG finisher = e.get(kFinisherUnit);
        if (finisher == 2) e.set(kPaperOutput, 2);
        else if (finisher == 1 && saddle(e)) e.set(kPaperOutput, 6);
        else if (finisher == 0 && saddle(e)) e.set(kPaperOutput, 0);
    }
    for (const DWORD code : {ds::devmodeCode("iCopies"), kDuplex, kPamphlet, kMultiImage, ds::devmodeCode("iBorderType"),
                             ds::devmodeCode("iBindingEdge"), kStaple, kPunch, ds::devmodeCode("iQueryConfidential")})
        e.copyDefault(code);
    if (e.get(kJFOption) != kJobFitToPage) e.copyDefault(kJFOption);
    if (e.get(kDuplex) == 0) e.set(ds::devmodeCode("fDiffFirstDuplex"), 0);
    if (!e.fitToPage()) e.set(kMultiPaper, e.get(kPaperSize));
    e.trayMatchInUse();
    e.passThroughRule();
    e.changed();
    return 0;
}

}  // namespace

LONG mainPageItem(const PaperEvent& e) {
    switch (e.event().eventId) {
    case 1014: return duplexGroup(e);
    case 1015: return pamphletCombo(e);
    case 1017: return multiImageCombo(e);
    case 1020: return jobControlButton(e);
    case 1022: return bindingEdgeCombo(e);
    case 1024: return stapleCombo(e);
    case 1025: return punchCheckBox(e);
    case 1032: return mainDefaults(e);
    default: return 0;
    }
}

}  // namespace ps

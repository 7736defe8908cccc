// The Paper page's items: the paper, fit to page and its fitted paper,
// orientation, paper source, media type and the page's Defaults.
#include "items/model_items.h"
#include "paper_items.h"

#include <settings/interlock_checks.h>

namespace ps {
namespace {

using uic::IE_DEFAULT;
using uic::IE_QUERYLOAD;
using uic::IE_VALUECHANGED;

constexpr LONG kButtonClick = 0;
constexpr LONG kSelectionChange = 1;

constexpr DWORD kPaperSize = ds::devmodeCode("iPaperSize");
constexpr DWORD kMultiPaper = ds::devmodeCode("iMultiPaperInd");
constexpr DWORD kFitToPage = ds::devmodeCode("fFitToPageCheckBox");
constexpr DWORD kJFOption = ds::devmodeCode("iJFOption");
constexpr DWORD kOrientation = ds::devmodeCode("iOrientation");
constexpr DWORD kPaperSource = ds::devmodeCode("iPaperSource");
constexpr DWORD kMediaType = ds::devmodeCode("iMediaType");
constexpr DWORD kStaple = ds::devmodeCode("iStaple");
constexpr DWORD kPunch = ds::devmodeCode("iPunch");
constexpr DWORD kPaperOutput = ds::devmodeCode("iPaperOutput");
constexpr DWORD kDuplex = ds::devmodeCode("iDuplex");
constexpr DWORD kInterleave = ds::devmodeCode("fIleaveCheckBox");
constexpr DWORD kPaperWidth = ds::devmodeCode("iPaperWidth");
constexpr DWORD kPaperHeight = ds::devmodeCode("iPaperHeight");

constexpr LONG kJobFitToPage = 3;
constexpr LONG kFitToPageRefused = 12;  // the check of a booklet or N-up
constexpr LONG kFollowTray = 12;    // the media type the tray holds
constexpr LONG kTransparency = 9;

bool envelope(LONG p) { return p >= paper::kFirstEnvelope && p <= paper::kLastEnvelope; }
// The papers the tray match knows in both feed directions.
bool matchedPaper(LONG p) { return p == paper::kA4 || p == paper::kB5 || p == paper::kLetter || p == paper::k16K; }

void minimumCustomSize(const PaperEvent& e) {
    if (e.get(kPaperWidth) == 0) e.set(kPaperWidth, kMinimumCustomWidth);
    if (e.get(kPaperHeight) == 0) e.set(kPaperHeight, kMinimumCustomHeight);
}

LONG confirm(const PaperEvent& e) {
    return piConfirmPaperChange(e.get(kPaperSize), e.page(), *e.call().host, e.call().settings);
}

// A changed combo box selection into `code`: 1 when stored, 0 when it is the
// setting's value, -1 when the box has no selection (or is gone).
LONG storeSelection(const PaperEvent& e, DWORD code, LONG* old) {
    LONG value = 0;
    if (!e.selection(&value)) return -1;
    *old = e.get(code);
    if (value == *old) return 0;
    e.set(code, value);
    return 1;
}

// 2013: the paper.
LONG paperCombo(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG old = 0;
    if (const LONG stored = storeSelection(e, kPaperSize, &old); stored <= 0) return stored + 1;
    if (confirm(e) == 0) e.set(kPaperSize, old);
    else if (envelope(e.get(kPaperSize))) e.set(kInterleave, 0);
    const LONG p = e.get(kPaperSize);
    if (!e.fitToPage()) {
        if (!e.tiledBooklet()) {
            e.trayMatchPaper(matchedPaper(p) ? p : kNoPaper);
            e.set(kMultiPaper, p);
        } else {
            e.trayMatchPaper(p == paper::kA5 ? paper::kA4 : p == paper::kInvoice ? paper::kLetter : kNoPaper);
            // The booklet's sheet follows its paper, as when the kind is chosen.
            e.set(kMultiPaper, tiledBookletSheet(p));
        }
    }
    if (p == paper::kCustom) minimumCustomSize(e);
    e.changed();
    return 1;
}

// 2016: fit to page.
LONG fitToPageCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    if (!e.fitToPage()) {
        if (ds::piCheckInterlock(kFitToPageRefused, e.view()) != 0) {
            e.refuse(kFitToPageRefusedString);
            return 1;
        }
        e.set(kFitToPage, 1);
        e.set(kJFOption, kJobFitToPage);
        if (e.get(kPaperSize) == paper::kCustom) e.set(kMultiPaper, e.defaults(kPaperSize));
        e.passThroughOff();
    } else {
        const LONG oldMulti = e.get(kMultiPaper);
        e.set(kFitToPage, 0);
        e.set(kMultiPaper, e.get(kPaperSize));
        if (confirm(e) != 0) {
            e.set(kJFOption, 0);
            e.passThroughRule();
            if (e.get(kPaperSize) == paper::kCustom) minimumCustomSize(e);
        } else {
            e.set(kMultiPaper, oldMulti);
            e.set(kFitToPage, 1);
        }
    }
    e.changed();
    return 1;
}

// 2018: the paper fitted to.
LONG fittedPaperCombo(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG old = 0;
    if (const LONG stored = storeSelection(e, kMultiPaper, &old); stored <= 0) return stored + 1;
    if (confirm(e) == 0) e.set(kMultiPaper, old);
    else if (envelope(e.get(kMultiPaper))) e.set(kInterleave, 0);
    if (e.fitToPage()) e.trayMatch(kMultiPaper);
    e.changed();
    return 1;
}

// 2020: portrait or landscape.
LONG orientationGroup(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kButtonClick)) return 0;
    LONG value = 0;
    if (!e.radioValue(2, &value)) return 0;
    if (value == e.get(kOrientation)) return 1;
    e.set(kOrientation, value);
    if (e.booklet()) e.set(ds::devmodeCode("iBindingEdge"), value == 1 ? 2 : 0);
    e.dropRefusedFinishing();
    e.changed();
    return 1;
}

// The paper in use, the document's or the sheet's under fit to page and in
// a booklet, matched with what the chosen source's tray holds.
void matchSourceTray(const PaperEvent& e) {
    const LONG p = !e.fitToPage() && !e.booklet() ? e.get(kPaperSize) : e.get(kMultiPaper);
    e.trayMatchPaper(matchedPaper(p) ? p : kNoPaper);
}

// 2023: the paper source. The list is filled by its item after the query.
LONG paperSourceCombo(const PaperEvent& e) {
    if (e.is(IE_QUERYLOAD)) {
        // A source chosen on the printer picture reaches the list here, as it
        // still shows the one before: its tray is matched as a choice in the
        // list matches it.
        if (LONG shown = 0; e.selection(&shown) && shown != e.get(kPaperSource)) matchSourceTray(e);
        if (e.get(kPaperSource) != 0 && !e.interleave()) e.set(kMediaType, kFollowTray);
        // Automatic selection has no tray whose media to follow: the list
        // shows automatic media then, as the settings core stores it.
        if (e.get(kPaperSource) == 0 && e.get(kMediaType) == kFollowTray) e.set(kMediaType, 0);
        if (e.get(kStaple) != 0 && ds::piCanStaple(e.view()) == 0) e.set(kStaple, 0);
        if (e.get(kPunch) != 0 && ds::piCanPunch(e.view()) == 0) e.set(kPunch, 0);
        return 1;
    }
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG old = 0;
    if (const LONG stored = storeSelection(e, kPaperSource, &old); stored <= 0) return stored + 1;
    // The match also reports the new tray's paper.
    matchSourceTray(e);
    if (e.get(kPaperSource) != 0 && !e.interleave()) e.set(kMediaType, kFollowTray);
    e.changed();
    return 1;
}

// 2025: the media type, with the questions its paper and trays raise.
LONG mediaTypeCombo(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    const LONG keptOutput = e.get(kPaperOutput), keptDuplex = e.get(kDuplex), keptKind = e.get(kJFOption);
    LONG old = 0;
    if (const LONG stored = storeSelection(e, kMediaType, &old); stored <= 0) return stored + 1;
    bool refused = false;
    if (ds::piCheckInterlock(21, e.view()) != 0) {
        if (e.ask(kMediaRefusesPaperString, e.owner())) e.set(kMediaType, 0);
        else refused = true;
    }
    if (!refused && ds::piCheckInterlock(20, e.view()) != 0) {
        if (e.ask(kMediaNotDuplexString, e.owner())) e.oneSided();
        else refused = true;
    }
    if (!refused && ds::piCheckInterlock(22, e.view()) != 0) {
        if (e.ask(kOutputRefusesMediaString, e.owner())) e.defaultOutputTray();
        else refused = true;
    }
    if (!refused && ds::piCheckInterlock(39, e.view()) != 0) {
        if (e.ask(kMediaRefusesFinishingString, GetFocus())) {
            e.set(kStaple, 0);
            e.set(kPunch, 0);
            e.defaultOutputTray();
        } else {
            refused = true;
        }
    }
    if (refused) {
        e.set(kMediaType, old);
        e.set(kPaperOutput, keptOutput);
        e.set(kDuplex, keptDuplex);
        e.set(kJFOption, keptKind);
    } else if (e.get(kMediaType) != kFollowTray) {
        e.set(kPaperSource, 0);
    }
    e.changed();
    return 1;
}

// 2031: the Paper page's Defaults.
LONG paperDefaults(const PaperEvent& e) {
    if (!e.is(IE_DEFAULT)) return 0;
    e.defaultOutputTray();
    if (e.interleave()) e.set(kMediaType, kTransparency);
    if (e.get(kJFOption) == kJobFitToPage) e.copyDefault(kJFOption);
    e.trayMatchInUse();
    if (e.get(kPunch) != 0 && ds::piCheckRuleSet(3, e.view()) == 0) e.set(kPunch, 0);
    e.passThroughRule();
    if (piSettingsRootWritable() == 0) e.set(ds::systemCode("bCheckSMON"), 10000);
    e.changed();
    return 1;
}

}  // namespace

LONG paperPageItem(const PaperEvent& e) {
    switch (e.event().eventId) {
    case 2013: return paperCombo(e);
    case 2016: return fitToPageCheckBox(e);
    case 2018: return fittedPaperCombo(e);
    case 2020: return orientationGroup(e);
    case 2023: return paperSourceCombo(e);
    case 2025: return mediaTypeCombo(e);
    case 2031: return paperDefaults(e);
    default: return 0;
    }
}

}  // namespace ps

// The Advanced page's Defaults and pass-through, and the Configuration
// page's option units: a unit switched on brings the units it needs, one
// switched off takes what depends on it, and the job drops what the units
// can no longer do.
#include "paper_items.h"

#include <settings/interlock_checks.h>

#include <initializer_list>

namespace ps {
namespace {

using uic::IE_DEFAULT;
using uic::IE_VALUECHANGED;

// Radio handlers test for this notification and combo box handlers for the next one; the check
// boxes take IE_VALUECHANGED with whatever notification it carries.
constexpr LONG kButtonClick = 0;
constexpr LONG kSelectionChange = 1;

constexpr DWORD kPassThrough = ds::devmodeCode("fPassThrough");
constexpr DWORD kCharSubst = ds::devmodeCode("fEnableCharSubst");
constexpr DWORD kDrawerUnit = ds::printerCode("iDrawerUnit");
constexpr DWORD kBypassUnit = ds::printerCode("fBypassUnit");
constexpr DWORD kFinisherUnit = ds::printerCode("iFinisherUnit");
constexpr DWORD kSaddleUnit = ds::printerCode("fSaddleUnit");
constexpr DWORD kDuplexUnit = ds::printerCode("iDuplexUnit");
constexpr DWORD kPunchUnit = ds::printerCode("fPunchUnit");
constexpr DWORD kScannerUnit = ds::printerCode("fScannerUnit");
constexpr DWORD kStaple = ds::devmodeCode("iStaple");
constexpr DWORD kPunch = ds::devmodeCode("iPunch");
constexpr DWORD kInterleave = ds::devmodeCode("fIleaveCheckBox");

// The third button of the 5015 group, as radioValue counts from 0.
constexpr LONG kFinisher = 2;

// Call this after the units are stored, as the settings core gets nothing but the view to judge
// them by. It also marks the event as changed, so its callers need no changed() of their own.
void dropUnavailable(const PaperEvent& e) {
    ds::piDropUnavailableOptions(e.view());
    e.changed();
}

// 3021: the Advanced page's Defaults.
LONG advancedDefaults(const PaperEvent& e) {
    if (!e.is(IE_DEFAULT)) return 0;
    // Pass-through is not copied with these; it is worked out below from the job's layout.
    for (const DWORD code :
         {ds::devmodeCode("fErrHandler"), ds::devmodeCode("fLZW"), ds::devmodeCode("iFlateCompressionLevel"),
          ds::devmodeCode("iJPEGCompression"), ds::devmodeCode("iMarginShift"), ds::devmodeCode("fMirror"),
          ds::devmodeCode("fMirrorVertical"), ds::devmodeCode("fNegative"), ds::devmodeCode("iEconomode"),
          ds::devmodeCode("fRotate180")})
        e.copyDefault(code);
    if (e.layoutWork()) e.passThroughOff();
    else e.passThroughRule();
    e.changed();
    return 1;
}

// 3033: pass-through, the opposite of character substitution.
LONG passThroughCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    // The new state is the opposite of the stored one and is not read from the control: a stored 0
    // gives 1, and any other value gives 0. Handling one click twice would therefore undo it.
    const LONG on = e.get(kPassThrough) != 0 ? 0 : 1;
    e.set(kPassThrough, on);
    e.set(kCharSubst, on ? 0 : 1);
    e.changed();
    return 1;
}

// 5012: the paper drawers.
LONG drawerGroup(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kButtonClick)) return 0;
    LONG value = 0;
    // The four buttons give 0 to 3. When none of them is meant, the event stays untaken and
    // nothing is written.
    if (!e.radioValue(4, &value)) return 0;
    // Choosing the button already stored takes the event but leaves the job and the page as they
    // are.
    if (value == e.get(kDrawerUnit)) return 1;
    // Scanner and saddle both need a drawer: their own handlers raise a drawer setting of 0 to 1,
    // so going back to 0 has to take them away.
    if (value == 0) {
        e.set(kScannerUnit, 0);
        e.set(kSaddleUnit, 0);
    }
    e.set(kDrawerUnit, value);
    dropUnavailable(e);
    return 1;
}

// 5013: the bypass unit.
LONG bypassCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    // Bypass and saddle exclude each other, and each brings the duplex unit; saddleCheckBox clears
    // the bypass in the same way. Switching the bypass off again leaves the duplex unit on and
    // does not bring the saddle back.
    if (e.get(kBypassUnit) == 0) {
        e.set(kBypassUnit, 1);
        e.set(kDuplexUnit, 1);
        e.set(kSaddleUnit, 0);
        e.set(kPunchUnit, 0);
    } else {
        e.set(kBypassUnit, 0);
    }
    dropUnavailable(e);
    return 1;
}

// 5015: no finisher, the mailbox unit or the finisher.
LONG finisherGroup(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kButtonClick)) return 0;
    LONG value = 0;
    if (!e.radioValue(3, &value)) return 0;
    if (value == e.get(kFinisherUnit)) return 1;
    e.set(kFinisherUnit, value);
    // Tray, staple and punch belong to the finisher just replaced, so each change of unit resets
    // them, whichever of the three is chosen.
    e.defaultOutputTray();
    e.set(kStaple, 0);
    e.set(kPunch, 0);
    // Only the finisher itself pushes out the saddle and its punch unit; values 0 and 1 leave both
    // as they are.
    if (value == kFinisher) {
        e.set(kSaddleUnit, 0);
        e.set(kPunchUnit, 0);
    }
    e.changed();
    return 1;
}

// 5016: the saddle finisher.
LONG saddleCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    // With drawers 0, bypass 1 and finisher 2 stored, switching on ends with drawers 1, bypass 0,
    // finisher 0 and duplex 1. A finisher of 1 or a drawer setting of 3 would stay.
    if (e.get(kSaddleUnit) == 0) {
        e.set(kSaddleUnit, 1);
        e.set(kDuplexUnit, 1);
        e.set(kBypassUnit, 0);
        if (e.get(kFinisherUnit) == kFinisher) e.set(kFinisherUnit, 0);
        if (e.get(kDrawerUnit) == 0) e.set(kDrawerUnit, 1);
    } else {
        // The punch unit goes with the saddle, and the job's staple and punch with them. The
        // duplex unit and drawer that came with the saddle stay.
        e.set(kSaddleUnit, 0);
        e.set(kPunchUnit, 0);
        e.set(kStaple, 0);
        e.set(kPunch, 0);
    }
    dropUnavailable(e);
    return 1;
}

// 5017: the duplex unit; without it the job prints on one side.
LONG duplexUnitCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    if (e.get(kDuplexUnit) == 0) {
        e.set(kDuplexUnit, 1);
    } else {
        // Saddle and bypass each switch the duplex unit on, so neither may outlive it; the punch
        // unit goes as it does when the saddle is switched off.
        e.set(kDuplexUnit, 0);
        e.set(kSaddleUnit, 0);
        e.set(kPunchUnit, 0);
        e.set(kBypassUnit, 0);
        // A job already one-sided is left alone here.
        if (e.get(ds::devmodeCode("iDuplex")) != 0) e.oneSided();
    }
    dropUnavailable(e);
    return 1;
}

// 5019: the punch unit.
LONG punchUnitCombo(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG value = 0;
    if (!e.selection(&value)) return 0;
    e.set(kPunchUnit, value);
    // The rule set reads the unit from the settings, so the new value must be stored first. A
    // result of 0 means the job's punch is no longer allowed.
    if (ds::piCheckRuleSet(3, e.view()) == 0) e.set(kPunch, 0);
    e.changed();
    return 1;
}

// 5025: the Configuration page's Defaults; the generic defaults run after it.
LONG configurationDefaults(const PaperEvent& e) {
    if (!e.is(IE_DEFAULT)) return 0;
    // The defaults are tested, not the current units, because the generic defaults have yet to
    // write the units when this runs.
    if (e.defaults(kDrawerUnit) == 0 && e.defaults(kBypassUnit) == 0) {
        // Source and media type are reset only for an interleaving job, so the flag must be read
        // before it is cleared below.
        if (e.interleave()) {
            e.set(ds::devmodeCode("iPaperSource"), 0);
            e.set(ds::devmodeCode("iMediaType"), 0);
        }
        e.set(kInterleave, 0);
        e.set(ds::devmodeCode("fDiffFirstPaperCheckBox"), 0);
    }
    e.set(ds::devmodeCode("iPaperOutput"), 0);
    dropUnavailable(e);
    // The 0 leaves the event open for the generic defaults, although settings were changed here.
    return 0;
}

// 5026: the scanner unit stands on a drawer.
LONG scannerCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    if (e.get(kScannerUnit) == 0) {
        e.set(kScannerUnit, 1);
        // Only a drawer setting of 0 is raised; 2 or 3 stays. Switching the scanner off keeps the
        // drawer.
        if (e.get(kDrawerUnit) == 0) e.set(kDrawerUnit, 1);
    } else {
        e.set(kScannerUnit, 0);
    }
    e.changed();
    return 1;
}

}  // namespace

// Control ids without a row here give 0, as does a row whose handler gets an event code it does
// not handle.
LONG unitItem(const PaperEvent& e) {
    switch (e.event().eventId) {
    case 3021: return advancedDefaults(e);
    case 3033: return passThroughCheckBox(e);
    case 5012: return drawerGroup(e);
    case 5013: return bypassCheckBox(e);
    case 5015: return finisherGroup(e);
    case 5016: return saddleCheckBox(e);
    case 5017: return duplexUnitCheckBox(e);
    case 5019: return punchUnitCombo(e);
    case 5025: return configurationDefaults(e);
    case 5026: return scannerCheckBox(e);
    default: return 0;
    }
}

}  // namespace ps

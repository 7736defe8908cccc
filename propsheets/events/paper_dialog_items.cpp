// The items of the custom paper, different-paper and interleave dialogs,
// and the custom size text of the Paper page. A dialog whose OK item
// accepts posts IDOK to itself, so it closes through the core's own OK.
#include "items/model_items.h"
#include "paper_items.h"

#include <settings/interlock_checks.h>
#include <win/user.h>
#include <win/user_input.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace ps {
namespace {

using uic::IE_CREATED;
using uic::IE_DEFAULT;
using uic::IE_DESTROY;
using uic::IE_DISABLED;
using uic::IE_QUERYLOAD;
using uic::IE_VALUECHANGED;

constexpr LONG kButtonClick = 0;
constexpr LONG kSelectionChange = 1;

constexpr DWORD kPaperUnits = ds::systemCode("iPaperUnits");
constexpr DWORD kRecUnits = ds::devmodeCode("iRecUnitsRadioButton");
constexpr DWORD kPaperSize = ds::devmodeCode("iPaperSize");
constexpr DWORD kMultiPaper = ds::devmodeCode("iMultiPaperInd");
constexpr DWORD kPaperWidth = ds::devmodeCode("iPaperWidth");
constexpr DWORD kPaperHeight = ds::devmodeCode("iPaperHeight");
constexpr DWORD kDiffFirst = ds::devmodeCode("fDiffFirstPaperCheckBox");
constexpr DWORD kDiffFirstDuplex = ds::devmodeCode("fDiffFirstDuplex");
constexpr DWORD kDiffFirstType = ds::devmodeCode("iDiffFirstPaperType");
constexpr DWORD kInterleave = ds::devmodeCode("fIleaveCheckBox");
constexpr DWORD kInterleaveType = ds::devmodeCode("iInterleaveType");
constexpr DWORD kPaperSource = ds::devmodeCode("iPaperSource");
constexpr DWORD kMediaType = ds::devmodeCode("iMediaType");
constexpr DWORD kPaperOutput = ds::devmodeCode("iPaperOutput");
constexpr DWORD kStaple = ds::devmodeCode("iStaple");
constexpr DWORD kPunch = ds::devmodeCode("iPunch");

constexpr LONG kTransparency = 9;

void setUnits(const PaperEvent& e, LONG units) {
    e.set(kPaperUnits, units);
    e.set(kRecUnits, units);
    e.changed();
}

void closeWithOk(const PaperEvent& e) {
    if (const HWND dialog = e.page()) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// An extra sheet's media that does not suit the paper (21): OK makes it
// automatic; false at a Cancel.
bool sheetMediaSuitsPaper(const PaperEvent& e, DWORD mediaCode) {
    if (ds::piCheckInterlock(21, e.view()) == 0) return true;
    if (!e.ask(kMediaRefusesPaperString, e.owner())) return false;
    e.set(mediaCode, 0);
    return true;
}

// The questions of the first page's media, 21, 201, 221 and 391; false at a Cancel.
bool firstPageQuestions(const PaperEvent& e) {
    if (!sheetMediaSuitsPaper(e, kDiffFirstType)) return false;
    if (ds::piCheckInterlock(201, e.view()) != 0) {
        if (!e.ask(kMediaNotDuplexString, e.owner())) return false;
        e.set(kDiffFirstDuplex, 0);
    }
    if (ds::piCheckInterlock(221, e.view()) != 0) {
        if (!e.ask(kOutputRefusesMediaString, e.owner())) return false;
        e.defaultOutputTray();
    }
    if (ds::piCheckInterlock(391, e.view()) != 0) {
        if (!e.ask(kMediaRefusesFinishingString, GetFocus())) return false;
        e.set(kStaple, 0);
        e.set(kPunch, 0);
        e.defaultOutputTray();
    }
    return true;
}

// 2112: millimetres or inches.
LONG unitGroup(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kButtonClick)) return 0;
    LONG value = 0;
    if (!e.radioValue(2, &value)) return 0;
    setUnits(e, value);
    return 1;
}

// 2113: the custom paper's OK.
LONG customOk(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED) || e.page() == nullptr) return 0;
    e.set(kPaperSize, paper::kCustom);
    if (!e.fitToPage() && !e.tiledBooklet()) e.set(kMultiPaper, paper::kCustom);
    if (piConfirmPaperChange(paper::kCustom, e.page(), *e.call().host, e.call().settings) != 0) closeWithOk(e);
    e.changed();
    return 1;
}

// 2114: the custom paper's Cancel, made and destroyed with the dialog.
LONG customCancel(const PaperEvent& e) {
    if (e.is(IE_CREATED)) {
        setUnits(e, e.defaults(kPaperSize) == paper::kLetter ? 1 : 0);
        return 1;
    }
    if (!e.is(IE_DESTROY)) return 0;
    if (e.get(kPaperWidth) == 0) e.set(kPaperWidth, kMinimumCustomWidth);
    if (e.get(kPaperHeight) == 0) e.set(kPaperHeight, kMinimumCustomHeight);
    e.changed();
    return 1;
}

// 2201: a different first page.
LONG diffFirstCheckBox(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED)) return 0;
    const LONG on = e.get(kDiffFirst) != 0 ? 0 : 1;
    e.set(kDiffFirst, on);
    if (on == 0) e.set(kDiffFirstDuplex, 0);
    e.changed();
    return 1;
}

// 2207: the different-paper dialog's OK; a Cancel keeps the dialog open.
LONG diffPaperOk(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED) || e.page() == nullptr) return 0;
    if (e.get(kDiffFirst) != 0 && e.interleave()) {
        e.set(kInterleave, 0);
        e.set(kPaperSource, 0);
        e.set(kMediaType, 0);
    }
    if (firstPageQuestions(e)) closeWithOk(e);
    e.changed();
    return 1;
}

// 2210: the first page's media.
LONG firstPageMedia(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG value = 0;
    if (!e.selection(&value)) return 0;
    const LONG old = e.get(kDiffFirstType);
    if (value == old) return 1;
    const LONG keptDuplex = e.get(kDiffFirstDuplex), keptOutput = e.get(kPaperOutput);
    e.set(kDiffFirstType, value);
    if (!firstPageQuestions(e)) {
        e.set(kDiffFirstType, old);
        e.set(kDiffFirstDuplex, keptDuplex);
        e.set(kPaperOutput, keptOutput);
    }
    e.changed();
    return 1;
}

// 2307: the interleave dialog's Defaults.
LONG interleaveDefaults(const PaperEvent& e) {
    if (!e.is(IE_DEFAULT)) return 0;
    e.set(kMediaType, 0);
    e.changed();
    return 1;
}

// Where the output goes once transparencies are interleaved.
void interleaveOutput(const PaperEvent& e) {
    const LONG tray = e.get(kPaperOutput);
    if (tray == 3) e.set(kPaperOutput, 2);
    else if (tray == 5) e.defaultOutputTray();
    else if (tray >= 7 && tray <= 13) e.set(kPaperOutput, 6);
}

// Interleaved, the job prints on transparencies (set as the dialog ends):
// whether they could not be stapled or punched as chosen (39), or printed
// on both sides (20).
bool transparenciesRefuse(const PaperEvent& e, LONG check) {
    const LONG media = e.get(kMediaType);
    e.set(kMediaType, kTransparency);
    const bool refused = ds::piCheckInterlock(check, e.view()) != 0;
    e.set(kMediaType, media);
    return refused;
}

// 2308: the interleave dialog's OK. Made and destroyed, it answers 0 so the
// core's own OK still runs; the flag it keeps belongs to its sheet.
LONG interleaveOk(const PaperEvent& e) {
    ModelSheetState& sheet = sheetStateOf(e.event().control);
    if (e.is(IE_CREATED)) {
        sheet.interleaveWasOn = e.interleave() ? 1 : 0;
        return 0;
    }
    if (e.is(IE_VALUECHANGED)) {
        if (e.page() == nullptr) return 0;
        if (ds::piCheckInterlock(223, e.view()) != 0) {
            if (!e.ask(kOutputRefusesMediaString, e.owner())) return 1;
            e.defaultOutputTray();
            e.changed();
        }
        if (e.interleave() && transparenciesRefuse(e, 20)) {
            if (!e.ask(kMediaNotDuplexString, e.owner())) return 1;
            e.oneSided();
            e.changed();
        }
        if (e.interleave() && transparenciesRefuse(e, 39)) {
            if (!e.ask(kMediaRefusesFinishingString, GetFocus())) return 1;
            e.set(kStaple, 0);
            e.set(kPunch, 0);
            e.defaultOutputTray();
            e.changed();
        }
        closeWithOk(e);
        return 1;
    }
    if (!e.is(IE_DESTROY)) return 0;
    if (e.interleave()) {
        e.set(kDiffFirst, 0);
        e.set(kMediaType, kTransparency);
        interleaveOutput(e);
        e.changed();
    } else if (sheet.interleaveWasOn != 0) {
        e.set(kPaperSource, 0);
        e.set(kMediaType, 0);
        e.changed();
    }
    return 0;
}

// 2311: the interleaved sheets' media.
LONG interleaveMedia(const PaperEvent& e) {
    if (!e.is(IE_VALUECHANGED, kSelectionChange)) return 0;
    LONG value = 0;
    if (!e.selection(&value)) return 0;
    const LONG old = e.get(kInterleaveType);
    if (value == old) return 1;
    e.set(kInterleaveType, value);
    if (!sheetMediaSuitsPaper(e, kInterleaveType)) {
        e.set(kInterleaveType, old);
    } else if (ds::piCheckInterlock(222, e.view()) != 0) {
        if (e.ask(kOutputRefusesMediaString, GetFocus())) e.defaultOutputTray();
        else e.set(kInterleaveType, old);
    }
    e.changed();
    return 1;
}

// 2502: the custom size, shown in the control one id above the hook.
LONG customSizeHook(const PaperEvent& e) {
    if (!e.is(IE_DISABLED) && !e.is(IE_QUERYLOAD) && !e.is(IE_CREATED)) return 0;
    const HWND page = e.page();
    const HWND text = page ? GetDlgItem(page, static_cast<int>(e.event().controlId + 1)) : nullptr;
    if (text == nullptr) return 0;
    const std::u16string size = customSizeText(e.get(kPaperWidth), e.get(kPaperHeight), e.get(kPaperUnits));
    SetWindowTextW(text, size.c_str());
    return 1;
}

}  // namespace

LONG paperDialogItem(const PaperEvent& e) {
    switch (e.event().eventId) {
    case 2112: return unitGroup(e);
    case 2113: return customOk(e);
    case 2114: return customCancel(e);
    case 2201: return diffFirstCheckBox(e);
    case 2207: return diffPaperOk(e);
    case 2210: return firstPageMedia(e);
    case 2307: return interleaveDefaults(e);
    case 2308: return interleaveOk(e);
    case 2311: return interleaveMedia(e);
    case 2502: return customSizeHook(e);
    default: return 0;
    }
}

}  // namespace ps

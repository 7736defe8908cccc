// The last step of the normalisation, for settings that never passed the
// pages (an application's DEVMODE, a user settings set): what the pages
// refuse, by the same checks, is settled as the pages settle it when the
// user answers OK, so what prints is a combination the checks allow; a
// combination the pages accept passes unchanged.
#include "normalise/normalise.h"

#include "settings/interlock_checks.h"
#include "settings/setting_codes.h"

namespace ds {
namespace {

constexpr DWORD kJFOption = devmodeCode("iJFOption");
constexpr DWORD kMultiImage = devmodeCode("iMultiImage");
constexpr DWORD kFitToPageBox = devmodeCode("fFitToPageCheckBox");
constexpr DWORD kDuplex = devmodeCode("iDuplex");
constexpr DWORD kDiffFirstDuplex = devmodeCode("fDiffFirstDuplex");
constexpr DWORD kStaple = devmodeCode("iStaple");
constexpr DWORD kPunch = devmodeCode("iPunch");
constexpr DWORD kMediaType = devmodeCode("iMediaType");
constexpr DWORD kInterleaveType = devmodeCode("iInterleaveType");
constexpr DWORD kDiffFirstType = devmodeCode("iDiffFirstPaperType");

constexpr LONG kJobNUp = 1, kJobTwoInOne = 2, kJobFitToPage = 3, kJobTiledBooklet = 7;
constexpr LONG kBooklet = 3;

bool conflict(LONG check, const SettingsView& b) { return piCheckInterlock(check, b) != 0; }

// N-up, fit to page and the booklet exclude each other: the job kind the
// job prints keeps its choice, the others are cleared.
void oneJobKind(const SettingsView& b) {
    switch (b.read32(kJFOption)) {
    case kJobNUp:
        b.write32(kFitToPageBox, 0);
        if (b.read32(kDuplex) == kBooklet) b.write32(kDuplex, 0);
        return;
    case kJobFitToPage:
        b.write32(kMultiImage, 0);
        if (b.read32(kDuplex) == kBooklet) b.write32(kDuplex, 0);
        return;
    case kJobTwoInOne:
    case kJobTiledBooklet:
        b.write32(kMultiImage, 0);
        b.write32(kFitToPageBox, 0);
        return;
    default: return;
    }
}

void oneSided(const SettingsView& b) {
    const LONG job = b.read32(kJFOption);
    if (job == kJobTwoInOne || job == kJobTiledBooklet) b.write32(kJFOption, 0);
    b.write32(kDuplex, 0);
    b.write32(kDiffFirstDuplex, 0);
}

// Two-sided printing on a paper or a media that cannot take it, and a
// two-sided first page of a media that cannot (201).
void sidesThePaperTakes(const SettingsView& b) {
    if (sidesRefused(b)) oneSided(b);
    if (conflict(201, b)) b.write32(kDiffFirstDuplex, 0);
}

// A media that does not suit the paper (21) becomes automatic.
void mediaThePaperTakes(const SettingsView& b) {
    if (!conflict(21, b)) return;
    b.write32(kMediaType, 0);
    b.write32(kInterleaveType, 0);
    b.write32(kDiffFirstType, 0);
}

// A staple or punch the sheet refuses is cleared; with neither left the
// job goes to the default output tray, and a punch that stays keeps the
// tray that punches it. A booklet keeps its finishing, as it keeps its
// output tray: the journal player prints its sheets through settings whose
// paper is the booklet's sheet, on which the checks of the document's paper
// do not stand (the sheet checked them on the document's).
void finishingThePaperTakes(const SettingsView& b) {
    const LONG job = b.read32(kJFOption);
    if (job == kJobTwoInOne || job == kJobTiledBooklet) return;
    const bool staple = stapleRefused(b), punch = punchRefused(b);
    if (staple) b.write32(kStaple, 0);
    if (punch) b.write32(kPunch, 0);
    if ((staple || punch) && b.read32(kStaple) == 0 && b.read32(kPunch) == 0) piSetDefaultOutputTray(b);
}

}  // namespace

void settleInterlocks(const SettingsView& b) noexcept {
    oneJobKind(b);
    sidesThePaperTakes(b);
    mediaThePaperTakes(b);
    finishingThePaperTakes(b);
}

}  // namespace ds

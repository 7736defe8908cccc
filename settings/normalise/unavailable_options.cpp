/*
 * Clears the job choices that the installed units or the interlock programs do not allow, working
 * directly on the settings buffer. Feed choices go first, then output tray, paper source and media
 * are each tested against a program of their own, and finishing comes last. A refused source,
 * media, staple or punch becomes 0, while a refused tray becomes the default of the finisher.
 */
#include "settings/interlock_checks.h"

#include "normalise/interlock_programs.h"
#include "normalise/interlock_rule.h"
#include "settings/setting_codes.h"

namespace ds {
namespace {

constexpr DWORD kPaperOutput = devmodeCode("iPaperOutput");
constexpr DWORD kPaperSource = devmodeCode("iPaperSource");
constexpr DWORD kMediaType = devmodeCode("iMediaType");
constexpr DWORD kInterleave = devmodeCode("fIleaveCheckBox");
constexpr DWORD kDiffFirst = devmodeCode("fDiffFirstPaperCheckBox");
constexpr DWORD kJFOption = devmodeCode("iJFOption");
constexpr DWORD kStaple = devmodeCode("iStaple");
constexpr DWORD kPunch = devmodeCode("iPunch");
constexpr DWORD kDrawerUnit = printerCode("iDrawerUnit");
constexpr DWORD kBypassUnit = printerCode("fBypassUnit");
constexpr DWORD kFinisherUnit = printerCode("iFinisherUnit");
constexpr DWORD kSaddleUnit = printerCode("fSaddleUnit");
constexpr DWORD kPunchUnit = printerCode("fPunchUnit");

constexpr LONG kLastOutputTray = 13;
constexpr LONG kLastPaperSource = 7;
constexpr LONG kManualFeed = 2;
constexpr LONG kLastMediaType = 12;
constexpr LONG kTwoInOneBooklet = 2;

bool holds(std::span<const LONG> program, const SettingsView& buffer) {
    return evalInterlockRule(program, InterlockBlocks::of(buffer)) != 0;
}

void dropFeedChoicesWithoutFeeders(const SettingsView& b) {
    // One feeder of either kind is enough to leave all four settings untouched.
    if (b.read32(kDrawerUnit) != 0 || b.read32(kBypassUnit) != 0) return;
    // Has to be tested before the box is cleared below; without interleaving, source and media are
    // left to their own checks.
    if (b.read32(kInterleave) != 0) {
        b.write32(kPaperSource, 0);
        b.write32(kMediaType, 0);
    }
    b.write32(kInterleave, 0);
    b.write32(kDiffFirst, 0);
}

void checkOutputTray(const SettingsView& b) {
    const LONG tray = b.read32(kPaperOutput);
    if (tray < 0 || tray > kLastOutputTray) return;  // left alone
    // The replacement is not tested again; it depends on the finisher unit alone.
    if (!holds(interlock::outputTrayProgram(tray), b)) piSetDefaultOutputTray(b);
}

void checkPaperSource(const SettingsView& b) {
    const LONG source = b.read32(kPaperSource);
    if (source == 0) return;
    // The range tests come first so that no program is requested for a source outside 1 to 7.
    // Source 2 is cleared without asking one.
    if (source == kManualFeed || source < 0 || source > kLastPaperSource ||
        !holds(interlock::paperSourceProgram(source), b))
        b.write32(kPaperSource, 0);
}

void checkMediaType(const SettingsView& b) {
    const LONG media = b.read32(kMediaType);
    if (media == 0) return;
    if (media < 0 || media > kLastMediaType || !holds(interlock::mediaProgram(media), b)) b.write32(kMediaType, 0);
}

// The punch units mount on the saddle finisher: a punch unit stored
// without one (printer data the Configuration page never offered so) is no
// punch unit, and the job is not punched.
void dropFinishingWithoutUnits(const SettingsView& b) {
    // Comes before the punch test, which then sees 0 and drops the punch in the same pass: unit 3
    // without the saddle finisher ends with unit and punch both 0.
    if (b.read32(kSaddleUnit) != 1) b.write32(kPunchUnit, 0);
    if (b.read32(kPunchUnit) == 0) b.write32(kPunch, 0);
    if (b.read32(kSaddleUnit) == 0 && b.read32(kFinisherUnit) != 2) b.write32(kStaple, 0);
}

}  // namespace

void piSetDefaultOutputTray(const SettingsView& buffer) noexcept {
    const LONG finisher = buffer.read32(kFinisherUnit);
    buffer.write32(kPaperOutput, finisher == 1 ? 6 : finisher == 2 ? 2 : 0);
}

void piDropUnavailableOptions(const SettingsView& buffer) noexcept {
    dropFeedChoicesWithoutFeeders(buffer);
    // A two-in-one job keeps its tray, source and media as stored, but not its finishing, which is
    // still checked below.
    if (buffer.read32(kJFOption) != kTwoInOneBooklet) {
        checkOutputTray(buffer);
        checkPaperSource(buffer);
        checkMediaType(buffer);
    }
    dropFinishingWithoutUnits(buffer);
}

}  // namespace ds

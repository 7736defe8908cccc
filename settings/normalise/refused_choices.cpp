// What the property sheet refuses and the normalisation settles, one rule
// for both: a choice refused here is never stored by the sheet, so settling
// it changes only settings that never passed the sheet.
#include "settings/interlock_checks.h"

#include "settings/setting_codes.h"

namespace ds {
namespace {

constexpr DWORD kStaple = devmodeCode("iStaple");
constexpr DWORD kPunch = devmodeCode("iPunch");

constexpr LONG kMediaRefusesFinishing = 39;
constexpr LONG kFirstPageRefusesFinishing = 391;
constexpr LONG kPaperRefusesSides = 2;
constexpr LONG kMediaRefusesSides = 20;
constexpr LONG kPunchMustGo = 2;

bool conflict(LONG check, const SettingsView& v) { return piCheckInterlock(check, v) != 0; }

bool mediaRefusesFinishing(const SettingsView& v) {
    return conflict(kMediaRefusesFinishing, v) || conflict(kFirstPageRefusesFinishing, v);
}

}  // namespace

bool stapleRefused(const SettingsView& v) noexcept {
    if (v.read32(kStaple) == 0) return false;
    return mediaRefusesFinishing(v) || piCanStaple(v) == 0;
}

bool punchRefused(const SettingsView& v) noexcept {
    if (v.read32(kPunch) == 0) return false;
    // The punching check refreshes the tray match the rule sets read.
    return mediaRefusesFinishing(v) || piCanPunch(v) == 0 || piCheckRuleSet(kPunchMustGo, v) != 0;
}

bool sidesRefused(const SettingsView& v) noexcept {
    return conflict(kPaperRefusesSides, v) || conflict(kMediaRefusesSides, v);
}

}  // namespace ds

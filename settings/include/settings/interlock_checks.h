// The model layer's interlock checks: which finishing, paper, tray and
// media combinations the printer allows, over the three blocks of one
// SettingsBuffer. Each answers 0 or 1; settings of any content (values out
// of range included) read nothing outside their blocks. Only the tray
// match writes: the system block's iCurrentTrayPaperSize and iCase1Check.
#pragma once

#include "settings/setting_access.h"

namespace ds {

// Rule set 0-3 holds: one staple stays possible, two staples stay
// possible, punching must go, punching stays possible. 0 for other numbers.
LONG piCheckRuleSet(LONG set, const SettingsView& settings) noexcept;

// The sheet that will be printed has that paper index (0-19); a tiled
// booklet's sheet is the next larger size of its document paper.
LONG piIsSheetPaper(LONG paper, const SettingsView& settings) noexcept;

// The selected tray's reported paper into iCurrentTrayPaperSize (99 for no
// tray) and whether it holds `paper` in either feed direction into
// iCase1Check; answers the new iCase1Check.
LONG piUpdateTrayMatch(LONG paper, const SettingsView& settings) noexcept;

// Output tray, paper source and media type fall back where their program
// fails; staple and punch go where no unit can do them.
void piDropUnavailableOptions(const SettingsView& buffer) noexcept;

// iPaperOutput := 6 with the mailbox unit, 2 with the finisher, else 0.
void piSetDefaultOutputTray(const SettingsView& buffer) noexcept;

// The chosen stapling, or punching, can be done (both refresh the tray match).
LONG piCanStaple(const SettingsView& settings) noexcept;
LONG piCanPunch(const SettingsView& settings) noexcept;

// The conflict a numbered check names is present; 0 for a code not known.
LONG piCheckInterlock(LONG code, const SettingsView& settings) noexcept;

// The choices the property sheet refuses, and the normalisation settles
// only for settings that never passed the sheet. A chosen staple the
// stapling check, the media or the first page's media refuses (checks 39,
// 391); a chosen punch the punching check or the media refuses, or that
// must go (rule set 2); two-sided printing on a paper (check 2) or a media
// (check 20) that takes one side only. The first two refresh the tray match.
bool stapleRefused(const SettingsView& settings) noexcept;
bool punchRefused(const SettingsView& settings) noexcept;
bool sidesRefused(const SettingsView& settings) noexcept;

}  // namespace ds

// What the interlock checks ask of the settings again and again: the
// document paper, booklets, envelopes, the installed feeders and the
// outcome of an interlock program.
#pragma once

#include "settings/setting_access.h"

#include <initializer_list>
#include <optional>
#include <span>

namespace ds::interlock {

inline constexpr LONG kCustomPaper = 19;

// iMultiPaperInd with fit to page, iPaperSize without; none for another
// value of fFitToPageCheckBox.
std::optional<LONG> documentPaper(const SettingsView& v);
// iDuplex 3 with iPamphlet 0: two document pages side by side on the next
// larger sheet.
bool tiledBooklet(const SettingsView& v);
bool booklet(const SettingsView& v);
constexpr bool envelope(LONG paper) { return paper >= 13 && paper <= 18; }
bool documentEnvelope(const SettingsView& v);
// Custom paper without fit to page.
bool customWithoutFit(const SettingsView& v);
// A paper drawer or the bypass unit is installed.
bool drawerOrBypass(const SettingsView& v);
// The printed sheet is one of the papers (piIsSheetPaper).
bool sheetIsOneOf(const SettingsView& v, std::initializer_list<LONG> papers);

bool holds(std::span<const LONG> program, const SettingsView& v);

}  // namespace ds::interlock

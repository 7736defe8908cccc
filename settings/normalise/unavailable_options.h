// Clearing what the installed units or the current choices cannot do, and
// the default output tray of the installed finisher.
#pragma once

#include "settings/interlock_checks.h"
#include "settings/setting_access.h"

namespace ds {

// iPaperOutput := 6 with the mailbox unit, 2 with the finisher, else 0.
void piSetDefaultOutputTray(const SettingsView& buffer) noexcept;

}  // namespace ds

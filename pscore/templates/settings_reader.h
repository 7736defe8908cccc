// Reads settings of a run's buffer through locators, bounded by the buffer.
#pragma once

#include "templates/template_host.h"

namespace pscore {

// The block a locator kind 1-3 names, or empty when its offset word is bad.
std::span<BYTE> tplSettingsRegion(const TemplateSettings& settings, DWORD kind);
// The int at the locator; 0 outside the buffer.
LONG tplReadSetting(const TemplateSettings& settings, const Locator& at);
// Stores an int at the locator; false outside the buffer.
bool tplWriteSetting(const TemplateSettings& settings, const Locator& at, LONG value);

}  // namespace pscore

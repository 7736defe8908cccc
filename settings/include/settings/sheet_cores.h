// The property sheets' two cores that the settings core's exports hand a
// HostObject to: document properties (printing preferences, and DEVMODE
// validation without pages) and printer properties. The property sheets
// define them; DORVAXU links both.
#pragma once

#include "settings/host_object.h"
#include <win/compstui.h>
#include <win/types.h>

extern "C" LONG piDocumentPropertySheets(const ds::HostObject* host, PROPSHEETUI_INFO* info, LPARAM lParam) noexcept;
extern "C" LONG piDevicePropertySheets(const ds::HostObject* host, PROPSHEETUI_INFO* info, LPARAM lParam) noexcept;

// The sheet-session slots of the DriverServicesTable (8, 56-96, 111-114):
// the entries through which the UI control core and add-on modules reach a
// sheet's SheetSession.
#pragma once

#include <settings/services_table.h>

void dsInstallSessionSlots(ds::DriverServicesTable& table);

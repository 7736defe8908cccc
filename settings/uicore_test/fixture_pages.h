// The tests' UI control core's property sheet: entry 10 and its record.
#pragma once

#include "settings/services_table.h"
#include "settingstest/ui_core_test_record.h"

namespace uicore {

LONG createPropertySheet(const ds::DriverServicesTable* services, void* session) noexcept;
ds::test::UiCoreSheetRecord* sheetRecord() noexcept;
// Clears the record (the count of live page contexts stays) and the close hook.
void resetRecord() noexcept;
void setCloseHook(ds::test::UiCoreCloseHookFn hook) noexcept;

}  // namespace uicore

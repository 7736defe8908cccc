// The interface DLL's item commands: every item event of a sheet that the
// form overlay items do not claim is offered to the model layer, then routed
// by its item id to the generic handlers (header job, font substitution,
// the two halftone colour dialogs, the size-units combo box, the settings
// snapshot). Also the halftone UI library these dialogs come from.
#pragma once

#include <controls/item_records.h>
#include <settings/host_object.h>
#include <settings/sheet_commands.h>  // piHandleItemCommand, piMacroItemEvent, piFreeHalftoneUi
#include <win/types.h>

// The control window of the first control of the page with that item event
// id, from the UI control core's list of the page's controls; null when the
// page has none (or there is no core).
extern "C" HWND piFindPageControl(const ds::HostObject* host, HWND page, LONG eventId) noexcept;

// 1 when the halftone UI library is loaded and has both dialogs. The
// library is loaded once per process; a failed load is tried again on the
// next request. Freed once (piFreeHalftoneUi), when the interface DLL
// detaches.
extern "C" BOOL piLoadHalftoneUi() noexcept;

// Items 1000 and 1001 on a value change: the colour adjustment dialog over
// the settings' COLORADJUSTMENT, the device colour adjustment dialog over
// the printer block's halftone description. A confirmed dialog sets the
// event's result word to 1; on a read-only sheet nothing is kept. Both
// answer 0.
extern "C" LONG piColorAdjustmentItem(HWND page, uic::ItemEvent* event, const ds::HostObject* host,
                                      BYTE* settings) noexcept;
extern "C" LONG piDeviceColorAdjustmentItem(HWND page, uic::ItemEvent* event, const ds::HostObject* host,
                                            BYTE* settings) noexcept;

namespace ps {

// The halftone pattern size (HT_PATSIZE_*) for a device resolution in dpi.
DWORD halftonePatternSize(LONG dpi) noexcept;

}  // namespace ps

// The system's halftone colour adjustment dialogs (HTUI.DLL), as callers
// find them with GetProcAddress: the names and the types of the two calls.
#pragma once

#include "win/engraster.h"
#include "win/winddi.h"

inline constexpr char kHtuiColorAdjustment[] = "HTUI_ColorAdjustmentW";
inline constexpr char kHtuiDeviceColorAdjustment[] = "HTUI_DeviceColorAdjustmentW";

// (caller title, default picture or null, its title or null, the record the
// dialog edits, show monochrome only, update permission): above 0 when the
// user confirmed, 0 when cancelled, below 0 on failure.
using PFN_HTUI_ColorAdjustmentW = LONG (*)(LPWSTR callerTitle, HANDLE defaultDib, LPWSTR defaultDibTitle,
                                           COLORADJUSTMENT* colorAdjustment, BOOL showMonochromeOnly,
                                           BOOL updatePermission) noexcept;
// (device name, what the dialog edits): answers as above.
using PFN_HTUI_DeviceColorAdjustmentW = LONG (*)(LPWSTR deviceName, DEVHTADJDATA* adjustment) noexcept;

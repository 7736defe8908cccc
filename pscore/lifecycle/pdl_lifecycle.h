// The PDEV life cycle, slots 0-5 of the generator's function table: enable,
// reset, complete and disable the device record, and its device surface.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/types.h>
#include <win/winddi.h>

namespace ds {
struct HostObject;
}

// The host object, then GDI's eleven DrvEnablePDEV arguments. The PdlPdev or null.
extern "C" DHPDEV pdlEnablePDEV(ds::HostObject* host, DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount,
                                HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                                DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer) noexcept;
// Carries the job from the old record to the new one; FALSE (ERROR_INVALID_PARAMETER)
// between a recorded and an unrecorded record during a document.
extern "C" BOOL pdlResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) noexcept;
extern "C" void pdlCompletePDEV(DHPDEV pdev, HDEV hdev) noexcept;
extern "C" void pdlDisablePDEV(DHPDEV pdev) noexcept;
extern "C" HSURF pdlEnableSurface(DHPDEV pdev) noexcept;
extern "C" void pdlDisableSurface(DHPDEV pdev) noexcept;

namespace pscore {

inline PdlPdev* pdevOf(DHPDEV handle) noexcept { return reinterpret_cast<PdlPdev*>(handle); }

}  // namespace pscore

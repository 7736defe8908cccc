// Enabling and disabling a PDEV and its surface on a printer DC's driver.
#include "printer_dc.h"

#include "fonts/font_realization.h"

#include "win/errors.h"

#include <cstring>

namespace dx::gdi {

bool copyDevmode(const DEVMODEW* dm, std::vector<BYTE>& out) {
    out.clear();
    // No DEVMODE is a valid answer: out stays empty, and pdevEnable then hands the driver a null
    // pointer.
    if (!dm) return true;
    WORD size = 0, extra = 0;
    std::memcpy(&size, reinterpret_cast<const BYTE*>(dm) + offsetof(DEVMODEW, dmSize), sizeof(size));
    std::memcpy(&extra, reinterpret_cast<const BYTE*>(dm) + offsetof(DEVMODEW, dmDriverExtra), sizeof(extra));
    // The public part must reach at least to the end of dmFields, since that field tells which
    // others are set. The caller's memory has to hold dmSize plus dmDriverExtra bytes, as that
    // many are copied.
    if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return false;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
    out.assign(bytes, bytes + size + extra);
    // A short (older) public part still reads as a whole DEVMODEW in the driver.
    if (out.size() < sizeof(DEVMODEW)) out.resize(sizeof(DEVMODEW), 0);
    return true;
}

bool pdevEnable(PrinterDc& dc, const std::vector<BYTE>& devmode, DevicePdev& out) {
    out = DevicePdev{};
    auto enablePdev = dc.function<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    // The driver takes these through writable pointers, so it gets local copies that last only for
    // the call, and the DC's own values cannot change under it.
    std::vector<BYTE> dm = devmode;
    std::u16string logAddress = dc.output.empty() ? dc.files.portName : dc.output;
    std::u16string deviceName = dc.device;
    // The device exists and knows its driver before DrvEnablePDEV runs, because the driver is
    // given the hdev in that call.
    out.hdev = deviceCreate();
    if (EngineDevice* device = deviceGet(out.hdev)) device->driver = dc.driver;
    out.dhpdev = enablePdev(dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data()), logAddress.data(), 0, nullptr,
                            sizeof(GDIINFO), reinterpret_cast<ULONG*>(&out.gdiInfo), sizeof(DEVINFO), &out.devInfo, out.hdev,
                            deviceName.data(), dc.printer->handle());
    if (!out.dhpdev) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
        deviceDelete(out.hdev);
        out.hdev = nullptr;
        return false;
    }
    // The device learns the driver's PDEV and GDIINFO before DrvCompletePDEV, in which the driver
    // may already call back with the hdev.
    deviceSetPdev(out.hdev, out.dhpdev, out.gdiInfo);
    dc.function<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(out.dhpdev, out.hdev);
    return true;
}

bool surfaceEnable(PrinterDc& dc, DevicePdev& pdev) {
    pdev.surface = dc.function<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(pdev.dhpdev);
    if (!pdev.surface) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The lock is held for as long as the surface is enabled; surfaceDisable gives it back before
    // the driver deletes the surface.
    pdev.so = EngLockSurface(pdev.surface);
    if (!pdev.so) {
        // Not an engine surface: the driver cannot be drawn on.
        dc.function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(pdev.dhpdev);
        pdev.surface = nullptr;
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

void surfaceDisable(PrinterDc& dc, DevicePdev& pdev) {
    if (!pdev.surface) return;
    EngUnlockSurface(pdev.so);
    dc.function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(pdev.dhpdev);
    pdev.so = nullptr;
    pdev.surface = nullptr;
}

void pdevDisable(PrinterDc& dc, DevicePdev& pdev) {
    if (!pdev.dhpdev) return;
    // Fonts are released while the driver's PDEV still exists, and the hdev outlives the driver's
    // last call. Disable the surface first: the reset below forgets it without unlocking.
    fontsReleasePdev(pdev.dhpdev);
    dc.function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev.dhpdev);
    deviceDelete(pdev.hdev);
    pdev = DevicePdev{};
}

}  // namespace dx::gdi

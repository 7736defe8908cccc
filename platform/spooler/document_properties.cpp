// DocumentPropertiesW and DeviceCapabilitiesW: the printer's interface DLL
// answers both through DrvDocumentPropertySheets and DrvDeviceCapabilities.
// Without DM_IN_PROMPT the DLL is called without the common property sheet
// host and the settings pass through it; with it, the host shows the
// DLL's pages and the answer is IDOK when they reported a confirmed change.
#include "dx/text.h"
#include "interface_dll.h"
#include "printer_handle.h"
#include "property_sheet_host.h"
#include "win/user.h"

using namespace dx::spooler;

namespace {

LONG documentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* out, DEVMODEW* in, DWORD mode) {
    auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
    if (!printer) return -1;
    auto driver = driverOfPrinter(printer->name);
    if (!driver) return SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER), -1;
    InterfaceDll dll(*driver);
    auto sheets = dll.entry<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    if (!sheets) return SetLastError(ERROR_NOT_SUPPORTED), -1;
    std::u16string name = pDeviceName && *pDeviceName ? std::u16string(dx::wideView(pDeviceName)) : printer->name;
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof(header);
    header.hPrinter = hPrinter;
    header.pszPrinterName = name.data();
    // First the size of the driver's DEVMODE; with mode 0 that is the answer.
    LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    if (size <= 0) return -1;
    if (mode == 0) return size;
    header.pdmIn = (mode & DM_IN_BUFFER) ? in : nullptr;
    header.pdmOut = (mode & DM_OUT_BUFFER) ? out : nullptr;
    header.cbOut = static_cast<DWORD>(size);
    header.fMode = mode;
    if (mode & DM_IN_PROMPT) {
        DWORD result = CPSUI_CANCEL;
        if (runCommonPropertySheet(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result) < 0) return -1;
        return result == CPSUI_OK ? IDOK : IDCANCEL;
    }
    LONG result = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    return result > 0 ? result : -1;
}

}  // namespace

DX_API LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                                DEVMODEW* pDevModeInput, DWORD fMode) noexcept {
    try {
        return documentProperties(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

DX_API INT DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode) noexcept {
    try {
        std::u16string name(dx::wideView(pDevice));
        HANDLE handle = openPrinterHandle(name, PRINTER_ACCESS_USE);
        if (!handle) return -1;
        INT answer = -1;
        {
            auto printer = printerForCall(handle, PRINTER_ACCESS_USE);
            auto driver = driverOfPrinter(printer->name);
            InterfaceDll dll(driver ? *driver : DriverRecord{});
            auto capabilities = dll.entry<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
            if (!capabilities) {
                SetLastError(ERROR_NOT_SUPPORTED);
            } else {
                DWORD result = capabilities(handle, name.data(), fwCapability, pOutput, const_cast<DEVMODEW*>(pDevMode));
                answer = static_cast<INT>(result);
            }
        }
        ClosePrinter(handle);
        return answer;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

// DXSPLIF.DLL: a printer interface DLL for the spooler's tests. Every entry
// point reports its call to the test program (dxsplifRecord), whose answer
// non-zero makes the call fail.
#include "dx/module.h"
#include "win/spooler.h"

#include <dlfcn.h>

#include <cstring>

namespace {

using Recorder = INT (*)(const char* entry, LPCWSTR text, DWORD number);

INT record(const char* entry, LPCWSTR text, DWORD number) {
    auto recorder = reinterpret_cast<Recorder>(dlsym(RTLD_DEFAULT, "dxsplifRecord"));
    return recorder ? recorder(entry, text, number) : 0;
}

constexpr WORD kDriverExtra = 16;
constexpr LONG kDevmodeSize = sizeof(DEVMODEW) + kDriverExtra;

BOOL convertDevMode(LPWSTR printerName, DEVMODEW*, DEVMODEW* out, LONG* size, DWORD mode) noexcept {
    if (record("DrvConvertDevMode", printerName, mode)) return FALSE;
    if (mode != CDM_DRIVER_DEFAULT || !size) return FALSE;
    if (*size < kDevmodeSize) {
        *size = kDevmodeSize;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE image[kDevmodeSize] = {};
    DEVMODEW devmode{};
    for (int i = 0; i < CCHDEVICENAME - 1 && printerName[i]; ++i) devmode.dmDeviceName[i] = printerName[i];
    devmode.dmSpecVersion = DM_SPECVERSION;
    devmode.dmSize = sizeof(DEVMODEW);
    devmode.dmDriverExtra = kDriverExtra;
    devmode.dmCopies = 1;
    std::memcpy(image, &devmode, sizeof(devmode));
    std::memset(image + sizeof(devmode), 0x5a, kDriverExtra);
    std::memcpy(out, image, sizeof(image));
    *size = kDevmodeSize;
    return TRUE;
}

BOOL printerEvent(LPWSTR printerName, INT event, DWORD, LPARAM) noexcept {
    return record("DrvPrinterEvent", printerName, static_cast<DWORD>(event)) ? FALSE : TRUE;
}

BOOL driverEvent(DWORD event, DWORD level, LPBYTE info, LPARAM) noexcept {
    LPCWSTR name = nullptr;
    if (level == 3 && info) {
        DRIVER_INFO_3W copy;
        std::memcpy(&copy, info, sizeof(copy));
        name = copy.pConfigFile;
    }
    return record("DrvDriverEvent", name, event) ? FALSE : TRUE;
}

BOOL upgradePrinter(DWORD level, LPBYTE info) noexcept {
    LPCWSTR name = nullptr;
    if (level == 1 && info) {
        DRIVER_UPGRADE_INFO_1W copy;
        std::memcpy(&copy, info, sizeof(copy));
        name = copy.pPrinterName;
    }
    return record("DrvUpgradePrinter", name, level) ? FALSE : TRUE;
}

DWORD deviceCapabilities(HANDLE, LPWSTR deviceName, WORD capability, void*, DEVMODEW*) noexcept {
    return static_cast<DWORD>(record("DrvDeviceCapabilities", deviceName, capability));
}

LONG documentPropertySheets(PPROPSHEETUI_INFO, LPARAM lParam) noexcept {
    DOCUMENTPROPERTYHEADER header;
    std::memcpy(&header, reinterpret_cast<const void*>(lParam), sizeof(header));
    if (record("DrvDocumentPropertySheets", header.pszPrinterName, header.fMode)) return -1;
    if (header.fMode == 0) return kDevmodeSize;
    if (header.pdmOut) {
        LONG size = kDevmodeSize;
        convertDevMode(header.pszPrinterName, nullptr, header.pdmOut, &size, CDM_DRIVER_DEFAULT);
    }
    return 1;  // IDOK
}

const dx::ModuleExport kExports[] = {
    {"DrvConvertDevMode", 0, reinterpret_cast<void*>(&convertDevMode)},
    {"DrvPrinterEvent", 0, reinterpret_cast<void*>(&printerEvent)},
    {"DrvDriverEvent", 0, reinterpret_cast<void*>(&driverEvent)},
    {"DrvUpgradePrinter", 0, reinterpret_cast<void*>(&upgradePrinter)},
    {"DrvDeviceCapabilities", 0, reinterpret_cast<void*>(&deviceCapabilities)},
    {"DrvDocumentPropertySheets", 0, reinterpret_cast<void*>(&documentPropertySheets)},
};

}  // namespace

DX_MODULE("DXSPLIF.DLL", nullptr, nullptr, kExports);

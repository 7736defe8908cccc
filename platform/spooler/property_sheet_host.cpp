// The spooler's road to the common property sheet host, and PrinterProperties.
#include "property_sheet_host.h"

#include "dx/text.h"
#include "interface_dll.h"
#include "printer_handle.h"

namespace dx::spooler {

LONG runCommonPropertySheet(HWND owner, PFNPROPSHEETUI sheets, LPARAM lParam, DWORD* result) {
    *result = CPSUI_CANCEL;
    HMODULE host = LoadLibraryW(u"compstui.dll");
    if (!host) return ERR_CPSUI_GETLASTERROR;
    auto run = reinterpret_cast<PFN_CommonPropertySheetUIW>(GetProcAddress(host, "CommonPropertySheetUIW"));
    const LONG answer = run ? run(owner, sheets, lParam, result) : ERR_CPSUI_GETLASTERROR;
    FreeLibrary(host);
    return answer;
}

}  // namespace dx::spooler

using namespace dx::spooler;

DX_API BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) noexcept {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        auto driver = driverOfPrinter(printer->name);
        if (!driver) return SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER), FALSE;
        InterfaceDll dll(*driver);
        auto sheets = dll.entry<PFNPROPSHEETUI>("DrvDevicePropertySheets");
        if (!sheets) return SetLastError(ERROR_NOT_SUPPORTED), FALSE;
        std::u16string name = printer->name;
        DEVICEPROPERTYHEADER header{sizeof(DEVICEPROPERTYHEADER), 0, hPrinter, name.data()};
        // A handle that may not change the printer shows its settings read-only.
        if ((printer->access & PRINTER_ACCESS_ADMINISTER) == 0) header.Flags |= DPS_NOPERMISSION;
        DWORD result = 0;
        return runCommonPropertySheet(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result) >= 0 ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

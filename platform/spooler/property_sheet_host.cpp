// The spooler's road to the common property sheet host, and PrinterProperties.
#include "property_sheet_host.h"

#include "dx/text.h"
#include "interface_dll.h"
#include "printer_handle.h"

namespace dx::spooler {

// The result is set to cancel before anything can fail, so a caller that gets an error code still
// reads a defined value.
LONG runCommonPropertySheet(HWND owner, PFNPROPSHEETUI sheets, LPARAM lParam, DWORD* result) {
    *result = CPSUI_CANCEL;
    HMODULE host = LoadLibraryW(u"compstui.dll");
    if (!host) return ERR_CPSUI_GETLASTERROR;
    auto run = reinterpret_cast<PFN_CommonPropertySheetUIW>(GetProcAddress(host, "CommonPropertySheetUIW"));
    const LONG answer = run ? run(owner, sheets, lParam, result) : ERR_CPSUI_GETLASTERROR;
    // The module may go only after run has returned, because the sheet's code runs inside it.
    FreeLibrary(host);
    return answer;
}

}  // namespace dx::spooler

using namespace dx::spooler;

namespace {

// The printer properties as the spooler shows them: its own sheet, titled
// with the printer's name and with an Apply button, into which the driver's
// DrvDevicePropertySheets adds its pages.
struct DeviceSheet {
    // The host is handed this function and the address of header, so the structure must stay in
    // place until the sheet closes. PrinterProperties keeps it on its stack for the whole run.
    PFNPROPSHEETUI driver = nullptr;
    DEVICEPROPERTYHEADER header{};
};

// The host calls this once for each stage of the sheet and finds the DeviceSheet in lParamInit,
// where the lParam given to runCommonPropertySheet arrives. A positive answer means done, -1
// failure.
LONG deviceSheet(PPROPSHEETUI_INFO info, LPARAM lParam) noexcept {
    if (info == nullptr || info->lParamInit == 0) return -1;
    auto* sheet = reinterpret_cast<DeviceSheet*>(info->lParamInit);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                     reinterpret_cast<LPARAM>(sheet->driver),
                                     reinterpret_cast<LPARAM>(&sheet->header)) != 0
                   ? 1
                   : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        if (header == nullptr) return -1;
        // PSUIHDRF_PROPTITLE lets the host add its word for properties to the name. The Apply
        // button is there because PSUIHDRF_NOAPPLYNOW is not set.
        header->Flags = PSUIHDRF_PROPTITLE;
        header->pTitle = sheet->header.pszPrinterName;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        if (lParam == 0) return -1;
        // Passes the result of the driver's pages up to the host, which reports it to its own
        // caller.
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
        return 1;
    case PROPSHEETUI_REASON_DESTROY: return 1;
    default: return -1;
    }
}

}  // namespace

// Handle, driver and sheet entry are looked up in turn, and the first one missing ends the call
// with FALSE. Since the function is noexcept, an exception that got past the catch would end the
// process.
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
        DeviceSheet sheet{sheets, DEVICEPROPERTYHEADER{sizeof(DEVICEPROPERTYHEADER), 0, hPrinter, name.data()}};
        // A handle that may not change the printer shows its settings read-only.
        if ((printer->access & PRINTER_ACCESS_ADMINISTER) == 0) sheet.header.Flags |= DPS_NOPERMISSION;
        DWORD result = 0;
        // The result is not looked at: a negative answer from the host makes the call fail, not
        // what the user chose in the sheet.
        return runCommonPropertySheet(hWnd, deviceSheet, reinterpret_cast<LPARAM>(&sheet), &result) >= 0 ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

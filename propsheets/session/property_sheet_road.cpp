// The two cores and the road of one property-sheet call: the SheetSession,
// the printer's settings, the caller's DEVMODE merged into the working copy
// and, with a prompt, the pages of the HostObject, the add-on modules and
// the UI control core.
#include "propsheets/property_sheets.h"

#include <settings/ui_func_table.h>
#include <settings/merge.h>
#include <settings/printer_settings.h>
#include <settings/devmode_identity.h>
#include <dx/text.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/memory.h>
#include <win/sysinfo.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace ps {
namespace {

constexpr WORD kInfoHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr ULONG_PTR kSheetIcon = 64082;  // an icon of the common property sheet host's own set
constexpr int kCreatePropertySheetEntry = 10;
constexpr DWORD kPublicSize = sizeof(DEVMODEW);
constexpr DWORD kIdentityEnd = offsetof(DEVMODEW, dmFields);  // name, versions and sizes

WORD devmodeWord(const void* dm, std::size_t offset) {
    WORD v;
    std::memcpy(&v, static_cast<const BYTE*>(dm) + offset, sizeof v);
    return v;
}

DWORD devmodeTotal(const void* dm) {
    return DWORD(devmodeWord(dm, offsetof(DEVMODEW, dmSize))) + devmodeWord(dm, offsetof(DEVMODEW, dmDriverExtra));
}

// The input copy: the printer copy with the caller's DEVMODE laid over it. A
// DEVMODE of this driver and printer replaces the DEVMODE part whole, its
// private header then taking the layout of this HostObject; any other gives
// its public fields only, under the printer copy's identity.
void layInput(const ds::HostObject& host, SheetSession& s, const DEVMODEW* in) {
    BYTE* input = s.pInputCopy;
    const DWORD total = devmodeTotal(in);
    if (dsIsSameDevmode(reinterpret_cast<const BYTE*>(in), input) && total <= host.iPrinterBlockOffset) {
        std::memcpy(input, in, total);
        ds::setLayoutFields(host, ds::hostView(host, input));
        return;
    }
    const DWORD size = std::min<DWORD>(devmodeWord(in, offsetof(DEVMODEW, dmSize)), kPublicSize);
    std::memcpy(input, in, size);
    std::memcpy(input, s.pPrinterCopy, kIdentityEnd);
    piPublicToPrivate(&host, input);
}

void fillFixedPart(const ds::HostObject& host, SheetSession& s, LPCWSTR printerName, DEVMODEW* pdmOut, DWORD cbOut,
                   DWORD fMode) {
    s.pHostObject = &host;
    const std::u16string_view name = dx::wideView(printerName);
    const std::size_t n = std::min<std::size_t>(name.size(), kSheetNameChars - 1);
    std::memcpy(s.szPrinterName, name.data(), n * sizeof(WCHAR));
    s.szPrinterName[n] = 0;
    s.iDevmodeSize = host.iPrinterBlockOffset;
    s.iSettingsSize = host.iSettingsSize;
    s.iSystemBlockOffset = host.iSystemBlockOffset;
    piCopyDefaultSettings(&host, s.pDefaultsCopy);
    s.fMode = static_cast<WORD>(fMode);
    s.fLoadedFromPrinter = 1;
    s.pdmOut = pdmOut;
    s.cbOut = cbOut;
}

// A sheet that opens on the model's defaults because the printer's stored
// settings were refused says so, in one line of debug text: the user sees
// the defaults and would otherwise not know that the stored ones were lost.
void tellRefused(const ds::RefusedSettings& refused, const WCHAR* printerName) {
    if (!refused.any()) return;
    const char* what = refused.printerArea && refused.devmode ? "the printer data \"PrinterData\" and the default DEVMODE"
                       : refused.printerArea                  ? "the printer data \"PrinterData\""
                                                              : "the default DEVMODE";
    const std::string line = std::string("DORVAXU: ") + what + " of '" + dx::utf16ToUtf8(dx::wideView(printerName)) +
                             "' did not pass the checks; the sheet opens on the model's defaults\n";
    OutputDebugStringW(dx::utf8ToUtf16(line).c_str());
}

// The printer copy as piReadPrinterSettings reads it; a sheet that will be
// shown tells what was refused.
void readPrinterCopy(const ds::HostObject& host, SheetSession& s, HANDLE printer, DWORD fMode) {
    ds::RefusedSettings refused;
    ds::loadPrinterSettings(&host, printer, s.pPrinterCopy, refused);
    if (fMode & DM_PROMPT) tellRefused(refused, s.szPrinterName);
}

void buildWorkingCopy(const ds::HostObject& host, SheetSession& s, HANDLE printer, const DEVMODEW* pdmIn, DWORD fMode) {
    readPrinterCopy(host, s, printer, fMode);
    std::memcpy(s.pInputCopy, s.pPrinterCopy, host.iSettingsSize);
    s.pdmIn = pdmIn;
    if (pdmIn != nullptr) layInput(host, s, pdmIn);
    std::memcpy(s.pWorkingCopy, s.pPrinterCopy, host.iSettingsSize);
    if ((fMode & DM_IN_BUFFER) && pdmIn != nullptr) piMergeDevmode(&host, s.pWorkingCopy, s.pInputCopy);
    piPublicToPrivate(&host, s.pWorkingCopy);
    s.pWorking = s.pWorkingCopy;
    s.fReady = 1;
}

// The HostObject's add-pages hook, then every add-on module's, in
// ModuleEntry order; a module that did not load is skipped.
void addModulePages(const ds::HostObject& host, SheetSession& s) {
    if (host.pfnAddPagesHook != nullptr)
        reinterpret_cast<AddPagesHookFn>(host.pfnAddPagesHook)(&host, &s, s.pWorkingCopy);
    for (const ds::ModuleEntry& m : ds::hostModules(host))
        if (void* entry = ds::moduleEntry(m.pFuncTable, &ds::ModuleFuncTable::pfnAddPropertyPage))
            reinterpret_cast<ModuleAddPagesFn>(entry)(&host, &s, s.pWorkingCopy);
}

CreatePropertySheetFn createPropertySheet(const ds::HostObject& host) {
    const auto* table = static_cast<const ds::UIFuncTable*>(host.pUIFuncTable);
    return table ? reinterpret_cast<CreatePropertySheetFn>(table->slots[kCreatePropertySheetEntry]) : nullptr;
}

// With a prompt: the pages. The session lives on in the pages the core
// handed over; when the core has no sheet entry, or handed none, nothing
// will ever close it, so it ends here as cancelled.
SHORT prompt(const ds::HostObject& host, SheetSession& s, const SheetCall& c) {
    piInitSheetSession(&s, &host, c.parent, c.printer, c.hComPropSheet, c.pfnComPropSheet, c.lParam, c.fDeviceSheet,
                       c.fNoPermission, c.iSheetVariant);
    s.pWorking = s.pWorkingCopy;
    s.pDefaults = s.pDefaultsCopy;
    s.iDevmodeSize = host.iPrinterBlockOffset;
    s.iSystemBlockOffset = host.iSystemBlockOffset;
    const CreatePropertySheetFn create = createPropertySheet(host);
    if (create == nullptr) {
        freeSheetSession(&s);
        return 2;
    }
    addModulePages(host, s);
    s.iSheetResult = create(static_cast<const ds::DriverServicesTable*>(host.pServicesTable), &s);
    if (c.pfnComPropSheet == nullptr) return piCloseSheet(&s, nullptr, 1);
    if (s.iSheetResult != 0) return 1;
    freeSheetSession(&s);
    return 2;
}

// A document sheet writes pdmOut only when it holds the whole DEVMODE part.
bool outputFits(const ds::HostObject& host, const DEVMODEW* pdmOut, DWORD cbOut, DWORD fMode) {
    const bool writes = (fMode & (DM_UPDATE | DM_COPY | DM_USER_DEFAULT)) != 0;
    return pdmOut == nullptr || !writes || cbOut >= host.iPrinterBlockOffset;
}

LONG infoHeader(const ds::HostObject& host, LPWSTR printerName, LPARAM lParam) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    if (header == nullptr) return -1;
    header->Flags = kInfoHeaderFlags;
    header->pTitle = printerName;
    header->hInst = host.hDriverModule;
    header->IconID = kSheetIcon;
    return 1;
}

LONG setResult(PROPSHEETUI_INFO& info, LPARAM lParam) {
    const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
    if (result == nullptr) return -1;
    info.Result = static_cast<ULONG_PTR>(result->Result);
    return 1;
}

}  // namespace

SHORT runSheet(const ds::HostObject* host, const SheetCall& c, BYTE* owned) {
    if (host == nullptr || c.fMode == 0) {
        if (owned != nullptr) GlobalFree(owned);
        return host ? static_cast<SHORT>(host->iPrinterBlockOffset) : SHORT{-1};
    }
    if (!outputFits(*host, c.pdmOut, c.cbOut, c.fMode)) {
        if (owned != nullptr) GlobalFree(owned);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    SheetSession* s = newSheetSession(*host);
    if (s == nullptr) {
        if (owned != nullptr) GlobalFree(owned);
        return -5;
    }
    s->pOwnedSettings = owned;
    fillFixedPart(*host, *s, c.printerName, c.pdmOut, c.cbOut, c.fMode);
    buildWorkingCopy(*host, *s, c.printer, c.pdmIn, c.fMode);
    if ((c.fMode & DM_PROMPT) == 0) return piFinishSheetSession(s, 1, 1);
    return prompt(*host, *s, c);
}

}  // namespace ps

extern "C" SHORT piRunPropertySheet(const ds::HostObject* host, HWND parent, HANDLE printer, LPCWSTR printerName,
                                    DEVMODEW* pdmOut, DWORD cbOut, const DEVMODEW* pdmIn, DWORD fMode,
                                    HANDLE hComPropSheet, PFNCOMPROPSHEET pfnComPropSheet, LPARAM lParam,
                                    LONG fDeviceSheet, LONG fNoPermission, LONG iSheetVariant) noexcept {
    const ps::SheetCall call{parent, printer, printerName, pdmOut, cbOut, pdmIn, fMode, hComPropSheet, pfnComPropSheet,
                             lParam, fDeviceSheet, fNoPermission, iSheetVariant};
    return ps::runSheet(host, call, nullptr);
}

extern "C" LONG piDocumentPropertySheets(const ds::HostObject* host, PROPSHEETUI_INFO* info, LPARAM lParam) noexcept {
    if (host == nullptr) return -1;
    if (info == nullptr) {
        auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
        if (h == nullptr) return -1;
        if (h->fMode == 0 || h->pdmOut == nullptr) {
            h->cbOut = host->iPrinterBlockOffset;
            return static_cast<LONG>(host->iPrinterBlockOffset);
        }
        // Without the common property sheet host no page is ever shown.
        return piRunPropertySheet(host, nullptr, h->hPrinter, h->pszPrinterName, h->pdmOut, h->cbOut, h->pdmIn,
                                  h->fMode & ~DM_PROMPT, nullptr, nullptr, lParam, 0, (h->fMode & DM_NOPERMISSION) ? 1 : 0, 0);
    }
    auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    if (h == nullptr) return -1;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return piRunPropertySheet(host, nullptr, h->hPrinter, h->pszPrinterName, h->pdmOut, h->cbOut, h->pdmIn, h->fMode,
                                  info->hComPropSheet, info->pfnComPropSheet, lParam, 0,
                                  (h->fMode & DM_NOPERMISSION) ? 1 : 0, 0);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return ps::infoHeader(*host, h->pszPrinterName, lParam);
    case PROPSHEETUI_REASON_DESTROY: return 1;  // the session ends with its last page
    case PROPSHEETUI_REASON_SET_RESULT: return ps::setResult(*info, lParam);
    default: return -1;
    }
}

extern "C" LONG piDevicePropertySheets(const ds::HostObject* host, PROPSHEETUI_INFO* info, LPARAM lParam) noexcept {
    if (host == nullptr || info == nullptr) return -1;
    auto* h = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    if (h == nullptr) return -1;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        // The buffer is both input and output of the session, which frees it.
        auto* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, host->iSettingsSize));
        if (buffer == nullptr) return -1;
        dsLoadPrinterSettings(host, h->hPrinter, buffer);
        auto* dm = reinterpret_cast<DEVMODEW*>(buffer);
        const ps::SheetCall call{nullptr, h->hPrinter, h->pszPrinterName, dm, host->iSettingsSize, dm,
                                 DM_PROMPT | DM_USER_DEFAULT, info->hComPropSheet, info->pfnComPropSheet, lParam, 1,
                                 (h->Flags & DPS_NOPERMISSION) ? 1 : 0, 0};
        return ps::runSheet(host, call, buffer);
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return ps::infoHeader(*host, h->pszPrinterName, lParam);
    case PROPSHEETUI_REASON_DESTROY: return 1;
    case PROPSHEETUI_REASON_SET_RESULT: return ps::setResult(*info, lParam);
    default: return -1;
    }
}

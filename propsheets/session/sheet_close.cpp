// How a SheetSession ends: the close entry the UI control core calls when a
// page confirms (not final) and when the last page goes (final), the copy to
// the caller's DEVMODE and the save to printer data.
#include "propsheets/property_sheets.h"

#include <settings/job_secrets.h>
#include <settings/printer_settings.h>
#include <win/devmode.h>
#include <win/sysinfo.h>

#include <cstring>

namespace ps {
namespace {

constexpr DWORD kDirectoryUpdate = 2;  // DSPRINT_UPDATE

struct PrinterInfo7 {
    LPWSTR pszObjectGUID;
    DWORD dwAction;
};

// A printing-defaults sheet's output becomes the printer's default DEVMODE:
// it carries no account number or PIN.
bool copyOut(const SheetSession& s) {
    if (s.pdmOut == nullptr) return true;
    if (s.cbOut < s.iDevmodeSize) return false;
    std::memcpy(s.pdmOut, s.pWorkingCopy, s.iDevmodeSize);
    if (s.fMode & DM_USER_DEFAULT) ds::clearJobSecrets(reinterpret_cast<BYTE*>(s.pdmOut), s.iDevmodeSize);
    return true;
}

// The printer area (the PrinterSettingsBlock with every add-on printer
// block) as one group of printer data, then the printer's published
// directory object refreshed.
bool storePrinterArea(const SheetSession& s) {
    const ds::HostObject& host = *s.pHostObject;
    const auto write = reinterpret_cast<ds::WritePrinterSettingsFn>(host.pfnWritePrinterSettings);
    if (write == nullptr || !write(s.hPrinter, s.pWorkingCopy + host.iPrinterBlockOffset, ds::printerAreaSize(host)))
        return false;
    PrinterInfo7 info{nullptr, kDirectoryUpdate};
    if (!SetPrinterW(s.hPrinter, 7, reinterpret_cast<LPBYTE>(&info), 0))
        OutputDebugStringW(u"DORVAXU: the printer's directory object was not updated\n");
    return true;
}

}  // namespace
}  // namespace ps

extern "C" BOOL piSavePrinterSettings(ps::SheetSession* s) noexcept {
    if (s == nullptr || s->pHostObject == nullptr) return FALSE;
    piPrivateToPublic(s->pHostObject, s->pWorkingCopy);
    if (!ps::copyOut(*s)) return FALSE;
    return !s->fDeviceSheet || ps::storePrinterArea(*s);
}

extern "C" LONG piApplySheet(void* session) noexcept {
    auto* s = static_cast<ps::SheetSession*>(session);
    if (s == nullptr || s->pHostObject == nullptr) return 0;
    piPrivateToPublic(s->pHostObject, s->pWorkingCopy);
    piSavePrinterSettings(s);
    return 1;
}

extern "C" SHORT piFinishSheetSession(ps::SheetSession* s, LONG free, LONG copyOut) noexcept {
    if (s == nullptr) return -5;
    SHORT result = 1;
    if (s->fReady == 0) {
        result = -1;
    } else if ((s->fMode & DM_PROMPT) && s->iSheetResult == 0) {
        result = 2;  // cancelled, or confirmed without a change: nothing is written
        s->pWorking = s->pWorkingCopy;
    } else {
        if (s->fLoadedFromPrinter && (s->fMode & DM_USER_DEFAULT) && !piSavePrinterSettings(s)) result = -1;
        if (result == 1 && (s->fMode & (DM_UPDATE | DM_COPY)) && copyOut == 1 && !ps::copyOut(*s)) result = -1;
    }
    if (free == 1) ps::freeSheetSession(s);
    return result;
}

extern "C" SHORT piCloseSheet(ps::SheetSession* s, BYTE*, LONG final) noexcept {
    if (s == nullptr || s->pHostObject == nullptr) return -5;
    const ds::HostObject& host = *s->pHostObject;
    if (host.pfnClosePagesHook != nullptr)
        reinterpret_cast<ps::ClosePagesHookFn>(host.pfnClosePagesHook)(&host, s, s->pWorkingCopy, final);
    for (const ds::ModuleEntry& m : ds::hostModules(host))
        if (void* entry = ds::moduleEntry(m.pFuncTable, &ds::ModuleFuncTable::pfnSheetEnd))
            reinterpret_cast<ps::ModuleSheetEndFn>(entry)(&host, s, s->pWorkingCopy, final);
    piPrivateToPublic(&host, s->pWorkingCopy);
    return piFinishSheetSession(s, final, final ? 0 : 1);
}

extern "C" LONG piDispatchItemEvent(UINT_PTR window, ps::ItemEvent* event, ps::SheetSession* s) noexcept {
    if (s == nullptr || s->pHostObject == nullptr || event == nullptr) return 0;
    const ds::HostObject& host = *s->pHostObject;
    using UiCommandFn = LONG (*)(HWND, void*, const ds::HostObject*, BYTE*) noexcept;
    const auto command = reinterpret_cast<UiCommandFn>(host.pfnUiCommand);
    return command ? command(reinterpret_cast<HWND>(window), event, &host, event->current) : 0;
}

// compstui.dll: the common property sheet host. It asks the driver's
// property-sheet function for its sheet's header, lets it hand its pages in
// through the host's callback, shows them in one property sheet and tells
// the driver when the pages report a result and when the sheet ends.
#include "dx/handles.h"
#include "dx/module.h"
#include "win/compstui.h"
#include "win/errors.h"
#include "win/prsht.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct SheetHost : dx::KernelObject {
    SheetHost() : KernelObject(dx::HandleKind::Other) {}
    PFNPROPSHEETUI driver = nullptr;
    PROPSHEETUI_INFO info{};
    std::vector<HPROPSHEETPAGE> pages;
};

std::shared_ptr<SheetHost> hostOf(HANDLE handle) {
    auto object = dx::handleLookup(handle);
    return object ? std::dynamic_pointer_cast<SheetHost>(object) : nullptr;
}

// A page handle the window system made: an open handle of its own kind that
// is not a host.
bool isPage(HANDLE page) {
    auto object = dx::handleLookup(page);
    return object && object->kind() == dx::HandleKind::Other && !std::dynamic_pointer_cast<SheetHost>(object);
}

LONG callDriver(SheetHost& host, WORD reason, LPARAM lParam) {
    host.info.Reason = reason;
    return host.driver(&host.info, lParam);
}

LONG_PTR addPage(SheetHost& host, LPARAM page) {
    auto handle = reinterpret_cast<HPROPSHEETPAGE>(page);
    if (handle == nullptr || !isPage(handle) || host.pages.size() >= MAXPROPPAGES) return 0;
    host.pages.push_back(handle);
    return page;
}

// The result a page reports comes back to the driver as SET_RESULT.
LONG_PTR setResult(SheetHost& host, LPARAM added, LPARAM result) {
    SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(added), result};
    return callDriver(host, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
}

LONG_PTR hostCallback(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) noexcept {
    try {
        auto host = hostOf(handle);
        if (!host) return 0;
        switch (function) {
        case CPSFUNC_ADD_HPROPSHEETPAGE: return addPage(*host, lParam1);
        case CPSFUNC_SET_RESULT: return setResult(*host, lParam1, lParam2);
        default: return 0;
        }
    } catch (...) {
        return 0;
    }
}

INT_PTR showPages(SheetHost& host, HWND owner, const PROPSHEETUI_INFO_HEADER& header) {
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_DEFAULT;
    if (header.Flags & PSUIHDRF_NOAPPLYNOW) sheet.dwFlags |= PSH_NOAPPLYNOW;
    if (header.Flags & PSUIHDRF_PROPTITLE) sheet.dwFlags |= PSH_PROPTITLE;
    sheet.hwndParent = header.hWndParent ? header.hWndParent : owner;
    sheet.hInstance = header.hInst;
    sheet.pszCaption = header.pTitle;
    sheet.nPages = static_cast<UINT>(host.pages.size());
    sheet.phpage = host.pages.data();
    return PropertySheetW(&sheet);
}

LONG run(HWND owner, PFNPROPSHEETUI driver, LPARAM lParam, LPDWORD pResult) {
    auto host = std::make_shared<SheetHost>();
    HANDLE handle = dx::handleInsert(host);
    if (!handle) return ERR_CPSUI_GETLASTERROR;
    host->driver = driver;
    host->info = PROPSHEETUI_INFO{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, PSUIINFO_UNICODE, 0, handle,
                                  hostCallback, lParam, 0, CPSUI_CANCEL};
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = owner;
    LONG answer = ERR_CPSUI_GETLASTERROR;
    if (callDriver(*host, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) > 0 &&
        callDriver(*host, PROPSHEETUI_REASON_INIT, 0) > 0) {
        if (host->pages.empty()) {
            answer = ERR_CPSUI_NO_PROPSHEETPAGE;
        } else {
            const INT_PTR shown = showPages(*host, owner, header);  // the sheet destroys its pages
            host->pages.clear();
            answer = shown < 0 ? ERR_CPSUI_GETLASTERROR : static_cast<LONG>(shown);
        }
    }
    callDriver(*host, PROPSHEETUI_REASON_DESTROY, 0);
    for (HPROPSHEETPAGE page : host->pages) DestroyPropertySheetPage(page);
    if (pResult) *pResult = static_cast<DWORD>(host->info.Result);
    dx::handleRemove(handle);
    return answer;
}

LONG commonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) noexcept {
    if (pResult) *pResult = CPSUI_CANCEL;
    if (pfnPropSheetUI == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    try {
        return run(hWndOwner, pfnPropSheetUI, lParam, pResult);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERR_CPSUI_GETLASTERROR;
    }
}

const dx::ModuleExport kExports[] = {
    {"CommonPropertySheetUIW", 0, reinterpret_cast<void*>(&commonPropertySheetUIW)},
};

}  // namespace

DX_MODULE("compstui.dll", nullptr, nullptr, kExports);

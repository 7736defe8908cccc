// The page procedure of every added page. The core builds the page's
// controls and keeps a link on the page window; everything the page hears
// from WM_INITDIALOG up to WM_DESTROY goes to the module's own procedure,
// which answers it. Messages before WM_INITDIALOG (WM_SETFONT) find no link
// and never reach the module.
#include "controls/add_on_pages.h"
#include "controls/dialog_templates.h"
#include "controls/sheet_construction.h"
#include "controls/sheet_services.h"

#include <win/memory.h>
#include <win/prsht.h>
#include <win/user.h>

namespace uic {
namespace {

AddOnPageLink* linkOf(HWND page) {
    return static_cast<AddOnPageLink*>(GetPropW(page, reinterpret_cast<LPCWSTR>(kAddOnPageProperty)));
}

// Slot 65 of the record's services for its SheetSession.
const ds::HostObject* recordHost(const PageRecord& record) {
    PageData probe{};
    probe.services = record.services;
    probe.session = record.session;
    return hostObject(&probe);
}

INT_PTR initPage(HWND page, WPARAM wParam, PROPSHEETPAGEW* creation) {
    auto* record = creation ? reinterpret_cast<const PageRecord*>(creation->lParam) : nullptr;
    if (record == nullptr || record->moduleProc == nullptr) return FALSE;
    auto* link = static_cast<AddOnPageLink*>(AddOnAllocation().link(sizeof(AddOnPageLink)));
    if (link == nullptr) return FALSE;
    const PageDescription* description = recordDescription(*record);
    if (description)
        CreateTemplateControls(page, MAKEINTRESOURCEW(static_cast<WORD>(description->templateId)),
                               record->resourceInstance, nullptr, description);
    if (!SetPropW(page, reinterpret_cast<LPCWSTR>(kAddOnPageProperty), link)) {
        GlobalFree(link);
        return FALSE;
    }
    link->pageRecord = record;
    link->rtl = CreateRtlState(record->services, record->session);
    link->hostObject = recordHost(*record);
    // The module reads its HostObject through the creation record while it
    // initialises. The record is the sheet's own copy, which the page's
    // callback reads again when the page is released: it gets its own
    // parameter back afterwards.
    const LPARAM own = creation->lParam;
    creation->lParam = reinterpret_cast<LPARAM>(&link->hostObject);
    const INT_PTR result = record->moduleProc(page, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(creation));
    creation->lParam = own;
    return result;
}

INT_PTR destroyPage(HWND page, AddOnPageLink* link, WPARAM wParam, LPARAM lParam) {
    DLGPROC own = link->pageRecord ? link->pageRecord->moduleProc : nullptr;
    const INT_PTR result = own ? own(page, WM_DESTROY, wParam, lParam) : FALSE;
    DestroyRtlState(link->rtl);
    DestroyThemeWrapper(link->theme);
    RemovePropW(page, reinterpret_cast<LPCWSTR>(kAddOnPageProperty));
    GlobalFree(link);
    return result;
}

}  // namespace
}  // namespace uic

extern "C" INT_PTR CALLBACK uiAddOnPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace uic;
    if (message == WM_INITDIALOG) return initPage(page, wParam, reinterpret_cast<PROPSHEETPAGEW*>(lParam));
    AddOnPageLink* link = linkOf(page);
    if (link == nullptr) return FALSE;
    if (message == WM_DESTROY) return destroyPage(page, link, wParam, lParam);
    DLGPROC own = link->pageRecord ? link->pageRecord->moduleProc : nullptr;
    return own ? own(page, message, wParam, lParam) : FALSE;
}

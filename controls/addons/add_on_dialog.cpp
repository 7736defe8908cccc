// A module's modal dialog inside a sheet: the sheet's PageData stays locked
// while the dialog runs, the core builds the dialog's controls and keeps a
// link on the dialog window, and every message from WM_INITDIALOG to
// WM_DESTROY goes to the module's procedure. The dialog window and its
// controls come from the same instance's template, so a module that brings
// a template of its own gets that template's controls.
#include "controls/add_on_pages.h"
#include "controls/dialog_templates.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"

#include <win/memory.h>
#include <win/user.h>

namespace uic {
namespace {

// Null until initDialog has set the property and again once destroyDialog has removed it.
AddOnDialogLink* linkOf(HWND dialog) {
    return static_cast<AddOnDialogLink*>(GetPropW(dialog, reinterpret_cast<LPCWSTR>(kAddOnDialogProperty)));
}

// The sheet's PageData, locked while this lives.
class LockedPageData {
public:
    // GlobalLock needs the handle, which GlobalHandle finds from the pointer. Without a sheet both
    // members stay null and the destructor does nothing.
    explicit LockedPageData(HWND window) noexcept : data_(window ? sheetPageData(window) : nullptr) {
        memory_ = data_ ? GlobalHandle(data_) : nullptr;
        if (memory_) GlobalLock(memory_);
    }
    ~LockedPageData() {
        if (memory_) GlobalUnlock(memory_);
    }
    // A copy would unlock a second time for a single lock.
    LockedPageData(const LockedPageData&) = delete;
    LockedPageData& operator=(const LockedPageData&) = delete;
    PageData* get() const { return data_; }

private:
    PageData* data_;
    HGLOBAL memory_ = nullptr;
};

INT_PTR initDialog(HWND dialog, WPARAM wParam, const AddOnDialogStart* start) {
    if (start == nullptr || start->dialogProc == nullptr || start->pageDescription == nullptr) return FALSE;
    // The owner of a dialog is a top-level window, so this finds the sheet's frame even if the
    // caller named a control inside it. The lock taken here nests in the one uiRunAddOnDialog
    // holds.
    LockedPageData sheet(GetWindow(dialog, GW_OWNER));
    PageData* d = sheet.get();
    if (d == nullptr) return FALSE;
    auto* link = static_cast<AddOnDialogLink*>(AddOnAllocation().link(sizeof(AddOnDialogLink)));
    if (link == nullptr) return FALSE;
    const PageDescription* description = start->pageDescription;
    // The controls are made before the property is set, so messages sent meanwhile find no link,
    // and the module finds its controls in place at WM_INITDIALOG.
    CreateTemplateControls(dialog, MAKEINTRESOURCEW(static_cast<WORD>(description->templateId)), start->instance, d,
                           description);
    // Without the property no WM_DESTROY could find the link, so it is freed here.
    if (!SetPropW(dialog, reinterpret_cast<LPCWSTR>(kAddOnDialogProperty), link)) {
        GlobalFree(link);
        return FALSE;
    }
    link->dialogProc = start->dialogProc;
    link->pageDescription = description;
    link->rtl = CreateRtlState(d->services, d->session);
    link->hostObject = hostObject(d);
    // The module gets the address of the link's hostObject field, not the host object itself, so
    // the field is filled first.
    return link->dialogProc(dialog, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(&link->hostObject));
}

// The module runs first, while link, theme and RtlState still exist. The property goes before the
// memory, so no lookup returns a freed link.
INT_PTR destroyDialog(HWND dialog, AddOnDialogLink* link, WPARAM wParam, LPARAM lParam) {
    const INT_PTR result = link->dialogProc ? link->dialogProc(dialog, WM_DESTROY, wParam, lParam) : FALSE;
    DestroyRtlState(link->rtl);
    DestroyThemeWrapper(link->theme);
    RemovePropW(dialog, reinterpret_cast<LPCWSTR>(kAddOnDialogProperty));
    GlobalFree(link);
    return result;
}

}  // namespace

// WM_INITDIALOG is split off because its lParam carries the start record and no link exists yet.
INT_PTR CALLBACK addOnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return initDialog(dialog, wParam, reinterpret_cast<const AddOnDialogStart*>(lParam));
    AddOnDialogLink* link = linkOf(dialog);
    if (link == nullptr) return FALSE;
    if (message == WM_DESTROY) return destroyDialog(dialog, link, wParam, lParam);
    return link->dialogProc ? link->dialogProc(dialog, message, wParam, lParam) : FALSE;
}

}  // namespace uic

// Answers 0 without a sheet or a start record, -1 when the template cannot be loaded, and
// otherwise what the dialog ended with.
extern "C" AddOnWord uiRunAddOnDialog(AddOnWord, AddOnWord instance, AddOnWord dialogTemplate, AddOnWord owner,
                                      AddOnWord dialogProc, AddOnWord pageDescription) noexcept {
    using namespace uic;
    HWND ownerWindow = reinterpret_cast<HWND>(owner);
    LockedPageData sheet(ownerWindow);
    if (sheet.get() == nullptr) return 0;
    auto* start = static_cast<AddOnDialogStart*>(AddOnAllocation().start(sizeof(AddOnDialogStart)));
    if (start == nullptr) return 0;
    auto* module = reinterpret_cast<HINSTANCE>(instance);
    start->dialogProc = reinterpret_cast<DLGPROC>(dialogProc);
    start->pageDescription = reinterpret_cast<const PageDescription*>(pageDescription);
    start->instance = module;
    TemplateCopy copy;
    LoadTemplateCopy(&copy, module, reinterpret_cast<LPCWSTR>(dialogTemplate), 0);
    const INT_PTR result = copy.dialogTemplate ? DialogBoxIndirectParamW(module, copy.dialogTemplate, ownerWindow,
                                                                         &addOnDialogProc, reinterpret_cast<LPARAM>(start))
                                               : -1;
    // initDialog reads the start record inside the modal call, so it can be freed only after that
    // call returns.
    PoolFree(start);
    FreeTemplateCopy(&copy);
    return static_cast<AddOnWord>(result);
}

// ADDONFIX.DLL: an add-on module that reaches the core only through the
// services table its HostObject carries, as the watermark module does.
#include "add_on_fixture.h"

#include <controls/item_records.h>
#include <dx/module.h>
#include <settings/host_object.h>
#include <settings/services_table.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/user.h>
#include <win/user_dialogs.h>

namespace addonfix {
namespace {

using Word = UINT_PTR;
using ds::ServicesSlot;
using uic::AddedPageList;
using uic::PageDescription;

// Set by entryPoint on process attach; the calls below pass it as both the code module and the
// resource module.
HINSTANCE self = nullptr;
// Shared by both dialog procedures and cleared only by addOnFixtureAddPages, so a dialog run on
// its own adds to what is already there.
Log log{};
constexpr char16_t kPartProperty[] = u"ADDONFIX_PART";

const ds::HostObject* hostOf(const void* h) { return static_cast<const ds::HostObject*>(h); }

// Puts the host in front of the given arguments and calls the slot's function; a null host, table
// or slot gives 0, just as a function returning 0 would.
template <class... Args>
Word call(const ds::HostObject* host, ServicesSlot slot, Args... args) {
    const auto* services = host ? static_cast<const ds::DriverServicesTable*>(host->pServicesTable) : nullptr;
    void* fn = services ? services->at(slot) : nullptr;
    // The function's signature is deduced from the arguments, so callers pass word-sized values,
    // through w() or Word{}, to fit the slot.
    return fn ? reinterpret_cast<Word (*)(const ds::HostObject*, Args...)>(fn)(host, args...) : 0;
}

Word w(const void* p) { return reinterpret_cast<Word>(p); }

// Kept from WM_INITDIALOG because later messages carry no creation record to read the host from.
const ds::HostObject* pageHost = nullptr;

INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages past the first 512 are still handled but no longer noted, which keeps the index
    // inside the array.
    if (log.messages < kMessageLog) log.message[log.messages++] = message;
    switch (message) {
    case WM_INITDIALOG: {
        const auto* creation = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        // The page's lParam is the address of a record whose first pointer is the host, hence the
        // double indirection.
        const auto* host = creation ? *reinterpret_cast<const ds::HostObject* const*>(creation->lParam) : nullptr;
        log.controlsAtInit = GetDlgItem(page, kStampBox) != nullptr;
        log.hostAtInit = host;
        pageHost = host;
        log.part = reinterpret_cast<void*>(
            call(host, ServicesSlot::piCreateAddOnPage, w(page), Word{kPartSize}, w(self), w(self)));
        SetPropW(page, kPartProperty, log.part);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kStampBox && HIWORD(wParam) == BN_CLICKED) {
            auto* settings = reinterpret_cast<BYTE*>(call(pageHost, ServicesSlot::piGetAddOnSettings, w(log.part)));
            // Writes exactly 1 or 0 into byte 40 of the settings block, and nothing when the host
            // returns no block.
            if (settings) settings[kStampOffset] = IsDlgButtonChecked(page, kStampBox) == BST_CHECKED ? 1 : 0;
        }
        return TRUE;
    case WM_DESTROY:
        ++log.destroys;
        // Read before piDestroyAddOn runs, so the log shows the link as the module found it.
        log.linkAtDestroy = GetPropW(page, u"QX_UI_ADDONPAGEPS");
        call(pageHost, ServicesSlot::piDestroyAddOn, w(RemovePropW(page, kPartProperty)));
        return TRUE;
    default: return FALSE;
    }
}

const ds::HostObject* dialogHost = nullptr;

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        ++log.dialogs;
        // Here lParam itself is the record's address, one step shorter than on the page.
        dialogHost = lParam ? *reinterpret_cast<const ds::HostObject* const*>(lParam) : nullptr;
        log.dialogHost = dialogHost;
        log.ownControl = GetDlgItem(dialog, kOwnControl) != nullptr;
        log.programControl = GetDlgItem(dialog, kProgramControl) != nullptr;
        log.dialogPart = reinterpret_cast<void*>(
            call(dialogHost, ServicesSlot::piCreateAddOnDialog, w(dialog), Word{16}, w(self), w(self)));
        return TRUE;
    case WM_COMMAND:
        // OK ends with 77 rather than IDOK, so the result cannot be mistaken for the button's id;
        // Cancel ends with 0.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : 0);
        return TRUE;
    case WM_DESTROY:
        log.dialogLinkAtDestroy = GetPropW(dialog, u"QX_UI_ADDONDIALOGPS");
        call(dialogHost, ServicesSlot::piDestroyAddOn, w(log.dialogPart));
        return TRUE;
    default: return FALSE;
    }
}

// Fields not set here stay zero, so the description lists no items.
PageDescription pageDescription(LONG templateId) {
    PageDescription d{};
    d.templateId = templateId;
    d.helpContextId = -1;
    d.openCounter = -1;
    return d;
}

// Static because addedRecord stores a pointer into the description, which must outlive the call
// that adds the page.
PageDescription page = pageDescription(kPageTemplate);
PageDescription dialogs[] = {pageDescription(kDialogTemplate), pageDescription(kSharedTemplate),
                             pageDescription(999)};

Log* addOnFixtureLog() noexcept { return &log; }

// Starts a fresh log, then passes one page with keepsNumber 0 and no callback, settings or
// defaults.
UINT_PTR addOnFixtureAddPages(const void* host, void* session) noexcept {
    log = Log{};
    AddedPageList list{1, &page};
    return call(hostOf(host), ServicesSlot::piAddPages, w(session), w(&list), Word{0}, w(self), w(self),
                w(reinterpret_cast<const void*>(&pageProc)), Word{0}, Word{0}, Word{0});
}

LONG_PTR addOnFixtureRunDialog(const void* host, HWND owner, LONG templateId) noexcept {
    // An id without a description falls back to the 999 entry, while the call still passes the
    // requested id: 300 finds the second entry, 400 goes out with the third.
    const PageDescription* description = &dialogs[2];
    for (const PageDescription& d : dialogs)
        if (d.templateId == templateId) description = &d;
    const Word result = call(hostOf(host), ServicesSlot::piRunAddOnDialog, w(self), Word(static_cast<WORD>(templateId)),
                             w(owner), w(reinterpret_cast<const void*>(&dialogProc)), w(description));
    log.dialogResult = static_cast<LONG_PTR>(result);
    return log.dialogResult;
}

BOOL entryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

// The casts drop the signatures, so these functions must keep matching the header's pointer types.
const dx::ModuleExport kExports[] = {
    {"AddOnFixtureLog", 1, reinterpret_cast<void*>(&addOnFixtureLog)},
    {"AddOnFixtureAddPages", 2, reinterpret_cast<void*>(&addOnFixtureAddPages)},
    {"AddOnFixtureRunDialog", 3, reinterpret_cast<void*>(&addOnFixtureRunDialog)},
};

}  // namespace
}  // namespace addonfix

DX_MODULE("ADDONFIX.DLL", addonfix::entryPoint, "entryPoint", addonfix::kExports);

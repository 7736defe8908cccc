// Entry 10 of the tests' UI control core: two fixture pages made from
// in-memory templates, handed to the common property sheet host through
// slot 57, registering with the session (slots 85, 83) and closing it
// (slot 58) as the real core's pages do.
#include "uicore_test/fixture_pages.h"

#include "settings/services_table.h"
#include <win/compstui.h>
#include <win/devmode.h>
#include <win/prsht.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace uicore {
namespace {

using ds::ServicesSlot;

ds::test::UiCoreSheetRecord record{};
ds::test::UiCoreCloseHookFn closeHook = nullptr;

// The session and the services table a page works with.
struct PageContext {
    const ds::DriverServicesTable* services;
    void* session;
    int index;
};

template <class Fn>
Fn slot(const PageContext& c, ServicesSlot s) {
    return reinterpret_cast<Fn>(c.services->at(s));
}

using SessionValueFn = LONG (*)(void*) noexcept;
using SessionTextFn = LPCWSTR (*)(void*) noexcept;
using SessionSetFn = void (*)(void*, LONG) noexcept;
using SessionSettingsFn = BYTE* (*)(void*) noexcept;
using EndSheetFn = LONG (*)(void*, BYTE*, LONG) noexcept;
using ComPropSheetFn = LONG_PTR (*)(void*, HANDLE, UINT, LPARAM, LPARAM) noexcept;
using ComPropSheetHandleFn = HANDLE (*)(void*) noexcept;
using HostObjectFn = const ds::HostObject* (*)(void*) noexcept;
using SetCopiesFn = LONG (*)(const ds::HostObject*, BYTE*, const LONG*, LONG*) noexcept;

void copyText(WCHAR (&to)[ds::test::kUiCoreRecordChars], LPCWSTR from) {
    std::size_t n = 0;
    for (; from && from[n] && n + 1 < ds::test::kUiCoreRecordChars; ++n) to[n] = from[n];
    to[n] = 0;
}

// --- Templates, laid out as the resource compiler writes them.
void putWord(std::vector<BYTE>& out, WORD v) {
    out.push_back(static_cast<BYTE>(v & 0xff));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void putDword(std::vector<BYTE>& out, DWORD v) {
    putWord(out, static_cast<WORD>(v));
    putWord(out, static_cast<WORD>(v >> 16));
}
void putText(std::vector<BYTE>& out, const char16_t* text) {
    for (; *text; ++text) putWord(out, *text);
    putWord(out, 0);
}
void putItem(std::vector<BYTE>& out, DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
             const char16_t* title) {
    while (out.size() % 4) out.push_back(0);
    putDword(out, style | WS_CHILD | WS_VISIBLE);
    putDword(out, 0);
    for (short v : {x, y, cx, cy}) putWord(out, static_cast<WORD>(v));
    putWord(out, id);
    putWord(out, 0xffff);
    putWord(out, atom);
    putText(out, title);
    putWord(out, 0);
}

constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082;

std::vector<BYTE> pageTemplate(int index) {
    std::vector<BYTE> out;
    putDword(out, DS_SETFONT | WS_CHILD | WS_CAPTION);
    putDword(out, 0);
    putWord(out, index == 0 ? 3 : 2);
    for (short v : {short(0), short(0), short(212), short(120)}) putWord(out, static_cast<WORD>(v));
    putWord(out, 0);
    putWord(out, 0);
    putText(out, index == 0 ? u"Copies" : u"Printer");
    putWord(out, 8);
    putText(out, u"MS Shell Dlg");
    if (index == 0) {
        putItem(out, SS_LEFT, 8, 10, 60, 10, 1000, kStaticAtom, u"Copies:");
        putItem(out, ES_NUMBER | WS_BORDER | WS_TABSTOP, 70, 8, 40, 14, ds::test::kUiCoreCopiesEdit, kEditAtom, u"");
        putItem(out, BS_AUTOCHECKBOX | WS_TABSTOP, 8, 30, 120, 12, 1002, kButtonAtom, u"Collate");
    } else {
        putItem(out, SS_LEFT, 8, 10, 196, 10, 1000, kStaticAtom, u"");
        putItem(out, SS_LEFT, 8, 26, 196, 10, 1001, kStaticAtom, u"");
    }
    return out;
}

std::vector<BYTE> templates[2] = {pageTemplate(0), pageTemplate(1)};

LONG workingCopies(const PageContext& c) {
    BYTE* working = slot<SessionSettingsFn>(c, ServicesSlot::piGetWorkingSettings)(c.session);
    SHORT copies;
    std::memcpy(&copies, working + offsetof(DEVMODEW, dmCopies), sizeof copies);
    return copies;
}

void recordClose(LONG final, LONG answer) {
    if (record.closeCount < ds::test::kUiCoreMaxCloses) {
        record.closeFinal[record.closeCount] = final;
        record.closeAnswers[record.closeCount] = answer;
    }
    ++record.closeCount;
}

LONG endSheet(const PageContext& c, LONG final) {
    BYTE* working = slot<SessionSettingsFn>(c, ServicesSlot::piGetWorkingSettings)(c.session);
    if (closeHook) closeHook(c.session, final, 0);
    const LONG answer = slot<EndSheetFn>(c, ServicesSlot::piEndSheet)(c.session, working, final);
    if (closeHook) closeHook(c.session, final, 1);
    recordClose(final, answer);
    return answer;
}

// OK on the copies page: a changed count goes into the working copy, the
// session learns of the change and closes (not final); a document sheet
// then reports CPSUI_OK to the host.
void apply(const PageContext& c, HWND page) {
    BOOL read = FALSE;
    const LONG wanted = static_cast<LONG>(GetDlgItemInt(page, ds::test::kUiCoreCopiesEdit, &read, FALSE));
    if (!read || wanted == workingCopies(c)) return;
    const ds::HostObject* host = slot<HostObjectFn>(c, ServicesSlot::piGetHostObject)(c.session);
    BYTE* working = slot<SessionSettingsFn>(c, ServicesSlot::piGetWorkingSettings)(c.session);
    LONG stored = 0;
    slot<SetCopiesFn>(c, ServicesSlot::piSetCopies)(host, working, &wanted, &stored);
    slot<SessionSetFn>(c, ServicesSlot::piSetSheetResult)(c.session, 1);
    const LONG answer = endSheet(c, 0);
    if (answer == 1 && slot<SessionValueFn>(c, ServicesSlot::piIsDocumentSheet)(c.session)) {
        HANDLE host = slot<ComPropSheetHandleFn>(c, ServicesSlot::piGetComPropSheetHandle)(c.session);
        slot<ComPropSheetFn>(c, ServicesSlot::piCallComPropSheet)(c.session, host, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
    }
}

INT_PTR pageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    auto* c = reinterpret_cast<PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        c = reinterpret_cast<PageContext*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(c));
        slot<SessionSetFn>(*c, ServicesSlot::piAdjustBusyCount)(c->session, 1);
        slot<SessionSetFn>(*c, ServicesSlot::piSetSheetResult)(c->session, 0);
        if (c->index == 0) {
            SetDlgItemInt(page, ds::test::kUiCoreCopiesEdit, static_cast<UINT>(workingCopies(*c)), FALSE);
        } else {
            SetDlgItemTextW(page, 1000, slot<SessionTextFn>(*c, ServicesSlot::piGetPrinterName)(c->session));
            SetDlgItemTextW(page, 1001, slot<SessionTextFn>(*c, ServicesSlot::piGetSheetCaption)(c->session));
        }
        return TRUE;
    }
    case WM_NOTIFY:
        if (c && c->index == 0 && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
            apply(*c, page);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (!c) return FALSE;
        slot<SessionSetFn>(*c, ServicesSlot::piAdjustBusyCount)(c->session, 0);
        if (!slot<SessionValueFn>(*c, ServicesSlot::piIsBusy)(c->session)) endSheet(*c, 1);
        return FALSE;
    default: return FALSE;
    }
}

UINT pageCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
    if (message == PSPCB_RELEASE) {
        delete reinterpret_cast<PageContext*>(page->lParam);
        --record.liveContexts;
    }
    return 1;
}

void noteSheet(const PageContext& c) {
    record.readOnly = slot<SessionValueFn>(c, ServicesSlot::piIsReadOnly)(c.session);
    record.documentSheet = slot<SessionValueFn>(c, ServicesSlot::piIsDocumentSheet)(c.session);
    copyText(record.printerName, slot<SessionTextFn>(c, ServicesSlot::piGetPrinterName)(c.session));
    copyText(record.caption, slot<SessionTextFn>(c, ServicesSlot::piGetSheetCaption)(c.session));
    copyText(record.aboutCaption, slot<SessionTextFn>(c, ServicesSlot::piGetSheetCaption2)(c.session));
}

}  // namespace

LONG createPropertySheet(const ds::DriverServicesTable* services, void* session) noexcept {
    ++record.sheets;
    record.pagesHanded = 0;
    if (services == nullptr || session == nullptr) return 0;
    const PageContext base{services, session, 0};
    noteSheet(base);
    if (!slot<SessionValueFn>(base, ServicesSlot::piHasComPropSheet)(session)) return 0;
    HANDLE host = slot<ComPropSheetHandleFn>(base, ServicesSlot::piGetComPropSheetHandle)(session);
    for (int i = 0; i < 2; ++i) {
        auto* context = new (std::nothrow) PageContext{services, session, i};
        if (context == nullptr) break;
        ++record.liveContexts;
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        p.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK;
        p.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(templates[i].data());
        p.pfnDlgProc = pageProc;
        p.lParam = reinterpret_cast<LPARAM>(context);
        p.pfnCallback = pageCallback;
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&p);
        if (handle == nullptr) {
            delete context;
            --record.liveContexts;
            continue;
        }
        const LONG_PTR added = slot<ComPropSheetFn>(base, ServicesSlot::piCallComPropSheet)(
            session, host, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0);
        if (added == 0) {
            DestroyPropertySheetPage(handle);
            continue;
        }
        ++record.pagesHanded;
    }
    return record.pagesHanded > 0 ? 1 : 0;
}

ds::test::UiCoreSheetRecord* sheetRecord() noexcept { return &record; }

void resetRecord() noexcept {
    const LONG live = record.liveContexts;
    record = ds::test::UiCoreSheetRecord{};
    record.liveContexts = live;
    closeHook = nullptr;
}

void setCloseHook(ds::test::UiCoreCloseHookFn hook) noexcept { closeHook = hook; }

}  // namespace uicore

/*
 * Opens a modeless one-page property sheet whose page runs pageDialogProc on a record pointing
 * into the engine sheet's session, settings copies and services. The engine sheet must therefore
 * outlive this object. Messages are pumped by hand, once after opening and once after closing.
 */
#include "controlstest/real_sheet.h"

#include <controls/sheet_window.h>

#include <win/prsht.h>
#include <win/user.h>

namespace uic::test {

RealSheet::RealSheet(EngineSheet& engine, HINSTANCE resources, LONG templateId, std::vector<ItemDescription>& items) {
    description_.templateId = templateId;
    description_.helpContextId = -1;
    description_.openCounter = kNoSetting;
    description_.itemCount = static_cast<DWORD>(items.size());
    description_.items = items.data();
    record_.description = &description_.templateId;
    record_.moduleInstance = record_.resourceInstance = resources;
    record_.session = &engine.sheet().session();
    record_.working = engine.sheet().working().data();
    record_.defaults = engine.sheet().defaults().data();
    record_.services = &engine.sheet().services();

    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    p.hInstance = resources;
    p.pszTemplate = MAKEINTRESOURCEW(templateId);
    p.pfnDlgProc = &pageDialogProc;
    // The page procedure gets the record through this pointer, so record_ and description_ are
    // members and not locals.
    p.lParam = reinterpret_cast<LPARAM>(&record_);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&p);
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_MODELESS;
    h.hInstance = resources;
    h.pszCaption = u"Office printer";
    h.nPages = 1;
    h.phpage = &handle;
    sheet_ = reinterpret_cast<HWND>(PropertySheetW(&h));
    // A failed call may give 0 or -1, and this test catches both.
    if (!IsWindow(sheet_)) {
        sheet_ = nullptr;
        return;
    }
    pump();
    page_ = reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    data_ = sheetPageData(page_);
    SetActiveWindow(sheet_);
}

RealSheet::~RealSheet() { close(); }

void RealSheet::close() {
    if (sheet_) DestroyWindow(sheet_);
    // Cleared before pumping, so pump no longer asks the destroyed sheet; a second close only
    // pumps.
    sheet_ = page_ = nullptr;
    data_ = nullptr;
    pump();
}

void RealSheet::pump() const {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // Nonzero means the sheet has already handled the message, and dispatching it again would
        // process it twice.
        if (sheet_ && IsWindow(sheet_) && SendMessageW(sheet_, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&m)))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

}  // namespace uic::test

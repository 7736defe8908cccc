// The model pages' first procedure: a model page titles itself and builds
// its template's controls, and answers every notification as accepted. The
// items' own work on these pages comes with the sheet window's page
// procedures; added pages run uiAddOnPageProc (controls/add_on_pages.h).
#include "controls/dialog_templates.h"
#include "controls/page_data.h"
#include "controls/pool.h"
#include "controls/sheet_construction.h"

#include <win/strings.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace uic {
namespace {

const PageRecord* recordOf(LPARAM initParam) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(initParam);
    return page ? reinterpret_cast<const PageRecord*>(page->lParam) : nullptr;
}

// A caption "#<id>" becomes string <id> of the page's resources.
void titlePage(HWND page, HINSTANCE resources) {
    WCHAR caption[16];
    const int n = GetWindowTextW(page, caption, 16);
    if (n < 2 || caption[0] != u'#') return;
    UINT id = 0;
    for (int i = 1; i < n; ++i) {
        if (caption[i] < u'0' || caption[i] > u'9') return;
        id = id * 10 + static_cast<UINT>(caption[i] - u'0');
    }
    if (id == 0 || id > 0xFFFFu) return;
    if (WCHAR* title = loadStringCopy(resources, id)) {
        SetWindowTextW(page, title);
        PoolFree(title);
    }
}

void buildControls(HWND page, const PageRecord& record) {
    const PageDescription* description = recordDescription(record);
    if (description == nullptr) return;
    CreateTemplateControls(page, MAKEINTRESOURCEW(static_cast<WORD>(description->templateId)), record.resourceInstance,
                           nullptr, description);
}

INT_PTR answer(HWND page, LONG_PTR result) {
    SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK ModelPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        if (const PageRecord* record = recordOf(lParam)) {
            // The page's own dialog data: its record, for what the page does later.
            SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
            titlePage(page, record->resourceInstance);
            buildControls(page, *record);
        }
        return TRUE;
    }
    if (message == WM_NOTIFY) return answer(page, PSNRET_NOERROR);
    return FALSE;
}

}  // namespace uic

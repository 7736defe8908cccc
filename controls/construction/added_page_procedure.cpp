// The page procedure of added pages: it builds the page's controls and hands
// every message from WM_INITDIALOG on to its module's procedure. Model pages
// run under the sheet window's page procedure.
#include "controls/dialog_templates.h"
#include "controls/page_data.h"
#include "controls/pool.h"
#include "controls/sheet_construction.h"

#include <win/strings.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace uic {
namespace {

constexpr char16_t kAddedPageRecord[] = u"QX_UI_ADDONPAGEPS";

const PageRecord* recordOf(LPARAM initParam) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(initParam);
    return page ? reinterpret_cast<const PageRecord*>(page->lParam) : nullptr;
}

void buildControls(HWND page, const PageRecord& record) {
    const PageDescription* description = recordDescription(record);
    if (description == nullptr) return;
    CreateTemplateControls(page, MAKEINTRESOURCEW(static_cast<WORD>(description->templateId)), record.resourceInstance,
                           nullptr, description);
}

}  // namespace
}  // namespace uic

extern "C" INT_PTR CALLBACK uiAddOnPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace uic;
    if (message == WM_INITDIALOG) {
        const PageRecord* record = recordOf(lParam);
        if (record == nullptr) return TRUE;
        // The module sees the page from WM_INITDIALOG on, once its controls stand.
        buildControls(page, *record);
        SetPropW(page, kAddedPageRecord, const_cast<PageRecord*>(record));
    }
    const auto* record = static_cast<const PageRecord*>(GetPropW(page, kAddedPageRecord));
    if (record == nullptr) return FALSE;
    DLGPROC own = record->moduleProc;
    if (message == WM_NCDESTROY) RemovePropW(page, kAddedPageRecord);
    return own ? own(page, message, wParam, lParam) : (message == WM_INITDIALOG ? TRUE : FALSE);
}

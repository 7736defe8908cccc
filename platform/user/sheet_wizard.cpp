// Wizards: one page at a time, moved by Back and Next, ended by Finish.
// A page chooses where Back and Next lead (PSN_WIZBACK, PSN_WIZNEXT: -1 to
// stay, a page's template id, or 0 for the neighbour) and which buttons
// show (PSM_SETWIZBUTTONS).
#include "property_sheet.h"

#include "dx/text.h"

namespace dx::user {
namespace {

// The page made from the dialog template with this resource id.
int pageWithTemplate(Sheet& sheet, LRESULT id) {
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        PROPSHEETPAGEW* p = sheet.pages[i].object->page();
        if (!(p->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(p->pszTemplate) && LOWORD(p->pszTemplate) == id) return static_cast<int>(i);
    }
    return -1;
}

void move(Sheet& sheet, UINT code, int step) {
    if (sheet.current < 0) return;
    LRESULT answer = notifyPage(sheet, sheet.current, code);
    if (answer == -1) return;
    int target = answer ? pageWithTemplate(sheet, answer) : sheet.current + step;
    if (target < 0 || target >= static_cast<int>(sheet.pages.size()) || !leavePage(sheet)) return;
    showPage(sheet, target, step);
}

void show(HWND sheet, int id, bool visible, bool enabled) {
    HWND button = GetDlgItem(sheet, id);
    ShowWindow(button, visible ? SW_SHOWNA : SW_HIDE);
    EnableWindow(button, enabled ? TRUE : FALSE);
}

// Finish stands in Next's place when a page asks for it, and becomes the default button.
void setButtons(Sheet& sheet, DWORD flags) {
    bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    show(sheet.window, ID_WIZBACK, true, (flags & PSWIZB_BACK) != 0);
    show(sheet.window, ID_WIZNEXT, !finish, (flags & PSWIZB_NEXT) != 0);
    show(sheet.window, ID_WIZFINISH, finish, (flags & PSWIZB_FINISH) != 0);
    SendMessageW(sheet.window, DM_SETDEFID, finish ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

}  // namespace

void wizardCommand(Sheet& sheet, WORD id) {
    switch (id) {
    case ID_WIZBACK: move(sheet, PSN_WIZBACK, -1); break;
    case ID_WIZNEXT: move(sheet, PSN_WIZNEXT, +1); break;
    case ID_WIZFINISH:
        // A page answering non-zero keeps the wizard open.
        if (sheet.current >= 0 && notifyPage(sheet, sheet.current, PSN_WIZFINISH)) return;
        sheet.finished = true;
        finish(sheet);
        break;
    default: break;
    }
}

LRESULT wizardMessage(Sheet& sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PSM_SETWIZBUTTONS: setButtons(sheet, static_cast<DWORD>(lParam)); return TRUE;
    case PSM_SETFINISHTEXTW:
        // The last step: Finish alone, under the text given.
        SetDlgItemTextW(sheet.window, ID_WIZFINISH, reinterpret_cast<LPCWSTR>(lParam));
        show(sheet.window, ID_WIZBACK, false, false);
        show(sheet.window, ID_WIZNEXT, false, false);
        show(sheet.window, ID_WIZFINISH, true, true);
        SendMessageW(sheet.window, DM_SETDEFID, ID_WIZFINISH, 0);
        return TRUE;
    default: (void)wParam; return 0;
    }
}

// A wizard's caption is its page's title when the page has one of its own.
void wizardShown(Sheet& sheet, int index) {
    PROPSHEETPAGEW* p = sheet.pages[static_cast<size_t>(index)].object->page();
    std::u16string caption = (p->dwFlags & PSP_USETITLE) ? pageTitle(*p) : loadedText(sheet.header.hInstance, sheet.header.pszCaption);
    SetWindowTextW(sheet.window, caption.c_str());
}

}  // namespace dx::user

// Property sheets: the frame and its pages, the PSN_ and PSM_ protocol,
// modal and modeless sheets, and the page handles.
#include "property_sheet.h"
#include "dx/interface_texts.h"

#include "dx/dialog_template.h"
#include "window_classes.h"

#include "dx/text.h"
#include "dx/window_system.h"
#include "win/activation.h"
#include "win/commctrl.h"
#include "win/errors.h"
#include "win/resources.h"
#include "win/strings.h"

#include <algorithm>
#include <cstring>

namespace dx::user {

std::shared_ptr<PageObject> pageOf(HPROPSHEETPAGE handle) {
    auto object = handleLookup(handle);
    if (!object || object->kind() != HandleKind::Other) return nullptr;
    return std::dynamic_pointer_cast<PageObject>(object);
}

// Destroys the handle of each page still listed, which also runs the pages' release callbacks.
// Where the handles must outlive a sheet that failed to start, `pages` has to be emptied first, as
// runSheet does.
Sheet::~Sheet() {
    for (SheetPage& p : pages) DestroyPropertySheetPage(p.handle);
    if (icons) ImageList_Destroy(icons);
}

// A page made with the fusion flag holds its activation context.
PageObject::~PageObject() {
    PROPSHEETPAGEW* p = page();
    if (!storage.empty() && (p->dwFlags & PSP_USEFUSIONCONTEXT) && p->hActCtx) ReleaseActCtx(p->hActCtx);
}

std::span<const BYTE> pageTemplate(PROPSHEETPAGEW& p) {
    if (p.dwFlags & PSP_DLGINDIRECT) return p.pResource ? templateAt(p.pResource) : std::span<const BYTE>();
    return templateResource(p.hInstance, p.pszTemplate);
}

// Takes either a string or a resource identifier packed into the pointer. Null and an identifier
// that fails to load both give an empty string; a text from the resources is cut at 255 characters
// by the buffer.
std::u16string loadedText(HINSTANCE instance, LPCWSTR textOrId) {
    if (!textOrId) return std::u16string();
    if (!IS_INTRESOURCE(textOrId)) return std::u16string(dx::wideView(textOrId));
    WCHAR text[256];
    int n = LoadStringW(instance, LOWORD(textOrId), text, 256);
    return std::u16string(text, static_cast<size_t>(std::max(n, 0)));
}

std::u16string pageTitle(PROPSHEETPAGEW& p) {
    if ((p.dwFlags & PSP_USETITLE) && p.pszTitle) return loadedText(p.hInstance, p.pszTitle);
    auto parsed = readDialogTemplate(pageTemplate(p));
    return parsed ? parsed->title : std::u16string();
}

// The answer is what the page's dialog procedure left in DWLP_MSGRESULT. A page not made yet
// answers 0, which leavePage and cancel read as agreement, so cancel can loop over the whole list
// without a check of its own.
LRESULT notifyPage(Sheet& sheet, int index, UINT code, LPARAM lParam) {
    HWND page = sheet.pages[static_cast<size_t>(index)].dialog;
    if (!page) return 0;
    PSHNOTIFY note{{sheet.window, 0, code}, lParam};
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

namespace {

// Where pages stand: inside the tab control's display area, or at the top of a wizard.
RECT pageArea(Sheet& sheet) {
    RECT r;
    if (sheet.wizard) {
        // Dialog units, turned into pixels by MapDialogRect: a page size of 200 by 100 gives {4,
        // 4, 204, 104} before the mapping.
        r = RECT{4, 4, 4 + sheet.pageUnits.cx, 4 + sheet.pageUnits.cy};
        MapDialogRect(sheet.window, &r);
        return r;
    }
    GetWindowRect(sheet.tab, &r);
    // The tab control's rectangle arrives in screen coordinates. It is moved to the frame's client
    // coordinates, where pages are placed, and TCM_ADJUSTRECT with FALSE then shrinks it to the
    // display area.
    MapWindowPoints(nullptr, sheet.window, reinterpret_cast<POINT*>(&r), 2);
    SendMessageW(sheet.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

// Makes a page's dialog at its first use, so pages never visited have none and receive no
// notifications. Once the dialog exists, further calls succeed without doing anything.
bool createPage(Sheet& sheet, int index) {
    SheetPage& entry = sheet.pages[static_cast<size_t>(index)];
    if (entry.dialog) return true;
    PROPSHEETPAGEW* p = entry.object->page();
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback && !p->pfnCallback(nullptr, PSPCB_CREATE, p)) return false;
    // The page's dialog and its controls are made inside the page's context.
    HANDLE context = (p->dwFlags & PSP_USEFUSIONCONTEXT) ? p->hActCtx : nullptr;
    ULONG_PTR cookie = 0;
    const bool active = context && ActivateActCtx(context, &cookie);
    HWND dialog = createPageDialog(p->hInstance, pageTemplate(*p), sheet.window, p->pfnDlgProc, reinterpret_cast<LPARAM>(p));
    // Done before the failure check, so that a dialog that could not be made does not leave the
    // context active on this thread.
    if (active) DeactivateActCtx(0, cookie);
    if (!dialog) return false;
    entry.dialog = dialog;
    entry.context = active ? context : nullptr;
    RECT area = pageArea(sheet);
    // A tabbed page comes after the tab control in tab order, a wizard's page before the buttons.
    SetWindowPos(dialog, sheet.wizard ? HWND_TOP : sheet.tab, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOACTIVATE);
    return true;
}

// The current page is asked first and may refuse, in which case nothing moves. Choosing the page
// that is already current succeeds without any notification.
bool changePage(Sheet& sheet, int index) {
    if (index == sheet.current) return true;
    if (!leavePage(sheet)) return false;
    return showPage(sheet, index);
}

void updateApply(Sheet& sheet) {
    bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](const SheetPage& p) { return p.changed; });
    EnableWindow(GetDlgItem(sheet.window, IDC_PROPSHEET_APPLYNOW), any ? TRUE : FALSE);
}

// Apply (or OK): the current page may refuse to be left; then every page
// made so far applies, in order, and may refuse.
bool apply(Sheet& sheet, bool closing) {
    if (!leavePage(sheet)) return false;
    for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) {
        if (!sheet.pages[static_cast<size_t>(i)].dialog) continue;
        LRESULT answer = notifyPage(sheet, i, PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) {
            if (i != sheet.current) showPage(sheet, i);
            return false;
        }
        if (answer == PSNRET_INVALID) return false;
    }
    // Reached only when no page refused. A refusal returns earlier with the marks kept, though
    // pages before the refusing one have already applied.
    for (SheetPage& p : sheet.pages) p.changed = false;
    sheet.applied = true;
    updateApply(sheet);
    return true;
}

// A restart or reboot request outranks the plain answer. `applied` is never taken back, so a sheet
// that was applied once and then cancelled still answers 1.
INT_PTR result(const Sheet& sheet) {
    if (sheet.restart) return sheet.restart;
    return sheet.applied || sheet.finished ? 1 : 0;
}

int indexOf(Sheet& sheet, HWND page) {
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].dialog == page) return static_cast<int>(i);
    return -1;
}

int indexOfHandle(Sheet& sheet, HPROPSHEETPAGE handle) {
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].handle == handle) return static_cast<int>(i);
    return -1;
}

// A page's icon (PSP_USEHICON) in the tabs' image list, which is made for
// the first such page; -1 without one.
int tabImage(Sheet& sheet, const PROPSHEETPAGEW& p) {
    if (!(p.dwFlags & PSP_USEHICON) || !p.hIcon) return -1;
    if (!sheet.icons) {
        const int size = GetSystemMetrics(SM_CXSMICON);
        sheet.icons = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 4, 4);
        if (!sheet.icons) return -1;
        SendMessageW(sheet.tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(sheet.icons));
    }
    return ImageList_AddIcon(sheet.icons, p.hIcon);
}

// Tab positions match the indexes in `pages`, so the entry must be in the vector before this runs.
void insertTab(Sheet& sheet, size_t at) {
    if (!sheet.tab) return;
    PROPSHEETPAGEW& p = *sheet.pages[at].object->page();
    std::u16string title = pageTitle(p);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    item.iImage = tabImage(sheet, p);
    if (item.iImage >= 0) item.mask |= TCIF_IMAGE;
    if (p.dwFlags & PSP_RTLREADING) item.mask |= TCIF_RTLREADING;
    SendMessageW(sheet.tab, TCM_INSERTITEMW, at, reinterpret_cast<LPARAM>(&item));
}

// A page added while the sheet runs (PSM_ADDPAGE, PSM_INSERTPAGE); made at its first selection.
bool insertPage(Sheet& sheet, size_t at, HPROPSHEETPAGE handle) {
    auto object = pageOf(handle);
    if (!object || sheet.pages.size() >= MAXPROPPAGES || indexOfHandle(sheet, handle) >= 0) return false;
    at = std::min(at, sheet.pages.size());
    sheet.pages.insert(sheet.pages.begin() + static_cast<std::ptrdiff_t>(at), SheetPage{handle, object, nullptr, false});
    // Keeps `current` on the same page after the shift: with page 2 current, an insert at 1 or 2
    // makes it 3, while an insert at 3 leaves it at 2.
    if (sheet.current >= static_cast<int>(at)) sheet.current++;
    insertTab(sheet, at);
    if (sheet.tab && sheet.current >= 0) SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet.current), 0);
    return true;
}

// PSM_INSERTPAGE names the place by an index to insert before or by the
// page to insert after; a handle of this sheet's pages is taken as the latter.
bool insertPageAt(Sheet& sheet, WPARAM where, HPROPSHEETPAGE handle) {
    int after = indexOfHandle(sheet, reinterpret_cast<HPROPSHEETPAGE>(where));
    if (after >= 0) return insertPage(sheet, static_cast<size_t>(after) + 1, handle);
    if (!IS_INTRESOURCE(where)) return false;
    return insertPage(sheet, static_cast<size_t>(where), handle);
}

// PSM_REMOVEPAGE: the page goes with its dialog; a current page hands over to its neighbour first.
void removePage(Sheet& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return;
    if (index == sheet.current) {
        // The following page is preferred, or the one before when the last page goes: of three
        // pages, removing 1 shows 2 and removing 2 shows 1. The leaving page is not asked with
        // PSN_KILLACTIVE. For an only page this gives -1 and nothing is shown.
        int next = index + 1 < static_cast<int>(sheet.pages.size()) ? index + 1 : index - 1;
        if (next >= 0) showPage(sheet, next);
        // If the index has not moved, no neighbour could be shown; -1 keeps later code from using
        // a stale index.
        if (sheet.current == index) sheet.current = -1;
    }
    // A copy, because the erase ends the entry while its dialog and handle are still needed below.
    SheetPage page = sheet.pages[static_cast<size_t>(index)];
    sheet.pages.erase(sheet.pages.begin() + index);
    // showPage stored an index from before the erase: after removing page 0 of three, current 1
    // becomes 0.
    if (sheet.current > index) sheet.current--;
    if (sheet.tab) {
        SendMessageW(sheet.tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
        if (sheet.current >= 0) SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet.current), 0);
    }
    // The dialog goes before the page handle, so the page's release callback runs with the window
    // already destroyed.
    if (page.dialog) DestroyWindow(page.dialog);
    DestroyPropertySheetPage(page.handle);
    updateApply(sheet);
}

void setTitle(Sheet& sheet, WPARAM style, LPCWSTR text) {
    std::u16string title = loadedText(sheet.header.hInstance, text);
    if (style & PSH_PROPTITLE) title = dx::interfaceText(u"Properties for ") + title;
    SetWindowTextW(sheet.window, title.c_str());
}

// Ctrl+Tab and Ctrl+Page Down go to the next tab, with Shift or Page Up to the one before.
bool switchTabs(Sheet& sheet, const MSG& msg) {
    if (sheet.wizard || msg.message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000) || sheet.pages.empty()) return false;
    if (msg.hwnd != sheet.window && !IsChild(sheet.window, msg.hwnd)) return false;
    int step = 0;
    if (msg.wParam == VK_TAB) step = (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
    else if (msg.wParam == VK_NEXT) step = 1;
    else if (msg.wParam == VK_PRIOR) step = -1;
    if (!step) return false;
    int count = static_cast<int>(sheet.pages.size());
    // The added count handles the step back from the first tab, since % keeps the sign: with three
    // tabs, current 0 and step -1, (-1 + 3) % 3 = 2. Forwards from 2, 3 % 3 = 0.
    int next = ((sheet.current + step) % count + count) % count;
    if (changePage(sheet, next)) SetFocus(sheet.tab);
    // The key is used up even when the current page refuses to be left; otherwise isDialogMessage
    // would pass it on to IsDialogMessageW, which moves the focus with Tab.
    return true;
}

LRESULT isDialogMessage(Sheet& sheet, LPMSG msg) {
    if (!msg) return FALSE;
    if (switchTabs(sheet, *msg)) return TRUE;
    return IsDialogMessageW(sheet.window, msg);
}

void pressButton(Sheet& sheet, WPARAM button) {
    WORD id;
    switch (button) {
    case PSBTN_BACK: id = ID_WIZBACK; break;
    case PSBTN_NEXT: id = ID_WIZNEXT; break;
    case PSBTN_FINISH: id = ID_WIZFINISH; break;
    case PSBTN_OK: id = IDOK; break;
    case PSBTN_CANCEL: id = IDCANCEL; break;
    case PSBTN_APPLYNOW: id = IDC_PROPSHEET_APPLYNOW; break;
    case PSBTN_HELP: id = IDHELP; break;
    default: return;
    }
    // Posted, not sent: a page may press a button while it handles a notification, and the command
    // should run only after that handler has returned. Unknown buttons have left above without a
    // post.
    PostMessageW(sheet.window, WM_COMMAND, MAKELONG(id, BN_CLICKED), 0);
}

LRESULT sheetMessage(Sheet& sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PSM_SETCURSEL: {
        // A page handle in lParam wins over the index in wParam; PSM_REMOVEPAGE follows the same
        // rule.
        int index = lParam ? indexOfHandle(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam);
        return changePage(sheet, index) ? TRUE : FALSE;
    }
    case PSM_ADDPAGE: return insertPage(sheet, sheet.pages.size(), reinterpret_cast<HPROPSHEETPAGE>(lParam)) ? TRUE : FALSE;
    case PSM_INSERTPAGE: return insertPageAt(sheet, wParam, reinterpret_cast<HPROPSHEETPAGE>(lParam)) ? TRUE : FALSE;
    case PSM_REMOVEPAGE:
        removePage(sheet, lParam ? indexOfHandle(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam));
        return 0;
    case PSM_SETTITLEW: setTitle(sheet, wParam, reinterpret_cast<LPCWSTR>(lParam)); return 0;
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        int index = indexOf(sheet, reinterpret_cast<HWND>(wParam));
        if (index < 0) return FALSE;
        sheet.pages[static_cast<size_t>(index)].changed = message == PSM_CHANGED;
        updateApply(sheet);
        return TRUE;
    }
    case PSM_APPLY: return apply(sheet, false) ? TRUE : FALSE;
    case PSM_PRESSBUTTON: pressButton(sheet, wParam); return TRUE;
    // The bits are gathered, so a reboot asked for by one page survives a restart request from
    // another.
    case PSM_RESTARTWINDOWS: sheet.restart |= ID_PSRESTARTWINDOWS; return TRUE;
    case PSM_REBOOTSYSTEM: sheet.restart |= ID_PSREBOOTSYSTEM; return TRUE;
    case PSM_CANCELTOCLOSE:
        EnableWindow(GetDlgItem(sheet.window, IDCANCEL), FALSE);
        SetDlgItemTextW(sheet.window, IDOK, dx::interfaceText(u"Close"));
        return TRUE;
    case PSM_QUERYSIBLINGS:
        for (SheetPage& p : sheet.pages)
            if (p.dialog)
                if (LRESULT r = SendMessageW(p.dialog, PSM_QUERYSIBLINGS, wParam, lParam)) return r;
        return 0;
    case PSM_GETTABCONTROL: return reinterpret_cast<LRESULT>(sheet.tab);
    case PSM_GETCURRENTPAGEHWND:
        // An ended modeless sheet answers none: its owner then destroys it.
        return sheet.current >= 0 && !sheet.ended ? reinterpret_cast<LRESULT>(sheet.pages[static_cast<size_t>(sheet.current)].dialog) : 0;
    case PSM_ISDIALOGMESSAGE: return isDialogMessage(sheet, reinterpret_cast<LPMSG>(lParam));
    // -1 marks a sheet that is still running, since 0 is already the answer of a cancelled one.
    case PSM_GETRESULT: return sheet.ended ? result(sheet) : -1;
    case PSM_SETWIZBUTTONS:
    case PSM_SETFINISHTEXTW: return sheet.wizard ? wizardMessage(sheet, message, wParam, lParam) : 0;
    default: return 0;
    }
}

// A range test: a number between the two ends without a case in sheetMessage still counts as
// handled and answers 0.
bool isSheetMessage(UINT message) { return message >= PSM_SETCURSEL && message <= PSM_GETRESULT; }

// Runs from WM_INITDIALOG before the first page is made, because createPage, pageArea and showPage
// need `window` and `tab` to be set.
void initialise(Sheet& sheet, HWND hwnd) {
    sheet.window = hwnd;
    sheet.tab = GetDlgItem(hwnd, IDC_PROPSHEET_TABCONTROL);
    if (sheet.header.dwFlags & PSH_NOAPPLYNOW) ShowWindow(GetDlgItem(hwnd, IDC_PROPSHEET_APPLYNOW), SW_HIDE);
    if ((sheet.header.dwFlags & PSH_USEHICON) && sheet.header.hIcon)
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(sheet.header.hIcon));
    if (sheet.header.dwFlags & PSH_RTLREADING)
        SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_RTLREADING));
    for (size_t i = 0; i < sheet.pages.size(); ++i) insertTab(sheet, i);
    // Set before the first page gets PSN_SETACTIVE, so that the buttons the page asks for there
    // are not overwritten.
    if (sheet.wizard) wizardMessage(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
}

// The frame's own procedure; the sheet lives as long as its frame.
INT_PTR CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it and again from WM_NCDESTROY on; other messages
    // outside that span are left unhandled.
    auto* holder = reinterpret_cast<std::shared_ptr<Sheet>*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // Most message results cannot be returned directly from a dialog procedure: the value goes
    // into DWLP_MSGRESULT, and TRUE says that the message was handled.
    auto answer = [&](LRESULT r) {
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, r);
        return TRUE;
    };
    if (message == WM_INITDIALOG) {
        // lParam points at runSheet's local pointer, which is gone once a modeless sheet has been
        // returned. The frame therefore keeps a shared reference of its own on the heap.
        holder = new std::shared_ptr<Sheet>(*reinterpret_cast<std::shared_ptr<Sheet>*>(lParam));
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(holder));
        Sheet& sheet = **holder;
        initialise(sheet, hwnd);
        UINT start = (sheet.header.dwFlags & PSH_USEPSTARTPAGE) ? 0 : sheet.header.nStartPage;
        // A start index past the last page falls back to 0. A wizard moves on by 1 over pages that
        // answer -1, while a tabbed sheet tries just this page.
        if (!showPage(sheet, start < sheet.pages.size() ? static_cast<int>(start) : 0, sheet.wizard ? 1 : 0)) {
            // Tells runSheet that the start failed. It destroys a modeless frame itself; a modal
            // frame also records -1 as its result.
            sheet.ended = true;
            if (!sheet.modeless) EndDialog(hwnd, -1);
            return FALSE;
        }
        if ((sheet.header.dwFlags & PSH_USECALLBACK) && sheet.header.pfnCallback) sheet.header.pfnCallback(hwnd, PSCB_INITIALIZED, 0);
        HWND first = GetNextDlgTabItem(sheet.pages[static_cast<size_t>(sheet.current)].dialog, nullptr, FALSE);
        SetFocus(first ? first : (sheet.tab ? sheet.tab : GetDlgItem(hwnd, ID_WIZNEXT)));
        return FALSE;
    }
    if (!holder) return FALSE;
    if (message == WM_NCDESTROY) {
        // Cleared before the delete, so that later lookups find null and not a freed holder. The
        // delete drops the frame's reference; if it is the last one, the sheet and its pages go
        // too.
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        delete holder;
        return FALSE;
    }
    Sheet& sheet = **holder;
    switch (message) {
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || !sheet.tab || header->hwndFrom != sheet.tab) return FALSE;
        // The tab control takes TRUE as a veto, hence the reversal of leavePage's answer.
        if (header->code == TCN_SELCHANGING) return answer(leavePage(sheet) ? FALSE : TRUE);
        if (header->code == TCN_SELCHANGE) {
            // The old page has already agreed in TCN_SELCHANGING, so showPage is called directly;
            // changePage would send PSN_KILLACTIVE a second time.
            showPage(sheet, static_cast<int>(SendMessageW(sheet.tab, TCM_GETCURSEL, 0, 0)));
            return answer(0);
        }
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (!sheet.wizard && apply(sheet, true)) finish(sheet);
            return TRUE;
        case IDCANCEL: cancel(sheet, false); return TRUE;
        case IDC_PROPSHEET_APPLYNOW:
            if (!sheet.wizard) apply(sheet, false);
            return TRUE;
        case IDHELP:
            if (sheet.current >= 0) notifyPage(sheet, sheet.current, PSN_HELP);
            return TRUE;
        case ID_WIZBACK:
        case ID_WIZNEXT:
        case ID_WIZFINISH:
            if (sheet.wizard) wizardCommand(sheet, LOWORD(wParam));
            return TRUE;
        default: return FALSE;
        }
    default: return isSheetMessage(message) ? answer(sheetMessage(sheet, message, wParam, lParam)) : FALSE;
    }
}

// The pages of the header: handles given, or structures made into pages here.
bool collectPages(Sheet& sheet) {
    const PROPSHEETHEADERW& header = sheet.header;
    const BYTE* next = reinterpret_cast<const BYTE*>(header.ppsp);
    for (UINT i = 0; i < header.nPages; ++i) {
        HPROPSHEETPAGE handle;
        if (header.dwFlags & PSH_PROPSHEETPAGE) {
            auto* p = reinterpret_cast<LPCPROPSHEETPAGEW>(next);
            handle = CreatePropertySheetPageW(p);
            if (!handle) return false;
            next += p->dwSize;  // the structures follow each other by their own sizes
        } else {
            handle = header.phpage ? header.phpage[i] : nullptr;
        }
        auto object = pageOf(handle);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        sheet.pages.push_back(SheetPage{handle, object, nullptr, false});
    }
    return true;
}

// Builds the frame's template around the largest page: pages of 200 by 100 and 150 by 180 units
// get room for 200 by 180. One unreadable page template makes the result empty, which runSheet
// treats as failure. The size is kept in `pageUnits` because pageArea needs it for a wizard.
std::vector<BYTE> sheetFrame(Sheet& sheet) {
    short cx = 0, cy = 0;
    bool help = (sheet.header.dwFlags & PSH_HASHELP) != 0;
    for (SheetPage& p : sheet.pages) {
        auto parsed = readDialogTemplate(pageTemplate(*p.object->page()));
        if (!parsed) return {};
        cx = std::max(cx, parsed->cx);
        cy = std::max(cy, parsed->cy);
        help = help || (p.object->page()->dwFlags & PSP_HASHELP);
    }
    sheet.pageUnits = SIZE{cx, cy};
    std::u16string caption = loadedText(sheet.header.hInstance, sheet.header.pszCaption);
    if (!sheet.wizard && (sheet.header.dwFlags & PSH_PROPTITLE)) caption = dx::interfaceText(u"Properties for ") + caption;
    return sheet.wizard ? wizardTemplate(cx, cy, caption, help) : frameTemplate(cx, cy, caption, help);
}

// Collects the pages, builds the frame template and creates the frame, whose WM_INITDIALOG shows
// the first page. A modeless sheet hands back its window at once; a modal one runs its loop here
// and answers with the result.
INT_PTR runSheet(const PROPSHEETHEADERW& header) {
    auto sheet = std::make_shared<Sheet>();
    sheet->header = header;
    sheet->wizard = (header.dwFlags & PSH_WIZARD) != 0;
    sheet->modeless = (header.dwFlags & PSH_MODELESS) != 0;
    // A sheet that fails to start releases the pages it made, not the caller's.
    auto fail = [&] {
        // Emptying the list keeps the sheet's destructor from destroying handles that still belong
        // to the caller.
        if (!(header.dwFlags & PSH_PROPSHEETPAGE)) sheet->pages.clear();
        return INT_PTR{-1};
    };
    if (!collectPages(*sheet)) return fail();
    std::vector<BYTE> frame = sheetFrame(*sheet);
    if (frame.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return fail();
    }
    // The callback gets the template bytes themselves before the frame is made from them, so
    // changes it makes there take effect.
    if ((header.dwFlags & PSH_USECALLBACK) && header.pfnCallback) header.pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frame.data()));
    // The top-level window is taken because disabling a child alone would leave the rest of the
    // caller's window usable.
    HWND owner = header.hwndParent ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
    if (sheet->modeless) {
        HWND window = createDialog(header.hInstance, frame, owner, frameProc, reinterpret_cast<LPARAM>(&sheet), false);
        if (!window) return -1;
        if (sheet->ended) {
            DestroyWindow(window);
            return -1;
        }
        ShowWindow(window, SW_SHOWNORMAL);
        return reinterpret_cast<INT_PTR>(window);
    }
    // Remembers whether this call disabled the owner: one that was disabled before, for example by
    // an outer modal dialog, stays so afterwards.
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    HWND window = createDialog(header.hInstance, frame, owner, frameProc, reinterpret_cast<LPARAM>(&sheet), true);
    INT_PTR answer = -1;
    if (window) {
        if (!sheet->ended) {
            ShowWindow(window, SW_SHOWNORMAL);
            // The loop is given the end condition, a cancel that the current page cannot refuse,
            // and a filter that sends messages through PSM_ISDIALOGMESSAGE, so that the tab
            // shortcuts and the dialog keys work.
            runModalLoop(
                window, [&] { return sheet->ended; }, [&] { cancel(*sheet, true); },
                [&](MSG& msg) { return SendMessageW(window, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)) != 0; });
        }
        Lock lock(state().mutex);
        // The value given to EndDialog wins, including -1 from a failed start; without one the
        // answer is worked out from the sheet.
        auto d = dialogOf(window);
        answer = d && d->ended ? d->result : result(*sheet);
    }
    // The owner is enabled before the frame goes; were it still disabled then, Windows would
    // activate some other window instead.
    if (disabled) EnableWindow(owner, TRUE);
    if (window) DestroyWindow(window);
    return answer;
}

}  // namespace

// Leaving the current page: false when it refuses (PSN_KILLACTIVE answers TRUE).
bool leavePage(Sheet& sheet) {
    if (sheet.current < 0) return true;
    return notifyPage(sheet, sheet.current, PSN_KILLACTIVE) == 0;
}

// `step` is the direction in which a wizard looks on: with page 0 current and step 1, page 1
// answering -1 leads to page 2. With step 0 the given page is shown whatever it answers. The
// result is false when the index leaves the list or a page cannot be made.
bool showPage(Sheet& sheet, int index, int step) {
    int count = static_cast<int>(sheet.pages.size());
    int old = sheet.current;
    for (;; index += step) {
        if (index < 0 || index >= count || !createPage(sheet, index)) return false;
        // Set before PSN_SETACTIVE, so that a page asking for PSM_GETCURRENTPAGEHWND from its
        // handler finds itself current.
        sheet.current = index;
        if (sheet.tab) SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        // A wizard's page answering -1 is passed over in the direction of travel.
        if (notifyPage(sheet, index, PSN_SETACTIVE) != -1 || !sheet.wizard || step == 0) break;
        // Put back before the next try, so that running off the end leaves the old page current.
        sheet.current = old;
    }
    HWND page = sheet.pages[static_cast<size_t>(index)].dialog;
    ShowWindow(page, SW_SHOW);
    // The old page is hidden after the new one is visible, and not when both are the same, as the
    // page would then vanish.
    if (old >= 0 && old != index && old < count) ShowWindow(sheet.pages[static_cast<size_t>(old)].dialog, SW_HIDE);
    if (sheet.wizard) wizardShown(sheet, index);
    return true;
}

void finish(Sheet& sheet) {
    // For a modeless sheet nothing more happens here: the window stays until its owner sees that
    // there is no current page and destroys it.
    sheet.ended = true;
    if (!sheet.modeless) EndDialog(sheet.window, result(sheet));
}

// Cancel: the current page may refuse (PSN_QUERYCANCEL answers TRUE) unless
// the sheet is dismissed; every page made so far is reset.
void cancel(Sheet& sheet, bool dismissed) {
    if (!dismissed && sheet.current >= 0 && notifyPage(sheet, sheet.current, PSN_QUERYCANCEL)) return;
    for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) notifyPage(sheet, i, PSN_RESET, FALSE);
    finish(sheet);
}

}  // namespace dx::user

HANDLE dx::pageDialogContext(HWND pageDialog) noexcept {
    using namespace dx::user;
    HWND frame = GetParent(pageDialog);
    if (!frame) return nullptr;
    // DWLP_USER holds a sheet pointer only in windows run by frameProc, so the procedure is
    // compared before the value is used as one.
    if (GetWindowLongPtrW(frame, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&frameProc)) return nullptr;
    auto* holder = reinterpret_cast<std::shared_ptr<Sheet>*>(GetWindowLongPtrW(frame, DWLP_USER));
    if (!holder || !*holder || (*holder)->window != frame) return nullptr;
    for (const SheetPage& p : (*holder)->pages)
        if (p.dialog == pageDialog) return p.context;
    return nullptr;
}

using namespace dx::user;

DX_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) noexcept {
    const PROPSHEETPAGEW* in = constPropSheetPagePointer;
    if (!in || in->dwSize < PROPSHEETPAGEW_V1_SIZE || in->dwSize > 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto object = std::make_shared<PageObject>();
        // Room for at least the full structure, zero-filled and counted in units of eight bytes,
        // rounded up: 105 bytes give 14 units. A caller with a shorter structure thus leaves zeros
        // in the fields it lacks.
        size_t bytes = std::max<size_t>(in->dwSize, sizeof(PROPSHEETPAGEW));
        object->storage.assign((bytes + 7) / 8, 0);
        std::memcpy(object->storage.data(), in, in->dwSize);
        PROPSHEETPAGEW* p = object->page();
        // Fields past the caller's version are absent.
        if (in->dwSize < PROPSHEETPAGEW_V2_SIZE) p->pszHeaderTitle = p->pszHeaderSubTitle = nullptr;
        if (in->dwSize < PROPSHEETPAGEW_V3_SIZE) p->hActCtx = nullptr;
        if (in->dwSize < PROPSHEETPAGEW_V4_SIZE) p->hbmHeader = nullptr;
        // The title string is the caller's only for the call: the page keeps a copy.
        if ((p->dwFlags & PSP_USETITLE) && p->pszTitle && !IS_INTRESOURCE(p->pszTitle)) {
            object->title.assign(dx::wideView(p->pszTitle));
            p->pszTitle = object->title.c_str();
        }
        // A context without its flag is dropped, so the reference taken next and the release in
        // the destructor go by the same condition.
        if (!(p->dwFlags & PSP_USEFUSIONCONTEXT)) p->hActCtx = nullptr;
        if (p->hActCtx) AddRefActCtx(p->hActCtx);
        auto handle = static_cast<HPROPSHEETPAGE>(handleInsert(object));
        if (!handle) return nullptr;
        // Counted only once the handle exists, because DestroyPropertySheetPage takes the count
        // back and needs a handle to do it.
        if ((p->dwFlags & PSP_USEREFPARENT) && p->pcRefParent) ++*p->pcRefParent;
        if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback) p->pfnCallback(nullptr, PSPCB_ADDREF, p);
        return handle;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage) noexcept {
    // This reference keeps the page alive after its handle is removed, so the release callback
    // still receives a valid structure.
    auto object = pageOf(hPSPage);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    dx::handleRemove(hPSPage);
    PROPSHEETPAGEW* p = object->page();
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback) p->pfnCallback(nullptr, PSPCB_RELEASE, p);
    if ((p->dwFlags & PSP_USEREFPARENT) && p->pcRefParent) --*p->pcRefParent;
    return TRUE;
}

// A modal sheet answers 1 after OK, Apply or Finish, 0 when cancelled, -1
// on failure; a modeless one its frame's handle.
DX_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph) noexcept {
    if (!lppsph || (lppsph->dwSize != PROPSHEETHEADERW_V1_SIZE && lppsph->dwSize != PROPSHEETHEADERW_V2_SIZE) ||
        lppsph->nPages == 0 || lppsph->nPages > MAXPROPPAGES) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    try {
        ensureSystemClasses();
        // Zeroed first, so that a caller using the shorter version of the header leaves the later
        // fields at 0.
        PROPSHEETHEADERW header{};
        std::memcpy(&header, lppsph, lppsph->dwSize);
        return runSheet(header);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

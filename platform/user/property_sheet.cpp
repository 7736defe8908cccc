// Property sheets: a modal frame (tab control, OK, Cancel, Apply, Help in
// that window order) whose pages are child dialogs made at their first
// selection, talking to the frame through PSN_ notifications and PSM_
// messages.
#include "dialog_state.h"
#include "dialog_template.h"
#include "window_classes.h"

#include "dx/handles.h"
#include "dx/text.h"
#include "win/commctrl.h"
#include "win/errors.h"
#include "win/prsht.h"
#include "win/resources.h"
#include "win/strings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace dx::user {
namespace {

// A page behind its handle: a copy of the caller's PROPSHEETPAGEW (with any
// data the caller put after it), which the page's WM_INITDIALOG receives.
struct PageObject : KernelObject {
    PageObject() : KernelObject(HandleKind::Other) {}
    std::vector<std::uint64_t> storage;  // aligned for the structure's pointers
    PROPSHEETPAGEW* page() { return reinterpret_cast<PROPSHEETPAGEW*>(storage.data()); }
};

std::shared_ptr<PageObject> pageOf(HPROPSHEETPAGE handle) {
    auto object = handleLookup(handle);
    if (!object || object->kind() != HandleKind::Other) return nullptr;
    return std::dynamic_pointer_cast<PageObject>(object);
}

struct SheetPage {
    HPROPSHEETPAGE handle = nullptr;
    std::shared_ptr<PageObject> object;
    HWND dialog = nullptr;
    bool changed = false;
};

struct Sheet {
    const PROPSHEETHEADERW* header = nullptr;
    std::vector<SheetPage> pages;
    HWND window = nullptr;
    HWND tab = nullptr;
    int current = -1;
    bool applied = false;
    INT_PTR restart = 0;
    bool ended = false;
};

std::span<const BYTE> pageTemplate(PROPSHEETPAGEW& p) {
    if (p.dwFlags & PSP_DLGINDIRECT) return p.pResource ? templateAt(p.pResource) : std::span<const BYTE>();
    return templateResource(p.hInstance, p.pszTemplate);
}

// --- The frame's template, written as the resource compiler writes one.

void putWord(std::vector<BYTE>& out, WORD v) {
    out.push_back(static_cast<BYTE>(v & 0xff));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void putDword(std::vector<BYTE>& out, DWORD v) {
    putWord(out, static_cast<WORD>(v));
    putWord(out, static_cast<WORD>(v >> 16));
}
void putText(std::vector<BYTE>& out, std::u16string_view text) {
    for (char16_t c : text) putWord(out, c);
    putWord(out, 0);
}
void putItem(std::vector<BYTE>& out, DWORD style, short x, short y, short cx, short cy, WORD id, std::u16string_view cls,
             std::u16string_view title) {
    while (out.size() % 4) out.push_back(0);
    putDword(out, style | WS_CHILD);
    putDword(out, 0);
    for (short v : {x, y, cx, cy}) putWord(out, static_cast<WORD>(v));
    putWord(out, id);
    putText(out, cls);
    putText(out, title);
    putWord(out, 0);
}

std::vector<BYTE> frameTemplate(short pageCx, short pageCy, std::u16string_view caption, bool help) {
    short tabCx = static_cast<short>(pageCx + 8), tabCy = static_cast<short>(pageCy + 20);
    short buttonsY = static_cast<short>(4 + tabCy + 7), right = static_cast<short>(4 + tabCx);
    std::vector<BYTE> out;
    putDword(out, DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    putDword(out, WS_EX_CONTROLPARENT);
    putWord(out, 5);
    for (short v : {short(0), short(0), static_cast<short>(right + 4), static_cast<short>(buttonsY + 14 + 7)}) putWord(out, static_cast<WORD>(v));
    putWord(out, 0);
    putWord(out, 0);
    putText(out, caption);
    putWord(out, 8);
    putText(out, u"MS Shell Dlg");
    auto at = [&](int fromRight) { return static_cast<short>(right - 54 * fromRight + 4); };
    int slots = help ? 4 : 3;
    putItem(out, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS, 4, 4, tabCx, tabCy, IDC_PROPSHEET_TABCONTROL,
            WC_TABCONTROLW, u"");
    putItem(out, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, at(slots), buttonsY, 50, 14, IDOK, u"Button", u"OK");
    putItem(out, WS_VISIBLE | WS_TABSTOP, at(slots - 1), buttonsY, 50, 14, IDCANCEL, u"Button", u"Cancel");
    putItem(out, WS_VISIBLE | WS_TABSTOP | WS_DISABLED, at(slots - 2), buttonsY, 50, 14, IDC_PROPSHEET_APPLYNOW, u"Button",
            u"&Apply");
    putItem(out, (help ? WS_VISIBLE : 0) | WS_TABSTOP, at(1), buttonsY, 50, 14, IDHELP, u"Button", u"Help");
    return out;
}

// --- Talking to pages.

LRESULT notifyPage(Sheet& sheet, int index, UINT code, LPARAM lParam = 0) {
    HWND page = sheet.pages[static_cast<size_t>(index)].dialog;
    if (!page) return 0;
    PSHNOTIFY note{{sheet.window, 0, code}, lParam};
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

RECT pageArea(Sheet& sheet) {
    RECT r;
    GetWindowRect(sheet.tab, &r);
    MapWindowPoints(nullptr, sheet.window, reinterpret_cast<POINT*>(&r), 2);
    SendMessageW(sheet.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

bool createPage(Sheet& sheet, int index) {
    SheetPage& entry = sheet.pages[static_cast<size_t>(index)];
    if (entry.dialog) return true;
    PROPSHEETPAGEW* p = entry.object->page();
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback && !p->pfnCallback(nullptr, PSPCB_CREATE, p)) return false;
    HWND dialog = createPageDialog(p->hInstance, pageTemplate(*p), sheet.window, p->pfnDlgProc, reinterpret_cast<LPARAM>(p));
    if (!dialog) return false;
    entry.dialog = dialog;
    RECT area = pageArea(sheet);
    // Placed after the tab control: the page's controls come next in tab order.
    SetWindowPos(dialog, sheet.tab, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE);
    return true;
}

// Leaving the current page: false when it refuses (PSN_KILLACTIVE answers TRUE).
bool leavePage(Sheet& sheet) {
    if (sheet.current < 0) return true;
    return notifyPage(sheet, sheet.current, PSN_KILLACTIVE) == 0;
}

bool showPage(Sheet& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size()) || !createPage(sheet, index)) return false;
    int old = sheet.current;
    sheet.current = index;
    SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    notifyPage(sheet, index, PSN_SETACTIVE);
    HWND page = sheet.pages[static_cast<size_t>(index)].dialog;
    ShowWindow(page, SW_SHOW);
    if (old >= 0 && old != index) ShowWindow(sheet.pages[static_cast<size_t>(old)].dialog, SW_HIDE);
    return true;
}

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
    for (SheetPage& p : sheet.pages) p.changed = false;
    sheet.applied = true;
    updateApply(sheet);
    return true;
}

INT_PTR result(const Sheet& sheet) {
    if (sheet.restart) return sheet.restart;
    return sheet.applied ? 1 : 0;
}

void finish(Sheet& sheet) {
    sheet.ended = true;
    EndDialog(sheet.window, result(sheet));
}

// Cancel: the current page may refuse (PSN_QUERYCANCEL answers TRUE) unless
// the sheet is dismissed; every page made so far is reset.
void cancel(Sheet& sheet, bool dismissed) {
    if (!dismissed && sheet.current >= 0 && notifyPage(sheet, sheet.current, PSN_QUERYCANCEL)) return;
    for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) notifyPage(sheet, i, PSN_RESET, FALSE);
    finish(sheet);
}

int indexOf(Sheet& sheet, HWND page) {
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].dialog == page) return static_cast<int>(i);
    return -1;
}

LRESULT sheetMessage(Sheet& sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        if (lParam)
            for (size_t i = 0; i < sheet.pages.size(); ++i)
                if (sheet.pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam)) index = static_cast<int>(i);
        return changePage(sheet, index) ? TRUE : FALSE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        int index = indexOf(sheet, reinterpret_cast<HWND>(wParam));
        if (index < 0) return FALSE;
        sheet.pages[static_cast<size_t>(index)].changed = message == PSM_CHANGED;
        updateApply(sheet);
        return TRUE;
    }
    case PSM_APPLY: return apply(sheet, false) ? TRUE : FALSE;
    case PSM_PRESSBUTTON:
        switch (wParam) {
        case PSBTN_OK: PostMessageW(sheet.window, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0); break;
        case PSBTN_CANCEL: PostMessageW(sheet.window, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0); break;
        case PSBTN_APPLYNOW: PostMessageW(sheet.window, WM_COMMAND, MAKELONG(IDC_PROPSHEET_APPLYNOW, BN_CLICKED), 0); break;
        case PSBTN_HELP: PostMessageW(sheet.window, WM_COMMAND, MAKELONG(IDHELP, BN_CLICKED), 0); break;
        default: return FALSE;
        }
        return TRUE;
    case PSM_RESTARTWINDOWS: sheet.restart |= ID_PSRESTARTWINDOWS; return TRUE;
    case PSM_REBOOTSYSTEM: sheet.restart |= ID_PSREBOOTSYSTEM; return TRUE;
    case PSM_CANCELTOCLOSE:
        EnableWindow(GetDlgItem(sheet.window, IDCANCEL), FALSE);
        SetDlgItemTextW(sheet.window, IDOK, u"Close");
        return TRUE;
    case PSM_QUERYSIBLINGS:
        for (SheetPage& p : sheet.pages)
            if (p.dialog)
                if (LRESULT r = SendMessageW(p.dialog, PSM_QUERYSIBLINGS, wParam, lParam)) return r;
        return 0;
    case PSM_GETTABCONTROL: return reinterpret_cast<LRESULT>(sheet.tab);
    case PSM_GETCURRENTPAGEHWND: return sheet.current >= 0 ? reinterpret_cast<LRESULT>(sheet.pages[static_cast<size_t>(sheet.current)].dialog) : 0;
    case PSM_ISDIALOGMESSAGE: return IsDialogMessageW(sheet.window, reinterpret_cast<LPMSG>(lParam));
    default: return 0;
    }
}

std::u16string pageTitle(PROPSHEETPAGEW& p) {
    if ((p.dwFlags & PSP_USETITLE) && p.pszTitle) {
        if (!IS_INTRESOURCE(p.pszTitle)) return std::u16string(dx::wideView(p.pszTitle));
        WCHAR text[256];
        int n = LoadStringW(p.hInstance, LOWORD(p.pszTitle), text, 256);
        return std::u16string(text, static_cast<size_t>(std::max(n, 0)));
    }
    auto parsed = readDialogTemplate(pageTemplate(p));
    return parsed ? parsed->title : std::u16string();
}

INT_PTR CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* sheet = reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    auto answer = [&](LRESULT r) {
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, r);
        return TRUE;
    };
    if (message == WM_INITDIALOG) {
        sheet = reinterpret_cast<Sheet*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        sheet->window = hwnd;
        sheet->tab = GetDlgItem(hwnd, IDC_PROPSHEET_TABCONTROL);
        if (sheet->header->dwFlags & PSH_NOAPPLYNOW) ShowWindow(GetDlgItem(hwnd, IDC_PROPSHEET_APPLYNOW), SW_HIDE);
        for (size_t i = 0; i < sheet->pages.size(); ++i) {
            std::u16string title = pageTitle(*sheet->pages[i].object->page());
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = title.data();
            SendMessageW(sheet->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        UINT start = (sheet->header->dwFlags & PSH_USEPSTARTPAGE) ? 0 : sheet->header->nStartPage;
        if (!showPage(*sheet, start < sheet->pages.size() ? static_cast<int>(start) : 0)) {
            sheet->ended = true;
            EndDialog(hwnd, -1);
            return FALSE;
        }
        if ((sheet->header->dwFlags & PSH_USECALLBACK) && sheet->header->pfnCallback)
            sheet->header->pfnCallback(hwnd, PSCB_INITIALIZED, 0);
        HWND first = GetNextDlgTabItem(sheet->pages[static_cast<size_t>(sheet->current)].dialog, nullptr, FALSE);
        SetFocus(first ? first : sheet->tab);
        return FALSE;
    }
    if (!sheet) return FALSE;
    switch (message) {
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != sheet->tab) return FALSE;
        if (header->code == TCN_SELCHANGING) return answer(leavePage(*sheet) ? FALSE : TRUE);
        if (header->code == TCN_SELCHANGE) {
            showPage(*sheet, static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0)));
            return answer(0);
        }
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (apply(*sheet, true)) finish(*sheet);
            return TRUE;
        case IDCANCEL: cancel(*sheet, false); return TRUE;
        case IDC_PROPSHEET_APPLYNOW: apply(*sheet, false); return TRUE;
        case IDHELP:
            if (sheet->current >= 0) notifyPage(*sheet, sheet->current, PSN_HELP);
            return TRUE;
        default: return FALSE;
        }
    default:
        if (message >= PSM_SETCURSEL && message <= PSM_GETCURRENTPAGEHWND) return answer(sheetMessage(*sheet, message, wParam, lParam));
        return FALSE;
    }
}

INT_PTR runSheet(const PROPSHEETHEADERW& header) {
    Sheet sheet;
    sheet.header = &header;
    std::vector<HPROPSHEETPAGE> made;  // pages this call made from structures, destroyed with it
    auto fail = [&] {
        for (HPROPSHEETPAGE h : made) DestroyPropertySheetPage(h);
        return INT_PTR{-1};
    };
    const BYTE* next = reinterpret_cast<const BYTE*>(header.ppsp);
    for (UINT i = 0; i < header.nPages; ++i) {
        HPROPSHEETPAGE handle;
        if (header.dwFlags & PSH_PROPSHEETPAGE) {
            auto* p = reinterpret_cast<LPCPROPSHEETPAGEW>(next);
            handle = CreatePropertySheetPageW(p);
            if (!handle) return fail();
            made.push_back(handle);
            next += p->dwSize;  // the structures follow each other by their own sizes
        } else {
            handle = header.phpage ? header.phpage[i] : nullptr;
        }
        auto object = pageOf(handle);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return fail();
        }
        sheet.pages.push_back(SheetPage{handle, object, nullptr, false});
    }
    short cx = 0, cy = 0;
    bool help = (header.dwFlags & PSH_HASHELP) != 0;
    for (SheetPage& p : sheet.pages) {
        auto parsed = readDialogTemplate(pageTemplate(*p.object->page()));
        if (!parsed) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return fail();
        }
        cx = std::max(cx, parsed->cx);
        cy = std::max(cy, parsed->cy);
        help = help || (p.object->page()->dwFlags & PSP_HASHELP);
    }
    std::u16string caption = header.pszCaption && !IS_INTRESOURCE(header.pszCaption) ? std::u16string(dx::wideView(header.pszCaption)) : u"";
    if (header.dwFlags & PSH_PROPTITLE) caption = u"Properties for " + caption;
    std::vector<BYTE> frame = frameTemplate(cx, cy, caption, help);
    if ((header.dwFlags & PSH_USECALLBACK) && header.pfnCallback)
        header.pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frame.data()));
    HWND owner = header.hwndParent ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    HWND window = createDialog(header.hInstance, frame, owner, frameProc, reinterpret_cast<LPARAM>(&sheet), true);
    INT_PTR answer = -1;
    if (window) {
        if (!sheet.ended) {
            ShowWindow(window, SW_SHOWNORMAL);
            runModalLoop(window, [&] { return sheet.ended; }, [&] { cancel(sheet, true); });
        }
        Lock lock(state().mutex);
        auto d = dialogOf(window);
        answer = d && d->ended ? d->result : result(sheet);
    }
    if (disabled) EnableWindow(owner, TRUE);
    if (window) DestroyWindow(window);
    for (SheetPage& p : sheet.pages) DestroyPropertySheetPage(p.handle);
    return answer;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) noexcept {
    const PROPSHEETPAGEW* in = constPropSheetPagePointer;
    if (!in || in->dwSize < PROPSHEETPAGEW_V1_SIZE || in->dwSize > 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto object = std::make_shared<PageObject>();
        size_t bytes = std::max<size_t>(in->dwSize, sizeof(PROPSHEETPAGEW));
        object->storage.assign((bytes + 7) / 8, 0);
        std::memcpy(object->storage.data(), in, in->dwSize);
        PROPSHEETPAGEW* p = object->page();
        // Fields past the caller's version are absent.
        if (in->dwSize < PROPSHEETPAGEW_V2_SIZE) p->pszHeaderTitle = p->pszHeaderSubTitle = nullptr;
        if (in->dwSize < PROPSHEETPAGEW_V3_SIZE) p->hActCtx = nullptr;
        if (in->dwSize < PROPSHEETPAGEW_V4_SIZE) p->hbmHeader = nullptr;
        auto handle = static_cast<HPROPSHEETPAGE>(handleInsert(object));
        if (!handle) return nullptr;
        if ((p->dwFlags & PSP_USEREFPARENT) && p->pcRefParent) ++*p->pcRefParent;
        if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback) p->pfnCallback(nullptr, PSPCB_ADDREF, p);
        return handle;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage) noexcept {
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

DX_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph) noexcept {
    if (!lppsph || (lppsph->dwSize != PROPSHEETHEADERW_V1_SIZE && lppsph->dwSize != PROPSHEETHEADERW_V2_SIZE) ||
        lppsph->nPages == 0 || lppsph->nPages > MAXPROPPAGES || (lppsph->dwFlags & (PSH_WIZARD | PSH_MODELESS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    try {
        ensureSystemClasses();
        PROPSHEETHEADERW header{};
        std::memcpy(&header, lppsph, lppsph->dwSize);
        return runSheet(header);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

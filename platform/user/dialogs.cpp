// Dialogs made from templates: the dialog window and its controls in
// template order, WM_INITDIALOG and the first focus, DefDlgProcW, EndDialog
// and the item helpers.
#include "dialog_state.h"
#include "dx/dialog_template.h"
#include "window_classes.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/strings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dx::user {

// Gives null both for a handle that names no window and for a window that is no dialog. The
// callers in this file hold state().mutex around it; the shared pointer then keeps the state alive
// after the lock is let go.
std::shared_ptr<DialogState> dialogOf(HWND hwnd) {
    auto window = windowOf(hwnd);
    return window ? window->dialog : nullptr;
}

// The size in pixels that dialog units are measured by: a horizontal unit is a quarter of cx, a
// vertical one an eighth of cy. For 8 points the em is 10.67, so cx is 6.4 + 0.5 cut to 6 and cy
// is 12.42 + 0.999 cut to 13: the width rounds to nearest, the height upwards.
SIZE dialogBaseUnits(WORD pointSize) {
    if (pointSize == 0) return SIZE{8, 16};  // the system font
    // The dialog font's em at 96 dpi, its average character width and its
    // cell height (ascent plus descent) as DejaVu Sans sets them.
    double em = pointSize * 96.0 / 72.0;
    return SIZE{static_cast<LONG>(em * 0.6 + 0.5), static_cast<LONG>(em * 1.164 + 0.999)};
}

// The state owns the font that the dialog and its controls were handed by WM_SETFONT, so the
// handle lasts as long as the last reference to this state.
DialogState::~DialogState() {
    if (font) DeleteObject(font);
}

namespace {

// The template's font at 96 dpi; a face the machine lacks falls to DejaVu Sans.
HFONT templateFont(const DialogTemplate& t) {
    // A negative height asks for that em height instead of a cell height; 8 points give -11, as
    // MulDiv rounds 10.67 to nearest.
    return CreateFontW(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, 0, 0, DEFAULT_PITCH | FF_DONTCARE, t.font.c_str());
}

LRESULT CALLBACK dialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd, message, wParam, lParam);
}

// Reads the window's own style bits and not its ancestors', unlike IsWindowVisible. So controls
// count as visible while the dialog around them is still hidden, as it is when createFromTemplate
// looks for the first focus.
bool visibleAndEnabled(HWND hwnd) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Walks the children in z-order, depth first. A WS_EX_CONTROLPARENT container is replaced by its
// children and never listed itself; a hidden or disabled one drops out with its whole contents.
// Other children are listed even when hidden or disabled, so callers must test them.
void collectTabOrder(HWND parent, std::vector<HWND>& out) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (visibleAndEnabled(child)) collectTabOrder(child, out);
            continue;
        }
        out.push_back(child);
    }
}

// Packs a numeric title into a string, 0xFFFF and then the number, so that it can go through the
// window name parameter of CreateWindowExW.
std::u16string ordinalName(WORD ordinal) { return std::u16string{char16_t(0xFFFF), char16_t(ordinal)}; }

HWND firstTabStop(HWND dialog) {
    for (HWND c : tabOrder(dialog))
        if ((GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) && visibleAndEnabled(c)) return c;
    return nullptr;
}

// Focus to a control as the dialog gives it: an edit control's text selected.
void focusControl(HWND control) {
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

// Places the dialog: in dialog units from its owner's client area (the
// screen with DS_ABSALIGN), or centred with DS_CENTER.
RECT dialogRect(const DialogTemplate& t, SIZE base, HWND parent) {
    // The template gives the size of the client area, and the frame is added around it. With base
    // units of 6 by 13, 200 by 100 dialog units make 300 by 163 pixels, 162.5 being rounded up.
    RECT client{0, 0, MulDiv(t.cx, base.cx, 4), MulDiv(t.cy, base.cy, 8)};
    RECT frame = client;
    AdjustWindowRectEx(&frame, t.style, !t.menu.empty(), t.exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    POINT at{MulDiv(t.x, base.cx, 4), MulDiv(t.y, base.cy, 8)};
    // WS_POPUP wins when both bits are set. A true child keeps its position as it is, because
    // CreateWindowExW takes it relative to the parent's client area; an owned popup needs screen
    // coordinates.
    bool child = (t.style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
    if (t.style & DS_CENTER) {
        // Centring uses the whole window size, frame included, and discards the template's x and
        // y.
        at = POINT{(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
    } else if (parent && !child && !(t.style & DS_ABSALIGN)) {
        ClientToScreen(parent, &at);
    }
    return RECT{at.x, at.y, at.x + width, at.y + height};
}

}  // namespace

// A fresh snapshot on each call: handles in it can go stale once messages are sent, and containers
// appear through their children only.
std::vector<HWND> tabOrder(HWND dialog) {
    std::vector<HWND> out;
    collectTabOrder(dialog, out);
    return out;
}

void registerDialogClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = dialogClassProc;
    // DWLP_MSGRESULT and DWLP_DLGPROC are offsets into these extra bytes; without them DefDlgProcW
    // would have nowhere to find the dialog procedure or its message result.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"#32770";
    registerSystemClass(wc);
}

namespace {

// Builds the dialog in a fixed order: hidden window, dialog state, procedure, font, controls,
// WM_INITDIALOG, focus, and last the showing. The procedure is installed after CreateWindowExW
// returns, so it doesn't see the messages sent during the window's own creation. A null return
// means that no usable dialog is left.
HWND createFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param, bool modal) {
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Without DS_SETFONT the point size is passed as 0, which selects the 8 by 16 units.
    SIZE base = dialogBaseUnits((t.style & DS_SETFONT) ? t.pointSize : 0);
    RECT r = dialogRect(t, base, parent);
    // Held in a local so that the pointer from c_str() stays valid through CreateWindowExW.
    std::u16string className = t.windowClass.isOrdinal ? std::u16string() : t.windowClass.text;
    LPCWSTR cls = t.windowClass.empty() ? WC_DIALOG
                  : t.windowClass.isOrdinal ? MAKEINTRESOURCEW(t.windowClass.ordinal)
                                            : className.c_str();
    // The template's menu bar, which its frame was sized for: a dialog whose menu cannot be loaded is not made.
    HMENU menu = nullptr;
    // For a child window the menu parameter of CreateWindowExW is a control id, so a child
    // template's menu is not loaded.
    if (!t.menu.empty() && (t.style & (WS_CHILD | WS_POPUP)) != WS_CHILD) {
        menu = LoadMenuW(instance, t.menu.isOrdinal ? MAKEINTRESOURCEW(t.menu.ordinal) : t.menu.text.c_str());
        if (!menu) return nullptr;
    }
    // WS_VISIBLE is held back so that the dialog doesn't appear before its controls exist and
    // WM_INITDIALOG has run.
    HWND dialog = CreateWindowExW(t.exStyle, cls, t.title.c_str(), t.style & ~WS_VISIBLE, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, parent, menu, instance, nullptr);
    if (!dialog) {
        // A menu belongs to its window only once that window exists; until then it has to be
        // destroyed here.
        if (menu) DestroyMenu(menu);
        return nullptr;
    }
    HFONT font = (t.style & DS_SETFONT) ? templateFont(t) : nullptr;
    {
        Lock lock(state().mutex);
        auto window = windowOf(dialog);
        if (!window) {
            // No DialogState has taken the font yet, so this path must delete it.
            if (font) DeleteObject(font);
            return nullptr;
        }
        auto dialogState = std::make_shared<DialogState>();
        dialogState->font = font;
        dialogState->baseUnits = base;
        dialogState->modal = modal;
        // Kept in the dialog state because EndDialog needs the owner in order to enable it again.
        dialogState->owner = window->owner;
        window->dialog = dialogState;
    }
    // Set before WM_SETFONT goes out, so that the dialog procedure receives that message too.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (t.style & DS_SETFONT) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const TemplateItem& item : t.items) {
        std::u16string itemClass = item.windowClass.isOrdinal ? std::u16string() : item.windowClass.text;
        LPCWSTR itemClassName = itemClass.c_str();
        // A null class name is not passed on: it leaves control null and takes the same path as a
        // control whose creation failed.
        if (item.windowClass.isOrdinal) itemClassName = predefinedClassName(item.windowClass.ordinal);
        std::u16string title = item.title.isOrdinal ? ordinalName(item.title.ordinal) : item.title.text;
        HWND control = itemClassName
                           ? CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClassName, title.c_str(),
                                             item.style | WS_CHILD, MulDiv(item.x, base.cx, 4), MulDiv(item.y, base.cy, 8),
                                             MulDiv(item.cx, base.cx, 4), MulDiv(item.cy, base.cy, 8), dialog,
                                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                             item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()))
                           : nullptr;
        if (!control) {
            // With DS_NOFAILCREATE a control that can't be made is left out and the dialog goes on
            // without it.
            if (t.style & DS_NOFAILCREATE) continue;
            // Read before DestroyWindow, which may change the last error. A zero, as when the
            // class name was null and nothing was called, is reported as a missing class.
            DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error ? error : static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
            return nullptr;
        }
        // Without DS_SETFONT this sends a null font, which stands for the system font. No redraw
        // is asked for, as the dialog is still hidden.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = firstTabStop(dialog);
    // A nonzero answer asks for the default focus; zero means that the procedure has placed the
    // focus itself. The procedure may also have destroyed the dialog, hence the IsWindow test
    // before the focus is touched.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
        HWND focus = first ? first : nullptr;
        if (focus) focusControl(focus);
    }
    // WM_INITDIALOG or the focus change may have destroyed the window, and a dead handle must not
    // reach the caller.
    if (!IsWindow(dialog)) return nullptr;
    // A modal dialog is returned still hidden, whatever its template says; showing it is up to the
    // caller.
    if ((t.style & WS_VISIBLE) && !modal) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    return dialog;
}

}  // namespace

// Parses first and creates nothing from a template that can't be read. The modal flag is recorded
// in the dialog state and keeps the dialog from being shown here.
HWND createDialog(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param, bool modal) {
    auto parsed = readDialogTemplate(bytes);
    if (!parsed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createFromTemplate(instance, *parsed, parent, proc, param, modal);
}

// Rewrites the parsed styles before creation. WS_CHILD makes dialogRect leave the position in the
// sheet's client coordinates, and without WS_VISIBLE the page stays hidden. Until it is shown,
// collectTabOrder passes over the page and its controls.
HWND createPageDialog(HINSTANCE instance, std::span<const BYTE> bytes, HWND sheet, DLGPROC proc, LPARAM param) {
    auto parsed = readDialogTemplate(bytes);
    if (!parsed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A page is a hidden child dialog at the sheet's origin; its controls join the sheet's tab order.
    parsed->style = (parsed->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                                       WS_DISABLED | DS_CENTER | DS_ABSALIGN)) |
                    WS_CHILD | DS_CONTROL;
    parsed->exStyle |= WS_EX_CONTROLPARENT;
    parsed->x = parsed->y = 0;
    return createFromTemplate(instance, *parsed, sheet, proc, param, false);
}

// Returns a view into the module's own resource data, which is not copied and is good only while
// the module stays loaded. Any failure gives an empty span; a null instance means the module of
// the running program.
std::span<const BYTE> templateResource(HINSTANCE instance, LPCWSTR name) {
    HMODULE module = instance ? instance : GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name, RT_DIALOG);
    if (!info) return {};
    auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, info)));
    if (!bytes) return {};
    return std::span<const BYTE>(bytes, SizeofResource(module, info));
}

// A template handed over by address carries no size: it is read as far as
// its own fields reach, as Windows reads it.
std::span<const BYTE> templateAt(LPCDLGTEMPLATEW t) {
    return std::span<const BYTE>(reinterpret_cast<const BYTE*>(t), SIZE_MAX / 2);
}

}  // namespace dx::user

using namespace dx::user;

DX_API HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept {
    if (!lpTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        // The dialog class and the control classes have to be registered before a template can
        // name them. The try block is there because an exception leaving a noexcept function would
        // end the process.
        ensureSystemClasses();
        return createDialog(hInstance, templateAt(lpTemplate), hWndParent, lpDialogFunc, dwInitParam, false);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) noexcept {
    try {
        ensureSystemClasses();
        auto bytes = templateResource(hInstance, lpTemplateName);
        // No error is set here; the last error stays as the resource lookup left it.
        if (bytes.empty()) return nullptr;
        return createDialog(hInstance, bytes, hWndParent, lpDialogFunc, dwInitParam, false);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Offers the message to the dialog procedure first and handles it itself only when that returns
// zero. A dialog procedure must therefore not call this function for the same message, or the two
// would call each other without end; it returns FALSE instead.
DX_API LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc) {
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (handled) {
            // These answer with what the procedure returned; the rest with DWLP_MSGRESULT.
            if (isControlColour(Msg)) return handled;
            switch (Msg) {
            case WM_INITDIALOG:
            case 0x0039:  // WM_COMPAREITEM
            case 0x002E:  // WM_VKEYTOITEM
            case 0x002F:  // WM_CHARTOITEM
            case 0x0037:  // WM_QUERYDRAGICON
                return handled;
            // The procedure's nonzero return only says that it handled the message; the real
            // answer is what it stored in DWLP_MSGRESULT. It may have destroyed the dialog, and
            // then there is nothing to read.
            default: return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
            }
        }
    }
    // The procedure may destroy the window and still return zero.
    if (!IsWindow(hDlg)) return 0;
    switch (Msg) {
    case WM_INITDIALOG: return 0;
    case WM_CLOSE: {
        // Closing is turned into a press of the Cancel button and destroys nothing itself: the
        // dialog procedure has to act on IDCANCEL. A disabled Cancel button blocks the close,
        // while a dialog without one still gets the command, with a null control handle.
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            SendMessageW(hDlg, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ERASEBKGND: {
        // The dialog asks itself for its background, so the procedure can supply a brush; without
        // one the button face colour is used. The brush is not deleted here, since it belongs to
        // the procedure or the system.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        RECT client;
        GetClientRect(hDlg, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_ACTIVATE: {
        std::shared_ptr<DialogState> d;
        {
            Lock lock(state().mutex);
            d = dialogOf(hDlg);
        }
        if (!d) return 0;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            // Only a focus inside this dialog is remembered, so that the next activation can give
            // it back.
            if (focus && IsChild(hDlg, focus)) d->savedFocus = focus;
            return 0;
        }
        [[fallthrough]];
    }
    case WM_SETFOCUS: {
        HWND target = nullptr;
        {
            Lock lock(state().mutex);
            // The saved control may have been destroyed in the meantime; then the first tab stop
            // takes its place.
            if (auto d = dialogOf(hDlg); d && windowOf(d->savedFocus)) target = d->savedFocus;
        }
        if (!target) target = firstTabStop(hDlg);
        // Leaves a control that already has the focus alone, since focusControl would select an
        // edit control's whole text again.
        if (target && target != GetFocus()) focusControl(target);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // With lParam nonzero, wParam is the handle of the control to go to. Otherwise wParam is a
        // direction: zero for the next tab stop, nonzero for the previous one.
        HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
        if (target) focusControl(target);
        return 0;
    }
    case DM_GETDEFID: {
        WORD id;
        {
            Lock lock(state().mutex);
            auto d = dialogOf(hDlg);
            // An id set through DM_SETDEFID comes first. Zero means none was set, and the controls
            // are then asked, outside the lock, which of them reports itself as the default push
            // button.
            id = d ? d->defaultId : 0;
        }
        if (!id)
            for (HWND c : tabOrder(hDlg))
                if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
                    id = static_cast<WORD>(GetDlgCtrlID(c));
                    break;
                }
        return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        // Must be asked before the new id is stored, or DM_GETDEFID would answer with the new one
        // and the old button would keep its default look. LOWORD strips the DC_HASDEFID flag.
        WORD old = LOWORD(SendMessageW(hDlg, DM_GETDEFID, 0, 0));
        {
            Lock lock(state().mutex);
            if (auto d = dialogOf(hDlg)) d->defaultId = static_cast<WORD>(wParam);
        }
        if (HWND was = old ? GetDlgItem(hDlg, old) : nullptr; was && (SendMessageW(was, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            SendMessageW(was, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        // Only a control that reports itself as a plain push button is restyled; an id that names
        // something else is stored but changes no control's style.
        if (HWND now = GetDlgItem(hDlg, static_cast<int>(wParam)); now && (SendMessageW(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_GETDLGCODE: return 0;
    case WM_GETFONT: {
        Lock lock(state().mutex);
        auto d = dialogOf(hDlg);
        // The handle stays the property of the dialog state, so the caller must not delete it.
        return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    }
    default: return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}

// Records the result and hides the dialog but does not destroy it. What the later steps need is
// copied under the lock, because enabling, hiding and posting take place after it is released.
DX_API BOOL EndDialog(HWND hDlg, INT_PTR nResult) noexcept {
    HWND owner = nullptr;
    bool enableOwner = false;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hDlg);
        if (!window) return FALSE;
        auto d = window->dialog;
        if (!d) {
            SetLastError(ERROR_WINDOW_NOT_DIALOG);
            return FALSE;
        }
        d->ended = true;
        d->result = nResult;
        owner = d->owner;
        enableOwner = d->ownerDisabled;
        // Cleared so that a second call doesn't enable the owner again.
        d->ownerDisabled = false;
    }
    // The owner is enabled before the dialog goes, so that it takes the activation.
    if (enableOwner && owner) EnableWindow(owner, TRUE);
    SetWindowPos(hDlg, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PostMessageW(hDlg, WM_NULL, 0, 0);  // wakes the modal loop
    return TRUE;
}

// Scales each edge separately, so rounding can shift a size by a pixel. With a cx of 6, edges 1
// and 4 become 2 and 6, 4 pixels apart, whereas a width of 3 units converted alone rounds 4.5 up
// to 5.
DX_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) noexcept {
    if (!lpRect) return FALSE;
    SIZE base;
    {
        Lock lock(state().mutex);
        if (!checkedWindow(hDlg)) return FALSE;
        auto d = dialogOf(hDlg);
        if (!d) {
            SetLastError(ERROR_WINDOW_NOT_DIALOG);
            return FALSE;
        }
        base = d->baseUnits;
    }
    lpRect->left = MulDiv(lpRect->left, base.cx, 4);
    lpRect->right = MulDiv(lpRect->right, base.cx, 4);
    lpRect->top = MulDiv(lpRect->top, base.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, base.cy, 8);
    return TRUE;
}

// Takes no dialog and so reports the system font's units: 8 in the low word, 16 in the high word.
DX_API LONG GetDialogBaseUnits() noexcept {
    SIZE base = dialogBaseUnits(0);
    return MAKELONG(base.cx, base.cy);
}

DX_API HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) noexcept {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> order = tabOrder(hDlg);
    if (order.empty()) return nullptr;
    if (bPrevious) std::reverse(order.begin(), order.end());
    auto at = std::find(order.begin(), order.end(), hCtl);
    // A control outside the list, null included, counts as standing at the end, so the search
    // begins with the first entry, or going backwards with the last control.
    size_t start = at == order.end() ? order.size() - 1 : static_cast<size_t>(at - order.begin());
    // Runs up to the list's size inclusive, so that hCtl itself is tried last. With three controls
    // and a start of 2 the order is 0, 1, 2.
    for (size_t i = 1; i <= order.size(); ++i) {
        HWND c = order[(start + i) % order.size()];
        if ((GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) && visibleAndEnabled(c)) return c;
    }
    // Nothing can take the focus, so the caller gets its own handle back, which may be null.
    return hCtl;
}

DX_API HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) noexcept {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> order = tabOrder(hDlg);
    auto at = std::find(order.begin(), order.end(), hCtl);
    // A control outside the list gets the first entry, without a test of whether it is visible or
    // enabled.
    if (at == order.end()) return order.empty() ? nullptr : order.front();
    // The group: from the control marked WS_GROUP at or before it up to the next one.
    size_t first = static_cast<size_t>(at - order.begin());
    while (first > 0 && !(GetWindowLongW(order[first], GWL_STYLE) & WS_GROUP)) --first;
    // For A, B, C, D with WS_GROUP on A and D, starting from C gives first 0 and end 3, so the
    // group is A, B, C and the step after C wraps round to A. Without a mark before it, the group
    // starts at the top of the list.
    size_t end = first + 1;
    while (end < order.size() && !(GetWindowLongW(order[end], GWL_STYLE) & WS_GROUP)) ++end;
    std::vector<HWND> group(order.begin() + static_cast<std::ptrdiff_t>(first), order.begin() + static_cast<std::ptrdiff_t>(end));
    if (bPrevious) std::reverse(group.begin(), group.end());
    size_t self = static_cast<size_t>(std::find(group.begin(), group.end(), hCtl) - group.begin());
    // WS_TABSTOP is not tested here, unlike in GetNextDlgTabItem: in a group of radio buttons
    // usually just one carries it, and the others must still be reachable.
    for (size_t i = 1; i <= group.size(); ++i) {
        HWND c = group[(self + i) % group.size()];
        if (visibleAndEnabled(c)) return c;
    }
    return hCtl;
}

// A missing control gives 0, which can't be told apart from a control that answered 0.
DX_API LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

DX_API BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) noexcept {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

DX_API UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) noexcept {
    // Emptied first, so that a missing control leaves the caller an empty string and not old
    // contents.
    if (lpString && cchMax > 0) lpString[0] = 0;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? static_cast<UINT>(GetWindowTextW(item, lpString, cchMax)) : 0;
}

DX_API BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) noexcept {
    // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
    std::string digits = bSigned ? std::to_string(static_cast<INT>(uValue)) : std::to_string(uValue);
    return SetDlgItemTextW(hDlg, nIDDlgItem, dx::utf8ToUtf16(digits).c_str());
}

// Zero is returned for failure and for a real zero alike; lpTranslated tells them apart, as it
// turns TRUE only after the whole text has passed.
DX_API UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) noexcept {
    if (lpTranslated) *lpTranslated = FALSE;
    WCHAR text[64];
    if (!GetDlgItem(hDlg, nIDDlgItem)) return 0;
    GetDlgItemTextW(hDlg, nIDDlgItem, text, 64);
    std::u16string_view v = dx::wideView(text);
    while (!v.empty() && v.front() == u' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == u' ') v.remove_suffix(1);
    // The minus sign is accepted for signed reading only. Otherwise it reaches the digit test and
    // fails there, as a plus sign does in either case.
    bool negative = bSigned && !v.empty() && v.front() == u'-';
    if (negative) v.remove_prefix(1);
    if (v.empty()) return 0;
    ULONGLONG value = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + static_cast<ULONGLONG>(c - u'0');
        // Tested after each digit, so value never comes near the 64-bit limit however long the
        // text is. The signed bound is 0x80000000 because -2147483648 has that magnitude; the
        // check after the loop narrows it for positive numbers.
        if (value > (bSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
    }
    if (bSigned && !negative && value > 0x7FFFFFFF) return 0;
    if (lpTranslated) *lpTranslated = TRUE;
    // The negative result is returned as its two's complement bits: "-5" gives 0xFFFFFFFB, which
    // the caller casts back to int.
    return negative ? static_cast<UINT>(-static_cast<LONGLONG>(value)) : static_cast<UINT>(value);
}

DX_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) noexcept {
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, uCheck, 0);
    // Says only that the control exists, not that it took the new state.
    return TRUE;
}

DX_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) noexcept {
    HWND item = GetDlgItem(hDlg, nIDButton);
    // A missing button reads as 0, the same as BST_UNCHECKED.
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

DX_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) noexcept {
    // The range includes both ends, and ids without a control are skipped. If nIDCheckButton lies
    // outside it, the buttons in the range all end up unchecked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND item = GetDlgItem(hDlg, id)) SendMessageW(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

// The tab strip's window procedure: its sixteen messages, the keyboard and
// mouse selection with its notifications, fonts and the data's life.
#include "custom/tab_strip_parts.h"

#include "controls/control_frame.h"
#include "controls/pool.h"

#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

// Runs a tab control on a parent window, from registering its class to freeing its memory.
// WM_NCCREATE allocates the strip's data and stores its address in the window's extra bytes;
// uiTabControlWndProc reads it back for later messages and leaves them to the default procedure
// while it is null. WM_CREATE then fills in the parent, direction, body and font that the layout
// needs. Messages that add, remove or resize tabs end in layoutTabs, while a selection marks just
// the old and new tab for repainting. Keys and clicks ask the parent before the tab changes;
// TCXM_SETCURSEL does not.
TabStripData* dataOf(HWND window) { return reinterpret_cast<TabStripData*>(GetWindowLongPtrW(window, 0)); }

// The unsigned index is read as signed, so -1, the current tab of an emptied strip, is refused
// like an index past the end.
bool validTab(const TabStripData& t, WPARAM index) {
    return static_cast<LONG_PTR>(index) >= 0 && static_cast<LONG_PTR>(index) < t.count;
}

void notifyParent(const TabStripData& t, WORD code, LRESULT* answer) {
    const auto id = static_cast<WORD>(GetDlgCtrlID(t.window));
    const LRESULT r = SendMessageW(t.parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(t.window));
    if (answer) *answer = r;
}

// With notify the parent is asked first, and a nonzero answer leaves the selection as it was. It
// is told again afterwards, when current already names the new tab.
LRESULT selectTab(TabStripData& t, LONG index, bool notify) {
    if (!validTab(t, static_cast<WPARAM>(index))) return 0;
    if (notify) {
        LRESULT refused = 0;
        notifyParent(t, TCXN_SELCHANGING, &refused);
        if (refused != 0) return 0;
    }
    const LONG old = t.current;
    t.current = index;
    invalidateTab(t, old);
    invalidateTab(t, index);
    if (notify) notifyParent(t, TCXN_SELCHANGE, nullptr);
    return 1;
}

LRESULT insertTab(TabStripData& t, LONG_PTR index, LPCWSTR text) {
    if (text == nullptr) return 0;
    if (t.count >= kMaxStripTabs) return -1;
    auto* entry = static_cast<TabEntry*>(PoolAlloc(sizeof(TabEntry)));
    if (entry == nullptr) return -1;
    const SIZE_T length = static_cast<SIZE_T>(lstrlenW(text));
    entry->text = static_cast<WCHAR*>(PoolAlloc(sizeof(WCHAR) * (length + 1)));
    if (entry->text == nullptr) {
        PoolFree(entry);
        return -1;
    }
    std::memcpy(entry->text, text, sizeof(WCHAR) * (length + 1));
    // This comes before the array changes, while the old cells still say what to repaint;
    // layoutTabs marks the new ones.
    invalidateTabs(t);
    entry->data = -1;
    entry->rect = entry->textRect = RECT{};
    // An index outside the present tabs appends: -1 does, and so does 3 in a strip of three.
    if (index < 0 || index >= t.count) index = t.count;
    for (LONG i = t.count; i > index; --i) t.tabs[i] = t.tabs[i - 1];
    t.tabs[index] = entry;
    ++t.count;
    layoutTabs(t);
    // The first tab becomes current without a notification, and selectionSet is left alone, so
    // TCXM_GETCURSEL may still answer -1.
    if (t.count == 1) selectTab(t, 0, false);
    return index;
}

LRESULT deleteTab(TabStripData& t, WPARAM index) {
    if (!validTab(t, index)) return 0;
    TabEntry* entry = t.tabs[index];
    // Keeps current below the new count, whichever tab goes: with three tabs, 2 becomes 1; when
    // the last remaining tab goes, 0 becomes -1.
    if (t.current == t.count - 1) --t.current;
    invalidateTabs(t);
    for (LONG i = static_cast<LONG>(index); i + 1 < t.count; ++i) t.tabs[i] = t.tabs[i + 1];
    t.tabs[--t.count] = nullptr;
    layoutTabs(t);
    PoolFree(entry->text);
    PoolFree(entry);
    return 1;
}

// Searches by data when a pointer is given, so that 0 and -1 can be looked for too, and otherwise
// by text without regard to case. The lowest matching index wins.
LRESULT findTab(const TabStripData& t, LPCWSTR text, const LONG* data) {
    for (LONG i = 0; i < t.count; ++i) {
        if (data ? t.tabs[i]->data == *data : (text && lstrcmpiW(t.tabs[i]->text, text) == 0)) return i;
    }
    return -1;
}

// A copy that cannot be made leaves the old one in use.
void replaceFont(HFONT& slot, const LOGFONTW& base, LONG weight) {
    LOGFONTW f = base;
    f.lfWeight = weight;
    if (HFONT made = CreateFontIndirectW(&f)) {
        if (slot) DeleteObject(slot);
        slot = made;
    }
}

// The given font is a model: its bold and thin copies do the drawing, and the handle itself is
// kept for WM_GETFONT and never deleted here. Without a usable font the old copies remain.
void setFont(TabStripData& t, HFONT font, BOOL redraw) {
    LOGFONTW f{};
    if (font && GetObjectW(font, sizeof f, &f) == sizeof f) {
        replaceFont(t.boldFont, f, FW_BOLD);
        replaceFont(t.lightFont, f, FW_THIN);
    }
    t.font = font;
    if (redraw) InvalidateRect(t.parent, &t.bandRect, FALSE);
}

RECT rectInParent(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LRESULT stripMessage(TabStripData& t, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TCXM_ADDTAB: return insertTab(t, -1, reinterpret_cast<LPCWSTR>(lParam));
    case TCXM_SETITEMDATA:
        if (!validTab(t, wParam)) return 0;
        t.tabs[wParam]->data = static_cast<LONG>(lParam);
        return 1;
    // Going through INT restores a 32-bit -1 that was widened without its sign, so that it
    // appends.
    case TCXM_INSERTTAB: return insertTab(t, static_cast<LONG_PTR>(static_cast<INT>(wParam)), reinterpret_cast<LPCWSTR>(lParam));
    case TCXM_DELETETAB: return deleteTab(t, wParam);
    case TCXM_FINDTEXT: return findTab(t, reinterpret_cast<LPCWSTR>(lParam), nullptr);
    case TCXM_FINDDATA: {
        const LONG data = static_cast<LONG>(lParam);
        return findTab(t, nullptr, &data);
    }
    case TCXM_GETCOUNT: return t.count;
    case TCXM_GETCURSEL: return t.selectionSet ? t.current : -1;
    // The flag is set before the index is checked, so even a refused index makes TCXM_GETCURSEL
    // report the current tab from then on.
    case TCXM_SETCURSEL: t.selectionSet = TRUE; return selectTab(t, static_cast<LONG>(wParam), false);
    case TCXM_GETTEXTLEN: return validTab(t, wParam) ? lstrlenW(t.tabs[wParam]->text) : 0;
    case TCXM_GETTEXT:
        if (!validTab(t, wParam) || lParam == 0) return 0;
        // No size is passed, so the caller's buffer must hold TCXM_GETTEXTLEN plus one characters.
        lstrcpyW(reinterpret_cast<LPWSTR>(lParam), t.tabs[wParam]->text);
        return 1;
    case TCXM_GETTABWIDTH: return t.tabWidth;
    case TCXM_GETTABHEIGHT: return t.tabHeight;
    case TCXM_SETTABWIDTH: t.tabWidth = static_cast<LONG>(wParam); layoutTabs(t); return 0;
    case TCXM_SETTABHEIGHT: t.tabHeight = static_cast<LONG>(wParam); layoutTabs(t); return 0;
    case TCXM_GETITEMDATA: return validTab(t, wParam) ? t.tabs[wParam]->data : -1;
    default: return 0;
    }
}

LRESULT keyDown(TabStripData& t, HWND window, WPARAM key, LPARAM lParam) {
    if (t.count == 0) return DefWindowProcW(window, WM_KEYDOWN, key, lParam);
    if (key == VK_LEFT || key == VK_UP) return selectTab(t, t.current > 0 ? t.current - 1 : t.count - 1, true);
    if (key == VK_RIGHT || key == VK_DOWN) return selectTab(t, t.current + 1 < t.count ? t.current + 1 : 0, true);
    return DefWindowProcW(window, WM_KEYDOWN, key, lParam);
}

void buttonDown(TabStripData& t, POINT at) {
    // Cells overlap, since those of further rows run behind the nearer ones. The current tab is
    // painted on top and so is tested first; after it the lowest index wins, as in painting. A
    // click on the current tab takes the focus and notifies nobody.
    if (validTab(t, static_cast<WPARAM>(t.current)) && PtInRect(&t.tabs[t.current]->rect, at)) {
        if (GetFocus() != t.window) SetFocus(t.window);
        return;
    }
    for (LONG i = 0; i < t.count; ++i) {
        if (!PtInRect(&t.tabs[i]->rect, at)) continue;
        SetFocus(t.window);
        selectTab(t, i, true);
        return;
    }
}

bool overATab(const TabStripData& t, HWND window, LPARAM lParam) {
    // Hit-test positions are in screen coordinates, which are negative on a monitor left of or
    // above the main one, hence the signed shorts.
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(window, &at);
    for (LONG i = 0; i < t.count; ++i)
        if (PtInRect(&t.tabs[i]->rect, at)) return true;
    return false;
}

LRESULT create(HWND window, CREATESTRUCTW* cs, WPARAM wParam, LPARAM lParam) {
    cs->dwExStyle |= WS_EX_TRANSPARENT;
    auto* t = static_cast<TabStripData*>(PoolAlloc(sizeof(TabStripData)));
    // Zero in reply to WM_NCCREATE makes the window's creation fail, so no strip is left running
    // without its data.
    if (t == nullptr) return 0;
    std::memset(t, 0, sizeof *t);
    const LONG units = GetDialogBaseUnits();
    // The default tab is 42 by 12 dialog units: base units of 8 by 16 give 84 by 24 pixels.
    t->tabWidth = MulDiv(42, LOWORD(units), 4);
    t->tabHeight = MulDiv(12, HIWORD(units), 8);
    t->window = window;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(t));
    return DefWindowProcW(window, WM_NCCREATE, wParam, lParam);
}

void destroy(HWND window, TabStripData* t) {
    if (t->boldFont) DeleteObject(t->boldFont);
    if (t->lightFont) DeleteObject(t->lightFont);
    // Cleared before the data is freed, so a later message finds null and takes the default path.
    SetWindowLongPtrW(window, 0, 0);
    for (LONG i = 0; i < t->count; ++i) {
        PoolFree(t->tabs[i]->text);
        PoolFree(t->tabs[i]);
    }
    PoolFree(t);
}

}  // namespace

BOOL registerTabStrip(HINSTANCE instance, LPCWSTR prefix) noexcept {
    WCHAR name[kControlClassNameLength] = {};
    if (!controlClassName(prefix, kTabStripSuffix, name)) return FALSE;
    WNDCLASSW existing{};
    // A class that is already there counts as success, so the call may be repeated.
    if (GetClassInfoW(instance, name, &existing)) return TRUE;
    WNDCLASSW c{};
    c.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = &uiTabControlWndProc;
    c.cbWndExtra = sizeof(void*);  // the data's address (pointer-sized on 64 bits)
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = name;
    return RegisterClassW(&c) != 0;
}

BOOL unregisterTabStrip(HINSTANCE instance, LPCWSTR prefix) noexcept {
    WCHAR name[kControlClassNameLength] = {};
    if (!controlClassName(prefix, kTabStripSuffix, name)) return FALSE;
    // The result is ignored: Windows keeps the class while a window of it exists, and the caller
    // still gets TRUE.
    UnregisterClassW(name, instance);
    return TRUE;
}

}  // namespace uic

using namespace uic;

extern "C" LRESULT uiTabControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) return create(window, reinterpret_cast<CREATESTRUCTW*>(lParam), wParam, lParam);
    TabStripData* t = dataOf(window);
    if (t == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        t->parent = GetParent(window);
        t->vertical = (GetWindowLongW(window, GWL_STYLE) & TCXS_VERTICAL) ? TRUE : FALSE;
        t->bodyRect = t->windowRect = rectInParent(window, t->parent);
        setFont(*t, reinterpret_cast<HFONT>(SendMessageW(t->parent, WM_GETFONT, 0, 0)), FALSE);
        layoutTabs(*t);
        return 0;
    case WM_SIZE:
        // A size from outside is taken as the body without a band, and the layout then grows the
        // window from it. During a layout the size already includes the band and must not be
        // taken.
        if (!t->inLayout) {
            t->bodyRect = t->windowRect = rectInParent(window, t->parent);
            layoutTabs(*t);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: drawTabFocus(*t); return 0;
    case WM_ENABLE: invalidateTabs(*t); return 0;
    case WM_PAINT: paintTabStrip(*t); return 0;
    case WM_SETFONT: setFont(*t, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(LOWORD(lParam))); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_NCHITTEST:
        return overATab(*t, window, lParam) ? DefWindowProcW(window, message, wParam, lParam) : HTTRANSPARENT;
    // Without this answer a dialog would use the arrow keys to move the focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: return keyDown(*t, window, wParam, lParam);
    case WM_LBUTTONDOWN:
        buttonDown(*t, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_NCDESTROY: {
        // The default procedure runs while the data still exists. WM_NCDESTROY is a window's last
        // message, so the data can go right after it.
        const LRESULT r = DefWindowProcW(window, message, wParam, lParam);
        destroy(window, t);
        return r;
    }
    default: break;
    }
    if (message >= WM_USER && message <= WM_USER + 15) return stripMessage(*t, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

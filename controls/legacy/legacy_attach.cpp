// Attaching and detaching the look: each subclassed window keeps the
// procedure it had in "TALVEX"; a window whose procedure was replaced again
// after the attach keeps both (its later subclass would otherwise call a
// procedure that is no longer there).
#include "controls/module_frame.h"
#include "controls/sheet_window.h"
#include "legacy/legacy_parts.h"

#include <win/strings.h>
#include <win/user_windows.h>

namespace uic {
namespace legacy {

WNDPROC previousProc(HWND window) {
    return reinterpret_cast<WNDPROC>(GetPropW(window, kLegacyProcProperty));
}

LRESULT passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = previousProc(window);
    return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
}

void subclass(HWND window, WNDPROC proc) {
    const LONG_PTR old = GetWindowLongPtrW(window, GWLP_WNDPROC);
    SetPropW(window, kLegacyProcProperty, reinterpret_cast<HANDLE>(old));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

bool unsubclass(HWND window, WNDPROC proc) {
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) != proc) return false;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc(window)));
    RemovePropW(window, kLegacyProcProperty);
    return true;
}

namespace {

struct ClassProc {
    const char16_t* name;
    WNDPROC proc;
};

const ClassProc kClassProcs[] = {
    {u"edit", editProc}, {u"button", buttonProc}, {u"listbox", listProc},
    {u"static", staticProc}, {u"combobox", comboProc},
};

WNDPROC procForClass(HWND control) {
    WCHAR name[32] = {};
    if (GetClassNameW(control, name, 32) <= 0) return nullptr;
    for (const ClassProc& c : kClassProcs)
        if (lstrcmpiW(name, c.name) == 0) return c.proc;
    return nullptr;
}

template <class Fn>
void eachChild(HWND window, Fn fn) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) fn(child);
}

}  // namespace
}  // namespace legacy

INT SubclassLegacyControl(HWND control) noexcept {
    if (GetPropW(control, kLegacyProcProperty)) return 0;
    WNDPROC proc = legacy::procForClass(control);
    if (proc == nullptr) return 0;
    legacy::subclass(control, proc);
    return 1;
}

INT UnsubclassLegacyControl(HWND control) noexcept {
    if (!GetPropW(control, kLegacyProcProperty)) return 0;
    WNDPROC proc = legacy::procForClass(control);
    return proc && legacy::unsubclass(control, proc) ? 1 : 0;
}

INT AttachLegacyLook(HWND window, BOOL topLevel) noexcept {
    if (window == nullptr) return 0;
    if (topLevel && GetPropW(window, kLegacyProcProperty)) return 0;
    // Pages the host's sheet shows run no own sheet, which would make the
    // set: the first attach makes it (kept until the core is unloaded), so
    // no control is painted with brushes and glyphs that do not exist.
    if (LegacyGlyphs() == nullptr) BuildLegacyColours(Module().instance);
    legacy::eachChild(window, [](HWND child) { SubclassLegacyControl(child); });
    if (topLevel) legacy::subclass(window, legacy::frameProc);
    return 1;
}

INT DetachLegacyLook(HWND window) noexcept {
    if (window == nullptr || !GetPropW(window, kLegacyProcProperty)) return 0;
    legacy::eachChild(window, [](HWND child) { UnsubclassLegacyControl(child); });
    return legacy::unsubclass(window, legacy::frameProc) ? 1 : 0;
}

}  // namespace uic

extern "C" LONG uiAttachLegacyLook(HWND window, UINT message, WPARAM) noexcept {
    if (uic::Module().legacyLook != 1 || window == nullptr) return 0;
    const bool child = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
    if (message == WM_INITDIALOG) uic::AttachLegacyLook(window, child ? FALSE : TRUE);
    else if (message == WM_DESTROY && child) uic::DetachLegacyLook(window);
    return 0;
}

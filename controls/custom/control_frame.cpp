// The core's window classes under its prefix, and the background and frame
// its custom controls paint.
#include "controls/control_frame.h"

#include "controls/rtl_layout.h"
#include "controls/themes.h"

#include <win/gdi_drawing.h>
#include <win/gdi.h>
#include <win/strings.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Builds class names from a prefix and a suffix, registers and removes window classes under them,
// and paints the background and bevel behind a control. Registration and removal both form the
// name through controlClassName, so the same prefix and suffix reach the same class. Painting uses
// the parent's themed background when controlThemed is nonzero and system colours otherwise. This
// helper draws from the DC's current position and leaves its pen selected, so the order of the
// calls decides both where an edge starts and its tone.
void line(HDC dc, HPEN pen, int x, int y) {
    SelectObject(dc, pen);
    LineTo(dc, x, y);
}

}  // namespace

// The name buffer must hold kControlClassNameLength characters. The test uses >= because the
// terminator needs a place too; on failure the buffer is left untouched.
bool controlClassName(LPCWSTR prefix, LPCWSTR suffix, WCHAR* name) noexcept {
    if (prefix == nullptr || suffix == nullptr || name == nullptr) return false;
    const int p = lstrlenW(prefix), s = lstrlenW(suffix);
    if (p + s >= kControlClassNameLength) return false;
    lstrcpyW(name, prefix);
    lstrcpyW(name + p, suffix);
    return true;
}

INT registerControlClass(HINSTANCE instance, LPCWSTR prefix, LPCWSTR suffix, WNDPROC proc) noexcept {
    WCHAR name[kControlClassNameLength];
    if (!controlClassName(prefix, suffix, name)) return 0;
    WNDCLASSW c{};
    // A class already registered counts as success, so repeated calls do not reach RegisterClassW,
    // which fails on a duplicate name.
    if (BOOL existing = GetClassInfoW(instance, name, &c)) return existing;
    c = WNDCLASSW{};
    c.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = proc;
    // Window long 0 holds the control's data block.
    c.cbWndExtra = sizeof(void*);
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one as a class brush, which keeps index 0 apart
    // from a null brush.
    c.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    c.lpszClassName = name;
    return RegisterClassW(&c);
}

INT unregisterControlClass(HINSTANCE instance, LPCWSTR prefix, LPCWSTR suffix) noexcept {
    WCHAR name[kControlClassNameLength];
    WNDCLASSW c{};
    // Returns 0 when the class is not registered. UnregisterClassW also fails while a window of
    // the class still exists.
    if (!controlClassName(prefix, suffix, name) || !GetClassInfoW(instance, name, &c)) return 0;
    return UnregisterClassW(name, instance);
}

INT controlThemed(HWND control) noexcept { return uiThemePage(control); }

INT drawControlThemeBackground(HWND control, HDC dc, const RECT* rect) noexcept {
    return uiDrawThemeParentBackground(control, dc, rect);
}

INT controlMirrored(HWND control) noexcept { return uiGetLayoutDirection(control) ? 1 : 0; }

void drawControlFrame(HWND control, HDC dc, const RECT& r, BOOL raised, BOOL framed) noexcept {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN facePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldBrush = SelectObject(dc, face);
    HGDIOBJ oldPen = SelectObject(dc, facePen);
    if (controlThemed(control)) {
        drawControlThemeBackground(control, dc, &r);
    } else if (!framed) {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    } else {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        // The right and bottom edge in one tone, the left and top in the other.
        MoveToEx(dc, r.right - 1, r.top, nullptr);
        // LineTo leaves out its end point, so each corner is painted by the line that starts
        // there. For a rectangle 0,0,10,6 the path runs 9,0 to 9,5 to 0,5 to 0,0 to 9,0.
        line(dc, raised ? shadow : light, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        line(dc, raised ? light : shadow, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
    }
    // The first pen and brush go back before the deletions, since GDI does not delete an object
    // still selected into a DC.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(face);
    DeleteObject(shadow);
    DeleteObject(light);
    DeleteObject(facePen);
}

}  // namespace uic

// A stand-in for UxTheme.dll: records the calls and answers as a system
// with visual styles on (or off, as the test says) would.
#include "dx/module.h"
#include "dxtest/theme_double.h"
#include "win/com.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/uxtheme.h"

namespace {

// One state for the whole module: the exports append to its calls in order and read its switches,
// and the test reaches it through dxThemeDouble.
dxtest::ThemeDouble state;
// Each handle given out is a new number, 0x7100, then 0x7101, so a test can tell which open a
// close belongs to. The handles point at nothing and must not be dereferenced.
UINT_PTR nextTheme = 0x7100;

std::u16string text(LPCWSTR value) { return value ? std::u16string(value) : std::u16string(); }

HTHEME openThemeData(HWND hwnd, LPCWSTR pszClassList) noexcept {
    // A null handle comes back when styles are off or giveHandles is false. The call is recorded
    // in both cases, and the counter moves only when a handle is given.
    HTHEME theme = state.active && state.giveHandles ? reinterpret_cast<HTHEME>(nextTheme++) : nullptr;
    state.calls.push_back({"OpenThemeData", hwnd, text(pszClassList), {}, theme});
    return theme;
}

HRESULT closeThemeData(HTHEME hTheme) noexcept {
    state.calls.push_back({"CloseThemeData", nullptr, {}, {}, hTheme});
    return hTheme ? S_OK : E_INVALIDARG;
}

HRESULT setWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList) noexcept {
    state.calls.push_back({"SetWindowTheme", hwnd, text(pszSubAppName), text(pszSubIdList), nullptr});
    return IsWindow(hwnd) ? S_OK : E_INVALIDARG;
}

BOOL isThemeActive() noexcept {
    state.calls.push_back({"IsThemeActive", nullptr, {}, {}, nullptr});
    return state.active ? TRUE : FALSE;
}

// The parent's background under the child, as the parent would erase it,
// or the test's fixed fill over the rectangle.
HRESULT drawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc) noexcept {
    state.calls.push_back({"DrawThemeParentBackground", hwnd, {}, {}, nullptr});
    // With any other value than kParentErase the parent is not involved, and the rectangle is
    // filled in that colour.
    if (state.parentFill != dxtest::ThemeDouble::kParentErase) {
        if (!hdc || !prc) return E_FAIL;
        HBRUSH brush = CreateSolidBrush(state.parentFill);
        FillRect(hdc, prc, brush);
        DeleteObject(brush);
        return S_OK;
    }
    HWND parent = GetParent(hwnd);
    if (!parent || !hdc) return E_FAIL;
    POINT origin{0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT before;
    // For a child at (10, 10) in its parent the viewport origin becomes (-10, -10), so the
    // parent's point (10, 10) lands on the child's corner. The parent can then erase in its own
    // coordinates.
    SetViewportOrgEx(hdc, -origin.x, -origin.y, &before);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    // The caller's origin is put back, or its later drawing would be shifted.
    SetViewportOrgEx(hdc, before.x, before.y, nullptr);
    return S_OK;
}

// The pointer refers into this module, so it is valid only while the library stays loaded.
dxtest::ThemeDouble* themeDouble() noexcept { return &state; }

const dx::ModuleExport kExports[] = {
    {"OpenThemeData", 0, reinterpret_cast<void*>(&openThemeData)},
    {"CloseThemeData", 0, reinterpret_cast<void*>(&closeThemeData)},
    {"SetWindowTheme", 0, reinterpret_cast<void*>(&setWindowTheme)},
    {"IsThemeActive", 0, reinterpret_cast<void*>(&isThemeActive)},
    {"DrawThemeParentBackground", 0, reinterpret_cast<void*>(&drawThemeParentBackground)},
    {"dxThemeDouble", 0, reinterpret_cast<void*>(&themeDouble)},
};

}  // namespace

DX_MODULE("UxTheme.dll", nullptr, nullptr, kExports);

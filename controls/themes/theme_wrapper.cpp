// The wrapper's binding: each call's slot is filled on its first use, from
// UxTheme.dll when the library loads and has the call, else with the answer
// of a system without visual styles. The library load is tried once per
// wrapper, so a system without it pays for one failed load per sheet.
#include "controls/pool.h"
#include "controls/themes.h"

#include <win/com.h>
#include <win/modules.h>

namespace uic {
namespace {

HTHEME noOpenThemeData(HWND, LPCWSTR) noexcept { return nullptr; }
HRESULT noCloseThemeData(HTHEME) noexcept { return E_FAIL; }
HRESULT noSetWindowTheme(HWND, LPCWSTR, LPCWSTR) noexcept { return E_FAIL; }
BOOL noIsThemeActive() noexcept { return FALSE; }
HRESULT noDrawThemeParentBackground(HWND, HDC, const RECT*) noexcept { return E_FAIL; }

template <class Function>
Function bound(ThemeWrapper* w, Function& slot, const char* name, Function fallback) {
    if (slot != nullptr) return slot;
    if (w->library == nullptr && !w->loadTried) {
        w->library = LoadLibraryW(u"UxTheme.dll");
        w->loadTried = TRUE;
    }
    Function found = w->library ? reinterpret_cast<Function>(GetProcAddress(w->library, name)) : nullptr;
    slot = found ? found : fallback;
    return slot;
}

void openTheme(ThemeWrapper* w, HWND window, LPCWSTR classList) {
    if (w->theme != nullptr) bound(w, w->closeThemeData, "CloseThemeData", &noCloseThemeData)(w->theme);
    w->theme = bound(w, w->openThemeData, "OpenThemeData", &noOpenThemeData)(window, classList);
}

}  // namespace

ThemeWrapper* MakeThemeWrapper(HWND window, LPCWSTR classList) noexcept {
    auto* w = static_cast<ThemeWrapper*>(PoolAlloc(sizeof(ThemeWrapper)));
    if (w == nullptr) return nullptr;
    *w = ThemeWrapper{};
    openTheme(w, window, classList);
    return w;
}

void DestroyThemeWrapper(ThemeWrapper* w) noexcept {
    if (w == nullptr) return;
    if (w->theme != nullptr) bound(w, w->closeThemeData, "CloseThemeData", &noCloseThemeData)(w->theme);
    PoolFree(w);
}

BOOL WrapperIsThemeActive(ThemeWrapper* w) noexcept {
    return w ? bound(w, w->isThemeActive, "IsThemeActive", &noIsThemeActive)() : FALSE;
}

HRESULT WrapperDrawParentBackground(ThemeWrapper* w, HWND window, HDC dc, const RECT* rect) noexcept {
    if (w == nullptr) return E_FAIL;
    return bound(w, w->drawThemeParentBackground, "DrawThemeParentBackground", &noDrawThemeParentBackground)(window, dc,
                                                                                                            rect);
}

HRESULT WrapperSetWindowTheme(ThemeWrapper* w, HWND window, LPCWSTR subAppName, LPCWSTR subIdList) noexcept {
    if (w == nullptr) return E_FAIL;
    return bound(w, w->setWindowTheme, "SetWindowTheme", &noSetWindowTheme)(window, subAppName, subIdList);
}

LONG VisualStyleTest(ThemeWrapper** slot, HWND control) noexcept {
    if (slot == nullptr) return 0;
    if (*slot == nullptr) *slot = MakeThemeWrapper(control, kSheetThemeClasses);
    ThemeWrapper* w = *slot;
    // As specified: a wrapper whose theme opened for its first control
    // answers 0; one without a theme follows whether styles are on.
    return w != nullptr && w->theme == nullptr && WrapperIsThemeActive(w) ? 1 : 0;
}

}  // namespace uic

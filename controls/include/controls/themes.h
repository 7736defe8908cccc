// Visual styles without linking the visual-style library: a wrapper loads
// UxTheme.dll on first use and binds the five theme calls the core makes,
// each with the answer a system without visual styles would give when the
// library or the call is missing. One wrapper per sheet (kept in the sheet
// block) answers the custom controls' visual-style test and draws the
// themed parent background for them.
#pragma once

#include <win/types.h>
#include <win/uxtheme.h>

namespace uic {

// From the private heap.
struct ThemeWrapper {
    HTHEME theme;     // what OpenThemeData gave when the wrapper was made, or null
    HMODULE library;  // UxTheme.dll once loaded
    BOOL loadTried;   // the library is loaded at most once per wrapper
    OpenThemeDataFunction openThemeData;  // each slot filled on its first call
    CloseThemeDataFunction closeThemeData;
    SetWindowThemeFunction setWindowTheme;
    IsThemeActiveFunction isThemeActive;
    DrawThemeParentBackgroundFunction drawThemeParentBackground;
};

inline constexpr char16_t kSheetThemeClasses[] = u"Window,Dialog,TabCtrl";

// A new wrapper whose theme is OpenThemeData(window, classList) (null or
// not); null when no memory can be had.
ThemeWrapper* MakeThemeWrapper(HWND window, LPCWSTR classList) noexcept;
// Closes the theme it holds and frees the wrapper; the library stays loaded.
void DestroyThemeWrapper(ThemeWrapper* wrapper) noexcept;

// The theme calls through a wrapper.
BOOL WrapperIsThemeActive(ThemeWrapper* wrapper) noexcept;
HRESULT WrapperDrawParentBackground(ThemeWrapper* wrapper, HWND window, HDC dc, const RECT* rect) noexcept;
HRESULT WrapperSetWindowTheme(ThemeWrapper* wrapper, HWND window, LPCWSTR subAppName, LPCWSTR subIdList) noexcept;

// The visual-style test over the wrapper a page or dialog keeps in `slot`:
// made for `control` when the slot is empty; 1 when the wrapper exists, its
// theme is null and visual styles are active, else 0.
LONG VisualStyleTest(ThemeWrapper** slot, HWND control) noexcept;

// For a control of a sheet page, whose grandparent is the sheet window with
// the sheet block: the visual-style test (making the sheet's wrapper), the
// themed parent background and the window theme through the sheet's
// wrapper. 1 when used, 0 without the block (or, but for the test, without
// a wrapper). Entries 47 and 48 below answer the first two.
LONG SheetVisualStyleTest(HWND control) noexcept;
LONG SheetDrawParentBackground(HWND control, HDC dc, const RECT* rect) noexcept;
LONG SheetSetWindowTheme(HWND control, LPCWSTR subAppName, LPCWSTR subIdList) noexcept;

}  // namespace uic

// UIFuncTable entries 47 and 48.
extern "C" LONG uiThemePage(HWND control) noexcept;
extern "C" LONG uiDrawThemeParentBackground(HWND control, HDC dc, const RECT* rect) noexcept;

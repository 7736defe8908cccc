// The visual-style calls of UxTheme.dll, which callers bind at run time
// (LoadLibraryW and GetProcAddress): a machine root has no UxTheme.dll,
// so the load fails with ERROR_MOD_NOT_FOUND and callers take their
// fallbacks, as on a system without visual styles.
#pragma once

#include "win/types.h"

using HTHEME = HANDLE;

using OpenThemeDataFunction = HTHEME (*)(HWND hwnd, LPCWSTR pszClassList) noexcept;
using CloseThemeDataFunction = HRESULT (*)(HTHEME hTheme) noexcept;
using SetWindowThemeFunction = HRESULT (*)(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList) noexcept;
using IsThemeActiveFunction = BOOL (*)() noexcept;
using DrawThemeParentBackgroundFunction = HRESULT (*)(HWND hwnd, HDC hdc, const RECT* prc) noexcept;

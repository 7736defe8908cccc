// What the core's own window classes share: their registration under the
// class prefix, the background and two-tone frame a custom control paints,
// and the sheet's theme and mirroring as a control sees them.
#pragma once

#include <win/types.h>
#include <win/user_windows.h>

namespace uic {

// Class names are the prefix and a suffix, at most 31 characters.
inline constexpr int kControlClassNameLength = 32;

// prefix + suffix into name (kControlClassNameLength units); false when it
// does not fit.
bool controlClassName(LPCWSTR prefix, LPCWSTR suffix, WCHAR* name) noexcept;

// Registers a custom control class (global, redrawn on resizing, 4 extra
// window bytes, arrow cursor, button-face background). An existing class of
// the name counts as registered: GetClassInfoW's answer, else the new atom
// (0 on failure).
INT registerControlClass(HINSTANCE instance, LPCWSTR prefix, LPCWSTR suffix, WNDPROC proc) noexcept;
// UnregisterClassW when the class exists, else 0.
INT unregisterControlClass(HINSTANCE instance, LPCWSTR prefix, LPCWSTR suffix) noexcept;

// The sheet's visual style for a control on one of its pages (UIFuncTable
// entries 47 and 48): 0 when the sheet has none to offer.
INT controlThemed(HWND control) noexcept;
INT drawControlThemeBackground(HWND control, HDC dc, const RECT* rect) noexcept;
// 1 when the control's sheet lays out right to left by mirroring.
INT controlMirrored(HWND control) noexcept;

// The background and frame of a page preview or paper control: the themed
// parent background when the sheet has a style; else the face colour,
// framed in black and redrawn in two tones (raised: light top and left,
// dark right and bottom; not raised: sunken).
void drawControlFrame(HWND control, HDC dc, const RECT& rect, BOOL raised, BOOL framed) noexcept;

}  // namespace uic

// The tooltip of a sheet (and of an add-on page or dialog): a disabled,
// borderless pop-up that polls the pointer on a timer and, when the pointer
// rests over a control of the current page, shows that control's tip next
// to it. The state lives in the PageData the tooltip serves.
#pragma once

#include <win/types.h>

namespace uic {

struct PageData;

inline constexpr char16_t kTooltipClassSuffix[] = u"_Tooltip";
inline constexpr UINT_PTR kTooltipTimer = 1000;
inline constexpr UINT kTooltipTickMs = 750;

// The class prefix followed by "_Tooltip", in the process-wide buffer that
// registration writes.
LPCWSTR TooltipClassName() noexcept;

// The tooltip of a PageData (or add-on block): owned by `owner` (null for a
// sheet's pages), with the PageData as creation parameter and first window
// word. Null when the window cannot be made.
HWND CreateTooltip(PageData* d, HWND owner) noexcept;
// Hides the tooltip when it exists and is visible: the engine's "cancel the
// tooltip" whenever the user acts (cancelSheetTooltip for a sheet).
void HideTooltip(HWND tooltip) noexcept;

}  // namespace uic

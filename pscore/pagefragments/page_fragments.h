// The page fragments that need the page layout or the font state: the page
// metrics procedure (8), the per-page font flush (11) and the overlay layout
// definitions (20). The template runs reach them through their fragment hook.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

inline constexpr DWORD kFragmentPageMetrics = 8;
inline constexpr DWORD kFragmentFontFlush = 11;
inline constexpr DWORD kFragmentOverlayLayout = 20;

// "/pagemetrics {...} bd", "/setmetrics {...} bd" and their call: the page's
// gsave ("startpage"), pattern scales, colour model, page transform and
// white background.
BOOL pdlWritePageMetrics(PdlPdev* pdev, BYTE* settings) noexcept;
// With per-page resources: "flushfonts", the levels unwound, "PageSV restore".
BOOL pdlWritePageFontFlush(PdlPdev* pdev, BYTE* settings) noexcept;
// The overlay placement values "set_sm" reads, in userdict.
BOOL pdlWriteOverlayLayout(PdlPdev* pdev, BYTE* settings) noexcept;

// The template hook: fragments 8, 11 and 20; any other number writes nothing.
BOOL pdlWritePageFragment(PdlPdev* pdev, DWORD number, BYTE* settings) noexcept;

}  // namespace pscore

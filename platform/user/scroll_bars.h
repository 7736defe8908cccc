// What scroll bars share, the SCROLLBAR control's and the ones in a window's
// frame: the values and their clamps, the layout of arrows, shaft and
// thumb, the classic picture, and tracking a press on the bar (arrows and
// the shaft repeat on the message clock, the thumb follows the mouse).
#pragma once

#include "window_state.h"

namespace dx::user {

// The SCROLLINFO fields asked for are applied, then the page and position clamped.
void applyScrollInfo(ScrollBarState& bar, const SCROLLINFO& info);
void readScrollInfo(const ScrollBarState& bar, SCROLLINFO& info);
// Whether the values leave anything to scroll.
bool scrollable(const ScrollBarState& bar);

enum class BarPart { none, firstArrow, firstPage, thumb, secondPage, secondArrow };

struct BarLayout {
    bool vertical = true;
    RECT whole{}, firstArrow{}, secondArrow{}, shaft{}, thumb{};
    bool hasThumb = false;
};
BarLayout layoutBar(const RECT& whole, bool vertical, const ScrollBarState& bar);
BarPart hitBar(const BarLayout& layout, POINT pt);
// The bar in the classic look; `pressed` is the part held down.
void paintBar(HDC dc, const BarLayout& layout, const ScrollBarState& bar, bool enabled, BarPart pressed);

// A window's own bars in its window coordinates (empty when not shown),
// and the corner between them.
RECT windowBarRect(const Window& window, int bar);
// Paints the window's bars and their corner into its window DC.
void paintWindowBars(HWND hwnd, HDC windowDC);
// The width the shown bars take from the client area: right and bottom.
SIZE windowBarInsets(DWORD style);
// A window's vertical bar stands at its leading side: the left of a
// mirrored window (WS_EX_LAYOUTRTL), which WS_EX_LEFTSCROLLBAR turns over.
bool verticalBarOnLeft(DWORD exStyle);

// Starts tracking a press at `screen` on a bar: SB_CTL for a SCROLLBAR
// control, SB_HORZ / SB_VERT for a window's own. The bar takes the capture;
// the mouse messages that follow reach the tracker before the window's
// procedure (see takenByScrollTracking).
void startScrollTracking(HWND hwnd, int bar, POINT screen);
bool takenByScrollTracking(const MSG& msg);
// The SCROLLBAR control's values, for the tracker (null for another window).
ScrollBarState* scrollControlState(HWND hwnd);
// The part of the SCROLLBAR control held down, for its picture.
BarPart pressedScrollPart(HWND hwnd, int bar);

}  // namespace dx::user

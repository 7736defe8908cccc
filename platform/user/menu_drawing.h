// Where a menu's items sit and how they look: the bar in a window's frame
// and the popups, in the classic look.
#pragma once

#include "menu_state.h"

#include <vector>

namespace dx::user {

// The menu bar's rectangle in window coordinates (empty when the window has none).
RECT menuBarRect(HWND hwnd);
// The rectangles of the bar's items, in window coordinates.
std::vector<RECT> menuBarItemRects(HWND hwnd, const std::vector<MenuItem>& items);
// Draws the bar below the caption, `r` moving past it; `selected` is -1 for none.
void paintMenuBar(HWND hwnd, HDC dc, RECT& r);

// A popup's size with its border, and its items' rectangles in its client coordinates.
struct PopupLayout {
    SIZE size{};
    std::vector<RECT> items;
};
PopupLayout layoutPopup(const std::vector<MenuItem>& items);
void paintPopup(HDC dc, const PopupLayout& layout, const std::vector<MenuItem>& items, int selected);

// The bar item shown selected while a menu is tracked, or -1 (lock not held).
int highlightedBarItem(HWND hwnd);

}  // namespace dx::user

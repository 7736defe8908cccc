// The tab strip's rows: tabs fill rows in index order, each row further
// from the body shifted by half a tab, and the window grows outward from
// its body to hold them.
#include "custom/tab_strip_parts.h"

#include <win/user.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Places the tabs in rows and fits the strip's window around them. layoutTabs leads: placeTabs
// computes the cells and the number of rows, and from these come the band beside the body and the
// window's new rectangle. bodyRect is the input and windowRect remembers the result, so repeating
// an unchanged layout moves nothing. Cells are kept in the strip's client coordinates and mapped
// to the parent's for invalidation.
RECT grown(RECT r, LONG by) {
    InflateRect(&r, by, by);
    return r;
}

void invalidateInParent(const TabStripData& t, RECT r) {
    MapWindowPoints(t.window, t.parent, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(t.parent, &r, TRUE);
}

// Row r's tab k, before the move into the client area.
RECT cellOf(const TabStripData& t, LONG row, LONG k) {
    // With tabs of 60 by 20, tab 0 of row 1 has b = 30 and gives {35, -40, 95, 0}. The edge at 0
    // is the body's, so a further row's cell runs behind the nearer ones.
    const LONG w = t.tabWidth, h = t.tabHeight;
    if (t.vertical) {
        const LONG b = (h * row) / 2;
        return {-(row + 1) * w, k * h + b + 5, 0, k * h + b + 5 + h};
    }
    const LONG b = (w * row) / 2;
    return {k * w + b + 5, -(row + 1) * h, k * w + b + 5 + w, 0};
}

bool fits(const TabStripData& t, LONG row, LONG k, LONG width, LONG height) {
    // A row's first tab is taken at any size, so one wider than the window still gets a place.
    if (k == 0) return true;
    if (t.vertical) return (k + 1) * t.tabHeight + (t.tabHeight * row) / 2 <= height;
    return (k + 1) * t.tabWidth + (t.tabWidth * row) / 2 <= width;
}

void placeTabs(TabStripData& t, LONG width, LONG height) {
    t.rows = 0;
    LONG row = 0, k = 0;
    for (LONG i = 0; i < t.count; ++i) {
        if (!fits(t, row, k, width, height)) {
            ++row;
            k = 0;
        }
        t.tabs[i]->rect = cellOf(t, row, k++);
        t.rows = row + 1;
    }
    t.bandHeight = t.rows * t.tabHeight;
    t.bandWidth = t.rows * t.tabWidth;
    for (LONG i = 0; i < t.count; ++i) {
        RECT& r = t.tabs[i]->rect;
        // The shift has to wait for the row count: with two rows of height 20, row 0 moves from
        // -20 to 20 and row 1 from -40 to 0.
        OffsetRect(&r, t.vertical ? t.bandWidth : 0, t.vertical ? 0 : t.bandHeight);
        RECT text = r;
        if (t.vertical) {
            text.right = text.left + t.tabWidth;
        } else {
            text.bottom = text.top + t.tabHeight;
        }
        InflateRect(&text, -5, -5);
        t.tabs[i]->textRect = text;
    }
}

}  // namespace

void invalidateTab(const TabStripData& t, LONG index) noexcept {
    if (index < 0 || index >= t.count) return;
    invalidateInParent(t, grown(t.tabs[index]->rect, 1));
}

void invalidateTabs(const TabStripData& t) noexcept {
    RECT all{};
    for (LONG i = 0; i < t.count; ++i) {
        // A tab's dark line lies one pixel outside its cell and would otherwise be left behind.
        const RECT r = grown(t.tabs[i]->rect, 1);
        UnionRect(&all, &all, &r);
    }
    if (!IsRectEmpty(&all)) invalidateInParent(t, all);
}

void layoutTabs(TabStripData& t) noexcept {
    RECT window{};
    GetWindowRect(t.window, &window);
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    placeTabs(t, width, height);
    const RECT& body = t.bodyRect;
    RECT wanted = body;
    if (t.vertical) {
        t.bandRect = {body.left - t.bandWidth, body.top, body.left, body.bottom};
        wanted.left -= t.bandWidth;
    } else {
        t.bandRect = {body.left, body.top - t.bandHeight, body.right, body.top};
        wanted.top -= t.bandHeight;
    }
    if (!EqualRect(&wanted, &t.windowRect)) {
        t.windowRect = wanted;
        // MoveWindow sends WM_SIZE before it returns; without the flag that handler would take the
        // grown window for a new body and grow it again.
        t.inLayout = TRUE;
        if (t.vertical) {
            MoveWindow(t.window, wanted.left, wanted.top, wanted.right - wanted.left, height, TRUE);
        } else {
            MoveWindow(t.window, wanted.left, wanted.top, width, wanted.bottom - wanted.top, TRUE);
        }
        t.inLayout = FALSE;
    }
    invalidateTabs(t);
}

}  // namespace uic

// What the tab strip's window procedure, layout and painting share.
#pragma once

#include "controls/tab_strip.h"

#include <win/gdi.h>
#include <win/types.h>

namespace uic {

// From the private heap, owned by the strip.
struct TabEntry {
    LONG data;      // -1 at insertion
    RECT rect;      // client: the tab's cell down to the body edge
    RECT textRect;  // client: the tab's own cell, 5 pixels in on every side
    WCHAR* text;
};

// One per strip window (its one window word), from the private heap.
struct TabStripData {
    LONG current;
    LONG tabWidth, tabHeight;
    LONG bandHeight, bandWidth;
    LONG count;
    LONG rows;
    HWND window, parent;
    BOOL vertical;
    BOOL selectionSet;
    RECT bandRect;    // parent client coordinates
    RECT windowRect;  // parent client coordinates, of the last layout
    RECT bodyRect;    // parent client coordinates, given from outside
    HFONT boldFont, lightFont;
    HFONT font;  // not owned
    TabEntry* tabs[kMaxStripTabs];
    BOOL inLayout;
};

void layoutTabs(TabStripData& t) noexcept;
void invalidateTabs(const TabStripData& t) noexcept;
void invalidateTab(const TabStripData& t, LONG index) noexcept;
void paintTabStrip(TabStripData& t) noexcept;
// The focus rectangle of the current tab, drawn in XOR on a window DC.
void drawTabFocus(const TabStripData& t) noexcept;

}  // namespace uic

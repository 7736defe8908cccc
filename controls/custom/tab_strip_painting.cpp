// The tab strip's painting: the body's frame with an opening under the
// current tab, every other tab from the highest index down, then the
// current tab over its neighbours in bold, each text cut at its first ";"
// and wrapped by words. Paths leave out their end points.
#include "custom/tab_strip_parts.h"

#include "controls/list_items.h"
#include "controls/module_frame.h"
#include "controls/themes.h"

#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/user.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <initializer_list>

namespace uic {
namespace {

// Paints the strip with raised edges in one WM_PAINT pass. paintTabStrip saves the DC, makes the
// pens and draws from back to front: bodyFrame, bodyEdge, the other tabs and last the current one,
// using tabShape for the outline and tabText for the words. The pens live for one paint and take
// the system colours of that moment. drawTabFocus works outside this pass and must use the same
// rectangle as tabText, because a second drawing of the focus frame is what removes it.
struct Pens {
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    ~Pens() {
        DeleteObject(dark);
        DeleteObject(shadow);
        DeleteObject(light);
    }
};

void path(HDC dc, HPEN pen, std::initializer_list<POINT> points) {
    SelectObject(dc, pen);
    bool first = true;
    for (const POINT& p : points) {
        if (first) {
            MoveToEx(dc, p.x, p.y, nullptr);
        } else {
            LineTo(dc, p.x, p.y);
        }
        first = false;
    }
}

void bodyFrame(HDC dc, const TabStripData& t, const Pens& pens, LONG right, LONG bottom) {
    // One pixel before the body begins: with one row of height 20, y0 is 19, the line on which
    // bodyEdge draws its shadow.
    const LONG x0 = t.vertical ? t.rows * t.tabWidth - 1 : 0, y0 = t.vertical ? 0 : t.rows * t.tabHeight - 1;
    path(dc, pens.dark, {{right, y0}, {right, bottom}, {x0, bottom}});
    path(dc, pens.shadow, {{right - 1, y0 + 1}, {right - 1, bottom - 1}, {x0, bottom - 1}});
    if (t.vertical) {
        path(dc, pens.shadow, {{x0, y0}, {right, y0}});
        path(dc, pens.light, {{x0 + 1, y0 + 1}, {right - 1, y0 + 1}});
    } else {
        path(dc, pens.shadow, {{x0, y0}, {x0, bottom}});
        path(dc, pens.light, {{x0 + 1, y0 + 1}, {x0 + 1, bottom - 1}});
    }
}

const TabEntry* currentTab(const TabStripData& t) {
    return t.current >= 0 && t.current < t.count ? t.tabs[t.current] : nullptr;
}

// The far edge of the row next to the body (the tabs in tab 0's row).
LONG firstRowEnd(const TabStripData& t) {
    LONG end = 0;
    for (LONG i = 0; i < t.count; ++i) {
        const RECT& r = t.tabs[i]->rect;
        if (t.vertical && r.left == t.tabs[0]->rect.left && r.bottom > end) end = r.bottom;
        if (!t.vertical && r.top == t.tabs[0]->rect.top && r.right > end) end = r.right;
    }
    return end;
}

void bodyEdge(HDC dc, const TabStripData& t, const Pens& pens, LONG right, LONG bottom) {
    const TabEntry* cur = currentTab(t);
    if (!t.vertical) {
        const LONG l = 0, top = t.bandHeight;
        // Without a current tab both ends of the gap fall on the middle and the lines close: for
        // right = 299 they cover 1 to 149 and 149 to 297.
        const LONG g0 = cur ? cur->rect.left : (l + right) / 2, g1 = cur ? cur->rect.right : (l + right) / 2;
        path(dc, pens.light, {{l + 1, top}, {g0 + 1, top}});
        path(dc, pens.light, {{g1, top}, {right - 1, top}});
        path(dc, pens.shadow, {{l + 1, top - 1}, {g0 + 1, top - 1}});
        path(dc, pens.shadow, {{g1, top - 1}, {right - 1, top - 1}});
        if (t.count > 0) {
            // These two pieces reach the corner pixels that the lines above leave out, and close
            // the shadow on both sides of row 0.
            path(dc, pens.shadow, {{l, top - 1}, {t.tabs[0]->rect.left + 1, top - 1}});
            path(dc, pens.shadow, {{firstRowEnd(t), top - 1}, {right, top - 1}});
        }
        return;
    }
    const LONG l = t.bandWidth, top = 0;
    const LONG g0 = cur ? cur->rect.top : (top + bottom) / 2, g1 = cur ? cur->rect.bottom : (top + bottom) / 2;
    path(dc, pens.light, {{l, top + 1}, {l, g0 + 1}});
    path(dc, pens.light, {{l, g1}, {l, bottom}});
    path(dc, pens.shadow, {{l - 1, top + 1}, {l - 1, g0 + 1}});
    path(dc, pens.shadow, {{l - 1, g1}, {l - 1, bottom}});
    if (t.count > 0) {
        path(dc, pens.shadow, {{l - 1, top}, {l - 1, t.tabs[0]->rect.top + 1}});
        path(dc, pens.shadow, {{l - 1, firstRowEnd(t)}, {l - 1, bottom}});
    }
}

void tabShape(HDC dc, const TabStripData& t, const Pens& pens, RECT r, bool current) {
    // Other tabs begin 3 pixels further in, so the current one stands out from its row. r is a
    // copy, and the stored cell stays whole for hit tests.
    if (!current) (t.vertical ? r.left : r.top) += 3;
    RECT fill = r;
    // The extra pixel covers the body's light line, so the current tab opens into the body.
    if (current) (t.vertical ? fill.right : fill.bottom) += 1;
    if (SheetVisualStyleTest(t.window) == 1) {
        SheetDrawParentBackground(t.window, dc, &fill);
    } else {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // With ETO_OPAQUE and no characters this just fills the rectangle with the background
        // colour.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr);
    }
    const LONG L = r.left, T = r.top, R = r.right, B = r.bottom;
    if (!t.vertical) {
        path(dc, pens.light, {{L + 1, B}, {L + 1, T + 2}, {L + 3, T}, {R - 3, T}, {R - 1, T + 2}});
        path(dc, pens.shadow, {{R - 1, T + 2}, {R - 1, B}});
        // Column R is already the right neighbour's. That tab has the higher index and is painted
        // earlier unless it is current, so its fill does not wipe this line out.
        path(dc, pens.dark, {{R, T + 3}, {R, B}});
    } else {
        path(dc, pens.light, {{R, T + 1}, {L + 2, T + 1}, {L, T + 3}, {L, B - 3}, {L + 2, B - 1}});
        path(dc, pens.shadow, {{L + 2, B - 1}, {R, B - 1}});
        path(dc, pens.dark, {{L + 3, B}, {R, B}});
    }
}

int textEnd(LPCWSTR text) {
    // "Paper;x" gives 5, and a text that begins with the semicolon gives 0 and draws nothing. The
    // stored text keeps its tail, which TCXM_GETTEXT still returns.
    int n = 0;
    while (text[n] && text[n] != u';') ++n;
    return n;
}

int extent(HDC dc, LPCWSTR text, int count) {
    SIZE s{};
    GetTextExtentPointW(dc, text, count, &s);
    return s.cx;
}

// The next line from `at` (spaces skipped): words while the line with the
// word stays narrower than the width; the first word always, even when it
// is wider.
int lineLength(HDC dc, LPCWSTR at, int left, LONG width) {
    // For "Layout and binding" with no room for "binding" the result is 10, "Layout and" without
    // the space after it. At least one word is taken, so the loop in tabText moves on.
    int taken = 0;
    while (taken < left) {
        int next = taken;
        while (next < left && at[next] == u' ') ++next;
        while (next < left && at[next] != u' ') ++next;
        if (taken > 0 && extent(dc, at, next) >= width) break;
        taken = next;
    }
    return taken;
}

void drawLine(HDC dc, const TabStripData& t, const RECT& box, LPCWSTR text, int count, int x, int y) {
    if (IsWindowEnabled(t.window)) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &box, text, static_cast<UINT>(count), nullptr);
    } else if (Module().versionQuery) {
        // Light text one pixel down and to the right, then grey over it, looks engraved; in the
        // other order the light copy would cover the grey.
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        ExtTextOutW(dc, x + 1, y + 1, ETO_CLIPPED, &box, text, static_cast<UINT>(count), nullptr);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &box, text, static_cast<UINT>(count), nullptr);
    } else {
        drawGrayText(t.window, dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), text, count, x, y);
    }
}

void tabText(HDC dc, const TabStripData& t, const TabEntry& tab, bool current) {
    SelectObject(dc, current ? t.boldFont : t.lightFont);
    SetBkMode(dc, TRANSPARENT);
    const RECT& box = tab.textRect;
    const LONG width = box.right - box.left;
    LPCWSTR at = tab.text;
    int left = textEnd(tab.text);
    LONG y = box.top;
    while (left > 0) {
        while (left > 0 && *at == u' ') {
            ++at;
            --left;
        }
        if (left == 0) break;
        const int used = lineLength(dc, at, left, width);
        int n = used;
        while (n > 0 && at[n - 1] == u' ') --n;  // the spaces before the next word stay off the line
        SIZE s{};
        GetTextExtentPointW(dc, at, n, &s);
        // Centred by the width without trailing spaces: a line of 50 in a box of 74 starts 12 in,
        // and one of 90 starts 8 before the box.
        drawLine(dc, t, box, at, n, box.left + (width - s.cx) / 2, y);
        y += s.cy + 1;
        at += used;
        left -= used;
    }
    // The tab's fill has covered the old frame. If it were not drawn again here, the next
    // WM_KILLFOCUS would make a frame appear instead of removing it.
    if (current && GetFocus() == t.window) {
        RECT focus{box.left - 1, box.top - 1, box.right + 1, box.bottom + 2};
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace

// Meant to be called once when the focus comes and once when it goes, since the second XOR
// restores the pixels.
void drawTabFocus(const TabStripData& t) noexcept {
    const TabEntry* cur = currentTab(t);
    if (cur == nullptr) return;
    HDC dc = GetDC(t.window);
    const RECT& box = cur->textRect;
    RECT focus{box.left - 1, box.top - 1, box.right + 1, box.bottom + 2};
    DrawFocusRect(dc, &focus);
    ReleaseDC(t.window, dc);
}

void paintTabStrip(TabStripData& t) noexcept {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(t.window, &ps);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(t.window, &client);
    const LONG right = client.right - 1, bottom = client.bottom - 1;
    const int saved = SaveDC(dc);
    {
        Pens pens;
        bodyFrame(dc, t, pens, right, bottom);
        bodyEdge(dc, t, pens, right, bottom);
        // Going down from the highest index paints the rows nearer the body over the further ones,
        // whose cells run behind them.
        for (LONG i = t.count - 1; i >= 0; --i) {
            if (i == t.current) continue;
            tabShape(dc, t, pens, t.tabs[i]->rect, false);
            tabText(dc, t, *t.tabs[i], false);
        }
        if (const TabEntry* cur = currentTab(t)) {
            tabShape(dc, t, pens, cur->rect, true);
            tabText(dc, t, *cur, true);
        }
        // Restoring inside the block takes the pens out of the DC before their destructor runs; a
        // pen must not be deleted while it is selected.
        RestoreDC(dc, saved);
    }
    EndPaint(t.window, &ps);
}

}  // namespace uic

// Menus drawn: the bar's items side by side on the menu colour, a popup's
// items in a raised box, the selected item in the highlight colours, grayed
// items embossed, check marks and submenu arrows in a column of their own.
#include "menu_drawing.h"
#include "paint_tools.h"
#include "window_state.h"

#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <mutex>

namespace dx::user {
namespace {

constexpr int kBarPadding = 6;     // either side of a bar item's text
constexpr int kPopupBorder = 3;    // raised edge and one face ring
constexpr int kItemHeight = 17;    // a popup's text item
constexpr int kSeparatorHeight = 9;
constexpr int kMarkColumn = 17;    // check marks left, submenu arrows right
constexpr int kAcceleratorGap = 12;

constexpr const char* kCheckMark[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
constexpr const char* kSubmenuArrow[] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};

HFONT menuFont() {
    // Made once and kept for the process, as the system keeps its own.
    static HFONT font;
    static std::once_flag once;
    std::call_once(once, [] {
        font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, 0, 0,
                           DEFAULT_PITCH | FF_DONTCARE, u"MS Shell Dlg");
    });
    return font;
}

// The label and the accelerator text after the tab.
std::pair<std::u16string, std::u16string> splitText(const std::u16string& text) {
    size_t tab = text.find(u'\t');
    if (tab == std::u16string::npos) return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// The width of a label as drawn: a single '&' marks the mnemonic and takes no room.
int textWidth(HDC dc, const std::u16string& text) {
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown.push_back(text[i]);
    }
    SIZE size{};
    if (shown.empty() || !GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size)) return 0;
    return size.cx;
}

// A memory DC with the menu font, for measuring.
struct MeasuringDC {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, menuFont());
    MeasuringDC() = default;
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    ~MeasuringDC() {
        if (old) SelectObject(dc, old);
        DeleteDC(dc);
    }
};

void drawLabel(HDC dc, const std::u16string& text, RECT r, UINT format, bool grayed, bool selected) {
    if (text.empty()) return;
    int n = static_cast<int>(text.size());
    SetBkMode(dc, TRANSPARENT);
    if (grayed && !selected) {
        // Embossed, as the classic look shows what cannot be chosen.
        RECT lit = r;
        OffsetRect(&lit, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextW(dc, text.c_str(), n, &lit, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else if (grayed) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    DrawTextW(dc, text.c_str(), n, &r, format);
}

}  // namespace

RECT menuBarRect(HWND hwnd) {
    if (!menuBarHeight(hwnd)) return RECT{};
    RECT window;
    GetWindowRect(hwnd, &window);
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    RECT insets = frameInsets(style, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    int width = window.right - window.left;
    return RECT{insets.left, insets.top, width - insets.right, insets.top + GetSystemMetrics(SM_CYMENU)};
}

std::vector<RECT> menuBarItemRects(HWND hwnd, const std::vector<MenuItem>& items) {
    RECT bar = menuBarRect(hwnd);
    MeasuringDC m;
    std::vector<RECT> out;
    int x = bar.left;
    for (const MenuItem& item : items) {
        int width = textWidth(m.dc, splitText(item.text).first) + 2 * kBarPadding;
        out.push_back(RECT{x, bar.top, x + width, bar.bottom - 1});
        x += width;
    }
    // A right-justified item (HELP in a script) and those after it sit at the bar's right end.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!(items[i].flags & MF_RIGHTJUSTIFY)) continue;
        int shift = std::max(0, static_cast<int>(bar.right - out.back().right));
        for (size_t j = i; j < out.size(); ++j) OffsetRect(&out[j], shift, 0);
        break;
    }
    return out;
}

void paintMenuBar(HWND hwnd, HDC dc, RECT& r) {
    HMENU menu = menuBarOf(hwnd);
    if (!menu) return;
    RECT bar = menuBarRect(hwnd);
    std::vector<MenuItem> items = menuItems(menu);
    std::vector<RECT> rects = menuBarItemRects(hwnd, items);
    int selected = highlightedBarItem(hwnd);
    fillSysColour(dc, bar, COLOR_MENU);
    HGDIOBJ old = SelectObject(dc, menuFont());
    for (size_t i = 0; i < items.size(); ++i) {
        bool isSelected = static_cast<int>(i) == selected;
        if (isSelected) fillSysColour(dc, rects[i], COLOR_HIGHLIGHT);
        bool grayed = (items[i].flags & (MF_GRAYED | MF_DISABLED)) != 0;
        drawLabel(dc, splitText(items[i].text).first, rects[i], DT_SINGLELINE | DT_CENTER | DT_VCENTER, grayed, isSelected);
    }
    if (old) SelectObject(dc, old);
    r.top = std::max(r.top, bar.bottom);
}

PopupLayout layoutPopup(const std::vector<MenuItem>& items) {
    MeasuringDC m;
    int label = 0, accelerator = 0, y = kPopupBorder;
    PopupLayout out;
    for (const MenuItem& item : items) {
        auto [text, keys] = splitText(item.text);
        label = std::max(label, textWidth(m.dc, text));
        accelerator = std::max(accelerator, textWidth(m.dc, keys));
        int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        out.items.push_back(RECT{kPopupBorder, y, 0, y + height});
        y += height;
    }
    int inner = kMarkColumn + label + (accelerator ? kAcceleratorGap + accelerator : 0) + kMarkColumn;
    for (RECT& r : out.items) r.right = kPopupBorder + inner;
    out.size = SIZE{inner + 2 * kPopupBorder, y + kPopupBorder};
    return out;
}

void paintPopup(HDC dc, const PopupLayout& layout, const std::vector<MenuItem>& items, int selected) {
    RECT box{0, 0, layout.size.cx, layout.size.cy};
    fillSysColour(dc, box, COLOR_MENU);
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, menuFont());
    for (size_t i = 0; i < items.size() && i < layout.items.size(); ++i) {
        const MenuItem& item = items[i];
        RECT r = layout.items[i];
        if (item.flags & MF_SEPARATOR) {
            RECT line{r.left + 1, r.top + kSeparatorHeight / 2 - 1, r.right - 1, r.top + kSeparatorHeight / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool isSelected = static_cast<int>(i) == selected;
        bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (isSelected) fillSysColour(dc, r, COLOR_HIGHLIGHT);
        COLORREF ink = GetSysColor(isSelected ? COLOR_HIGHLIGHTTEXT : grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        int glyphTop = r.top + (r.bottom - r.top - 7) / 2;
        if (item.flags & MF_CHECKED) paintGlyph(dc, r.left + (kMarkColumn - 7) / 2, glyphTop, kCheckMark, {{'#', ink}});
        if (item.sub) paintGlyph(dc, r.right - kMarkColumn / 2 - 2, glyphTop, kSubmenuArrow, {{'#', ink}});
        auto [text, keys] = splitText(item.text);
        RECT textArea{r.left + kMarkColumn, r.top, r.right - kMarkColumn, r.bottom};
        UINT format = DT_SINGLELINE | DT_VCENTER;
        // The default item, the one a double click would choose, is written bold.
        if (item.flags & MF_DEFAULT) SelectObject(dc, captionFont());
        drawLabel(dc, text, textArea, format | DT_LEFT, grayed, isSelected);
        drawLabel(dc, keys, textArea, format | DT_RIGHT | DT_NOPREFIX, grayed, isSelected);
        if (item.flags & MF_DEFAULT) SelectObject(dc, menuFont());
    }
    if (old) SelectObject(dc, old);
}

}  // namespace dx::user

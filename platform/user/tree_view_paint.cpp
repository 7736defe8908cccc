// Where a tree view's items go and how they look: one row each, indented by
// their depth (one more step for the top level's buttons and lines with
// TVS_LINESATROOT), dotted lines joining siblings (TVS_HASLINES), a boxed
// plus or minus on every item with children (TVS_HASBUTTONS), its image,
// then its text, highlighted while it is the caret.
#include "controls.h"
#include "paint_tools.h"
#include "tree_items.h"

#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>

namespace dx::user::tree {
namespace {

constexpr int kButton = 9;  // the box's side

// TVS_LINESATROOT alone shifts nothing: the step is taken only when lines or buttons would fill
// it. The style is read afresh at each call, so a change made after creation shows in the next
// layout.
bool rootSteps(HWND hwnd) {
    DWORD style = styleOf(hwnd);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// Zero by zero without a list, or when the list gives no size; layoutOf() takes a zero width as no
// image column.
SIZE imageSize(const TreeState& s) {
    int cx = 0, cy = 0;
    if (s.images && ImageList_GetIconSize(s.images, &cx, &cy)) return SIZE{cx, cy};
    return SIZE{0, 0};
}

int textWidth(const TreeState& s, const std::u16string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, fontOf(s));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

COLORREF backgroundOf(const TreeState& s) { return s.background == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s.background; }

// Every other pixel of a line, as the system draws a tree's lines.
void dottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    // The far end is exclusive. The dots go by the parity of x + y, not by distance from the
    // start, so lines of neighbouring rows and crossing lines share one pattern: at x = 9 the dots
    // fall on odd y.
    if (x0 == x1)
        for (int y = y0; y < y1; ++y) {
            if (((x0 + y) & 1) == 0) fillRgb(dc, RECT{x0, y, x0 + 1, y + 1}, colour);
        }
    else
        for (int x = x0; x < x1; ++x)
            if (((x + y0) & 1) == 0) fillRgb(dc, RECT{x, y0, x + 1, y0 + 1}, colour);
}

// The lines of one row: the item's own joint and the runs of its ancestors' later siblings.
void paintLines(HWND hwnd, TreeState& s, const Node& n, const ItemLayout& l, HDC dc) {
    if (!(styleOf(hwnd) & TVS_HASLINES) || l.button < 0) return;
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    int middle = (l.row.top + l.row.bottom) / 2;
    const auto& siblings = n.parent->children;
    // Only the very first top-level item has nothing above it, so its line starts at the middle. A
    // first child deeper down starts at the row's top, to meet its parent.
    bool first = !siblings.empty() && siblings.front() == &n && n.parent == &s.root;
    bool last = !siblings.empty() && siblings.back() == &n;
    // The last sibling's line ends at middle + 1 because the end is exclusive, which keeps the
    // joint's own pixel.
    dottedLine(dc, l.button, first ? middle : l.row.top, l.button, last ? middle + 1 : l.row.bottom, grey);
    dottedLine(dc, l.button, middle, l.image.right > l.image.left ? l.image.left : l.text.left, middle, grey);
    int column = l.button;
    // Each ancestor's column lies one indent left of the one below it, and the walk ends before
    // the root, which has no parent. With an indent of 19 and root steps, an item three steps in
    // has its button at 47 and its ancestors' columns at 28 and 9.
    for (const Node* up = n.parent; up && up->parent; up = up->parent) {
        column -= s.indent;
        // Without root steps the top level has no column: from a child's 9 the next would be -10.
        if (column < 0 && !rootSteps(hwnd)) break;
        const auto& around = up->parent->children;
        if (!around.empty() && around.back() != up) dottedLine(dc, column, l.row.top, column, l.row.bottom, grey);
    }
}

// Centred on the joint, nine pixels wide: a button at 28 gives a box from 24 to 33, right edge
// exclusive. It must come after the lines, since its fill hides their crossing.
void paintButton(const Node& n, const ItemLayout& l, HDC dc) {
    int middle = (l.row.top + l.row.bottom) / 2;
    RECT box{l.button - kButton / 2, middle - kButton / 2, l.button - kButton / 2 + kButton, middle - kButton / 2 + kButton};
    fillSysColour(dc, box, COLOR_WINDOW);
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT), ink = GetSysColor(COLOR_WINDOWTEXT);
    fillRgb(dc, RECT{box.left, box.top, box.right, box.top + 1}, grey);
    fillRgb(dc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, grey);
    fillRgb(dc, RECT{box.left, box.top, box.left + 1, box.bottom}, grey);
    fillRgb(dc, RECT{box.right - 1, box.top, box.right, box.bottom}, grey);
    fillRgb(dc, RECT{box.left + 2, middle, box.right - 2, middle + 1}, ink);
    if (!expanded(n)) fillRgb(dc, RECT{l.button, box.top + 2, l.button + 1, box.bottom - 2}, ink);
}

void paintText(HWND hwnd, TreeState& s, const Node& n, const ItemLayout& l, HDC dc) {
    bool selected = (n.state & TVIS_SELECTED) != 0;
    // A drop target is highlighted even without the focus; a selected item loses its highlight
    // with the focus and turns grey only under TVS_SHOWSELALWAYS.
    bool highlighted = (n.state & TVIS_DROPHILITED) || (selected && s.focused);
    bool grey = selected && !s.focused && (styleOf(hwnd) & TVS_SHOWSELALWAYS);
    COLORREF ink = s.textColour == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : s.textColour;
    if (!IsWindowEnabled(hwnd)) ink = GetSysColor(COLOR_GRAYTEXT);
    if (highlighted) {
        fillSysColour(dc, l.text, COLOR_HIGHLIGHT);
        // Set after the disabled colour, so highlighted text keeps its contrast even in a disabled
        // tree.
        ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (grey) {
        fillSysColour(dc, l.text, COLOR_BTNFACE);
    }
    SetTextColor(dc, ink);
    int y = l.text.top + (l.text.bottom - l.text.top - fontHeight(fontOf(s))) / 2;
    ExtTextOutW(dc, l.text.left + 2, y, ETO_CLIPPED, &l.text, n.text.c_str(), static_cast<UINT>(n.text.size()), nullptr);
    if (&n == s.caret && s.focused) DrawFocusRect(dc, &l.text);
}

void paintItem(HWND hwnd, TreeState& s, const Node& n, int row, HDC dc) {
    ItemLayout l = layoutOf(hwnd, s, n, row);
    paintLines(hwnd, s, n, l, dc);
    if (l.button >= 0 && (styleOf(hwnd) & TVS_HASBUTTONS) && hasChildren(n)) paintButton(n, l, dc);
    if (l.image.right > l.image.left) {
        bool showSelected = (n.state & TVIS_SELECTED) != 0;
        int image = showSelected ? n.selectedImage : n.image;
        // A negative index draws nothing, but the layout still keeps the image's room.
        if (image >= 0) ImageList_Draw(s.images, image, dc, l.image.left, l.image.top, ILD_TRANSPARENT);
    }
    paintText(hwnd, s, n, l, dc);
}

}  // namespace

HFONT fontOf(const TreeState& s) { return s.font ? s.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int rowHeight(HWND, const TreeState& s) {
    // A height set on the tree wins outright, even over a taller font or image.
    if (s.itemHeight > 0) return s.itemHeight;
    return std::max(fontHeight(fontOf(s)) + 3, static_cast<int>(imageSize(s).cy));
}

int visibleRows(HWND hwnd, const TreeState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    // Counts whole rows only: a client 100 high with rows of 16 gives 6, and paint() draws one
    // more for the cut row at the bottom.
    return std::max(0, static_cast<int>(client.bottom) / rowHeight(hwnd, s));
}

// Client coordinates, so rows above topRow come out negative. With an indent of 19, root steps and
// 16-wide images, a child of a top-level item has its button at 28, its image from 41 to 57 and
// its text from 59.
ItemLayout layoutOf(HWND hwnd, TreeState& s, const Node& n, int row) {
    ItemLayout l{};
    RECT client;
    GetClientRect(hwnd, &client);
    int h = rowHeight(hwnd, s);
    l.row = RECT{0, (row - s.topRow) * h, client.right, (row - s.topRow + 1) * h};
    int steps = depth(n) + (rootSteps(hwnd) ? 1 : 0);
    int x = steps * s.indent;
    // -1 marks an item with no step before it; paintLines() and paintItem() then draw neither line
    // nor button.
    l.button = steps > 0 ? x - s.indent / 2 - 1 : -1;
    SIZE image = imageSize(s);
    x += 3;
    if (image.cx > 0) {
        int top = l.row.top + (h - image.cy) / 2;
        l.image = RECT{x, top, x + image.cx, top + image.cy};
        x += image.cx + 2;
    } else {
        l.image = RECT{x, l.row.top, x, l.row.top};
    }
    // The 4 extra pixels are 2 on each side of the text; paintText() starts 2 in.
    l.text = RECT{x, l.row.top, x + textWidth(s, n.text) + 4, l.row.bottom};
    return l;
}

void paint(HWND hwnd, TreeState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(hwnd, &client);
    fillRgb(dc, client, backgroundOf(s));
    HGDIOBJ oldFont = SelectObject(dc, fontOf(s));
    SetBkMode(dc, TRANSPARENT);
    std::vector<Node*> all = rows(s);
    int shown = visibleRows(hwnd, s) + 1;
    for (int row = s.topRow; row < static_cast<int>(all.size()) && row < s.topRow + shown; ++row)
        paintItem(hwnd, s, *all[static_cast<size_t>(row)], row, dc);
    // With no item to carry the focus rectangle, an empty tree shows it where the first row would
    // be.
    if (all.empty() && s.focused) {
        RECT focus{0, 0, client.right, rowHeight(hwnd, s)};
        DrawFocusRect(dc, &focus);
    }
    // The old font goes back before EndPaint() releases the DC.
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

}  // namespace dx::user::tree

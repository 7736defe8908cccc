// The option tree's value parts, painted over the tree view's own drawing:
// red when the setting changed in this sheet, blue when not, navy on a
// restricted sheet (the opposite colours on a black window).
#include "items/option_tree_parts.h"

#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

// Draws the labels of the visible nodes again so that the value inside each can have its own
// colour. optionTreePaintProc first lets the tree view handle WM_PAINT, then paintNodes walks the
// visible nodes and paintNode redraws those that meet the update rectangle. The value's position
// and the changed flag come from each node's parameter, and the colours from the table in the
// tree's state, which these names index.
enum Colour { kGrey, kSilver, kChanged, kChangedLit, kUnchanged, kUnchangedLit, kRestricted };

// Runs at every paint, so a new system window colour takes effect the next time the tree is drawn.
void chooseColours(OptionTreeData& s) {
    const bool black = GetSysColor(COLOR_WINDOW) == 0;
    s.colours[kGrey] = RGB(127, 127, 127);
    s.colours[kSilver] = RGB(192, 192, 192);
    s.colours[kChanged] = black ? RGB(0, 255, 255) : RGB(255, 0, 0);
    s.colours[kChangedLit] = black ? RGB(0, 0, 255) : RGB(255, 0, 255);
    s.colours[kUnchanged] = black ? RGB(255, 0, 255) : RGB(0, 0, 255);
    s.colours[kUnchangedLit] = black ? RGB(255, 0, 0) : RGB(0, 255, 255);
    s.colours[kRestricted] = black ? RGB(192, 0, 192) : RGB(0, 0, 127);
}

struct Look {
    COLORREF text, background, value;
};

// On a white window, a changed value in the selected node is magenta on the highlight colour while
// the tree has the focus, and red on silver when it has not. On a restricted sheet the changed
// flag has no effect.
Look lookOf(const OptionTreeData& s, UINT state, bool highlighted, bool changed) {
    const bool marked = (state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
    const COLORREF plainBackground = marked ? s.colours[kSilver] : GetSysColor(COLOR_WINDOW);
    Look look{};
    if (s.normalLook) {
        look.text = highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
        look.background = highlighted ? GetSysColor(COLOR_HIGHLIGHT) : plainBackground;
        look.value = changed ? s.colours[highlighted ? kChangedLit : kChanged]
                             : s.colours[highlighted ? kUnchangedLit : kUnchanged];
    } else {
        look.text = highlighted ? s.colours[kSilver] : s.colours[kGrey];
        look.background = highlighted ? GetSysColor(COLOR_HIGHLIGHT) : plainBackground;
        look.value = highlighted ? s.colours[kSilver] : s.colours[kRestricted];
    }
    return look;
}

void paintNode(HWND tree, HDC dc, const OptionTreeData& s, HTREEITEM item, const RECT& update) {
    RECT r{};
    std::memcpy(&r, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
    // TRUE asks for the rectangle of the text alone, so lines, buttons and icons stay as the tree
    // view drew them.
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return;
    RECT meet{};
    if (!IntersectRect(&meet, &r, &update)) return;
    WCHAR text[kNodeTextLength] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    it.stateMask = 0xFFFF;
    it.hItem = item;
    it.pszText = text;
    it.cchTextMax = kNodeTextLength;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return;
    const bool highlighted = (it.state & (TVIS_SELECTED | TVIS_DROPHILITED)) && GetFocus() == tree;
    const Look look = lookOf(s, it.state, highlighted, (it.lParam & 1) != 0);
    SetBkColor(dc, look.background);
    // Draws no text; it fills the rectangle to wipe out the tree view's label before the new one
    // is written with a transparent background.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    const int length = lstrlenW(text);
    SIZE size{};
    GetTextExtentPointW(dc, text, length, &size);
    const int x = r.left + 2, y = r.top + (r.bottom - r.top) / 2 - size.cy / 2 - 1;
    SetTextColor(dc, look.text);
    TextOutW(dc, x, y, text, length);
    const LONG start = parameterValueStart(it.lParam), end = parameterValueEnd(it.lParam);
    // Zero positions mean there is no value to colour, and an end beyond the text that was read
    // cannot be drawn.
    if (start == 0 || end == 0 || end <= start || end > length) return;
    SIZE before{};
    // For "Size <A4>" start is 5 and end is 8: the width of 6 characters, bracket included, is
    // skipped, and 2 characters from index 6 are drawn over the plain ones.
    GetTextExtentPointW(dc, text, start + 1, &before);
    SetTextColor(dc, look.value);
    TextOutW(dc, x + before.cx, y, text + start + 1, end - start - 1);
}

void paintNodes(HWND tree, const RECT& update, OptionTreeData& s) {
    chooseColours(s);
    HDC dc = GetDC(tree);
    if (dc == nullptr) return;
    const int saved = SaveDC(dc);
    // The tree's own font is needed for the measured widths to match; RestoreDC puts the old one
    // back before the release.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tree, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    while (item) {
        paintNode(tree, dc, s, item, update);
        item = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
    }
    RestoreDC(dc, saved);
    ReleaseDC(tree, dc);
}

}  // namespace

LRESULT CALLBACK optionTreePaintProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    auto* s = static_cast<OptionTreeData*>(GetPropW(tree, reinterpret_cast<LPCWSTR>(kOptionTreeProperty)));
    if (s == nullptr || s->previousProc == nullptr) return DefWindowProcW(tree, message, wParam, lParam);
    if (message != WM_PAINT) return CallWindowProcW(s->previousProc, tree, message, wParam, lParam);
    RECT update{};
    // Must be read before the tree view paints, since painting validates the window and leaves the
    // update rectangle empty.
    GetUpdateRect(tree, &update, FALSE);
    CallWindowProcW(s->previousProc, tree, message, wParam, lParam);
    // A disabled tree keeps the tree view's own drawing.
    if (IsWindowEnabled(tree)) paintNodes(tree, update, *s);
    return 0;
}

}  // namespace uic

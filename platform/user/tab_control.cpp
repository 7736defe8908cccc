// SysTabControl32: one row of tabs along the top; a click or an arrow key
// asks the parent (TCN_SELCHANGING, which may refuse) and then tells it
// (TCN_SELCHANGE). TCM_SETCURSEL changes the tab without asking.
#include "controls.h"
#include "paint_tools.h"
#include "dialog_state.h"
#include "window_classes.h"

#include "dx/text.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/image_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dx::user {
namespace {

// Keeps a row of tabs and paints it above the raised frame of the page area. No position is
// stored: itemRect adds up the widths of the earlier tabs from their labels, images and font at
// each call, and painting, hit testing and TCM_GETITEMRECT all use it, so they agree. tabProc
// finds the window's state and serves the messages. A user's click or arrow key goes through
// choose, which sends both notifications around the change, while TCM_SETCURSEL writes the
// selection directly. Code that edits the items must also move the selected and focus indices,
// since both count positions in the vector.
struct TabItem {
    std::u16string text;
    // An index into TabState::images; -1, like an index past the list's end, gives no image and
    // takes no width.
    int image = -1;
    bool rtlReading = false;
    LPARAM param = 0;
    // Kept for the program, under its mask. Painting does not look here; the selected look comes
    // from TabState::selected.
    DWORD state = 0;
};

// Both indices are either -1 or a position in items, and paintTab uses them without a further
// check.
struct TabState {
    std::vector<TabItem> items;
    // Becomes -1 when the selected tab is deleted; the next insertion then selects tab 0.
    int selected = -1;
    // The tab that carries the focus rectangle while the window has the keyboard focus. choose and
    // TCM_SETCURSEL set it along with selected.
    int focus = -1;
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;  // the caller's; the control never destroys it
};

// A tab is its label's width in the control's font and a padding each side.
constexpr int kPadding = 6;
// The same for every tab, whatever the control's font or image size. If the dialog units come to
// 13 pixels, a tab is 19 high and the body starts at 2 + 19 = 21.
int tabHeight() { return dialogBaseUnits(8).cy + 6; }

// Measures in a memory DC of its own, so it also works outside WM_PAINT. DT_CALCRECT makes
// DrawTextW set r instead of drawing. Without a DC the answer is 0 and the tab shrinks to its
// padding and image.
int labelWidth(const TabState& s, const std::u16string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    // The font belongs to the program, so it is selected out again before the DC goes.
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return r.right - r.left;
}

// The width of an item's image and the gap after it; 0 without one.
int imageWidth(const TabState& s, const TabItem& item) {
    int cx = 0, cy = 0;
    // The index is checked here at each use, because the program may swap the list after setting
    // the item's image. paintImage relies on the 0 to skip drawing.
    if (!s.images || item.image < 0 || item.image >= ImageList_GetImageCount(s.images)) return 0;
    return ImageList_GetIconSize(s.images, &cx, &cy) ? cx + 3 : 0;
}

// A 16 pixel icon and a 40 pixel label give 19 + 40 + 12 = 71.
int tabWidth(const TabState& s, const TabItem& item) { return imageWidth(s, item) + labelWidth(s, item.text) + 2 * kPadding; }

// The index must be valid; callers check it or take it from a loop over the items. Each call
// measures every label up to the index, so a loop over all tabs costs quadratic text measuring.
RECT itemRect(const TabState& s, int index) {
    // Tabs start 2 pixels in, which leaves room for the selected one to grow. With widths 50 and
    // 71, tab 1 spans x = 52 to 123.
    int x = 2;
    for (int i = 0; i < index; ++i) x += tabWidth(s, s.items[static_cast<size_t>(i)]);
    int width = tabWidth(s, s.items[static_cast<size_t>(index)]);
    return RECT{x, 2, x + width, 2 + tabHeight()};
}

// The image at the label's left, vertically centred; the label's rectangle
// then starts behind it.
void paintImage(HDC dc, const TabState& s, const TabItem& item, RECT& label) {
    const int width = imageWidth(s, item);
    if (width == 0) return;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    // For a label from y = 2 to 21 and a 16 pixel high icon, the offset is (19 - 16) / 2 = 1, so
    // it is drawn at y = 3.
    ImageList_Draw(s.images, item.image, dc, label.left + kPadding, label.top + (label.bottom - label.top - cy) / 2,
                   ILD_NORMAL);
    // What remains is the label's width plus both paddings, so centred text begins kPadding
    // further on, 3 pixels behind the icon's right edge.
    label.left += width;
}

// One tab: raised on three sides; the selected one larger, over the body's top edge.
void paintTab(HWND hwnd, const TabState& s, const ControlPaint& paint, int index) {
    HDC dc = paint.dc();
    RECT r = itemRect(s, index);
    bool selected = index == s.selected;
    // A tab at 52..123 by 2..21 becomes 50..125 by 0..23. The bottom then lies below the body's
    // top at 21, and the fill wipes the frame's edge there, so tab and page look joined.
    if (selected) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
    fillSysColour(dc, r, COLOR_BTNFACE);
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    // Taken from the tab's normal rectangle, not the enlarged one, so the label does not shift
    // sideways on selection; the others sit one pixel lower.
    RECT label = itemRect(s, index);
    if (!selected) OffsetRect(&label, 0, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const TabItem& item = s.items[static_cast<size_t>(index)];
    // A copy, because paintImage moves its left edge while the focus rectangle below needs the
    // whole label.
    RECT text = label;
    paintImage(dc, s, item, text);
    paint.text(item.text, text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | (item.rtlReading ? DT_RTLREADING : 0));
    // This depends on the keyboard focus too, which is why WM_SETFOCUS and WM_KILLFOCUS repaint.
    if (index == s.focus && GetFocus() == hwnd) {
        RECT focus = label;
        InflateRect(&focus, -3, -2);
        DrawFocusRect(dc, &focus);
    }
}

// The strip of tabs over the raised frame of the display area. The area
// inside the frame is left alone: the page shown there paints it.
void paint(HWND hwnd, const TabState& s) {
    ControlPaint paint(hwnd, s.font, WM_CTLCOLORSTATIC);
    if (!paint.dc()) return;
    HDC dc = paint.dc();
    RECT r = paint.client();
    int bodyTop = 2 + tabHeight();
    // The minimum keeps the fill inside a control that is shorter than its strip.
    fillSysColour(dc, RECT{r.left, r.top, r.right, std::min(r.bottom, static_cast<LONG>(bodyTop))}, COLOR_BTNFACE);
    RECT body{r.left, bodyTop, r.right, r.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    // The selected tab is left for last: its extra 2 pixels must cover its neighbours and the
    // frame drawn above.
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        if (i != s.selected) paintTab(hwnd, s, paint, i);
    if (s.selected >= 0) paintTab(hwnd, s, paint, s.selected);
}

// Sent, not posted: the parent's answer comes back as the result, and the header on the stack need
// only last for the call.
LRESULT notify(HWND hwnd, UINT code) {
    NMHDR header{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    return SendMessageW(GetParent(hwnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// A change the user asks for: the parent may refuse it.
void choose(HWND hwnd, TabState& s, int index) {
    // The range check also stops the arrow keys at both ends: from tab 0, left asks for -1 and
    // nothing happens. Choosing the current tab sends no notification.
    if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.selected) return;
    // A nonzero answer refuses, and nothing has been changed yet.
    if (notify(hwnd, TCN_SELCHANGING)) return;
    s.selected = s.focus = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sent after the index is stored, so a parent that asks TCM_GETCURSEL in its handler gets the
    // new tab.
    notify(hwnd, TCN_SELCHANGE);
}

// Tests the normal rectangles, without the selected tab's growth. PtInRect leaves out the right
// and bottom edges, so a point on the border of two tabs belongs to the right one.
int hitTest(const TabState& s, POINT pt) {
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
        RECT r = itemRect(s, i);
        if (PtInRect(&r, pt)) return i;
    }
    return -1;
}

// Takes over the fields the mask names, so TCM_SETITEMW with TCIF_PARAM alone keeps the text and
// image. A null text pointer also keeps the old text.
void fill(TabItem& item, const TCITEMW& in) {
    if ((in.mask & TCIF_TEXT) && in.pszText) item.text = std::u16string(dx::wideView(in.pszText));
    if (in.mask & TCIF_IMAGE) item.image = in.iImage;
    // Unlike the other fields this follows the mask itself: a call without TCIF_RTLREADING turns
    // it off.
    item.rtlReading = (in.mask & TCIF_RTLREADING) != 0;
    if (in.mask & TCIF_PARAM) item.param = in.lParam;
    // Bits outside the mask survive: state 0011 with mask 0110 and new bits 0100 becomes 0101.
    if (in.mask & TCIF_STATE) item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

BOOL read(const TabItem& item, TCITEMW& out) {
    if ((out.mask & TCIF_TEXT) && out.pszText && out.cchTextMax > 0) {
        // One place is kept for the terminator: with cchTextMax 4, "Options" is returned as "Opt".
        size_t n = std::min(item.text.size(), static_cast<size_t>(out.cchTextMax - 1));
        std::memcpy(out.pszText, item.text.data(), n * sizeof(WCHAR));
        out.pszText[n] = 0;
    }
    if (out.mask & TCIF_IMAGE) out.iImage = item.image;
    if (out.mask & TCIF_PARAM) out.lParam = item.param;
    if (out.mask & TCIF_STATE) out.dwState = item.state & out.dwStateMask;
    return TRUE;
}

// WPARAM is unsigned, so an index of -1 arrives as a huge number and fails this one comparison.
bool validIndex(const TabState& s, WPARAM index) { return index < s.items.size(); }

LRESULT CALLBACK tabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<TabState>(hwnd);
    // Without a state there is nothing to serve, and the messages that begin and end the window's
    // life belong to controlLifetime.
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<TabState>(hwnd, message, wParam, lParam);
    switch (message) {
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST: {
        // The old list goes back to the caller, who still owns it.
        HIMAGELIST before = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(before);
    }
    case TCM_INSERTITEMW: {
        auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (!item) return -1;
        // An index past the end appends, and the index really used is returned.
        size_t at = std::min(static_cast<size_t>(wParam), s->items.size());
        TabItem t;
        fill(t, *item);
        s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(t));
        // The first tab is selected without telling the parent. Later insertions at or before the
        // selected tab push its index up so the same tab stays selected: with 1 selected,
        // inserting at 0 makes it 2.
        if (s->selected < 0) s->selected = 0;
        else if (static_cast<size_t>(s->selected) >= at) s->selected++;
        if (s->focus < 0) s->focus = s->selected;
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW:
        if (!validIndex(*s, wParam) || !lParam) return FALSE;
        fill(s->items[wParam], *reinterpret_cast<const TCITEMW*>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMW:
        if (!validIndex(*s, wParam) || !lParam) return FALSE;
        return read(s->items[wParam], *reinterpret_cast<TCITEMW*>(lParam));
    case TCM_DELETEITEM: {
        if (!validIndex(*s, wParam)) return FALSE;
        int index = static_cast<int>(wParam);
        s->items.erase(s->items.begin() + index);
        // Deleting the selected tab leaves none selected and sends no TCN_SELCHANGE. Deleting an
        // earlier one moves the index down: with 3 selected, deleting 1 leaves 2.
        if (s->selected == index) s->selected = -1;
        else if (s->selected > index) s->selected--;
        if (s->focus >= static_cast<int>(s->items.size())) s->focus = s->selected;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->selected = s->focus = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMRECT:
        if (!validIndex(*s, wParam) || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = itemRect(*s, static_cast<int>(wParam));
        return TRUE;
    case TCM_GETCURSEL: return s->selected;
    case TCM_SETCURSEL: {
        // The answer is the previous index, -1 if there was none. An invalid index also answers -1
        // and changes nothing.
        int old = s->selected;
        if (!validIndex(*s, wParam)) return -1;
        s->selected = s->focus = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS:
        // Goes through choose, so unlike TCM_SETCURSEL it asks and tells the parent.
        if (validIndex(*s, wParam)) choose(hwnd, *s, static_cast<int>(wParam));
        return 0;
    case TCM_GETROWCOUNT: return 1;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info) return -1;
        int index = hitTest(*s, info->pt);
        info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
        return index;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        // The same height at which paint starts the body; 2 more pixels clear the frame's edge.
        // With tabs 19 high, the window rectangle 0,0,200,100 gives the display rectangle
        // 4,23,196,96, and the other direction undoes exactly that.
        int top = tabHeight() + 2;
        if (wParam) {  // the window rectangle for a display rectangle
            r->left -= 4, r->right += 4, r->top -= top + 2, r->bottom += 4;
        } else {  // the display rectangle inside a window rectangle
            r->left += 4, r->right -= 4, r->top += top + 2, r->bottom -= 4;
        }
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NCHITTEST: {
        // Only the tabs take the pointer: the display area lets it through
        // to the windows placed over it, as a property sheet's pages are.
        POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        // This message carries screen coordinates, where WM_LBUTTONDOWN carries client ones. The
        // signed casts keep positions left of or above the primary monitor negative.
        ScreenToClient(hwnd, &pt);
        return hitTest(*s, pt) < 0 ? HTTRANSPARENT : HTCLIENT;
    }
    case WM_LBUTTONDOWN: {
        POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        int index = hitTest(*s, pt);
        // Focus moves before choose runs, so a control that had it gets WM_KILLFOCUS before the
        // parent hears of the tab change.
        if (!(styleOf(hwnd) & TCS_FOCUSNEVER)) SetFocus(hwnd);
        if (index >= 0) choose(hwnd, *s, index);
        return 0;
    }
    case WM_KEYDOWN:
        // With no tab selected, left asks for -2 and does nothing, while right asks for 0 and
        // picks the first tab.
        if (wParam == VK_LEFT) choose(hwnd, *s, s->selected - 1);
        if (wParam == VK_RIGHT) choose(hwnd, *s, s->selected + 1);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_PAINT: paint(hwnd, *s); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// The redraw styles repaint the whole control on resizing, which the frame needs because it
// follows the client size.
void registerTabClass() { registerControlClass(WC_TABCONTROLW, tabProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 32512); }

}  // namespace dx::user

DX_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) noexcept {
    // A null pointer or another structure size is refused before any class is registered.
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    constexpr DWORD built = ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES;
    dx::user::ensureSystemClasses();
    // One class outside the set makes the answer FALSE, although the built classes are registered
    // by then. ICC_TAB_CLASSES alone gives TRUE; together with ICC_DATE_CLASSES it gives FALSE.
    return (picce->dwICC & ~built) == 0 ? TRUE : FALSE;
}

DX_API void InitCommonControls() noexcept { dx::user::ensureSystemClasses(); }

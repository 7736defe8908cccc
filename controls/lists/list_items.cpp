// The handlers of the list types 5, 6 and 26-29: the reload that fills the
// lines, the store of a selection, the host's events, the defaults, the
// tooltips and, for the picture lists, their drawing.
#include "items/builtin_types.h"
#include "lists/list_lines.h"

#include "controls/item_engine.h"

#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

#include <algorithm>

namespace uic {
namespace {

// Serves as tolerance and as margin: with a client width of 100, a text 104 wide changes nothing,
// while one of 105 sets an extent of 109.
constexpr INT kExtentSlack = 4;

HWND controlOf(HWND page, const ItemDescription* item) { return GetDlgItem(page, item->controlId); }

// The horizontal extent grows only when the widest line does not fit.
void fitExtent(HWND control, bool listBox) {
    const Lines lines{control, listBox};
    HDC dc = GetDC(control);
    if (dc == nullptr) return;
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // A fresh DC holds the system font, so the control's own font must be selected for the widths
    // to be right. A null answer means that the control uses the system font, and measuring goes
    // on as it is.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    INT widest = 0;
    WCHAR text[kTextBufferLength];
    for (LONG i = 0; i < lines.count(); ++i) {
        SIZE size{};
        if (lines.text(i, text) && GetTextExtentPoint32W(dc, text, lstrlenW(text), &size))
            widest = std::max<INT>(widest, size.cx);
    }
    // The control's font must be out of the DC before the DC is released.
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    RECT client{};
    GetClientRect(control, &client);
    if (widest > client.right + kExtentSlack)
        SendMessageW(control, listBox ? LB_SETHORIZONTALEXTENT : CB_SETHORIZONTALEXTENT,
                     static_cast<WPARAM>(widest + kExtentSlack), 0);
}

// A multi-column picture list scrolls its selected line into view.
void showSelection(HWND control) {
    const Lines lines{control, true};
    const LONG cur = lines.selection();
    const LONG n = lines.count();
    const WPARAM first = cur > n / 2 ? SB_PAGELEFT : SB_PAGERIGHT;
    const WPARAM second = cur > n / 2 ? SB_PAGERIGHT : SB_PAGELEFT;
    SendMessageW(control, WM_HSCROLL, first, 0);
    SendMessageW(control, WM_HSCROLL, second, 0);
    if (cur < 0) return;
    // The neighbours are selected first so that they come into view as well. The selected line
    // must come last, as each selection replaces the one before; the first and last lines lack a
    // neighbour on one side.
    if (cur > 0) lines.select(cur - 1);
    if (cur + 1 < n) lines.select(cur + 1);
    lines.select(cur);
}

// Shared by update and refresh. It returns 1 even when the page has no such control.
INT reload(HWND page, const ItemDescription* item, PageData* d) {
    RefreshItemState(page, item, d);
    HWND control = controlOf(page, item);
    if (control == nullptr) return 1;
    const ListKind kind = listKind(item->typeId);
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    // The host is asked first; if it loads the value itself, fillList is skipped and the lines are
    // left to the host.
    const bool changed = hostLoadsValue(control, d, item) || fillList(control, item, d);
    if (!kind.pictures) fitExtent(control, kind.listBox);
    // Drawing has to be on again before the invalidation below, and turning it on does not repaint
    // the control by itself.
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    if (changed) {
        InvalidateRect(control, nullptr, TRUE);
        if (item->typeId == 26) showSelection(control);
    }
    return 1;
}

bool isCombo(LONG typeId) { return !listKind(typeId).listBox; }

// The line of type 26 under a screen point, or -1.
LONG lineAt(HWND control, POINT screen) {
    // LB_GETITEMRECT answers in client coordinates, so the point is converted first. It is a copy;
    // the caller's point stays as it was.
    ScreenToClient(control, &screen);
    const Lines lines{control, true};
    for (LONG i = 0; i < lines.count(); ++i) {
        RECT r{};
        if (SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) != LB_ERR &&
            PtInRect(&r, screen))
            return i;
    }
    return -1;
}

}  // namespace

INT listUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    // A nonzero first leaves the control untouched.
    if (item == nullptr || d == nullptr || first) return 0;
    return reload(page, item, d);
}

INT listRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    return reload(page, item, d);
}

INT listCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                INT thumbPosition) noexcept {
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    HWND control = controlOf(page, item);
    // Without an event the selection is stored here. With one, the host gets the notification
    // instead, this handler writes no setting, and any nonzero answer marks the pass as changed.
    if (item->eventId <= 0) return static_cast<INT>(storeSelection(control, item, d, notification, 0));
    LONG word = controlId;
    const LONG_PTR answer = raiseOwnEvent(control, d, item, IE_VALUECHANGED, notification, &word);
    if (answer != 0) d->flags |= kChangedThisPass;
    return static_cast<INT>(answer);
}

INT listApply(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item && item->eventId > 0) raiseOwnEvent(controlOf(page, item), d, item, IE_APPLY);
    return 1;
}

INT listSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    if (item == nullptr || d == nullptr) return 0;
    HWND control = controlOf(page, item);
    // Later phases do not touch the lines. With an event the answer is turned round: 0 from the
    // host gives 1, anything else gives 0.
    if (phase != 0) return item->eventId > 0 ? (raiseOwnEvent(control, d, item, IE_DEFAULT) == 0 ? 1 : 0) : 1;
    const Lines lines{control, listKind(item->typeId).listBox};
    // Phase 0 shows the setting without writing it; it looks the line up by value, since hidden
    // entries make line and value differ.
    lines.select(lines.find(getCurrentValue(d, item->settingCode)));
    return 0;
}

void listDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return;
    HWND control = controlOf(page, item);
    // The pictures are freed before the host hears of the destruction.
    if (listKind(item->typeId).pictures) freePictures(control);
    if (item->eventId > 0) raiseOwnEvent(control, d, item, IE_DESTROY);
}

INT listMeasureItem(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                    MEASUREITEMSTRUCT* measure) noexcept {
    if (item == nullptr || item->eventId <= 0) return 0;
    return static_cast<INT>(
        raiseDrawEvent(controlOf(page, item), d, item->controlId, 0, item->eventId, IE_MEASUREITEM, item, measure));
}

INT listDrawItem(HWND page, const ItemDescription* item, PageData* d, INT controlId,
                 const DRAWITEMSTRUCT* draw) noexcept {
    if (item == nullptr) return 0;
    if (item->eventId > 0) {
        const LONG_PTR answer = raiseDrawEvent(controlOf(page, item), d, item->controlId, 0, item->eventId, IE_DRAWITEM,
                                               item, const_cast<DRAWITEMSTRUCT*>(draw));
        // An answer of 0 means that the host did not draw the line, and the built-in drawing takes
        // over.
        if (answer != 0) return static_cast<INT>(answer);
    }
    return drawPictureLine(page, item, d, draw);
}

HBRUSH listCtlColor(HWND page, const ItemDescription* item, PageData* d, HDC dc, UINT message) noexcept {
    return item ? pictureListColour(item, controlOf(page, item), message) : nullptr;
}

LPCWSTR listTipText(HWND page, const ItemDescription* item, PageData* d, INT controlId, POINT cursor) noexcept {
    if (item == nullptr || d == nullptr) return nullptr;
    HWND control = controlOf(page, item);
    // An open drop-down list gets no tip.
    if (isCombo(item->typeId) && SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) != 0) return nullptr;
    const PictureListData* p = item->typeId == 26 ? pictureData(control) : nullptr;
    if (p && p->perLineTips) {
        const LONG line = lineAt(control, cursor);
        if (line >= 0) {
            // The text id follows the line's value, not its position, so a tip stays with its
            // entry when others are hidden: base 200 and value 3 give 203. The mask drops the
            // picture index. An id outside 1 to 65534 falls back to the item's general tip.
            const LONG id = item->tipTextId + static_cast<LONG>(Lines{control, true}.data(line) & kLineValueMask);
            if (id >= 1 && id <= 65534) return itemTipText(d, id);
        }
    }
    return itemTipText(d, item->tipTextId);
}

LONG_PTR listLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept {
    return fillList(control, item, d) ? 1 : 0;
}

LONG_PTR listStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                        LONG_PTR result) noexcept {
    // The event's value is passed as the notification code, so a value other than 1 stores
    // nothing.
    return storeSelection(control, item, d, value, result);
}

}  // namespace uic

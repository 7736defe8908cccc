// Which zone lies under a point, read from the zones' mask frames, and what
// the mouse does: a click selects (cycling through the zones of one list
// that overlap there), the hand cursors show where a click would select.
#include "custom/image_parts.h"

#include "controls/control_frame.h"

#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Turns mouse messages into hit tests, questions to the parent, a selection and a cursor shape. A
// press takes the capture, settles the focus, updates the cursor and then selects with the cycling
// hit test, while cursor updates use the plain one. Both tests move the point into background
// coordinates and ask pixelHit zone by zone, reading masks through a MaskReader that lives for one
// test. The parent may alter the zones while it answers, so a selection is carried on by value and
// list instead of by index.
constexpr DWORD kComboKind = 0xF;
constexpr DWORD kDropDown = 2;      // CBS_DROPDOWN: the focus is its edit
constexpr DWORD kDropDownList = 3;  // CBS_DROPDOWNLIST: the focus is the box

// Reads zone mask pixels through one memory DC.
class MaskReader {
public:
    explicit MaskReader(HWND window) {
        HDC windowDc = GetDC(window);
        dc_ = CreateCompatibleDC(windowDc);
        ReleaseDC(window, windowDc);
    }
    ~MaskReader() {
        // The DC's first bitmap goes back in so that no zone bitmap is still selected when the DC
        // is deleted.
        if (old_) SelectObject(dc_, old_);
        if (dc_) DeleteDC(dc_);
    }
    MaskReader(const MaskReader&) = delete;
    MaskReader& operator=(const MaskReader&) = delete;
    // Black is outside; an unreadable pixel counts as inside.
    bool inside(HBITMAP bitmap, int x, int y) {
        // Without a DC the hit test falls back to the zone's whole rectangle.
        if (dc_ == nullptr) return true;
        HGDIOBJ previous = SelectObject(dc_, bitmap);
        // Only the first object replaced is the DC's own; later calls replace the bitmap of an
        // earlier zone.
        if (old_ == nullptr) old_ = previous;
        return GetPixel(dc_, x, y) != 0;
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

bool pixelHit(MaskReader& masks, const ImageZone& z, POINT p, LONG backgroundWidth, bool mirrored) {
    const LONG fw = z.frame.right;
    // Mirrored, a zone lies at backgroundWidth - fw - x, as drawZones places it. With width 100, x
    // 29 and fw 24 it starts at 47, and a point at 50 gives 50 + 29 + 24 - 100 = 3.
    const LONG lx = mirrored ? p.x + z.x + fw - backgroundWidth : p.x - z.x, ly = p.y - z.y;
    if (lx < 0 || ly < 0 || lx >= fw || ly >= z.frame.bottom) return false;
    // The mask is the bitmap's last frame: with fw 24 and lx 3 it is read at 51 for three frames
    // and at 27 for two. Mirrored, it is read from the first frame.
    const LONG sx = mirrored ? lx : lx + fw * (z.threeFrames ? 2 : 1);
    return masks.inside(z.bitmap, sx, ly);
}

INT plainHit(MaskReader& masks, const ImageControlData* c, POINT p, bool mirrored) {
    for (INT i = 0; i < c->zoneCount; ++i)
        if (c->zones[i].enabled && pixelHit(masks, c->zones[i], p, c->background.right, mirrored)) return i;
    return -1;
}

// The search starts behind the selected zone and wraps around. With three overlapping zones of one
// list and index 1 selected, the next clicks give 2, then 0. If no other zone of that list lies
// there, the plain test decides and may return the selected zone itself.
INT cyclingHit(MaskReader& masks, const ImageControlData* c, POINT p, bool mirrored) {
    const LONG bw = c->background.right;
    INT selected = -1;
    for (INT i = 0; i < c->zoneCount && selected < 0; ++i)
        if (c->zones[i].selected && pixelHit(masks, c->zones[i], p, bw, mirrored)) selected = i;
    for (INT step = 1; selected >= 0 && step <= c->zoneCount; ++step) {
        const ImageZone& z = c->zones[(selected + step) % c->zoneCount];
        if (z.enabled && !z.selected && z.list == c->zones[selected].list && pixelHit(masks, z, p, bw, mirrored))
            return (selected + step) % c->zoneCount;
    }
    return plainHit(masks, c, p, mirrored);
}

bool isComboKind(HWND window, DWORD kind) {
    WCHAR name[16] = {};
    if (window == nullptr || GetClassNameW(window, name, 16) == 0) return false;
    // The two kinds, 2 and 3, share a bit, so the masked value is compared as a whole.
    return lstrcmpiW(name, u"combobox") == 0 && (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & kComboKind) == kind;
}

// A click on the picture closes the list of a drop-down that has the focus.
void closeDropDown() {
    HWND focus = GetFocus();
    if (isComboKind(focus, kDropDownList)) {
        SendMessageW(focus, CB_SHOWDROPDOWN, FALSE, 0);
    } else if (HWND parent = focus ? GetParent(focus) : nullptr; isComboKind(parent, kDropDown)) {
        SendMessageW(parent, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

LRESULT updateCursor(HWND window, const ImageControlData* c, bool pressed) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    const bool notify = (c->style & IMS_NOTIFY) != 0;
    const INT at = imageHitTest(window, c, p, false);
    if (at >= 0) {
        const ImageZone& z = c->zones[at];
        if (!notify || imageNotify(window, IMN_QUERYHOT, z.value, z.list, RECT{}, nullptr) != 0) {
            SetCursor(pressed ? c->pressCursor : c->pointCursor);
            return 1;
        }
    }
    // This also follows a refusal for a zone, so one update can send two queries; the answer to
    // this one is not used.
    if (notify) imageNotify(window, IMN_QUERYHOT, -1, -1, RECT{}, nullptr);
    SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)));
    return 0;
}

void selectAt(HWND window, ImageControlData* c, POINT p) {
    const INT at = imageHitTest(window, c, p, true);
    // A click on a selected zone ends here, without a notification or a repaint.
    if (at < 0 || c->zones[at].selected) return;
    const INT value = c->zones[at].value, list = c->zones[at].list;
    if ((c->style & IMS_NOTIFY) && imageNotify(window, IMN_QUERYSELECT, value, list, RECT{}, nullptr) == 0) return;
    // The parent's answer may have changed the zones: find the zone again.
    for (INT i = 0; i < c->zoneCount; ++i) {
        ImageZone& z = c->zones[i];
        // Selection is exclusive within a list; zones of other lists keep theirs.
        if (z.list == list) z.selected = z.value == value;
    }
    imageNotify(window, IMN_SELECTED, value, list, RECT{}, nullptr);
    imageRepaint(window, c);
}

void buttonDown(HWND window, ImageControlData* c, LPARAM lParam) {
    c->state |= kImageButtonDown;
    SetCapture(window);
    // The drop-down is closed by hand only where the focus does not move, since a combo box closes
    // its list itself when it loses the focus.
    if ((c->style & IMS_NOFOCUS) || GetFocus() == window) {
        closeDropDown();
    } else {
        SetFocus(window);
    }
    updateCursor(window, c, true);
    if (c->style & IMS_DIB) return;
    const POINT p{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
    selectAt(window, c, p);
}

}  // namespace

INT imageHitTest(HWND window, const ImageControlData* c, POINT p, bool cycling) noexcept {
    if (c == nullptr || c->zones == nullptr) return -1;
    RECT active{};
    if (c->backgroundBitmap) {
        const POINT off = imageOffset(window, c);
        p.x -= off.x;
        p.y -= off.y;
        active = c->background;
    } else {
        GetClientRect(window, &active);
    }
    // Right and bottom are exclusive: a width of 100 admits 0 to 99.
    if (p.x < active.left || p.y < active.top || p.x >= active.right || p.y >= active.bottom) return -1;
    MaskReader masks(window);
    const bool mirrored = controlMirrored(window) != 0;
    return cycling ? cyclingHit(masks, c, p, mirrored) : plainHit(masks, c, p, mirrored);
}

bool imageMouseMessage(HWND window, ImageControlData* c, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT* result) noexcept {
    *result = 0;
    switch (message) {
    case WM_LBUTTONDOWN: buttonDown(window, c, lParam); return true;
    case WM_SETCURSOR: *result = updateCursor(window, c, false); return true;
    case WM_MOUSEMOVE:
        if (GetCapture() == window) updateCursor(window, c, (wParam & MK_LBUTTON) != 0);
        return true;
    case WM_LBUTTONUP:
        ReleaseCapture();
        updateCursor(window, c, false);
        c->state &= ~kImageButtonDown;
        return true;
    // The system can end the press without a button-up, for instance when a dialog opens, and the
    // flag must not stay set then.
    case WM_CANCELMODE:
        ReleaseCapture();
        c->state &= ~kImageButtonDown;
        return true;
    default: return false;
    }
}

}  // namespace uic

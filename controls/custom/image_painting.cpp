// The image control's picture: in bitmap mode the fill, background, zones
// in array order, frame and focus on one memory bitmap copied in a single
// blit; in DIB mode the banner DIB in its own palette, straight on the
// window.
#include "custom/image_parts.h"

#include "controls/control_frame.h"
#include "controls/list_items.h"

#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/memory.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Draws the image control and supplies the offset, repaint and notification helpers that its mouse
// code uses too. paintImage opens the paint DC and picks the mode; bitmap mode passes one target
// DC through the fill, background, zones, frame and focus, each covering what came before.
// Painting and hit testing both take their origin from imageOffset, which keeps a zone clickable
// where it is drawn. With IMS_NOTIFY the parent can veto a zone or draw on the same DC. Pens must
// be out of the DC before they are deleted, so the drawing code puts the old pen back before its
// Pens object ends.
struct Pens {
    HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    Pens() = default;
    Pens(const Pens&) = delete;
    Pens& operator=(const Pens&) = delete;
    ~Pens() {
        DeleteObject(highlight);
        DeleteObject(shadow);
        DeleteObject(face);
    }
};

// The pen stays selected and the position moves on, so a plain LineTo after this continues in the
// same colour.
void lineTo(HDC dc, HPEN pen, int x, int y) {
    SelectObject(dc, pen);
    LineTo(dc, x, y);
}

void drawFrame(HDC dc, DWORD style, const RECT& r) {
    if ((style & (IMS_RAISED | IMS_SUNKEN)) == 0) return;
    // IMS_SUNKEN wins when both frame styles are set.
    const bool sunken = (style & IMS_SUNKEN) != 0, ctl = (style & IMS_CTLCOLOR) != 0;
    Pens pens;
    HGDIOBJ old = SelectObject(dc, pens.black);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    HPEN first = sunken ? pens.shadow : (ctl ? pens.face : pens.highlight);
    HPEN second = sunken ? pens.highlight : (ctl ? pens.black : pens.shadow);
    lineTo(dc, first, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    lineTo(dc, second, r.right - 1, r.bottom - 1);
    // LineTo leaves out its end point, so the line aims one pixel past the corner. For a 100 by 50
    // client it runs from 99, 49 to -1, 49 and still colours column 0.
    LineTo(dc, r.left - 1, r.bottom - 1);
    if (ctl) {
        // A second, inner line makes the frame two pixels wide.
        MoveToEx(dc, r.left + 1, r.bottom - 3, nullptr);
        lineTo(dc, sunken ? pens.black : pens.highlight, r.left + 1, r.top + 1);
        LineTo(dc, r.right - 2, r.top + 1);
        lineTo(dc, sunken ? pens.face : pens.shadow, r.right - 2, r.bottom - 2);
        LineTo(dc, r.left, r.bottom - 2);
    }
    SelectObject(dc, old);
}

// The fill brush and whether the control made it.
HBRUSH fillBrush(HWND window, HDC paintDc, DWORD style, bool* owned) {
    *owned = false;
    // A brush the parent returns stays the parent's and must not be deleted here. If it returns
    // none, the face colour below is used.
    if (style & IMS_CTLCOLOR) {
        if (auto b = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORLISTBOX,
                                                           reinterpret_cast<WPARAM>(paintDc),
                                                           reinterpret_cast<LPARAM>(window))))
            return b;
    }
    *owned = true;
    return CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

void fill(HWND window, HDC dc, HBRUSH brush, DWORD style, const RECT& client, bool mirrored) {
    // With the null brush and null pen, Rectangle draws nothing in the transparent style.
    HGDIOBJ oldBrush = SelectObject(dc, (style & IMS_TRANSPARENT) ? GetStockObject(NULL_BRUSH) : brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    if (controlThemed(window)) {
        drawControlThemeBackground(window, dc, &client);
    } else {
        // A null pen leaves the right and bottom edge unfilled: one pixel
        // more there, and at the left when mirrored. The memory bitmap is
        // not mirrored itself, so its right column needs the pixel too.
        Rectangle(dc, client.left - (mirrored ? 1 : 0), client.top, client.right + 1, client.bottom + 1);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void drawZones(HWND window, HDC dc, const ImageControlData* c, POINT off, bool mirrored) {
    const bool notify = (c->style & IMS_NOTIFY) != 0;
    const LONG bw = c->background.right;
    for (INT i = 0; i < c->zoneCount; ++i) {
        const ImageZone& z = c->zones[i];
        const LONG fw = z.frame.right, fh = z.frame.bottom;
        // This has to agree with pixelHit: background width 100, frame 24 and z.x 29 put a
        // mirrored zone at 47.
        const int x = off.x + (mirrored ? bw - fw - z.x : z.x), y = off.y + z.y;
        const RECT place{x, y, fw, fh};
        // An answer of 0 skips the zone altogether, its post-draw notification included.
        if (notify && imageNotify(window, IMN_PREDRAWZONE, z.value, z.list, place, dc) == 0) continue;
        // A zone without three frames shows only while selected; one with three has a picture for
        // both states. With fw 24 a three-frame zone is taken from 24 when selected and from 0
        // otherwise, or from 48 when mirrored and not selected. A mirrored two-frame zone is taken
        // from 24.
        if (z.selected || z.threeFrames) {
            LONG source = 0;
            if (z.threeFrames && z.selected) {
                source = fw;
            } else if (mirrored) {
                source = z.threeFrames ? 2 * fw : fw;
            }
            drawMaskedBitmap(dc, z.bitmap, source, fw, fh, x, y, 0);
        }
        if (notify) imageNotify(window, IMN_POSTDRAWZONE, z.value, z.list, place, dc);
    }
}

void paintBitmapMode(HWND window, HDC paintDc, ImageControlData* c) {
    RECT client{};
    GetClientRect(window, &client);
    const bool mirrored = controlMirrored(window) != 0;
    const POINT off = imageOffset(window, c);
    HDC dc = CreateCompatibleDC(paintDc);
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(paintDc, client.right, client.bottom) : nullptr;
    // With a DC but no bitmap, nothing is painted at all.
    if (dc && bitmap == nullptr) {
        DeleteDC(dc);
        return;
    }
    // Without a memory DC only the fill, frame and focus show.
    HDC target = dc ? dc : paintDc;
    HGDIOBJ oldBitmap = dc ? SelectObject(dc, bitmap) : nullptr;
    bool owned = false;
    HBRUSH brush = fillBrush(window, paintDc, c->style, &owned);
    fill(window, target, brush, c->style, client, mirrored);
    if (dc) {
        // The window's present content replaces the fill, so this has to come before the
        // background and zones.
        if (c->style & IMS_TRANSPARENT) BitBlt(dc, 0, 0, client.right, client.bottom, paintDc, 0, 0, SRCCOPY);
        if (c->backgroundBitmap)
            drawMaskedBitmap(dc, c->backgroundBitmap, 0, c->background.right, c->background.bottom, off.x, off.y, 0);
        drawZones(window, dc, c, off, mirrored);
        if (c->style & IMS_NOTIFY)
            imageNotify(window, IMN_POSTDRAW, -1, -1, RECT{off.x, off.y, c->background.right, c->background.bottom},
                        dc);
    }
    if (!controlThemed(window)) drawFrame(target, c->style, client);
    if ((c->state & kImageFocused) && !(c->style & IMS_NOFOCUS)) drawImageFocus(window, target);
    if (dc) {
        BitBlt(paintDc, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected, so the DC's own goes back first.
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    if (owned) DeleteObject(brush);
}

void paintDibMode(HWND window, HDC dc, const ImageControlData* c) {
    const auto* dib = c->backgroundDib ? static_cast<const BYTE*>(GlobalLock(c->backgroundDib)) : nullptr;
    DibLayout l{};
    // The layout is checked against the size of the memory block before any pixel is used, and a
    // block that was locked is unlocked on this way out too.
    if (dib == nullptr || !readDibLayout(dib, GlobalSize(c->backgroundDib), &l)) {
        if (dib) GlobalUnlock(c->backgroundDib);
        return;
    }
    RECT r{};
    GetClientRect(window, &r);
    const int w = l.width, h = l.height;
    // The DIB is centred on the client area: 101 pixels in a client 160 wide start at 80 - 50 =
    // 30.
    const int x0 = r.left + (r.right - r.left) / 2 - w / 2, y0 = r.top + (r.bottom - r.top) / 2 - h / 2;
    if (c->style & (IMS_RAISED | IMS_SUNKEN)) {
        const bool sunken = (c->style & IMS_SUNKEN) != 0;
        Pens pens;
        HGDIOBJ old = SelectObject(dc, pens.black);
        // The frame leaves a gap of one pixel around the picture: its lines lie at x0 - 2 and x0 +
        // w + 1, while the picture fills x0 to x0 + w - 1.
        MoveToEx(dc, x0 - 2, y0 + h, nullptr);
        lineTo(dc, sunken ? pens.shadow : pens.highlight, x0 - 2, y0 - 2);
        LineTo(dc, x0 + w + 1, y0 - 2);
        lineTo(dc, sunken ? pens.highlight : pens.shadow, x0 + w + 1, y0 + h + 1);
        LineTo(dc, x0 - 3, y0 + h + 1);
        SelectObject(dc, old);
    }
    HPALETTE old = c->palette ? SelectPalette(dc, c->palette, FALSE) : nullptr;
    // The palette has to be selected and realized before the bits are set, because their colours
    // are matched against it.
    if (c->palette) RealizePalette(dc);
    SetDIBitsToDevice(dc, x0, y0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                      dib + l.bitsOffset, reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
    if (old) SelectPalette(dc, old, FALSE);
    GlobalUnlock(c->backgroundDib);
}

}  // namespace

void imageRepaint(HWND window, const ImageControlData* c) noexcept {
    if ((c->state & kImageRedrawOff) == 0) InvalidateRect(window, nullptr, FALSE);
}

POINT imageOffset(HWND window, const ImageControlData* c) noexcept {
    if (c->backgroundBitmap == nullptr) return POINT{0, 0};
    RECT client{};
    GetClientRect(window, &client);
    // A background larger than the client gives a negative offset and is cut on both sides: 160 -
    // 171 = -11 becomes -6.
    return POINT{(client.right - c->background.right) >> 1, (client.bottom - c->background.bottom) >> 1};
}

void drawImageFocus(HWND window, HDC dc) noexcept {
    RECT r{};
    GetClientRect(window, &r);
    // The insets keep the rectangle inside the frame, which is up to two pixels wide. In a client
    // 160 wide it covers columns 3 to 155.
    r.left += 3;
    r.top += 3;
    r.right -= 4;
    r.bottom -= 4;
    DrawFocusRect(dc, &r);
}

void paintImage(HWND window, ImageControlData* c) noexcept {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (dc && c) {
        if (c->style & IMS_DIB) {
            paintDibMode(window, dc, c);
        } else {
            paintBitmapMode(window, dc, c);
        }
    }
    // This is reached without control data as well: BeginPaint has validated the window, and each
    // BeginPaint needs its EndPaint.
    EndPaint(window, &ps);
}

LRESULT imageNotify(HWND window, UINT code, INT value, INT list, RECT place, HDC dc) noexcept {
    ImageNotify n{};
    n.header.hwndFrom = window;
    n.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    n.header.code = code;
    n.value = value;
    n.list = list;
    n.x = place.left;
    n.y = place.top;
    n.cx = place.right;
    n.cy = place.bottom;
    n.hdc = dc;
    // The structure lives on this stack frame, so the parent may use it only until it answers. It
    // can also send messages back to the control meanwhile, so callers should not count on zones
    // staying as they were.
    return SendMessageW(GetParent(window), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

}  // namespace uic

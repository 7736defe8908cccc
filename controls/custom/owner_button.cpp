// The bitmap push button: a push button towards its parent whose every
// drawing is first offered to the parent as WM_DRAWITEM; when the parent
// declines, one of its three bitmaps is drawn, a disabled button from a
// monochrome copy.
#include "controls/owner_button.h"

#include "controls/page_data.h"

#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/memory.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Runs a push button whose state sits in an OwnerButtonData block, reached through the window's
// extra bytes at offset 0. ownerButtonProc allocates the block at WM_NCCREATE, answers what needs
// no state, and passes the rest to withData. There mouse, keyboard and focus messages change
// pressed, pressedInside and focused, and the button is redrawn at once through draw or later by
// invalidation. A completed click ends in clicked, which notifies the parent. The block is freed
// at WM_DESTROY, or at WM_NCDESTROY if it is still there.
constexpr WPARAM kNoFocusStyle = 64;
constexpr WPARAM kSpaceStyle = 128;

// Null when the allocation failed and after the block has been freed; the window class must
// reserve room for a pointer in its extra bytes.
OwnerButtonData* dataOf(HWND window) {
    return reinterpret_cast<OwnerButtonData*>(GetWindowLongPtrW(window, 0));
}

void deleteBitmaps(OwnerButtonData* b) {
    // Each handle is cleared after deletion, so the function can run again at destruction or
    // before a new set is loaded.
    for (HBITMAP* bitmap : {&b->normalBitmap, &b->pressedBitmap, &b->focusBitmap}) {
        if (*bitmap) DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
}

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// A one-bit copy of the bitmap through a one-bit DIB: header and its
// two-entry colour table.
HBITMAP monochromeCopy(HDC dc, HBITMAP bitmap) {
    // On failure the result is null and drawBitmap falls back to the bitmap itself.
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
    // BITMAPINFO declares a single colour, but GetDIBits writes two for a one-bit image, so the
    // struct gives the second one its room.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = info.bmWidth;
    dib.header.biHeight = info.bmHeight;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 1;
    dib.header.biCompression = BI_RGB;
    auto* bmi = reinterpret_cast<BITMAPINFO*>(&dib);
    // Without a buffer this call only fills in the header, including the image size used for the
    // allocation.
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), nullptr, bmi, DIB_RGB_COLORS);
    // If the size was not filled in, it is worked out from rows padded to 4 bytes: 33 by 10 pixels
    // gives 8 bytes a row, 80 in all.
    if (dib.header.biSizeImage == 0)
        dib.header.biSizeImage = ((static_cast<DWORD>(info.bmWidth) + 31) >> 5) * 4 * static_cast<DWORD>(info.bmHeight);
    HGLOBAL bits = GlobalAlloc(GHND, dib.header.biSizeImage);
    void* at = bits ? GlobalLock(bits) : nullptr;
    HBITMAP copy = at ? CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr) : nullptr;
    if (copy) {
        // Both calls share one header and colour table, so the bits are written back in the layout
        // in which they were read.
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), at, bmi, DIB_RGB_COLORS);
        SetDIBits(dc, copy, 0, static_cast<UINT>(info.bmHeight), at, bmi, DIB_RGB_COLORS);
    }
    if (at) GlobalUnlock(bits);
    if (bits) GlobalFree(bits);
    return copy;
}

void drawBitmap(HWND window, const OwnerButtonData* b, HDC dc) {
    // Pressed wins over focused, and focused over normal. There is no fallback among the three: if
    // the chosen one is missing, nothing is drawn.
    HBITMAP bitmap = b->pressedInside ? b->pressedBitmap : (b->focused ? b->focusBitmap : b->normalBitmap);
    if (bitmap == nullptr) return;
    const bool disabled = !IsWindowEnabled(window);
    HBITMAP mono = disabled ? monochromeCopy(dc, bitmap) : nullptr;
    HBITMAP source = mono ? mono : bitmap;
    BITMAP info{};
    GetObjectW(source, sizeof(info), &info);
    // These matter when the source has one bit per pixel: BitBlt turns its 0 bits into the text
    // colour and its 1 bits into the background colour. A disabled button thus gets shadow on
    // face, an enabled one the reverse.
    const COLORREF text = GetSysColor(disabled ? COLOR_BTNSHADOW : COLOR_BTNFACE);
    const COLORREF back = GetSysColor(disabled ? COLOR_BTNFACE : COLOR_BTNSHADOW);
    const COLORREF oldText = SetTextColor(dc, text), oldBack = SetBkColor(dc, back);
    if (HDC memory = CreateCompatibleDC(dc)) {
        HGDIOBJ old = SelectObject(memory, source);
        BitBlt(dc, b->client.left, b->client.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        // The source has to leave the memory DC before the monochrome copy is deleted below, as
        // GDI does not delete a bitmap that is still selected.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    // The frame runs one pixel outside the bitmap: at client origin 0 with a 20 by 10 bitmap, it
    // spans -1, -1 to 21, 11.
    const RECT frame{b->client.left - 1, b->client.top - 1, b->client.left + info.bmWidth + 1,
                     b->client.top + info.bmHeight + 1};
    // A default button gets its frame in the other of the two colours.
    HBRUSH brush = CreateSolidBrush((styleOf(window) & kOwnerButtonDefault) ? back : text);
    FrameRect(dc, &frame, brush);
    DeleteObject(brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    if (mono) DeleteObject(mono);
}

// Draws at once with an action, on the paint DC or the window's own.
void draw(HWND window, const OwnerButtonData* b, UINT action, HDC paintDc = nullptr) {
    HDC dc = paintDc ? paintDc : GetDC(window);
    if (dc == nullptr) return;
    // Without a data block there is nothing to offer the parent, so only the window colour is
    // filled in.
    if (b == nullptr) {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    } else {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
        item.itemAction = action;
        item.itemState = (IsWindowEnabled(window) ? 0 : ODS_DISABLED) | (b->focused ? ODS_FOCUS : 0) |
                         (b->pressedInside ? ODS_SELECTED : 0);
        item.hwndItem = window;
        item.hDC = dc;
        item.rcItem = b->client;
        // A reply of 0 means the parent did not draw the item.
        if (SendMessageW(GetParent(window), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)) == 0)
            drawBitmap(window, b, dc);
    }
    // Only a DC obtained here is released; a paint DC is ended by WM_PAINT.
    if (paintDc == nullptr) ReleaseDC(window, dc);
}

// The parent handles the notification before this returns and may destroy the button, so a caller
// must not touch the data block afterwards without checking it again.
void clicked(HWND window) {
    const int id = GetDlgCtrlID(window);
    SendMessageW(GetParent(window), WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(id, BN_CLICKED))),
                 reinterpret_cast<LPARAM>(window));
}

// The text lists resource ids in the order normal, pressed, focus, so "101,102,103" makes 101 the
// normal bitmap. Null or empty text just removes the current ones.
void setBitmaps(HWND window, OwnerButtonData* b, HINSTANCE module, LPCWSTR text) {
    deleteBitmaps(b);
    if (text && *text) {
        LPCWSTR at = text;
        // All three calls move the same pointer along, so their order decides which id goes where.
        const DWORD normal = parseNumber(&at, u','), pressed = parseNumber(&at, u','), focus = parseNumber(&at, u',');
        b->normalBitmap = LoadBitmapW(module, MAKEINTRESOURCEW(normal & 0xFFFF));
        b->pressedBitmap = LoadBitmapW(module, MAKEINTRESOURCEW(pressed & 0xFFFF));
        b->focusBitmap = LoadBitmapW(module, MAKEINTRESOURCEW(focus & 0xFFFF));
    }
    repaint(window);
}

LRESULT dialogCode(HWND window) {
    const DWORD style = styleOf(window);
    LRESULT code = DLGC_BUTTON;
    // Default takes precedence: a default button reports itself as such even with the no-focus
    // style.
    if (style & kOwnerButtonDefault) {
        code = DLGC_DEFPUSHBUTTON;
    } else if (style & kOwnerButtonNoFocus) {
        code = DLGC_STATIC;
    }
    // Asking for characters makes a dialog pass WM_CHAR on to the button, which the space click
    // depends on.
    return code | ((style & kOwnerButtonSpaceClicks) ? DLGC_WANTCHARS : 0);
}

// The no-focus and space values are requests, not style bits, and only ever add their bit here;
// any request other than default also removes the default bit.
void setStyle(HWND window, WPARAM requested) {
    DWORD style = styleOf(window);
    const DWORD before = style;
    if (requested == BS_DEFPUSHBUTTON) {
        style |= kOwnerButtonDefault;
    } else {
        style &= ~kOwnerButtonDefault;
        if (requested == kNoFocusStyle) style |= kOwnerButtonNoFocus;
        if (requested == kSpaceStyle) style |= kOwnerButtonSpaceClicks;
    }
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style));
    // Of these bits only the default one changes the picture, through the frame colour.
    if ((before ^ style) & kOwnerButtonDefault) repaint(window);
}

POINT pointOf(LPARAM lParam) {
    // The SHORT cast keeps the sign, needed while the mouse is captured: 0xFFFB is 5 pixels left
    // of the window, not 65531.
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

// The button's handlers once it has its data block.
LRESULT withData(HWND window, OwnerButtonData* b, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        *b = OwnerButtonData{};
        b->size = sizeof(OwnerButtonData);
        // The cached rectangle serves drawing and hit testing, so WM_SIZE has to refresh it.
        GetClientRect(window, &b->client);
        return 0;
    case WM_DESTROY:
        deleteBitmaps(b);
        LocalFree(b);
        // Clearing the slot makes WM_NCDESTROY and later messages see a button without data
        // instead of freed memory.
        SetWindowLongPtrW(window, 0, 0);
        return 0;
    case WM_SIZE:
        GetClientRect(window, &b->client);
        repaint(window);
        return 0;
    case WM_SETFOCUS:
        // The test on focused avoids a second focus drawing when the flag is already set.
        if ((styleOf(window) & kOwnerButtonNoFocus) == 0 && !b->focused) {
            b->focused = 1;
            draw(window, b, ODA_FOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (b->focused) {
            b->focused = 0;
            draw(window, b, ODA_FOCUS);
        }
        return 0;
    case WM_GETDLGCODE: return dialogCode(window);
    case BM_GETSTATE: return (b->pressed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: {
        const LONG pressed = wParam != 0;
        if (pressed != b->pressed) repaint(window);
        b->pressed = pressed;
        return 0;
    }
    case BM_SETSTYLE: setStyle(window, wParam); return 0;
    case WM_CHAR:
        if ((styleOf(window) & kOwnerButtonSpaceClicks) && b->focused && wParam == u' ') {
            // The space key has no separate release here, so the pressed look lasts just as long
            // as the parent takes to handle the click.
            b->pressedInside = 1;
            draw(window, b, ODA_SELECT);
            clicked(window);
            // The parent's answer may have destroyed the button.
            if (dataOf(window) == b) {
                b->pressedInside = 0;
                draw(window, b, ODA_SELECT);
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        // Moves count only while the button is held; dragging out and back in switches the pressed
        // picture off and on.
        if (b->pressed) {
            const LONG inside = PtInRect(&b->client, pointOf(lParam)) ? 1 : 0;
            // This only invalidates, so the paint that follows already sees the value stored on
            // the next line.
            if (inside != b->pressedInside) repaint(window);
            b->pressedInside = inside;
        }
        return 0;
    case WM_LBUTTONDOWN:
        // With the capture, moves and the release arrive even when the mouse has left the window.
        SetCapture(window);
        if ((styleOf(window) & kOwnerButtonNoFocus) == 0) {
            SetFocus(window);
            b->focused = 1;
        }
        b->pressed = b->pressedInside = 1;
        draw(window, b, ODA_SELECT);
        return 0;
    case WM_LBUTTONUP:
        if (b->pressed) {
            ReleaseCapture();
            // The state is cleared before drawing so that the released picture appears before the
            // parent hears of the click.
            b->pressed = b->pressedInside = 0;
            if (PtInRect(&b->client, pointOf(lParam))) {
                draw(window, b, ODA_SELECT);
                // This comes last because the data block may be gone when it returns.
                clicked(window);
            }
        }
        return 0;
    case OBM_SETBITMAPS:
        setBitmaps(window, b, reinterpret_cast<HINSTANCE>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ownerButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    OwnerButtonData* b = dataOf(window);
    switch (message) {
    case WM_NCCREATE:
        // A failed allocation leaves a button without data, drawn in the
        // window colour.
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(LocalAlloc(LPTR, sizeof(OwnerButtonData))));
        return DefWindowProcW(window, message, wParam, lParam);
    // The disabled state changes the drawing, so enabling and disabling both need a repaint.
    case WM_ENABLE: repaint(window); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        if (dc) draw(window, b, ODA_DRAWENTIRE, dc);
        EndPaint(window, &ps);
        return 0;
    }
    // Claims the background as erased, which leaves all drawing to WM_PAINT and avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before the
        // comparison.
        if ((wParam & 0xFFF0) == SC_CLOSE) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
        if (b) {
            deleteBitmaps(b);
            LocalFree(b);
            SetWindowLongPtrW(window, 0, 0);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    default: break;
    }
    if (b) return withData(window, b, message, wParam, lParam);
    // Without a data block the button has no state: no dialog code, no
    // bitmaps, nothing pressed.
    if (message == WM_GETDLGCODE || message == BM_GETSTATE || message == OBM_SETBITMAPS || message == WM_CREATE ||
        message == WM_DESTROY || message == WM_SIZE || message == BM_SETSTATE || message == WM_LBUTTONDOWN ||
        message == WM_LBUTTONUP || message == WM_MOUSEMOVE || message == WM_SETFOCUS || message == WM_KILLFOCUS)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace uic

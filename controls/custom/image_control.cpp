// The image control's window procedure: its data block, private text copy,
// focus, and the hand-off to the zone, painting and mouse code.
#include "custom/image_parts.h"

#include "controls/module_frame.h"
#include "controls/pool.h"

#include <win/gdi_drawing.h>
#include <win/gdi.h>
#include <win/memory.h>
#include <win/strings.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Runs the image control's window procedure over a data block kept in window long 0. WM_NCCREATE
// allocates the block, WM_CREATE fills it, and WM_NCDESTROY frees it; without a block, messages go
// to DefWindowProcW. Zone messages are handed on first, the mouse code may take what remains, and
// the switch handles text, focus, redrawing and teardown.
constexpr UINT kLastZoneMessage = IMM_HITTEST;
constexpr UINT kLastPrivateMessage = 32767;

// The old copy goes first, so the new text must not point into it. A null text or a failed
// allocation leaves null, which the readers treat as empty.
void setText(ImageControlData* c, LPCWSTR text) {
    PoolFree(c->text);
    c->text = nullptr;
    if (text == nullptr) return;
    const SIZE_T length = static_cast<SIZE_T>(lstrlenW(text));
    c->text = static_cast<WCHAR*>(PoolAlloc((length + 1) * sizeof(WCHAR)));
    if (c->text) lstrcpyW(c->text, text);
}

LRESULT getText(const ImageControlData* c, WPARAM room, WCHAR* buffer) {
    // Zero room is refused here because room - 1 would wrap around. Room counts the terminator:
    // "1004" with room 3 gives "10" and the answer 2.
    if (c->text == nullptr || buffer == nullptr || room == 0) return 0;
    const SIZE_T length = static_cast<SIZE_T>(lstrlenW(c->text));
    const SIZE_T n = length < room - 1 ? length : room - 1;
    for (SIZE_T i = 0; i < n; ++i) buffer[i] = c->text[i];
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

void create(ImageControlData* c, const CREATESTRUCTW* cs) {
    c->style = static_cast<DWORD>(cs->style);
    resetZones(c);
    c->pointCursor = LoadCursorW(Module().instance, MAKEINTRESOURCEW(kPointCursorId));
    c->pressCursor = LoadCursorW(Module().instance, MAKEINTRESOURCEW(kPressCursorId));
    setText(c, cs->lpszName);
}

// Runs for WM_DESTROY and again for WM_NCDESTROY, so what it frees is also cleared. The zones'
// objects go before the array that holds them.
void destroy(ImageControlData* c) {
    PoolFree(c->text);
    c->text = nullptr;
    for (INT i = 0; i < c->zoneCount; ++i) freeZoneObjects(c->zones[i]);
    c->zoneCount = 0;
    freeBackground(c);
    if (c->pointCursor) DestroyCursor(c->pointCursor);
    if (c->pressCursor) DestroyCursor(c->pressCursor);
    c->pointCursor = c->pressCursor = nullptr;
    PoolFree(c->zones);
    c->zones = nullptr;
}

// Focus shows in bitmap mode, XOR straight on the window: drawing it again
// takes it away.
void focusChange(HWND window, ImageControlData* c, bool gained) {
    if (c->style & IMS_NOFOCUS) return;
    if (gained) {
        c->state |= kImageFocused;
    } else {
        c->state &= ~kImageFocused;
    }
    // In DIB mode only the flag changes; nothing is drawn here.
    if (c->style & IMS_DIB) return;
    HDC dc = GetDC(window);
    drawImageFocus(window, dc);
    ReleaseDC(window, dc);
}

}  // namespace

LRESULT imageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    ImageControlData* c = imageData(window);
    if (message == WM_NCCREATE) {
        auto* block = static_cast<ImageControlData*>(LocalAlloc(LPTR, sizeof(ImageControlData)));
        // A zero answer to WM_NCCREATE makes the window's creation fail.
        if (block == nullptr) return 0;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(block));
        return 1;
    }
    // Some messages arrive before WM_NCCREATE, when there is no block yet.
    if (c == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message >= IMM_ADDZONES && message <= kLastZoneMessage)
        return imageZoneMessage(window, c, message, wParam, lParam);
    // The rest of the private range answers 0 and never reaches the mouse code.
    if (message > kLastZoneMessage && message <= kLastPrivateMessage) return 0;
    LRESULT result = 0;
    if (imageMouseMessage(window, c, message, wParam, lParam, &result)) return result;
    switch (message) {
    case WM_CREATE: create(c, reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_DESTROY: destroy(c); return 0;
    case WM_NCDESTROY:
        destroy(c);
        LocalFree(c);
        // With the slot cleared, a later message finds no freed block.
        SetWindowLongPtrW(window, 0, 0);
        return 0;
    case WM_SETTEXT: setText(c, reinterpret_cast<LPCWSTR>(lParam)); return TRUE;
    case WM_GETTEXT: return getText(c, wParam, reinterpret_cast<WCHAR*>(lParam));
    case WM_GETTEXTLENGTH: return c->text ? lstrlenW(c->text) : 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_SETREDRAW:
        if (wParam) {
            c->state &= ~kImageRedrawOff;
        } else {
            c->state |= kImageRedrawOff;
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SHOWWINDOW: return 0;
    // Claims the erasing as done, so the background is left to the painting code and does not
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS: focusChange(window, c, true); return 0;
    case WM_KILLFOCUS: focusChange(window, c, false); return 0;
    case WM_PAINT: paintImage(window, c); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace uic

// The bitmap push button: a push button drawn from three bitmaps (normal,
// pressed, focused) that offers every drawing to its parent first.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

namespace uic {

inline constexpr char16_t kOwnerButtonSuffix[] = u"_OwnerButton";

// Style bits, read when used.
inline constexpr DWORD kOwnerButtonDefault = 0x1;
inline constexpr DWORD kOwnerButtonNoFocus = 0x40;
inline constexpr DWORD kOwnerButtonSpaceClicks = 0x80;

// wParam the module instance, lParam "normal,pressed,focus" resource ids.
inline constexpr UINT OBM_SETBITMAPS = WM_USER;

// Window long 0 (LocalAlloc, zeroed); a button may have none.
struct OwnerButtonData {
    DWORD size;  // sizeof(OwnerButtonData)
    RECT client;
    LONG pressed;        // the left button went down here and is held
    LONG focused;
    LONG pressedInside;  // drawn pressed
    HBITMAP normalBitmap;
    HBITMAP focusBitmap;
    HBITMAP pressedBitmap;
};

LRESULT ownerButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace uic

// What the list items share with other controls: the picture data an
// owner-drawn picture list keeps on its control, a picture cut from a bitmap
// strip drawn with a transparent colour, and a disabled text.
#pragma once

#include <win/types.h>

namespace uic {

// Window property QX_UI_BM of a picture list's control (LocalAlloc, zeroed).
struct PictureListData {
    INT stripWidth;
    INT stripHeight;  // the picture height
    INT cellWidth;    // picture n lies at x = n * cellWidth
    INT layout;       // 0-4
    INT colourStyle;  // 16, 32 or 0
    INT charCount;
    INT textHeight;   // one text line in the page's font
    INT perLineTips;
    HBITMAP strip;
    HBRUSH background;
};

inline constexpr char16_t kPictureListProperty[] = u"QX_UI_BM";
// Where drawMaskedBitmap draws, pixels of this colour leave the target as it was.
inline constexpr DWORD kTransparentColour = 0x008000;  // RGB(0,128,0)

// Draws the w x h area at (sourceX, 0) of the bitmap at (x, y); the
// transparent colour is the bitmap's pixel (0, 0) when cornerColour is 1,
// else RGB(0,128,0). The bitmap is left as it was. 1, or 0 when a memory DC
// or the mask cannot be had (nothing drawn).
INT drawMaskedBitmap(HDC dc, HBITMAP bitmap, INT sourceX, INT width, INT height, INT x, INT y,
                     INT cornerColour) noexcept;
// The text grayed (GrayStringW) in the window's font at (x, y); count 0: all.
void drawGrayText(HWND window, HDC dc, HBRUSH brush, LPCWSTR text, INT count, INT x, INT y) noexcept;

}  // namespace uic

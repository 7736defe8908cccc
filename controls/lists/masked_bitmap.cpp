// A picture of a bitmap strip drawn over what is there, its transparent
// pixels leaving the target alone, and a text drawn grayed.
#include "controls/list_items.h"

#include <win/bitmaps.h>
#include <win/gdi_blits.h>
#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

namespace uic {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct GrayTextRequest {
    HFONT font;
    LPCWSTR text;
};

BOOL drawPlainText(HDC dc, LPARAM data, int count) noexcept {
    const auto* request = reinterpret_cast<const GrayTextRequest*>(data);
    HGDIOBJ old = request->font ? SelectObject(dc, request->font) : nullptr;
    TextOutW(dc, 0, 0, request->text, count);
    if (old) SelectObject(dc, old);
    return TRUE;
}

}  // namespace

INT drawMaskedBitmap(HDC dc, HBITMAP bitmap, INT sourceX, INT width, INT height, INT x, INT y,
                     INT cornerColour) noexcept {
    HDC picture = CreateCompatibleDC(dc);
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = width > 0 && height > 0 ? CreateBitmap(width, height, 1, 1, nullptr) : nullptr;
    if (picture == nullptr || maskDc == nullptr || mask == nullptr) {
        if (mask) DeleteObject(mask);
        if (maskDc) DeleteDC(maskDc);
        if (picture) DeleteDC(picture);
        return 0;
    }
    HGDIOBJ oldPicture = SelectObject(picture, bitmap);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    const COLORREF clear = cornerColour == 1 ? GetPixel(picture, 0, 0) : kTransparentColour;
    // The mask is 1 where the picture has the transparent colour.
    SetBkColor(picture, clear);
    BitBlt(maskDc, 0, 0, width, height, picture, sourceX, 0, SRCCOPY);
    // Transparent pixels of the picture become black ...
    const COLORREF pictureBack = SetBkColor(picture, kBlack);
    const COLORREF pictureText = SetTextColor(picture, kWhite);
    BitBlt(picture, sourceX, 0, width, height, maskDc, 0, 0, SRCAND);
    // ... the target is cleared where the picture is opaque, and the picture
    // goes over it.
    const COLORREF targetBack = SetBkColor(dc, kWhite);
    const COLORREF targetText = SetTextColor(dc, kBlack);
    BitBlt(dc, x, y, width, height, maskDc, 0, 0, SRCAND);
    BitBlt(dc, x, y, width, height, picture, sourceX, 0, SRCPAINT);
    SetBkColor(dc, targetBack);
    SetTextColor(dc, targetText);
    // The strip gets its transparent colour back.
    SetBkColor(picture, clear);
    SetTextColor(picture, kBlack);
    BitBlt(picture, sourceX, 0, width, height, maskDc, 0, 0, SRCPAINT);
    SetBkColor(picture, pictureBack);
    SetTextColor(picture, pictureText);
    SelectObject(maskDc, oldMask);
    SelectObject(picture, oldPicture);
    DeleteObject(mask);
    DeleteDC(maskDc);
    DeleteDC(picture);
    return 1;
}

void drawGrayText(HWND window, HDC dc, HBRUSH brush, LPCWSTR text, INT count, INT x, INT y) noexcept {
    if (dc == nullptr || text == nullptr) return;
    if (count == 0) count = lstrlenW(text);
    GrayTextRequest request{reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), text};
    SIZE size{};
    GetTextExtentPoint32W(dc, text, count, &size);
    GrayStringW(dc, brush, &drawPlainText, reinterpret_cast<LPARAM>(&request), count, x, y, size.cx, size.cy);
}

}  // namespace uic

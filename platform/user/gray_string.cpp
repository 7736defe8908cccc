// GrayStringW: text drawn into a memory DC by the caller's procedure, then
// set on the target through a half-tone of the brush, the look of
// disabled text on displays without a solid gray.
#include "dx/text.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/strings.h"
#include "win/user.h"

#include <vector>

namespace dx::user {
namespace {

constexpr DWORD kBlank = 0xFFFFFF;

// A memory DC on a white-filled 32-bit DIB section, selected and freed together.
class Canvas {
public:
    Canvas(HDC like, int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(like);
        // Laid out as the DC it is like, so that what it draws keeps its
        // orientation when blitted there and back.
        const DWORD layout = like && dc_ ? GetLayout(like) : 0;
        if (layout != GDI_ERROR && (layout & LAYOUT_RTL)) SetLayout(dc_, LAYOUT_RTL);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        bits_ = static_cast<DWORD*>(bits);
        if (bitmap_) {
            old_ = SelectObject(dc_, bitmap_);
            for (size_t i = 0; i < size(); ++i) bits_[i] = kBlank;
        }
    }
    ~Canvas() {
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    DWORD& at(int x, int y) { return bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]; }
    size_t size() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

}  // namespace
}  // namespace dx::user

using dx::user::Canvas;

DX_API BOOL GrayStringW(HDC hDC, HBRUSH hBrush, GRAYSTRINGPROC lpOutputFunc, LPARAM lpData, int nCount, int X, int Y,
                        int nWidth, int nHeight) noexcept {
    if (!hDC || (!lpOutputFunc && !lpData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        auto text = reinterpret_cast<LPCWSTR>(lpData);
        if (nCount <= 0 && !lpOutputFunc) nCount = lstrlenW(text);
        if (nWidth == 0 || nHeight == 0) {
            // As Windows does, the size comes from lpData taken as the string.
            SIZE extent{};
            int length = nCount > 0 ? nCount : (text ? lstrlenW(text) : 0);
            if (!text || !GetTextExtentPoint32W(hDC, text, length, &extent)) return FALSE;
            if (nWidth == 0) nWidth = extent.cx;
            if (nHeight == 0) nHeight = extent.cy;
        }
        if (nWidth <= 0 || nHeight <= 0 || nWidth > 0x4000 || nHeight > 0x4000) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        Canvas ink(hDC, nWidth, nHeight), shade(hDC, nWidth, nHeight), target(hDC, nWidth, nHeight);
        if (!ink.ok() || !shade.ok() || !target.ok()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        SelectObject(ink.dc(), GetCurrentObject(hDC, OBJ_FONT));
        SetTextColor(ink.dc(), RGB(0, 0, 0));
        SetBkMode(ink.dc(), TRANSPARENT);
        BOOL drawn = lpOutputFunc ? lpOutputFunc(ink.dc(), lpData, nCount) : TextOutW(ink.dc(), 0, 0, text, nCount);
        if (!drawn) return FALSE;
        RECT all{0, 0, nWidth, nHeight};
        HBRUSH own = hBrush ? nullptr : CreateSolidBrush(GetTextColor(hDC));
        FillRect(shade.dc(), &all, hBrush ? hBrush : own);
        if (own) DeleteObject(own);
        if (!BitBlt(target.dc(), 0, 0, nWidth, nHeight, hDC, X, Y, SRCCOPY)) return FALSE;
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                if ((ink.at(x, y) & 0xFFFFFF) != dx::user::kBlank && (x + y) % 2 == 0) target.at(x, y) = shade.at(x, y);
        return BitBlt(hDC, X, Y, nWidth, nHeight, target.dc(), 0, 0, SRCCOPY);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

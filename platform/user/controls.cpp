/*
 * Shared plumbing for window controls: class registration, parent notification, text retrieval,
 * paint setup and small font and bitmap helpers. A ControlPaint spans one paint pass: its
 * constructor opens the DC and asks the parent for colours, text() draws with that state, and its
 * destructor restores the font and ends the paint. The drawing helpers use short-lived memory DCs
 * and put back the object they replaced before deleting them.
 */
#include "controls.h"

#include "window_classes.h"

#include "win/bitmaps.h"
#include "win/gdi_blits.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <cstdlib>

namespace dx::user {

void registerControlClass(const char16_t* name, WNDPROC proc, UINT style, int cursorId) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    // Room for one pointer, the slot at index 0 that controlState reads.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(cursorId));
    wc.lpszClassName = name;
    registerSystemClass(wc);
}

void notifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    // The send is synchronous, so the parent's handler has run, and may have changed or destroyed
    // the control, by the time this returns.
    if (parent) SendMessageW(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(control)), code), reinterpret_cast<LPARAM>(control));
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

std::u16string windowText(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    // One extra unit holds the terminator: a length of 5 gives a buffer of 6, then the resize
    // keeps only the units actually copied.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max(GetWindowTextW(hwnd, text.data(), length + 1), 0)));
    return text;
}

ControlPaint::ControlPaint(HWND hwnd, HFONT font, UINT colourMessage) : hwnd_(hwnd) {
    dc_ = BeginPaint(hwnd, &ps_);
    if (!dc_) return;
    GetClientRect(hwnd, &client_);
    enabled_ = IsWindowEnabled(hwnd) != 0;
    if (font) oldFont_ = SelectObject(dc_, font);
    HWND parent = GetParent(hwnd);
    auto dc = reinterpret_cast<WPARAM>(dc_);
    auto self = reinterpret_cast<LPARAM>(hwnd);
    LRESULT brush = parent ? SendMessageW(parent, colourMessage, dc, self) : 0;
    // A zero answer means the parent supplied no brush, so default handling sets the colours and
    // picks one.
    if (!brush) brush = DefWindowProcW(parent ? parent : hwnd, colourMessage, dc, self);
    brush_ = reinterpret_cast<HBRUSH>(brush);
    SetBkMode(dc_, TRANSPARENT);
}

ControlPaint::~ControlPaint() {
    if (!dc_) return;
    if (oldFont_) SelectObject(dc_, oldFont_);
    EndPaint(hwnd_, &ps_);
}

void ControlPaint::text(const std::u16string& text, RECT r, UINT format) const {
    // A control marked for right-to-left reading orders its text so.
    if (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_RTLREADING) format |= DT_RTLREADING;
    if (enabled_) {
        DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, format);
        return;
    }
    // The highlight copy goes down first, one pixel right and down, so the grey text lands on top
    // of it.
    COLORREF old = SetTextColor(dc_, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shadow = r;
    OffsetRect(&shadow, 1, 1);
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &shadow, format);
    SetTextColor(dc_, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, format);
    SetTextColor(dc_, old);
}

int fontHeight(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 13;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return std::max(static_cast<int>(tm.tmHeight), 1);
}

SIZE bitmapSize(HBITMAP bitmap) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    HDC dc = CreateCompatibleDC(nullptr);
    // With no bits buffer and a zero bit count, GetDIBits only fills in the header.
    bool ok = dc && GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
    if (dc) DeleteDC(dc);
    if (!ok) return SIZE{0, 0};
    // Height can be negative for top-down rows, so -16 becomes 16.
    return SIZE{info.bmiHeader.biWidth, std::abs(info.bmiHeader.biHeight)};
}

void drawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    SIZE size = bitmapSize(bitmap);
    HDC source = CreateCompatibleDC(nullptr);
    if (!source) return;
    HGDIOBJ old = SelectObject(source, bitmap);
    // Selection fails if the bitmap is already selected into another DC; then nothing is drawn.
    if (old) {
        BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
    }
    DeleteDC(source);
}

}  // namespace dx::user

// Statics with the look: left-aligned texts on the parent's brush and the
// sunken, etched and raised rectangles. Only statics whose style has
// neither of its two lowest bits set are taken over; centred and
// right-aligned texts, icons, bitmaps and the etched lines (type bits
// above the four lowest) keep the system's painting.
#include "legacy/legacy_parts.h"

#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <string>

namespace uic::legacy {
namespace {

DWORD styleOf(HWND w) { return static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)); }

// SS_ETCHEDHORZ (0x10) has both low bits clear but is a line, not a text:
// the five type bits decide.
bool takenOver(HWND s) { return (styleOf(s) & 3) == 0 && (styleOf(s) & 0x10) == 0; }

bool isText(UINT type) { return type <= 2 || type == SS_LEFTNOWORDWRAP; }

std::u16string textOf(HWND w) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, u'\0');
    const int n = GetWindowTextW(w, text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

void paintText(HWND s, HDC dc, RECT client, UINT type) {
    const DWORD style = styleOf(s);
    auto font = reinterpret_cast<HFONT>(SendMessageW(s, WM_GETFONT, 0, 0));
    if (font) SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    HBRUSH brush = controlBrush(s, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    UINT format = type == SS_LEFTNOWORDWRAP ? (DT_EXPANDTABS | DT_NOCLIP)
                                            : ((type == 1 ? DT_CENTER : type == 2 ? DT_RIGHT : DT_LEFT) |
                                               DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP);
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (style & WS_DISABLED) SetTextColor(dc, LegacyColour(6));
    const std::u16string text = textOf(s);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
}

void paintInto(HWND s, HDC dc) {
    if (!(styleOf(s) & WS_VISIBLE)) return;
    RECT client{};
    GetClientRect(s, &client);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    const UINT type = styleOf(s) & 0xF;
    if (isText(type)) {
        paintText(s, dc, client, type);
    } else if (type == SS_BLACKRECT || type == SS_BLACKFRAME) {
        edgeLines(dc, client, LegacyColour(10), LegacyColour(11), kAllEdges);
    } else if (type == SS_GRAYRECT || type == SS_GRAYFRAME) {
        RECT moved = client;
        OffsetRect(&moved, 1, 1);
        edgeLines(dc, moved, LegacyColour(11), LegacyColour(11), kAllEdges);
        edgeLines(dc, client, LegacyColour(10), LegacyColour(10), kAllEdges);
    } else if (type == SS_WHITERECT || type == SS_WHITEFRAME) {
        edgeLines(dc, client, LegacyColour(11), LegacyColour(10), kAllEdges);
    }
    RestoreDC(dc, saved);
}

}  // namespace

LRESULT CALLBACK staticProc(HWND s, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (!takenOver(s)) return passOn(s, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        if (wParam) {
            paintInto(s, reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(s, &ps);
            if (dc) paintInto(s, dc);
            EndPaint(s, &ps);
        }
        return 0;
    case WM_ENABLE:
        if (isText(styleOf(s) & 0xF)) {
            InvalidateRect(s, nullptr, FALSE);
        } else if (HDC dc = GetDC(s)) {
            paintInto(s, dc);
            ReleaseDC(s, dc);
        }
        return 0;
    default: return passOn(s, message, wParam, lParam);
    }
}

}  // namespace uic::legacy

// The hyperlink's look and its opening: the text centred in the link's
// colour and font for its state, and the shell asked to open the target.
#include "custom/hyperlink_parts.h"

#include "controls/control_frame.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/process.h>
#include <win/strings.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Draws a hyperlink and opens its target, both from the window's HyperlinkData. paintHyperlink
// picks the font and colour from the hover, visited, focus and enabled state, fills the background
// and writes the centred text over it. openHyperlink checks the target's prefix, hands it to the
// shell and, on success, marks the link visited and invalidates it. Opening draws nothing itself:
// the visited colour appears with the next paint.
constexpr INT kShowNormal = 5;  // SW_SHOW

// A disabled link counts as not hovered, so mode 2 leaves it plain and mode 3 keeps it underlined.
bool underlined(const HyperlinkData* c, bool enabled) {
    switch (c->underlineMode) {
    case 1: return true;
    case 2: return c->hovering && enabled;
    case 3: return !(c->hovering && enabled);
    default: return false;
    }
}

COLORREF textColor(const HyperlinkData* c) {
    // Hover outranks visited, but only with hoverEnabled set.
    if (c->hovering && c->hoverEnabled) return linkColor(c->hoverColor, LinkRole::hover);
    if (c->visited) return linkColor(c->visitedColor, LinkRole::visited);
    return linkColor(c->normalColor, LinkRole::normal);
}

void background(HWND window, HDC dc, const RECT& client) {
    // A theme draw that fails falls through to the plain button face.
    if (controlThemed(window) && drawControlThemeBackground(window, dc, &client)) return;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, face);
    PatBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, PATCOPY);
    // The brush must leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(face);
}

void text(HDC dc, const HyperlinkData* c, int x, int y, COLORREF colour, UINT length) {
    SetTextColor(dc, colour);
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &c->client, c->text, length, nullptr);
}

bool startsWith(LPCWSTR text, LPCWSTR prefix) {
    for (; *prefix; ++text, ++prefix) {
        WCHAR t = *text;
        // Only the text is folded, so the prefix must be lower case. A text that ends early fails
        // at its terminator.
        if (t >= u'A' && t <= u'Z') t = static_cast<WCHAR>(t - u'A' + u'a');
        if (t != *prefix) return false;
    }
    return true;
}

}  // namespace

void paintHyperlink(HWND window, HyperlinkData* c) noexcept {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc == nullptr) return;
    const bool enabled = IsWindowEnabled(window) != 0;
    HFONT font = underlined(c, enabled) ? c->underlineFont : c->normalFont;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const UINT length = c->text ? static_cast<UINT>(lstrlenW(c->text)) : 0;
    SIZE extent{};
    if (length) GetTextExtentPoint32W(dc, c->text, static_cast<int>(length), &extent);
    const int width = c->client.right - c->client.left, height = c->client.bottom - c->client.top;
    // A 200 x 30 client with an 80 x 14 text gives x = 60 and y = 8.
    const int x = width / 2 - extent.cx / 2, y = height / 2 - extent.cy / 2;
    background(window, dc, c->client);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) {
        // The highlight goes first, one pixel down and right, so the shadow text lies over it.
        text(dc, c, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT), length);
        text(dc, c, x, y, GetSysColor(COLOR_BTNSHADOW), length);
    } else {
        text(dc, c, x, y, textColor(c), length);
    }
    if (c->focused) DrawFocusRect(dc, &c->client);
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(window, &ps);
}

bool isOpenableLink(LPCWSTR target) noexcept {
    if (target == nullptr) return false;
    return startsWith(target, u"http://") || startsWith(target, u"https://") || startsWith(target, u"mailto:");
}

// No fallback through the command registered for ".htm" files: it would run
// a command line built from the registry and the target.
INT openHyperlink(HWND window) noexcept {
    HyperlinkData* c = hyperlinkData(window);
    if (c == nullptr || !isOpenableLink(c->target)) return 0;
    HINSTANCE result = ShellExecuteW(nullptr, u"open", c->target, nullptr, nullptr, kShowNormal);
    // ShellExecuteW reports success with a value above 32.
    if (reinterpret_cast<INT_PTR>(result) <= 32) return 0;
    c->visited = 1;
    InvalidateRect(window, nullptr, FALSE);
    return 1;
}

}  // namespace uic

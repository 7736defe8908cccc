// The hyperlink control's window procedure: its data as a window property,
// the fonts, the hover timer that notices the pointer leaving, and the
// click told to the parent.
#include "custom/hyperlink_parts.h"

#include "controls/control_frame.h"
#include "controls/module_frame.h"
#include "controls/pool.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Runs the hyperlink control: a block of data is made at WM_NCCREATE, kept as a window property
// and freed at WM_DESTROY. hyperlinkProc looks the block up for each message and passes pointer,
// focus and key messages to interaction, but only while Module().versionQuery is set. A mouse move
// starts the hover state together with a timer, and the timer ends it once the pointer is outside.
// A press takes the capture, and a release inside the client area sends NM_CLICK to the parent,
// which decides what to do; the space key opens the link directly.
constexpr INT kPointCursor = 201;
constexpr INT kPressCursor = 200;

HyperlinkData* makeData() {
    auto* c = static_cast<HyperlinkData*>(PoolAlloc(sizeof(HyperlinkData)));
    if (c == nullptr) return nullptr;
    *c = HyperlinkData{};
    c->normalColor = 9;
    c->visitedColor = 112;
    c->hoverColor = 113;
    c->underlineMode = 2;
    c->hoverTimer = static_cast<INT>(kHoverTimer);
    // The block has been set to its defaults by now. That order matters, since setLinkString frees
    // whatever the slot holds.
    setLinkString(&c->target, kDefaultLinkTarget);
    c->pointCursor = LoadCursorW(Module().instance, MAKEINTRESOURCEW(kPointCursor));
    c->pressCursor = LoadCursorW(Module().instance, MAKEINTRESOURCEW(kPressCursor));
    return c;
}

// normalFont is borrowed from whoever sent it and is never deleted here. underlineFont is a copy
// the control owns, so it is deleted before each change. A null font clears both, which is how
// destroy uses this.
void setFonts(HyperlinkData* c, HFONT font) {
    if (c->underlineFont) DeleteObject(c->underlineFont);
    c->normalFont = font;
    c->underlineFont = nullptr;
    LOGFONTW lf{};
    // GetObjectW returns the number of bytes it stored; another size means the handle gave no
    // LOGFONTW, and the link is left without an underlined font.
    if (font == nullptr || GetObjectW(font, sizeof lf, &lf) != sizeof lf) return;
    lf.lfUnderline = 1;
    c->underlineFont = CreateFontIndirectW(&lf);
}

void destroy(HWND window, HyperlinkData* c) {
    // With the property gone, messages that follow WM_DESTROY, such as WM_NCDESTROY, find no data
    // and take the default path instead of using freed memory.
    RemovePropW(window, kHyperlinkProperty);
    KillTimer(window, kHoverTimer);
    if (c->pointCursor) DestroyCursor(c->pointCursor);
    if (c->pressCursor) DestroyCursor(c->pressCursor);
    setFonts(c, nullptr);
    PoolFree(c->text);
    PoolFree(c->target);
    PoolFree(c);
}

void create(HWND window, HyperlinkData* c, const CREATESTRUCTW* cs) {
    c->style = static_cast<DWORD>(cs->style);
    setLinkString(&c->text, cs->lpszName);
    GetClientRect(window, &c->client);
    HWND parent = GetParent(window);
    // The parent's font serves from the start; a later WM_SETFONT replaces it.
    if (parent) setFonts(c, reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0)));
}

// Tells whether a hover change needs a repaint. With the defaults from makeData it does, because
// underlineMode is 2 even though hoverEnabled is not set there.
bool hoverShows(const HyperlinkData* c) { return c->hoverEnabled || c->underlineMode == 2 || c->underlineMode == 3; }

bool pointerInside(HWND window, const HyperlinkData* c, POINT p) {
    ScreenToClient(window, &p);
    return PtInRect(&c->client, p) != 0;
}

POINT messagePoint() {
    const DWORD pos = GetMessagePos();
    // The halves are signed: screens left of or above the primary one have negative coordinates,
    // and 0xFFF6 must read as -10, not 65526.
    return POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
}

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void setHovering(HWND window, HyperlinkData* c, INT hovering) {
    if (c->hovering == hovering) return;
    c->hovering = hovering;
    if (hoverShows(c)) repaint(window);
}

void timer(HWND window, HyperlinkData* c) {
    // No WM_MOUSEMOVE arrives once the pointer has left an uncaptured window, so the timer checks
    // the position itself. It keeps running while the pointer is inside.
    if (pointerInside(window, c, messagePoint())) return;
    KillTimer(window, kHoverTimer);
    setHovering(window, c, 0);
}

void mouseMove(HWND window, HyperlinkData* c, LPARAM lParam) {
    // Under capture, moves outside the window arrive too, with coordinates that may be negative,
    // so the rectangle alone decides and no timer is needed.
    if (c->captured) {
        const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        setHovering(window, c, PtInRect(&c->client, p) ? 1 : 0);
        return;
    }
    if (c->hovering) return;
    setHovering(window, c, 1);
    SetTimer(window, kHoverTimer, kHoverInterval, nullptr);
}

void notifyClick(HWND window) {
    NMHDR header{window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), static_cast<UINT>(NM_CLICK)};
    // SendMessageW returns only after the parent has handled it, so the header can live on the
    // stack. wParam is 0; the control id is in the header.
    SendMessageW(GetParent(window), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

void buttonDown(HWND window, HyperlinkData* c) {
    SetCursor(c->pressCursor);
    // Capture brings the release here even when the pointer has left the link, so buttonUp can
    // tell a click from a press dragged away.
    SetCapture(window);
    if (!c->focused && !(c->style & HLS_NOFOCUS)) SetFocus(window);
    c->captured = 1;
}

void buttonUp(HWND window, HyperlinkData* c, LPARAM lParam) {
    SetCursor(c->pointCursor);
    // A release whose press did not begin on this link is no click.
    if (!c->captured) return;
    ReleaseCapture();
    c->captured = 0;
    const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    // The notification comes last, with the capture already given up, because the parent's handler
    // may do anything, even destroy this window; c is not touched afterwards.
    if (PtInRect(&c->client, p)) notifyClick(window);
}

void focusChange(HWND window, HyperlinkData* c, INT focused) {
    if ((c->style & HLS_NOFOCUS) || c->focused == focused) return;
    c->focused = focused;
    repaint(window);
}

void resize(HWND window, HyperlinkData* c) {
    const RECT before = c->client;
    GetClientRect(window, &c->client);
    // A change of the right edge alone is not repainted here; the class style CS_HREDRAW already
    // invalidates the window when its width changes.
    if (before.left != c->client.left || before.top != c->client.top || before.bottom != c->client.bottom)
        repaint(window);
}

void setText(HWND window, HyperlinkData* c, LPCWSTR text) {
    // Null equals only null, so going from no text to an empty string counts as a change.
    const bool same = (c->text == nullptr && text == nullptr) ||
                      (c->text != nullptr && text != nullptr && lstrcmpW(c->text, text) == 0);
    if (same) return;
    setLinkString(&c->text, text);
    repaint(window);
}

LRESULT dialogCode(const HyperlinkData* c) {
    // An inert link reports itself as static, so a dialog does not treat it as a button. Otherwise
    // DLGC_WANTCHARS makes the dialog pass on WM_CHAR, which the space key needs.
    if (!Module().versionQuery) return DLGC_STATIC;
    LRESULT code = DLGC_BUTTON | DLGC_WANTCHARS;
    if (c->style & HLS_DEFAULT) code |= DLGC_DEFPUSHBUTTON;
    return code;
}

// What an inert link (no extended version query) still answers: it shows,
// but neither points, hovers, focuses nor opens.
bool interactive(UINT message) {
    switch (message) {
    case WM_SETCURSOR:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CHAR:
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return true;
    default: return false;
    }
}

// Handles the messages that interactive() names. A message added to one of the two must be added
// to the other, or it ends in the default case or never gets here.
LRESULT interaction(HWND window, HyperlinkData* c, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR: SetCursor(c->pointCursor); return 0;
    case WM_SETFOCUS: focusChange(window, c, 1); return 0;
    case WM_KILLFOCUS: focusChange(window, c, 0); return 0;
    case WM_CHAR:
        if (wParam == u' ') openHyperlink(window);
        return 0;
    case WM_TIMER:
        if (wParam != kHoverTimer) return DefWindowProcW(window, message, wParam, lParam);
        timer(window, c);
        return 0;
    case WM_MOUSEMOVE: mouseMove(window, c, lParam); return 0;
    case WM_LBUTTONDOWN: buttonDown(window, c); return 0;
    case WM_LBUTTONUP: buttonUp(window, c, lParam); return 0;
    default: return 0;
    }
}

}  // namespace


HyperlinkData* hyperlinkData(HWND window) noexcept {
    return static_cast<HyperlinkData*>(GetPropW(window, kHyperlinkProperty));
}

void setLinkString(WCHAR** slot, LPCWSTR text) noexcept {
    // The old string is freed before the new one is copied, so text must not point into the slot's
    // own string. If allocation fails the slot stays null. A text of 3 characters takes (3 + 1) *
    // 2 = 8 bytes.
    PoolFree(*slot);
    *slot = nullptr;
    if (text == nullptr) return;
    const SIZE_T length = static_cast<SIZE_T>(lstrlenW(text));
    *slot = static_cast<WCHAR*>(PoolAlloc((length + 1) * sizeof(WCHAR)));
    if (*slot) lstrcpyW(*slot, text);
}

LRESULT hyperlinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    HyperlinkData* c = hyperlinkData(window);
    if (message == WM_NCCREATE) {
        if (c == nullptr) {
            c = makeData();
            // Returning 0 from WM_NCCREATE makes CreateWindowExW fail, so no window goes on
            // without its data.
            if (c == nullptr) return 0;
            SetPropW(window, kHyperlinkProperty, c);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (c == nullptr) {
        if (message == WM_GETDLGCODE) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (interactive(message)) {
        if (!Module().versionQuery) return message == WM_TIMER ? DefWindowProcW(window, message, wParam, lParam) : 0;
        return interaction(window, c, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE: create(window, c, reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_DESTROY: destroy(window, c); return 0;
    case WM_SIZE: resize(window, c); return 0;
    case WM_ENABLE: repaint(window); return 0;
    case WM_SETTEXT: setText(window, c, reinterpret_cast<LPCWSTR>(lParam)); return 1;
    // Claims the background as erased, which leaves all drawing to paintHyperlink and avoids a
    // flash before it.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paintHyperlink(window, c); return 0;
    case WM_SETFONT:
        setFonts(c, reinterpret_cast<HFONT>(wParam));
        if (LOWORD(lParam)) repaint(window);
        return 0;
    case WM_GETDLGCODE: return dialogCode(c);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace uic

// Buttons with the look: push buttons with a window-frame border and a
// two-pixel bevel, check boxes and radio buttons from the glyph bitmap,
// etched group boxes. The previous procedure keeps the button's state; it
// is called with WS_VISIBLE taken off so that it paints nothing itself.
#include "legacy/legacy_parts.h"

#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <string>

namespace uic::legacy {
namespace {

// Paints the buttons and decides when they repaint. buttonProc receives a subclassed button's
// messages; paints go to paintInto, which prepares the DC and picks paintPush, paintGroup or
// paintCheck by the style's type bits. Messages that change the state go through stateChange,
// which compares BM_GETSTATE before and after the previous procedure has run and paints the parts
// that need it without waiting for WM_PAINT. The part flags travel from the message down to the
// painters, so a lost focus can touch the focus rectangle alone. Colours, brushes and glyphs come
// from the shared set, which holds null handles until it is built.
constexpr UINT kTypeMask = 0x1F;
// BM_GETSTATE keeps the check state in its two low bits (0 unchecked, 1 checked, 2 indeterminate),
// so 3 masks the whole of it.
constexpr LRESULT kCheckBits = 3, kFocusBit = BST_FOCUS;

DWORD styleOf(HWND w) { return static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)); }
bool visible(HWND w) { return (styleOf(w) & WS_VISIBLE) != 0; }

// The extra unit leaves room for the null that GetWindowTextW writes; the resize then cuts the
// string to the units really copied. An empty or failed read gives an empty string.
std::u16string textOf(HWND w) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, u'\0');
    const int n = GetWindowTextW(w, text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// The text as it shows: "&" marks the next character, "&&" is one "&".
std::u16string withoutPrefixes(const std::u16string& text) {
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Steps over the marker so that the character after it is taken whatever it is: "&Save"
        // gives "Save", "a&&b" gives "a&b". An "&" at the very end marks nothing and is dropped by
        // the next branch.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        shown.push_back(text[i]);
    }
    return shown;
}

// Measures without the marks because DrawTextW underlines the marked character instead of drawing
// the "&"; the raw text would give labels and focus rectangles that are too wide.
SIZE extentOf(HDC dc, const std::u16string& text) {
    const std::u16string shown = withoutPrefixes(text);
    SIZE s{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &s);
    return s;
}

// DrawFocusRect works by XOR, so a second call with the same rectangle removes the first. Gaining
// and losing the focus can therefore share this path, as long as the text, font and client area
// give the same rectangle both times.
void toggleFocus(HDC dc, RECT around, const RECT& client) {
    InflateRect(&around, 1, 1);
    IntersectRect(&around, &around, &client);
    DrawFocusRect(dc, &around);
}

// Empty or inverted rectangles are skipped; a very small button can leave no face between its
// bevels.
void fill(HDC dc, RECT r, HBRUSH brush) {
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, brush);
}

// Works from the outside in: border, corners, bevel, face, text. The part flags do not reach it,
// so the button is repainted whole and the XOR focus rectangle at the end starts from a fresh
// face.
void paintPush(HWND button, HDC dc, RECT client, LRESULT state, bool disabled, const std::u16string& text) {
    RECT r = client;
    edgeLines(dc, r, LegacyColour(7), LegacyColour(7), kAllEdges);
    InflateRect(&r, -1, -1);
    if ((styleOf(button) & kTypeMask) == BS_DEFPUSHBUTTON && !disabled) {
        edgeLines(dc, r, LegacyColour(7), LegacyColour(7), kAllEdges);
        InflateRect(&r, -1, -1);
    }
    // The border's four corner pixels go back to the brush selected in the DC, which rounds the
    // button off.
    HBRUSH current = static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH));
    for (POINT p : {POINT{client.left, client.top}, POINT{client.right - 1, client.top},
                    POINT{client.left, client.bottom - 1}, POINT{client.right - 1, client.bottom - 1}})
        fill(dc, RECT{p.x, p.y, p.x + 1, p.y + 1}, current);
    const bool pushed = (state & BST_PUSHED) != 0;
    // A 100 by 26 plain button has r from 1,1 to 99,25. Released, the face becomes 3,3 to 97,23;
    // pushed, it is 2,2 to 99,25, since there is one dark line at the top and left and none
    // opposite.
    const int bevel = pushed ? 1 : 2;
    HBRUSH lit = pushed ? LegacyBrush(2) : LegacyBrush(0);
    fill(dc, RECT{r.left, r.top, r.right, r.top + bevel}, lit);
    fill(dc, RECT{r.left, r.top, r.left + bevel, r.bottom}, lit);
    RECT face{r.left + bevel, r.top + bevel, r.right, r.bottom};
    if (!pushed) {
        // Comes after the lit edges, so the shadow takes the corners they share at the top right
        // and bottom left.
        fill(dc, RECT{r.left, r.bottom - bevel, r.right, r.bottom}, LegacyBrush(2));
        fill(dc, RECT{r.right - bevel, r.top, r.right, r.bottom}, LegacyBrush(2));
        face.right -= bevel;
        face.bottom -= bevel;
    }
    fill(dc, face, LegacyBrush(1));
    const SIZE extent = extentOf(dc, text);
    RECT label{face.left + (face.right - face.left - extent.cx) / 2, face.top + (face.bottom - face.top - extent.cy) / 2, 0, 0};
    // The shift comes before right and bottom are derived, so the focus rectangle follows the
    // moved text.
    if (pushed) OffsetRect(&label, 1, 1);
    label.right = label.left + extent.cx;
    label.bottom = label.top + extent.cy;
    SetTextColor(dc, disabled ? LegacyColour(6) : LegacyColour(3));
    SetBkColor(dc, LegacyColour(1));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE);
    if (state & BST_FOCUS) toggleFocus(dc, label, client);
}

// The lines a label wraps to within room's width, centred as a block in
// its height: as wide as the widest line.
RECT wrappedLabel(HDC dc, const std::u16string& text, RECT room) {
    RECT r{room.left, 0, room.right, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_CALCRECT);
    const int height = r.bottom - r.top;
    r.top = room.top + (room.bottom - room.top - height) / 2;
    r.bottom = r.top + height;
    return r;
}

// The label beside the glyph (kTextPart) and its focus rectangle (kFocusPart).
// A label the template made BS_MULTILINE wraps as the system's own button
// wraps it: on one line its end would be cut off.
void paintCheckLabel(HDC dc, RECT client, DWORD style, bool disabled, UINT parts, const std::u16string& text) {
    const bool leftText = (style & BS_LEFTTEXT) != 0, wraps = (style & BS_MULTILINE) != 0;
    const int left = client.left + (leftText ? 4 : 18);
    const RECT room{left, client.top, client.right - (leftText ? kGlyphWidth + 4 : 0), client.bottom};
    const RECT lines = wraps ? wrappedLabel(dc, text, room) : RECT{};
    if (parts & kTextPart) {
        // Drawn in the room's full width, not the measured one, so that the lines break where the
        // measuring broke them.
        RECT r = wraps ? RECT{room.left, lines.top, room.right, lines.bottom} : room;
        if (disabled) SetTextColor(dc, LegacyColour(6));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, wraps ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    }
    if (!(parts & kFocusPart)) return;
    if (wraps) {
        toggleFocus(dc, lines, client);
        return;
    }
    // The rectangle surrounds the measured text, not the room, which reaches on to the far edge.
    const SIZE extent = extentOf(dc, text);
    const int top = client.top + (client.bottom - client.top - extent.cy) / 2;
    toggleFocus(dc, RECT{left, top, left + extent.cx, top + extent.cy}, client);
}

void paintCheck(HWND button, HDC dc, RECT client, LRESULT state, bool disabled, UINT parts,
                const std::u16string& text) {
    const DWORD style = styleOf(button);
    if ((parts & kGlyphPart) && LegacyGlyphs()) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, LegacyGlyphs());
        const int x = (style & BS_LEFTTEXT) ? client.right - kGlyphWidth : client.left;
        const int y = client.top + (client.bottom - client.top - kGlyphHeight) / 2;
        // The state picks the column and the type the row: a pushed, checked radio button takes
        // column 3, row 1.
        BitBlt(dc, x, y, kGlyphWidth, kGlyphHeight, memory, glyphColumn(state, disabled) * kGlyphWidth,
               glyphRow(style & kTypeMask, state) * kGlyphHeight, SRCCOPY);
        // The bitmap belongs to the shared set and can be selected into one DC at a time, so it
        // must leave this one before the DC goes.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    paintCheckLabel(dc, client, style, disabled, parts, text);
}

void paintGroup(HDC dc, RECT client, bool disabled, const std::u16string& text) {
    SIZE probe{};
    // A fixed string gives the font's line height, so the frame lies at the same height under an
    // empty title.
    GetTextExtentPoint32W(dc, u"My\u00A6^,", 5, &probe);
    const int h = probe.cy;
    fill(dc, RECT{client.left, client.top, client.right, client.top + h},
         static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));
    RECT frame{client.left, client.top + h / 2, client.right - 1, client.bottom - 1};
    edgeLines(dc, frame, LegacyColour(10), LegacyColour(10), kAllEdges);
    // The same rectangle one pixel down and right makes the etched line; the frame stops one pixel
    // short of the client so that this second one still fits.
    OffsetRect(&frame, 1, 1);
    edgeLines(dc, frame, LegacyColour(11), LegacyColour(11), kAllEdges);
    if (text.empty()) return;
    const SIZE extent = extentOf(dc, text);
    RECT label{client.left + 4, client.top, client.left + 4 + extent.cx, client.top + h};
    if (disabled) SetTextColor(dc, LegacyColour(6));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

bool isPush(UINT type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
// 2 to 6 run from BS_CHECKBOX to BS_AUTO3STATE; BS_AUTORADIOBUTTON is 9, beyond BS_GROUPBOX at 7,
// and needs its own test.
bool isCheckable(UINT type) { return type >= 2 && type <= 6 ? true : type == BS_AUTORADIOBUTTON; }

void paintInto(HWND button, HDC dc, UINT parts) {
    if (!visible(button)) return;
    const UINT type = styleOf(button) & kTypeMask;
    if (!isPush(type) && !isCheckable(type) && type != BS_GROUPBOX) return;
    RECT client{};
    GetClientRect(button, &client);
    // Font, colours, background mode and clip are changed below; the matching RestoreDC gives the
    // caller's DC back as it came.
    const int saved = SaveDC(dc);
    auto font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
    if (font) SelectObject(dc, font);
    HBRUSH brush = controlBrush(button, dc, isPush(type) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    // With OPAQUE, text drawn again without an erase covers the old letters instead of thickening
    // them.
    SetBkMode(dc, OPAQUE);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
    const bool disabled = !IsWindowEnabled(button);
    // A group box is left out because the area inside its frame belongs to the controls it
    // surrounds.
    if ((parts & kEraseFirst) && type != BS_GROUPBOX) FillRect(dc, &client, brush);
    const bool wantsText = (parts & (kTextPart | kFocusPart)) || isPush(type);
    const std::u16string text = wantsText ? textOf(button) : std::u16string();
    if (isPush(type)) paintPush(button, dc, client, state, disabled, text);
    else if (type == BS_GROUPBOX) {
        if (parts & (kTextPart | kGlyphPart)) paintGroup(dc, client, disabled, text);
    } else {
        paintCheck(button, dc, client, state, disabled, parts, text);
    }
    RestoreDC(dc, saved);
}

// The previous procedure's answer to a message that changes the state,
// called while the button is marked invisible; then the parts that
// changed are painted at once.
LRESULT stateChange(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT parts) {
    // A hidden button must leave here: setting WS_VISIBLE again below would turn it visible.
    if (!visible(button)) return passOn(button, message, wParam, lParam);
    const LRESULT before = SendMessageW(button, BM_GETSTATE, 0, 0);
    const DWORD style = styleOf(button);
    SetWindowLongW(button, GWL_STYLE, static_cast<LONG>(style & ~WS_VISIBLE));
    const LRESULT result = passOn(button, message, wParam, lParam);
    // The style is read afresh, since the previous procedure may have changed other bits, as
    // BM_SETCHECK does with a radio button's WS_TABSTOP; the saved value would undo that.
    SetWindowLongW(button, GWL_STYLE, static_cast<LONG>(styleOf(button) | WS_VISIBLE));
    const LRESULT after = SendMessageW(button, BM_GETSTATE, 0, 0);
    // Limited to these two messages because being enabled does not show in BM_GETSTATE, and
    // WM_ENABLE must still repaint.
    if ((message == BM_SETCHECK || message == BM_SETSTATE) && before == after) return result;
    if ((before ^ after) & kCheckBits) parts |= kGlyphPart;
    // Added just when the focus bit flipped: XOR drawing without a change would take away a
    // rectangle that should stay.
    if ((before ^ after) & kFocusBit) parts |= kFocusPart;
    if (HDC dc = GetDC(button)) {
        // Whatever still waits for WM_PAINT is left to it; otherwise the focus rectangle could be
        // XORed here and again there.
        ExcludeUpdateRgn(dc, button);
        paintInto(button, dc, parts);
        ReleaseDC(button, dc);
    }
    return result;
}

}  // namespace

// Columns are 0 plain, 1 marked, 2 pushed, 3 pushed and marked, 4 disabled and marked; a disabled
// plain button shares column 2. Indeterminate counts as marked.
int glyphColumn(LRESULT state, bool disabled) {
    const int marked = (state & kCheckBits) ? 1 : 0;
    // Disabled: column 2, or 4 when marked, pushed or not (a disabled,
    // pushed, marked button would otherwise point past the bitmap).
    if (disabled) return 2 + 2 * marked;
    return ((state & BST_PUSHED) ? 2 : 0) + marked;
}

// Expects the type already masked with kTypeMask. A three-state box that is not indeterminate uses
// the check box row.
int glyphRow(UINT type, LRESULT state) {
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return 1;
    if ((type == BS_3STATE || type == BS_AUTO3STATE) && (state & kCheckBits) == BST_INDETERMINATE) return 2;
    return 0;
}

void paintButton(HWND button, HDC dc, UINT parts) { paintInto(button, dc, parts); }

LRESULT CALLBACK buttonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
    case WM_PAINT: {
        const UINT parts = kTextPart | kGlyphPart | ((SendMessageW(button, BM_GETSTATE, 0, 0) & BST_FOCUS) ? kFocusPart : 0);
        if (wParam) {
            paintInto(button, reinterpret_cast<HDC>(wParam), parts);
        } else {
            PAINTSTRUCT ps{};
            // BeginPaint also validates the update region; without it WM_PAINT would keep coming
            // back.
            HDC dc = BeginPaint(button, &ps);
            if (dc) paintInto(button, dc, parts);
            EndPaint(button, &ps);
        }
        return 0;
    }
    case WM_SETTEXT: {
        if (!visible(button)) return passOn(button, message, wParam, lParam);
        SetWindowLongW(button, GWL_STYLE, static_cast<LONG>(styleOf(button) & ~WS_VISIBLE));
        const LRESULT result = passOn(button, message, wParam, lParam);
        SetWindowLongW(button, GWL_STYLE, static_cast<LONG>(styleOf(button) | WS_VISIBLE));
        // The new label waits for WM_PAINT here, unlike the immediate painting in stateChange.
        InvalidateRect(button, nullptr, FALSE);
        return result;
    }
    case WM_SETFOCUS: return stateChange(button, message, wParam, lParam, kTextPart | kGlyphPart | (wParam ? 0 : kEraseFirst));
    case WM_KILLFOCUS:
        // Sent through this same procedure, so a held radio button gets its released glyph painted
        // first; if it was not held, the state is unchanged and nothing is painted.
        if ((styleOf(button) & kTypeMask) == BS_AUTORADIOBUTTON) SendMessageW(button, BM_SETSTATE, 0, 0);
        return stateChange(button, message, wParam, lParam, 0);
    case WM_ENABLE: return stateChange(button, message, wParam, lParam, kTextPart | kGlyphPart);
    case BM_SETCHECK:
    case BM_SETSTATE: return stateChange(button, message, wParam, lParam, kGlyphPart);
    default: return passOn(button, message, wParam, lParam);
    }
}

}  // namespace uic::legacy

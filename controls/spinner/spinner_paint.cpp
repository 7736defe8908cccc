// The spinner's picture: two raised buttons split at half height inside a
// frame, each with a centred arrow; the pressed half sunken with its arrow
// one pixel down and right, a grey arrow at the limit it points to, and
// etched outlines while disabled. Where the system has the extended
// version query the outline matches its own three-dimensional controls
// (shadow divider and top, lit right and bottom edges, a frame line outside
// each raised half's shadow); elsewhere it keeps the plain framed look.
#include "spinner/spinner_data.h"

#include "controls/module_frame.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/user_drawing.h>

#include <initializer_list>

namespace uic {
namespace {

struct Tools {
    HPEN face, text, shadow, highlight, frame;
    HBRUSH faceBrush, textBrush, highlightBrush;
    Tools()
        : face(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE))),
          text(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT))),
          shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW))),
          highlight(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT))),
          frame(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME))),
          faceBrush(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))),
          textBrush(CreateSolidBrush(GetSysColor(COLOR_BTNTEXT))),
          highlightBrush(CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT))) {}
    ~Tools() {
        for (HPEN p : {face, text, shadow, highlight, frame})
            if (p) DeleteObject(p);
        for (HBRUSH b : {faceBrush, textBrush, highlightBrush})
            if (b) DeleteObject(b);
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;
};

void line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1) {
    SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A bevel inside r (the frame excluded): raised or sunken. With `framed`
// a raised half's outer bottom and right lines are frame lines and its
// shadow moves one pixel in.
void bevel(HDC dc, const Tools& t, RECT r, bool sunken, bool framed) {
    HPEN topLeft = sunken ? t.shadow : t.highlight, bottomRight = sunken ? t.highlight : t.shadow;
    line(dc, topLeft, r.left, r.bottom - 1, r.left, r.top);
    line(dc, topLeft, r.left, r.top, r.right - 1, r.top);
    if (framed && !sunken) {
        line(dc, t.frame, r.right - 1, r.top, r.right - 1, r.bottom - 1);
        line(dc, t.frame, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1);
        r.right -= 1;
        r.bottom -= 1;
    }
    line(dc, bottomRight, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    line(dc, bottomRight, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1);
}

// The outer edges and the divider. Plain: the frame all round and a frame
// divider across the full width. Three-dimensional: the top edge and the
// divider (short of the last column, the lit right edge) in the shadow
// colour, the right and bottom edges lit; the left edge stays a frame line.
void outline(HDC dc, const Tools& t, RECT client, int middle, bool threeD) {
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    if (!threeD) {
        line(dc, t.frame, client.left, middle, client.right, middle);
        return;
    }
    line(dc, t.shadow, client.left, client.top, client.right, client.top);
    line(dc, t.highlight, client.right - 1, client.top, client.right - 1, client.bottom);
    line(dc, t.highlight, client.left, client.bottom - 1, client.right, client.bottom - 1);
    line(dc, t.shadow, client.left, middle, client.right - 1, middle);
}

// The triangle's three corners in r, pointing up or down, shifted when pressed.
void corners(RECT r, bool up, bool pressed, POINT out[3]) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    int half = (width - 4) / 4;
    if (half > (height - 2) / 2) half = (height - 2) / 2;
    if (half < 1) half = 1;
    const int cx = r.left + width / 2 + (pressed ? 1 : 0);
    const int cy = r.top + height / 2 + (pressed ? 1 : 0);
    const int tip = up ? cy - half / 2 - 1 : cy + half / 2 + 1;
    const int base = up ? tip + half : tip - half;
    out[0] = POINT{cx, tip};
    out[1] = POINT{cx - half, base};
    out[2] = POINT{cx + half, base};
}

void filledArrow(HDC dc, const Tools& t, RECT r, bool up, bool pressed, bool grey) {
    POINT p[3];
    corners(r, up, pressed, p);
    SelectObject(dc, grey ? t.highlight : t.text);
    SelectObject(dc, grey ? t.highlightBrush : t.textBrush);
    Polygon(dc, p, 3);
}

// Disabled: the outline in the text colour with a highlight line one pixel
// down and right, as etched text is drawn.
void etchedArrow(HDC dc, const Tools& t, RECT r, bool up) {
    POINT p[3];
    corners(r, up, false, p);
    for (int pass = 0; pass < 2; ++pass) {
        const int off = pass == 0 ? 1 : 0;
        HPEN pen = pass == 0 ? t.highlight : t.text;
        line(dc, pen, p[0].x + off, p[0].y + off, p[1].x + off, p[1].y + off);
        line(dc, pen, p[1].x + off, p[1].y + off, p[2].x + off, p[2].y + off);
        line(dc, pen, p[2].x + off, p[2].y + off, p[0].x + off, p[0].y + off);
    }
}

}  // namespace

void paintSpinner(HWND window, const SpinnerData* s) noexcept {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (dc == nullptr) return;
    {
        Tools t;
        HGDIOBJ oldPen = SelectObject(dc, t.frame);
        HGDIOBJ oldBrush = SelectObject(dc, t.faceBrush);
        RECT client{};
        GetClientRect(window, &client);
        const int middle = client.bottom / 2;
        const bool threeD = Module().versionQuery == 1;
        outline(dc, t, client, middle, threeD);
        const bool away = (s->state & kSpinPointerAway) != 0;
        const bool upperDown = (s->state & kSpinUpperPressed) && !away && s->value > s->minimum;
        const bool lowerDown = (s->state & kSpinLowerPressed) && !away && s->value < s->maximum;
        const RECT upper{client.left + 1, client.top + 1, client.right - 1, middle};
        const RECT lower{client.left + 1, middle + 1, client.right - 1, client.bottom - 1};
        bevel(dc, t, upper, upperDown, threeD);
        bevel(dc, t, lower, lowerDown, threeD);
        if (s->state & kSpinDisabled) {
            etchedArrow(dc, t, upper, true);
            etchedArrow(dc, t, lower, false);
        } else {
            filledArrow(dc, t, upper, true, upperDown, s->value == s->maximum);
            filledArrow(dc, t, lower, false, lowerDown, s->value == s->minimum);
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    EndPaint(window, &ps);
}

}  // namespace uic

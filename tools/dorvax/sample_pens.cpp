// The sample's page of pens and paths.
#include "sample_pages.h"

#include <win/gdi.h>
#include <win/regions.h>

namespace dorvax {
namespace {

HPEN geometricPen(DWORD style, DWORD width, COLORREF colour) {
    LOGBRUSH brush{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | style, width, &brush, 0, nullptr);
}

HPEN cosmeticPen(DWORD style) {
    LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
    return ExtCreatePen(PS_COSMETIC | style, 1, &brush, 0, nullptr);
}

void segment(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A cosmetic pen, then pens of 1, 5 and 20 units; on the right the
// cosmetic styles and a wide dashed pen.
void drawPenWidthsAndStyles(HDC dc) {
    withObject(dc, cosmeticPen(PS_SOLID), [&] { segment(dc, 100, 120, 400, 120); });
    const struct {
        DWORD width;
        int y;
    } widths[] = {{1, 150}, {5, 185}, {20, 240}};
    for (const auto& w : widths)
        withObject(dc, geometricPen(PS_SOLID | PS_ENDCAP_FLAT, w.width, RGB(0, 0, 0)), [&] { segment(dc, 100, w.y, 400, w.y); });
    const DWORD styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_ALTERNATE};
    for (int i = 0; i < 5; ++i) withObject(dc, cosmeticPen(styles[i]), [&] { segment(dc, 450, 120 + 25 * i, 800, 120 + 25 * i); });
    withObject(dc, geometricPen(PS_DASH | PS_ENDCAP_FLAT, 5, RGB(160, 0, 0)), [&] { segment(dc, 450, 260, 800, 260); });
}

// A wide V for each join (across) and cap (down), its centre line drawn
// thin over it: the caps reach past the line's ends, the joins past its corner.
void drawJoinsAndCaps(HDC dc) {
    const DWORD joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
    const DWORD caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = 130 + 230 * column, y = 330 + 100 * row;
            const POINT v[] = {{x, y + 60}, {x + 80, y}, {x + 160, y + 60}};
            withObject(dc, geometricPen(joins[column] | caps[row], 20, RGB(0, 90, 180)), [&] { Polyline(dc, v, 3); });
            withObject(dc, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)), [&] { Polyline(dc, v, 3); });
        }
    }
}

// A square with a square hole, its inner ring wound against the outer one:
// the hole stays white by either rule.
void drawHoledPolygons(HDC dc) {
    withObject(dc, CreateSolidBrush(RGB(0, 150, 100)), [&] {
        for (int i = 0; i < 2; ++i) {
            const int x = 100 + 250 * i;
            const POINT rings[] = {{x, 680},       {x + 200, 680}, {x + 200, 880}, {x, 880},
                                   {x + 50, 730}, {x + 50, 830},  {x + 150, 830}, {x + 150, 730}};
            const INT counts[] = {4, 4};
            SetPolyFillMode(dc, i == 0 ? ALTERNATE : WINDING);
            PolyPolygon(dc, rings, counts, 2);
        }
    });
}

// A rectangle and an ellipse combined by exclusive or, made the clip in
// device space; a fill over both shows the rectangle and the ellipse
// where they do not overlap.
void drawCombinedClip(HDC dc) {
    POINT box[2] = {{600, 680}, {760, 840}};
    LPtoDP(dc, box, 2);
    HRGN clip = CreateRectRgn(box[0].x, box[0].y, box[1].x, box[1].y);
    BeginPath(dc);
    Ellipse(dc, 660, 740, 800, 880);
    EndPath(dc);
    HRGN ellipse = PathToRegion(dc);
    CombineRgn(clip, clip, ellipse, RGN_XOR);
    SaveDC(dc);
    ExtSelectClipRgn(dc, clip, RGN_AND);
    withObject(dc, CreateSolidBrush(RGB(200, 0, 0)), [&] {
        withObject(dc, GetStockObject(NULL_PEN), [&] { Rectangle(dc, 590, 670, 810, 890); });
    });
    RestoreDC(dc, -1);
    DeleteObject(ellipse);
    DeleteObject(clip);
}

// Two figures of one path, lines and Béziers, stroked and filled at once.
void drawStrokedAndFilledPath(HDC dc) {
    BeginPath(dc);
    MoveToEx(dc, 100, 1040, nullptr);
    LineTo(dc, 200, 930);
    const POINT curve[] = {{300, 880}, {400, 1080}, {500, 960}};
    PolyBezierTo(dc, curve, 3);
    LineTo(dc, 500, 1040);
    CloseFigure(dc);
    MoveToEx(dc, 600, 940, nullptr);
    LineTo(dc, 800, 940);
    LineTo(dc, 700, 1040);
    CloseFigure(dc);
    EndPath(dc);
    withObject(dc, geometricPen(PS_SOLID | PS_JOIN_ROUND, 6, RGB(120, 0, 0)), [&] {
        withObject(dc, CreateSolidBrush(RGB(255, 190, 200)), [&] { StrokeAndFillPath(dc); });
    });
}

}  // namespace

void drawPenPage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    drawPenWidthsAndStyles(dc);
    drawJoinsAndCaps(dc);
    drawHoledPolygons(dc);
    drawCombinedClip(dc);
    drawStrokedAndFilledPath(dc);
    RestoreDC(dc, -1);
}

}  // namespace dorvax

#include "replay_pages.h"
#include "sample_pages.h"

#include <win/gdi_blits.h>
#include <win/gdi_text.h>
#include <win/regions.h>

#include <span>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

// A rectangle of one colour through the DC's brush.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    withObject(dc, CreateSolidBrush(colour), [&] { PatBlt(dc, left, top, right - left, bottom - top, PATCOPY); });
}

HPEN geometricPen(DWORD style, DWORD width, COLORREF colour) {
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | style, width, &brush, 0, nullptr);
}

// The outermost ink of every page: a render shows by it where the page went.
void drawFrame(HDC dc, int width, int height) {
    withObject(dc, geometricPen(PS_SOLID | PS_JOIN_MITER, 36, RGB(0, 0, 0)), [&] {
        withObject(dc, GetStockObject(NULL_BRUSH), [&] { Rectangle(dc, 150, 150, width - 150, height - 150); });
    });
}

void drawRectangles(HDC dc) {
    withObject(dc, CreatePen(PS_SOLID, 12, RGB(0, 0, 160)), [&] {
        withObject(dc, CreateSolidBrush(RGB(220, 40, 40)), [&] { Rectangle(dc, 400, 400, 1600, 1200); });
        withObject(dc, CreateSolidBrush(RGB(250, 220, 60)), [&] { Rectangle(dc, 1200, 800, 2200, 1500); });
    });
    fill(dc, 2500, 400, 3300, 1000, RGB(40, 170, 80));
}

void drawBeziers(HDC dc) {
    const POINT curve[] = {{400, 1900}, {900, 1400}, {1400, 2600}, {1900, 1900}, {2400, 1200}, {2900, 2700}, {3400, 1900}};
    withObject(dc, geometricPen(PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 30, RGB(30, 30, 140)),
               [&] { PolyBezier(dc, curve, 7); });
    withObject(dc, CreateSolidBrush(RGB(250, 150, 40)), [&] {
        withObject(dc, GetStockObject(NULL_PEN), [&] {
            BeginPath(dc);
            MoveToEx(dc, 3600, 1500, nullptr);
            const POINT leaf[] = {{4300, 1400}, {4300, 2300}, {3600, 2500}, {3900, 2100}, {3300, 1800}, {3600, 1500}};
            PolyBezierTo(dc, leaf, 6);
            CloseFigure(dc);
            EndPath(dc);
            FillPath(dc);
        });
    });
}

void drawDashes(HDC dc) {
    withObject(dc, geometricPen(PS_DASH | PS_ENDCAP_FLAT, 24, RGB(0, 0, 0)), [&] {
        MoveToEx(dc, 400, 2900, nullptr);
        LineTo(dc, 4000, 2900);
        MoveToEx(dc, 400, 3000, nullptr);
        LineTo(dc, 2000, 3500);
    });
    withObject(dc, geometricPen(PS_DASHDOT | PS_ENDCAP_FLAT, 18, RGB(160, 0, 120)), [&] {
        MoveToEx(dc, 2200, 3100, nullptr);
        LineTo(dc, 4000, 3100);
    });
    withObject(dc, CreatePen(PS_DOT, 0, RGB(0, 0, 0)), [&] {
        MoveToEx(dc, 2200, 3300, nullptr);
        LineTo(dc, 4000, 3300);
    });
}

// Stripes across the clip's bounds, in two colours.
void stripes(HDC dc, int left, int top, int right, int bottom) {
    for (int x = left, i = 0; x < right; x += 100, ++i) fill(dc, x, top, x + 100, bottom, i % 2 ? RGB(60, 120, 220) : RGB(230, 90, 160));
}

void drawClips(HDC dc) {
    // A region: a hexagon.
    const POINT hexagon[] = {{800, 3700}, {1400, 3700}, {1700, 4200}, {1400, 4700}, {800, 4700}, {500, 4200}};
    HRGN region = CreatePolygonRgn(hexagon, 6, WINDING);
    SaveDC(dc);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    stripes(dc, 400, 3600, 1800, 4800);
    RestoreDC(dc, -1);
    // A path: a circle of four Béziers.
    const int cx = 2600, cy = 4200, r = 550, k = 304;  // k = r * 0.5523
    SaveDC(dc);
    BeginPath(dc);
    MoveToEx(dc, cx + r, cy, nullptr);
    const POINT circle[] = {{cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}, {cx - k, cy + r}, {cx - r, cy + k},
                            {cx - r, cy},     {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}, {cx + k, cy - r},
                            {cx + r, cy - k}, {cx + r, cy}};
    PolyBezierTo(dc, circle, 12);
    CloseFigure(dc);
    EndPath(dc);
    SelectClipPath(dc, RGN_COPY);
    stripes(dc, 1900, 3500, 3300, 4900);
    RestoreDC(dc, -1);
}

// A 24-bpp image of 60 x 40 pixels: smooth ramps with a block grid, bottom-up.
void drawImage(HDC dc) {
    constexpr int kWidth = 60, kHeight = 40, kStride = (kWidth * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<std::size_t>(kStride) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            BYTE* p = &bits[static_cast<std::size_t>(kHeight - 1 - y) * kStride + x * 3];
            const bool block = (x / 10 + y / 10) % 2 == 0;
            p[0] = static_cast<BYTE>(block ? 40 : 255 * x / kWidth);     // blue
            p[1] = static_cast<BYTE>(255 * y / kHeight);                  // green
            p[2] = static_cast<BYTE>(block ? 230 : 255 - 255 * x / kWidth);  // red
        }
    }
    BITMAPINFO info{};
    info.bmiHeader = {static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    StretchDIBits(dc, 3400, 3600, kWidth * 16, kHeight * 16, 0, 0, kWidth, kHeight, bits.data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

void drawGradients(HDC dc) {
    TRIVERTEX band[] = {{400, 5000, 0xFF00, 0x2000, 0x2000, 0}, {2400, 5600, 0x2000, 0x4000, 0xFF00, 0}};
    GRADIENT_RECT rect{0, 1};
    GradientFill(dc, band, 2, &rect, 1, GRADIENT_FILL_RECT_H);
    TRIVERTEX corners[] = {{2800, 4900, 0xFF00, 0xFF00, 0, 0}, {4300, 5100, 0, 0xC000, 0x4000, 0},
                           {3200, 6000, 0x8000, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    GradientFill(dc, corners, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE);
}

// One line of the text page: its face, weight, turn in tenths of a degree,
// reference point and text.
struct TextLine {
    const char16_t* face;
    int weight;
    int escapement;
    int x, y;
    const char16_t* text;
};

// Page 1 in every face and turn; page 2 the faces again, their fonts
// already in the journal.
constexpr TextLine kPageOneLines[] = {
    {u"DejaVu Sans", FW_NORMAL, 0, 400, 500, u"Replayed in DejaVu Sans"},
    {u"DejaVu Sans", FW_BOLD, 0, 400, 900, u"Bold DejaVu Sans"},
    {nullptr, FW_NORMAL, 0, 400, 1300, u"Only the journal carries this face"},
    {u"DejaVu Serif", FW_NORMAL, 900, 700, 5900, u"Turned a quarter round"},
    {u"DejaVu Serif", FW_NORMAL, 300, 1300, 5200, u"Turned thirty degrees"},
    {u"DejaVu Serif", FW_BOLD, 1800, 4300, 5900, u"Upside down"},
};
constexpr TextLine kPageTwoLines[] = {
    {u"DejaVu Sans", FW_NORMAL, 0, 400, 700, u"The second page"},
    {nullptr, FW_NORMAL, 0, 400, 1300, u"The embedded face again"},
    {u"DejaVu Serif", FW_BOLD, 900, 900, 5900, u"Turned on page two"},
};
constexpr int kTextPixels = 180;  // about 22 points at 600 dpi

// As the sample document draws its turns: in hundredths of an inch, small
// DejaVu Sans turned 0, 30, 90 and 180 degrees about one point.
void drawTurnsInHundredths(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    for (int turn : {0, 300, 900, 1800})
        withObject(dc, sampleFont(u"DejaVu Sans", 20, FW_NORMAL, false, turn), [&] { line(dc, 450, 600, u"turned here"); });
    RestoreDC(dc, -1);
}

}  // namespace

void drawReplayTextPage(HDC dc, int width, int height, int page, const char16_t* privateFace) {
    drawFrame(dc, width, height);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    auto draw = [&](const TextLine& l) {
        const char16_t* face = l.face ? l.face : privateFace;
        withObject(dc, sampleFont(face, kTextPixels, l.weight, false, l.escapement), [&] { line(dc, l.x, l.y, l.text); });
    };
    for (const TextLine& l : page == 1 ? std::span<const TextLine>(kPageOneLines) : std::span<const TextLine>(kPageTwoLines))
        draw(l);
    if (page == 2) drawTurnsInHundredths(dc);
}

void drawReplayDrawingPage(HDC dc, int width, int height, int page) {
    drawFrame(dc, width, height);
    if (page == 1) {
        drawRectangles(dc);
        drawBeziers(dc);
    }
    drawDashes(dc);
    drawClips(dc);
    drawImage(dc);
    drawGradients(dc);
}

}  // namespace dorvax::e2e

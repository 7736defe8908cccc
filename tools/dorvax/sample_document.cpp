#include "sample_document.h"

#include "error_text.h"

#include <win/errors.h>
#include <win/gdi.h>

namespace dorvax {
namespace {

std::string failure(const char* call) { return describeLastError(std::string(call) + " failed"); }

// Logical units of 1/100 inch, y down, whatever the printer's resolution.
void hundredthsOfAnInch(HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), nullptr);
}

// Selects an object for the length of a drawing and deletes it after.
template <class Draw>
void withObject(HDC dc, HGDIOBJ object, Draw&& draw) {
    HGDIOBJ old = SelectObject(dc, object);
    draw();
    SelectObject(dc, old);
    DeleteObject(object);
}

// A drawing call the driver cannot take yet answers FALSE: the page goes
// on without it, so every call below is made for what it draws, its
// answer left aside.

// Shapes, wide and styled pens, Béziers, both fill rules and an elliptic clip.
void drawVectorPage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    withObject(dc, CreatePen(PS_SOLID, 3, RGB(0, 0, 160)), [&] {
        withObject(dc, CreateSolidBrush(RGB(255, 230, 150)), [&] {
            Rectangle(dc, 100, 100, 300, 250);
            Ellipse(dc, 350, 100, 550, 250);
            RoundRect(dc, 600, 100, 800, 250, 60, 40);
            Pie(dc, 100, 300, 300, 500, 300, 400, 200, 300);
            Chord(dc, 350, 300, 550, 500, 350, 450, 550, 350);
            Arc(dc, 600, 300, 800, 500, 800, 400, 600, 400);
        });
    });
    // A wide pen with square ends and miter joins, then user-styled dashes.
    LOGBRUSH red{BS_SOLID, RGB(200, 0, 0), 0};
    const POINT zigzag[] = {{100, 560}, {250, 640}, {400, 560}, {550, 640}, {700, 560}};
    withObject(dc, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 20, &red, 0, nullptr),
               [&] { Polyline(dc, zigzag, 5); });
    const DWORD dashes[] = {40, 15, 10, 15};
    LOGBRUSH green{BS_SOLID, RGB(0, 140, 0), 0};
    withObject(dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 8, &green, 4, dashes), [&] {
        MoveToEx(dc, 100, 690, nullptr);
        LineTo(dc, 700, 690);
    });
    withObject(dc, CreatePen(PS_DASHDOT, 0, RGB(0, 0, 0)), [&] {
        MoveToEx(dc, 100, 730, nullptr);
        LineTo(dc, 700, 730);
    });
    // Béziers.
    const POINT wave[] = {{100, 800}, {200, 750}, {300, 850}, {400, 800}, {500, 750}, {600, 850}, {700, 800}};
    withObject(dc, CreatePen(PS_SOLID, 4, RGB(120, 0, 120)), [&] { PolyBezier(dc, wave, 7); });
    // A pentagram by each fill rule: the centre is a hole only in alternate.
    const POINT star[] = {{250, 880}, {303, 1043}, {165, 942}, {335, 942}, {197, 1043}};
    withObject(dc, CreateSolidBrush(RGB(0, 120, 200)), [&] {
        SetPolyFillMode(dc, ALTERNATE);
        Polygon(dc, star, 5);
        SetPolyFillMode(dc, WINDING);
        SetViewportOrgEx(dc, 3 * GetDeviceCaps(dc, LOGPIXELSX), 0, nullptr);
        Polygon(dc, star, 5);
        SetViewportOrgEx(dc, 0, 0, nullptr);
    });
    // An elliptic clip over a filled square, two wide strokes and thin lines
    // across it. The fill and the wide strokes reach the driver broken down
    // into blits under the region; the thin lines as strokes clipped by it.
    SaveDC(dc);
    BeginPath(dc);
    Ellipse(dc, 650, 880, 790, 1040);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
    LOGBRUSH orange{BS_SOLID, RGB(255, 140, 0), 0};
    withObject(dc, CreateSolidBrush(RGB(0, 0, 120)), [&] {
        withObject(dc, GetStockObject(NULL_PEN), [&] { Rectangle(dc, 630, 860, 800, 1060); });
    });
    withObject(dc, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 12, &orange, 0, nullptr), [&] {
        MoveToEx(dc, 630, 860, nullptr);
        LineTo(dc, 800, 1060);
        MoveToEx(dc, 800, 860, nullptr);
        LineTo(dc, 630, 1060);
    });
    withObject(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), [&] {
        for (int y = 870; y < 1050; y += 12) {
            MoveToEx(dc, 630, y, nullptr);
            LineTo(dc, 800, y + 40);
        }
    });
    RestoreDC(dc, -1);
    RestoreDC(dc, -1);
}

// An 8 x 8 one-bit DIB: a checker of its two colours.
struct CheckerDib {
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 8, 8, 1, 1, BI_RGB, 32, 0, 0, 2, 2};
    RGBQUAD colors[2] = {{255, 255, 255, 0}, {0, 100, 0, 0}};
    DWORD rows[8] = {0xcc, 0xcc, 0x33, 0x33, 0xcc, 0xcc, 0x33, 0x33};
};

// Hatch and pattern brushes, and PatBlt.
void drawBrushPage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    for (int i = 0; i < 6; ++i) {
        int x = 100 + (i % 3) * 250, y = 100 + (i / 3) * 250;
        withObject(dc, CreateHatchBrush(hatches[i], RGB(0, 0, 200)), [&] { Rectangle(dc, x, y, x + 200, y + 200); });
    }
    SetBkMode(dc, TRANSPARENT);
    withObject(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0)), [&] { Ellipse(dc, 100, 600, 400, 800); });
    SetBkMode(dc, OPAQUE);
    CheckerDib checker;
    withObject(dc, CreateDIBPatternBrushPt(&checker, DIB_RGB_COLORS), [&] {
        Ellipse(dc, 450, 600, 750, 800);
        PatBlt(dc, 100, 850, 300, 150, PATCOPY);
    });
    withObject(dc, CreateSolidBrush(RGB(255, 200, 0)), [&] {
        PatBlt(dc, 450, 850, 300, 150, PATCOPY);
        PatBlt(dc, 500, 900, 200, 50, PATINVERT);
    });
    PatBlt(dc, 100, 1050, 650, 50, BLACKNESS);
    RestoreDC(dc, -1);
}

// Page 1 is the page itself; page 2 draws vectors, page 3 brushes.
bool printPages(HDC dc, std::string& error) {
    for (int page = 0; page < kSamplePages; ++page) {
        if (StartPage(dc) <= 0) {
            error = failure("StartPage");
            return false;
        }
        if (page == 1) drawVectorPage(dc);
        if (page == 2) drawBrushPage(dc);
        if (EndPage(dc) <= 0) {
            error = failure("EndPage");
            return false;
        }
    }
    return true;
}

}  // namespace

bool printSampleDocument(const std::u16string& printer, const DEVMODEW& devmode, const std::u16string& output,
                         std::string& error) {
    HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, &devmode);
    if (!dc) {
        error = failure("CreateDC");
        return false;
    }
    DOCINFOW doc{sizeof(DOCINFOW), kSampleTitle, output.c_str(), nullptr, 0};
    bool ok = StartDocW(dc, &doc) > 0;
    if (!ok) error = failure("StartDoc");
    if (ok && !printPages(dc, error)) {
        AbortDoc(dc);
        ok = false;
    }
    if (ok && EndDoc(dc) <= 0) {
        error = failure("EndDoc");
        ok = false;
    }
    DeleteDC(dc);
    return ok;
}

}  // namespace dorvax

// The paper control's picture, painted on a memory bitmap and copied in one
// blit: frame, sheet, margins, envelope, cells, rulers and labels.
#include "controls/control_frame.h"
#include "controls/paper_control.h"

#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/regions.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// A ruler must be longer than this for its arrowheads. Two heads of 4 pixels each then leave some
// line visible between them.
constexpr int kArrowLimit = 11;
constexpr int kRulerGap = 4;
// Larger than kRulerGap, so the dotted margin lines run past the rulers and meet the tips of their
// arrows.
constexpr int kMarginOverhang = 8;

// LineTo leaves out its end point, so x2, y2 itself is not drawn.
void segment(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void drawMargins(HDC dc, const PaperControlData& p, const PaperPicture& a) {
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // The lines are lengthened at the top and the right, the two sides where the rulers are, and
    // not at all without rulers.
    const int over = p.rulers ? kMarginOverhang : 0;
    segment(dc, a.margin.left, a.sheet.top - over, a.margin.left, a.sheet.bottom);
    segment(dc, a.margin.right, a.sheet.top - over, a.margin.right, a.sheet.bottom);
    segment(dc, a.sheet.left, a.margin.top, a.sheet.right + over, a.margin.top);
    segment(dc, a.sheet.left, a.margin.bottom, a.sheet.right + over, a.margin.bottom);
    // The pen must be out of the DC before it is deleted, which is why the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void drawEnvelope(HDC dc, const PaperControlData& p, const RECT& s) {
    const int x = s.left, y = s.top, r = s.right, b = s.bottom, W = r - x, H = b - y;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    // Landscape has the flap at the top, portrait at the left. For a landscape sheet of 120 by 80
    // at the origin the flap's tip is at (60, 53), and the folds from the lower corners end at
    // (45, 40) and (75, 40).
    if (p.landscape) {
        MoveToEx(dc, x + 1, y + 1, nullptr);
        LineTo(dc, x + W / 2, y + 2 * H / 3);
        LineTo(dc, r - 1, y);
        segment(dc, x, b - 1, x + 3 * W / 8, y + H / 2);
        segment(dc, r, b - 1, x + 5 * W / 8, y + H / 2);
    } else {
        MoveToEx(dc, x + 1, y + 1, nullptr);
        LineTo(dc, x + 2 * W / 3, y + H / 2);
        LineTo(dc, x + 1, b);
        segment(dc, r - 1, y + 1, x + W / 2, y + 3 * H / 8);
        segment(dc, r - 1, b - 1, x + W / 2, y + 5 * H / 8);
    }
    SelectObject(dc, old);
}

// Cell lines stop at the sheet's far edge, so that a count or a cell size
// no model gives cannot draw lines without end.
void drawGrid(HDC dc, const PaperControlData& p, const PaperPicture& a) {
    HPEN pen = CreatePen(p.solidGrid ? PS_SOLID : PS_DOT, 1, RGB(192, 192, 192));
    HGDIOBJ old = SelectObject(dc, pen);
    // Draws the inner lines, so n columns give at most n - 1, and a count below 2 gives none. With
    // the sheet from 60 to 139 and cells of 20, four columns put lines at 80, 100 and 120.
    for (LONG k = 1; a.columns >= 2 && a.cellWidth > 0 && k < a.columns; ++k) {
        // The product is taken in 64 bits, since a large count times the cell width could exceed a
        // LONG. The break above the casts keeps what reaches them within the sheet.
        const LONGLONG x = a.sheet.left + static_cast<LONGLONG>(k) * a.cellWidth;
        if (x >= a.sheet.right) break;
        segment(dc, static_cast<int>(x), a.sheet.top, static_cast<int>(x), a.sheet.bottom);
    }
    for (LONG k = 1; a.rows >= 2 && a.cellHeight > 0 && k < a.rows; ++k) {
        const LONGLONG y = a.sheet.top + static_cast<LONGLONG>(k) * a.cellHeight;
        if (y >= a.sheet.bottom) break;
        segment(dc, a.sheet.left, static_cast<int>(y), a.sheet.right, static_cast<int>(y));
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A filled triangle with its tip at (x, y), its base 4 pixels back along
// the line (dx, dy a unit step towards the tip) and 3 pixels to each side.
void arrowhead(HDC dc, int x, int y, int dx, int dy) {
    // For a tip at (50, 20) pointing up, dx is 0 and dy is -1: the base centre is (50, 24) and its
    // corners are (47, 24) and (53, 24). Swapping dx and dy gives the direction across the line.
    const int bx = x - 4 * dx, by = y - 4 * dy;
    const POINT v[3] = {{x, y}, {bx + 3 * dy, by + 3 * dx}, {bx - 3 * dy, by - 3 * dx}};
    Polygon(dc, v, 3);
}

void drawRulers(HDC dc, const PaperPicture& a) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // Polygon fills with the current brush, so this makes the arrowheads solid. The caller's white
    // brush would leave them hollow.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const int x = a.sheet.right + kRulerGap, y = a.sheet.top - kRulerGap;
    // The rulers span the margin rectangle, not the sheet, so they measure the area inside the
    // dotted lines.
    segment(dc, x, a.margin.bottom, x, a.margin.top);
    if (a.margin.bottom - a.margin.top > kArrowLimit) {
        arrowhead(dc, x, a.margin.top, 0, -1);
        arrowhead(dc, x, a.margin.bottom, 0, 1);
    }
    segment(dc, a.margin.left, y, a.margin.right, y);
    if (a.margin.right - a.margin.left > kArrowLimit) {
        arrowhead(dc, a.margin.left, y, -1, 0);
        arrowhead(dc, a.margin.right, y, 1, 0);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

HFONT labelFont(int height, int escapement) {
    // Escapement is in tenths of a degree, so 2700 turns the text to read downwards. TrueType is
    // asked for because such fonts can be rotated.
    return CreateFontW(height, 0, escapement, escapement, 100, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_ONLY_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, u"Arial");
}

void drawLabel(HDC dc, const PaperControlData& p, const PaperPicture& a, LONG value, bool height) {
    WCHAR text[40];
    const int n = paperLabelText(value, p.resolution, p.unitsMode, p.unitKind, p.edgeToEdge, text, 40);
    // No text means no resolution to measure by. Leaving here, before the font is made, also means
    // there is nothing to release.
    if (n <= 0) return;
    HFONT font = labelFont(height ? 12 : 14, height ? 2700 : 0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    // The extent is measured as if the text were horizontal, so for the turned label cx is its
    // length down the page and cy its thickness.
    GetTextExtentPoint32W(dc, text, n, &extent);
    if (height) {
        // Turned text runs down from its starting point with its body to the left, so x is the
        // label's right edge. Adding cy puts the near edge 10 pixels from the sheet, the same gap
        // the width label has above it.
        TextOutW(dc, a.sheet.right + extent.cy + 2 + kMarginOverhang, (a.sheet.top + a.sheet.bottom - extent.cx) / 2,
                 text, n);
    } else {
        TextOutW(dc, (a.sheet.left + a.sheet.right - extent.cx) / 2, a.sheet.top - extent.cy - 10, text, n);
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

void drawLabels(HDC dc, const PaperControlData& p, const PaperPicture& a, const RECT& client) {
    LONG w = p.edgeToEdge ? p.paperWidth : p.printableWidth;
    LONG h = p.edgeToEdge ? p.paperHeight : p.printableHeight;
    // nupRule may have turned the sheet on its side. The values must then change places too, or
    // the width would stand along the height.
    if (a.exchanged) {
        const LONG t = w;
        w = h;
        h = t;
    }
    HRGN clip = CreateRectRgn(client.left, client.top, client.right, client.bottom);
    SelectClipRgn(dc, clip);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    drawLabel(dc, p, a, w, false);
    drawLabel(dc, p, a, h, true);
    SetBkMode(dc, oldMode);
    // SelectClipRgn works on a copy of the region, so clearing the clip and deleting the region
    // are separate steps.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void drawPicture(HWND window, HDC dc, const PaperControlData& p, const RECT& client) {
    drawControlFrame(window, dc, client, (p.style & kPaperRaised) != 0,
                     (p.style & (kPaperRaised | kPaperSunken)) != 0);
    const PaperPicture a = paperPicture(p, client);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Rectangle fills the sheet with the white brush, so it has to come before the margins,
    // envelope and cells, which are drawn on top of it.
    Rectangle(dc, a.sheet.left, a.sheet.top, a.sheet.right, a.sheet.bottom);
    if (p.showMargins) drawMargins(dc, p, a);
    if (p.envelope) drawEnvelope(dc, p, a.sheet);
    if (p.showGrid) drawGrid(dc, p, a);
    if (p.rulers) {
        drawRulers(dc, a);
        drawLabels(dc, p, a, client);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

}  // namespace

void paintPaperControl(HWND window, HDC target, const PaperControlData& p) noexcept {
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = CreateCompatibleDC(target);
    // Made to match the target, not the new memory DC, which starts with a monochrome bitmap and
    // would give a picture without colour.
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(target, client.right, client.bottom) : nullptr;
    // Without a DC or a bitmap nothing is painted, and a DC already made is released before
    // leaving.
    if (bitmap == nullptr) {
        if (dc) DeleteDC(dc);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    drawPicture(window, dc, p, client);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    // The bitmap can't be deleted while it is selected, so the DC's original one is put back
    // first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace uic

#include "sample_document.h"

#include "error_text.h"
#include "sample_pages.h"

#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/winddi.h>
#include <win/gdi_text.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace dorvax {
namespace {

std::string failure(const char* call) { return describeLastError(std::string(call) + " failed"); }

}  // namespace

void hundredthsOfAnInch(HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), nullptr);
}

// A drawing call the driver cannot take yet answers FALSE: the page goes
// on without it, so every call below is made for what it draws, its
// answer left aside.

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

namespace {

// An 8 x 8 one-bit DIB: a checker of its two colours.
struct CheckerDib {
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 8, 8, 1, 1, BI_RGB, 32, 0, 0, 2, 2};
    RGBQUAD colors[2] = {{255, 255, 255, 0}, {0, 100, 0, 0}};
    DWORD rows[8] = {0xcc, 0xcc, 0x33, 0x33, 0xcc, 0xcc, 0x33, 0x33};
};

// A 16 x 16 24-bit DIB of two colours: bands eight rows high, blue at the
// bottom, yellow above.
struct BandsDib {
    BandsDib() {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                BYTE* p = rows[y] + 3 * x;
                y < 8 ? (p[0] = 200, p[1] = 0, p[2] = 0) : (p[0] = 0, p[1] = 220, p[2] = 255);
            }
        }
    }
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 16, 16, 1, 24, BI_RGB, 16 * 48, 0, 0, 0, 0};
    BYTE rows[16][48] = {};
};

// A 16 x 16 24-bit DIB of many colours: red rises to the right, green down.
struct RampDib {
    RampDib() {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                BYTE* p = rows[15 - y] + 3 * x;
                p[0] = 128, p[1] = static_cast<BYTE>(y * 16), p[2] = static_cast<BYTE>(x * 16);
            }
        }
    }
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 16, 16, 1, 24, BI_RGB, 16 * 48, 0, 0, 0, 0};
    BYTE rows[16][48] = {};
};

// The six hatches over a pale blue band, a row on an opaque pale yellow
// background, a row on a transparent one that shows the band.
void drawHatches(HDC dc) {
    withObject(dc, CreateSolidBrush(kHatchBand), [&] {
        withObject(dc, GetStockObject(NULL_PEN), [&] { Rectangle(dc, 90, 90, 810, 560); });
    });
    SetBkColor(dc, kHatchBackground);
    for (int row = 0; row < 2; ++row) {
        SetBkMode(dc, row == 0 ? OPAQUE : TRANSPARENT);
        for (int i = 0; i < 6; ++i) {
            const int x = 100 + 120 * i, y = 110 + 230 * row;
            withObject(dc, CreateHatchBrush(kSampleHatches[i], kHatchColour), [&] { Rectangle(dc, x, y, x + 100, y + 200); });
        }
    }
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
}

// Hatch and pattern brushes, and PatBlt: hatches on an opaque and on a
// transparent background; one-bit, two-colour and colour pattern brushes.
void drawBrushPage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    drawHatches(dc);
    SetBkMode(dc, TRANSPARENT);
    withObject(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0)), [&] { Ellipse(dc, 100, 600, 300, 800); });
    SetBkMode(dc, OPAQUE);
    CheckerDib checker;
    withObject(dc, CreateDIBPatternBrushPt(&checker, DIB_RGB_COLORS), [&] {
        Ellipse(dc, 350, 600, 550, 800);
        PatBlt(dc, 100, 850, 200, 150, PATCOPY);
    });
    BandsDib bands;
    withObject(dc, CreateDIBPatternBrushPt(&bands, DIB_RGB_COLORS), [&] { Ellipse(dc, 600, 600, 800, 800); });
    RampDib ramp;
    withObject(dc, CreateDIBPatternBrushPt(&ramp, DIB_RGB_COLORS), [&] { Rectangle(dc, 350, 850, 550, 1000); });
    withObject(dc, CreateSolidBrush(RGB(255, 200, 0)), [&] {
        PatBlt(dc, 600, 850, 200, 150, PATCOPY);
        PatBlt(dc, 650, 900, 100, 50, PATINVERT);
    });
    PatBlt(dc, 100, 1050, 650, 50, BLACKNESS);
    RestoreDC(dc, -1);
}

// A 16 x 16 DIB of a bit count: diagonal stripes of its colours up to 8
// bits (black and white at 1, which makes it a mask), a red-green ramp at
// 24; RLE8 codes 8-bit stripes as runs.
struct SampleDib {
    explicit SampleDib(WORD bitCount, bool rle = false) {
        BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 16, 16, 1, bitCount, rle ? BI_RLE8 : BI_RGB, 0, 0, 0, 0, 0};
        const RGBQUAD mono[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
        const RGBQUAD colours[4] = {{200, 60, 0, 0}, {0, 160, 255, 0}, {60, 200, 60, 0}, {120, 0, 160, 0}};
        DWORD used = bitCount == 1 ? 2 : bitCount <= 8 ? 4 : 0;
        header.biClrUsed = used;
        if (rle) {
            for (int y = 0; y < 16; ++y) {
                for (int run = 0; run < 4; ++run) bits.insert(bits.end(), {4, static_cast<BYTE>((run + y / 4) % 4)});
                bits.insert(bits.end(), {0, 0});  // end of line
            }
            bits.insert(bits.end(), {0, 1});  // end of bitmap
            header.biSizeImage = static_cast<DWORD>(bits.size());
        } else {
            DWORD stride = (16u * bitCount + 31) / 32 * 4;
            bits.assign(static_cast<size_t>(stride) * 16, 0);
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) putPixel(bitCount, stride, x, y, used ? ((x + y) / 4) % static_cast<int>(used) : 0);
            }
        }
        info.resize(sizeof(header) + used * sizeof(RGBQUAD));
        std::memcpy(info.data(), &header, sizeof(header));
        std::memcpy(info.data() + sizeof(header), bitCount == 1 ? mono : colours, used * sizeof(RGBQUAD));
    }
    void putPixel(WORD bitCount, DWORD stride, int x, int y, int index) {
        BYTE* row = bits.data() + static_cast<size_t>(y) * stride;
        switch (bitCount) {
            case 1: row[x / 8] |= static_cast<BYTE>(index << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<BYTE>(index << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<BYTE>(index); break;
            default: row[3 * x] = 128, row[3 * x + 1] = static_cast<BYTE>(x * 16), row[3 * x + 2] = static_cast<BYTE>(y * 16); break;
        }
    }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
};

// DIBs of each format stretched, a mask laid over a picture with SRCAND,
// then a memory DC's bitmap by BitBlt and by MaskBlt, in device pixels.
void drawImagePage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    SetStretchBltMode(dc, COLORONCOLOR);
    const WORD counts[] = {1, 4, 8, 24};
    for (int i = 0; i < 4; ++i) {
        SampleDib dib(counts[i]);
        StretchDIBits(dc, 100 + i * 180, 100, 150, 150, 0, 0, 16, 16, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, SRCCOPY);
    }
    SampleDib rle(8, true);
    StretchDIBits(dc, 100, 300, 150, 150, 0, 0, 16, 16, rle.bits.data(), rle.bmi(), DIB_RGB_COLORS, SRCCOPY);
    SampleDib picture(24), mask(1);
    StretchDIBits(dc, 280, 300, 150, 150, 0, 0, 16, 16, picture.bits.data(), picture.bmi(), DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dc, 280, 300, 150, 150, 0, 0, 16, 16, mask.bits.data(), mask.bmi(), DIB_RGB_COLORS, SRCAND);
    RestoreDC(dc, -1);

    // A memory DC with a one-inch band of horizontal stripes.
    int inch = GetDeviceCaps(dc, LOGPIXELSX);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), inch, -inch / 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    HBITMAP stripes = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (memory && stripes && pixels) {
        auto* bytes = static_cast<BYTE*>(pixels);
        size_t stride = (static_cast<size_t>(inch) * 3 + 3) / 4 * 4;
        for (int y = 0; y < inch / 2; ++y) std::memset(bytes + y * stride, (y / 8) % 2 ? 0x40 : 0xc0, static_cast<size_t>(inch) * 3);
        HGDIOBJ old = SelectObject(memory, stripes);
        BitBlt(dc, inch, 5 * inch, inch, inch / 2, memory, 0, 0, SRCCOPY);
        // Through a checker mask: the stripes where it is 1, the page where it is 0.
        const WORD checker[8] = {0xf0f0, 0xf0f0, 0xf0f0, 0xf0f0, 0x0f0f, 0x0f0f, 0x0f0f, 0x0f0f};
        std::vector<WORD> rows(static_cast<size_t>(inch / 16 + 1) * static_cast<size_t>(inch / 2));
        size_t perRow = static_cast<size_t>(inch / 16 + 1);
        for (size_t y = 0; y < static_cast<size_t>(inch / 2); ++y) {
            for (size_t x = 0; x < perRow; ++x) rows[y * perRow + x] = checker[(y / 8) % 8];
        }
        HBITMAP maskBits = CreateBitmap(static_cast<int>(perRow * 16), inch / 2, 1, 1, rows.data());
        MaskBlt(dc, 3 * inch, 5 * inch, inch, inch / 2, memory, 0, 0, maskBits, 0, 0, MAKEROP4(SRCCOPY, 0x00aa0029));
        DeleteObject(maskBits);
        SelectObject(memory, old);
    }
    if (stripes) DeleteObject(stripes);
    if (memory) DeleteDC(memory);
    drawImageTable(dc);
}

// Colours as TRIVERTEX takes them: 16 bits a channel.
TRIVERTEX vertex(LONG x, LONG y, BYTE red, BYTE green, BYTE blue) {
    return TRIVERTEX{x, y, static_cast<COLOR16>(red << 8), static_cast<COLOR16>(green << 8), static_cast<COLOR16>(blue << 8), 0};
}

// Rectangles shaded across and down, and triangles shaded between their corners.
void drawGradientPage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    TRIVERTEX across[2] = {vertex(100, 100, 255, 0, 0), vertex(700, 250, 0, 0, 255)};
    TRIVERTEX down[2] = {vertex(100, 300, 255, 255, 0), vertex(700, 450, 0, 128, 0)};
    GRADIENT_RECT rect{0, 1};
    GradientFill(dc, across, 2, &rect, 1, GRADIENT_FILL_RECT_H);
    GradientFill(dc, down, 2, &rect, 1, GRADIENT_FILL_RECT_V);
    TRIVERTEX corners[4] = {vertex(100, 500, 255, 0, 0), vertex(400, 500, 0, 255, 0), vertex(400, 800, 0, 0, 255),
                            vertex(100, 800, 255, 255, 255)};
    GRADIENT_TRIANGLE square[2] = {{0, 1, 2}, {0, 2, 3}};
    GradientFill(dc, corners, 4, square, 2, GRADIENT_FILL_TRIANGLE);
    TRIVERTEX single[3] = {vertex(550, 500, 255, 128, 0), vertex(700, 800, 0, 128, 255), vertex(450, 800, 128, 0, 128)};
    GRADIENT_TRIANGLE one{0, 1, 2};
    GradientFill(dc, single, 3, &one, 1, GRADIENT_FILL_TRIANGLE);
    RestoreDC(dc, -1);
}

// A device point of a logical one.
POINT devicePoint(HDC dc, int x, int y) {
    POINT p{x, y};
    LPtoDP(dc, &p, 1);
    return p;
}

// An application's own PostScript: a framed box with its label, in the
// page's device space (pixels, y down).
std::string passThroughBox(POINT topLeft, POINT bottomRight) {
    const int w = bottomRight.x - topLeft.x, h = bottomRight.y - topLeft.y, size = h / 4;
    char text[512];
    std::snprintf(text, sizeof text,
                  "gsave 0.85 0.92 1 setrgbcolor %d %d %d %d rectfill 0 0 0.6 setrgbcolor %d setlinewidth "
                  "%d %d %d %d rectstroke /Helvetica-Bold findfont [%d 0 0 %d 0 0] makefont setfont "
                  "%d %d moveto (PASSTHROUGH) show grestore\n",
                  topLeft.x, topLeft.y, w, h, size / 8, topLeft.x, topLeft.y, w, h, size, -size,
                  topLeft.x + size / 2, topLeft.y + h * 5 / 8);
    return text;
}

// An EPS drawing of its own: a 200 x 100 box, y up.
constexpr char kSampleEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n%%EndComments\n"
    "0.9 0.5 0.1 setrgbcolor 4 setlinewidth 2 2 196 96 rectstroke\n"
    "0.1 0.5 0.2 setrgbcolor newpath 50 50 40 0 360 arc fill\n"
    "0 setgray /Helvetica findfont 36 scalefont setfont 105 36 moveto (EPS) show\n";

// What applications pass straight to a PostScript printer: their own
// PostScript by PASSTHROUGH, and an EPS placed by DrawEscape.
void drawEscapePage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    const std::string box = passThroughBox(devicePoint(dc, 100, 100), devicePoint(dc, 300, 175));
    std::vector<char> in(2 + box.size());
    const WORD n = static_cast<WORD>(box.size());
    std::memcpy(in.data(), &n, sizeof n);
    std::memcpy(in.data() + 2, box.data(), box.size());
    ExtEscape(dc, PASSTHROUGH, static_cast<int>(in.size()), in.data(), 0, nullptr);
    // The EPS fills two inches by one, its corners upper left, upper right, lower left.
    const POINT corners[3] = {devicePoint(dc, 100, 225), devicePoint(dc, 300, 225), devicePoint(dc, 100, 325)};
    EPSDATA header{static_cast<DWORD>(sizeof(EPSDATA) + sizeof kSampleEps - 1), 1, {}};
    for (int i = 0; i < 3; ++i) header.aPoints[i] = POINTFIX{corners[i].x * 16, corners[i].y * 16};
    std::vector<char> eps(header.cbData);
    std::memcpy(eps.data(), &header, sizeof header);
    std::memcpy(eps.data() + sizeof header, kSampleEps, sizeof kSampleEps - 1);
    DrawEscape(dc, ENCAPSULATED_POSTSCRIPT, static_cast<int>(eps.size()), eps.data());
    RestoreDC(dc, -1);
}

void drawTitlePage(HDC dc);

// Each page's drawing and caption, in page order.
const struct {
    void (*draw)(HDC);
    const char16_t* caption;
} kPages[] = {
    {drawTitlePage, kSampleTitle},
    {drawVectorPage, u"Vectors: shapes, pens, B\u00e9ziers, fill rules, an elliptic clip"},
    {drawPenPage, u"Pens and paths: widths, joins, caps, styles, holes, clips"},
    {drawBrushPage, u"Brushes: hatches, opaque and transparent; patterns; PatBlt"},
    {drawImagePage, u"Images: DIBs of 1 to 32 bits, scales 1 and 2.5, masks, blits"},
    {drawGradientPage, u"Gradients: horizontal, vertical and triangle fills"},
    {drawTextPage, u"Text: faces, sizes, styles, turns, spacing, underline"},
    {drawEscapePage, u"Escapes: PostScript passed through, an EPS by DrawEscape"},
};
static_assert(std::size(kPages) == kSamplePages);

constexpr char16_t kCaptionFace[] = u"DejaVu Sans";

// A page's caption above its drawing, in DejaVu Sans 12 points.
void caption(HDC dc, const char16_t* text) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    SetTextColor(dc, RGB(0, 0, 0));
    withObject(dc, sampleFont(kCaptionFace, 17, FW_BOLD, false), [&] { line(dc, 100, 60, text); });
    RestoreDC(dc, -1);
}

// The title page lists the pages by their captions.
void drawTitlePage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    int y = 160;
    for (std::size_t page = 1; page < std::size(kPages); ++page, y += 30) {
        const std::u16string entry = std::u16string(1, static_cast<char16_t>(u'0' + page + 1)) + u". " + kPages[page].caption;
        withObject(dc, sampleFont(kCaptionFace, 14, FW_NORMAL, false), [&] { line(dc, 100, y, entry.c_str()); });
    }
    RestoreDC(dc, -1);
}

bool printPages(HDC dc, std::string& error) {
    for (const auto& page : kPages) {
        if (StartPage(dc) <= 0) {
            error = failure("StartPage");
            return false;
        }
        caption(dc, page.caption);
        page.draw(dc);
        if (EndPage(dc) <= 0) {
            error = failure("EndPage");
            return false;
        }
    }
    return true;
}

}  // namespace

bool printSampleDocument(const std::u16string& printer, const DEVMODEW& devmode, const std::u16string& output,
                         std::string& error, const std::u16string& title, int times) {
    HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, &devmode);
    if (!dc) {
        error = failure("CreateDC");
        return false;
    }
    DOCINFOW doc{sizeof(DOCINFOW), title.c_str(), output.c_str(), nullptr, 0};
    bool ok = StartDocW(dc, &doc) > 0;
    if (!ok) error = failure("StartDoc");
    for (int time = 0; ok && time < times; ++time) {
        if (printPages(dc, error)) continue;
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

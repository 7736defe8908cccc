// The package's sample document, printed as an application prints: a printer
// DC through the platform's application GDI, a document of a few pages.
#pragma once

#include <win/devmode.h>
#include <win/gdi.h>

#include <string>
#include <vector>

namespace dorvax {

// The pages, from 1, each captioned at its top.
enum SamplePage : int {
    kTitlePage = 1,
    kVectorPage,
    kPenPage,
    kBrushPage,
    kImagePage,
    kGradientPage,
    kTextPage,
    kEscapePage,
};
inline constexpr int kSamplePages = kEscapePage;
inline constexpr char16_t kSampleTitle[] = u"Dorvax sample document";

// The brush page's hatches in the order drawn, their colour, the band
// behind them and the background of the opaque row.
inline constexpr int kSampleHatches[6] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
inline constexpr COLORREF kHatchColour = RGB(0, 0, 200);
inline constexpr COLORREF kHatchBand = RGB(190, 215, 255);
inline constexpr COLORREF kHatchBackground = RGB(255, 255, 190);

// The text page's faces, printed each in its four styles: the platform
// has bold DejaVu faces but no italic ones, so their italics are simulated;
// every Liberation style is a face of its own.
inline constexpr const char16_t* kSampleTextFaces[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono",
                                                        u"Liberation Sans", u"Liberation Serif"};

// The text page's lines of DejaVu Sans from 6 to 36 points, from x = 100:
// each one's baseline and em height in hundredths of an inch, and its text.
struct SampleTextLine {
    int baseline;
    int height;
    const char16_t* text;
};
inline constexpr SampleTextLine kSampleSizeLines[] = {
    {100, 8, u"6 points"}, {115, 13, u"9 points"}, {135, 17, u"12 points"},
    {165, 25, u"18 points"}, {200, 33, u"24 points"}, {255, 50, u"36 points"},
};

// Whether the DC offers a face of this name.
bool faceInstalled(HDC dc, const char16_t* face);

// The vector page: shapes, wide and styled pens, Béziers, both fill rules
// and an elliptic clip, in hundredths of an inch from the DC's corner.
void drawVectorPage(HDC dc);

// One DIB of the image page's table, in device pixels from the printable
// corner: its depth and row order, its side in pixels and the side it is
// stretched to. Each DIB is a checker of kSampleImageBlocks blocks a side.
struct SampleImage {
    WORD bitCount;
    bool topDown;
    int x, y;
    int side;
    int drawnSide;
};
inline constexpr int kSampleImageBlocks = 4;

// The table for a page whose printable area is `width` pixels wide, at
// `dpi` pixels an inch; the last DIB reaches past its right edge.
std::vector<SampleImage> sampleImageTable(int width, int dpi);

// The colour of block (column, row) of a DIB of the table, from its top
// left: black and white at one bit, four colours at every other depth, each
// component 0, 128 or 255, which 16 bits hold to within 8 levels.
COLORREF sampleImageColour(WORD bitCount, int column, int row);

// Prints the sample document on the printer into the Windows path output,
// under its own title or `title`, its pages `times` times over in one
// document; false with a one-line error.
bool printSampleDocument(const std::u16string& printer, const DEVMODEW& devmode, const std::u16string& output,
                         std::string& error, const std::u16string& title = kSampleTitle, int times = 1);

}  // namespace dorvax

// The print benchmark's document: one table of scenes (vectors, hatches,
// photo-like pictures, gradients and text, a caption on every page) that
// either back end draws, the package's GDI and cairo's PostScript surface,
// and the pages of each kind the document holds.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace dorvax::bench {

inline constexpr int kPages = 100;
inline constexpr int kImageSide = 256;

// What a page draws, in hundredths of an inch from the printable corner.
enum class Kind { Polygon, Polyline, Ellipse, HatchedRectangle, Image, HorizontalGradient, VerticalGradient, Triangle };

// The GDI hatch styles, as a scene names them.
enum Hatch { kHorizontal, kVertical, kForwardDiagonal, kBackwardDiagonal, kCross, kDiagonalCross };

struct Scene {
    Kind kind;
    std::vector<POINT> points;  // a box is its two corners
    COLORREF colour;
    COLORREF second;  // a gradient's end colour
    int penWidth;     // 0: no outline
    int hatch;
};

// The faces the text is set in, as the font engine names them; each style
// is a face of its own file (no simulated bold or italic).
struct FaceStyle {
    const char16_t* name;
    int weight;  // 400 normal, 700 bold
    bool italic;
};

inline constexpr FaceStyle kFaces[] = {
    {u"DejaVu Sans", 400, false},      {u"DejaVu Sans", 700, false},       {u"DejaVu Serif", 400, false},
    {u"DejaVu Serif", 700, false},     {u"DejaVu Sans Mono", 400, false},  {u"DejaVu Sans Mono", 700, false},
    {u"Liberation Sans", 400, false},  {u"Liberation Sans", 700, false},   {u"Liberation Sans", 400, true},
    {u"Liberation Sans", 700, true},   {u"Liberation Serif", 400, false},  {u"Liberation Serif", 700, false},
    {u"Liberation Serif", 400, true},  {u"Liberation Serif", 700, true},
};
inline constexpr int kFaceCount = static_cast<int>(std::size(kFaces));

// A line of text from its baseline's left end, turned counterclockwise by
// `escapement` tenths of a degree; `height` is the em in hundredths of an inch.
struct TextLine {
    int face;  // in kFaces
    int height;
    int escapement;
    POINT at;
    COLORREF colour;
    std::u16string text;
    std::string utf8;  // the same, for cairo
};

struct Page {
    std::vector<Scene> scenes;
    std::vector<TextLine> lines;
};

inline BYTE red(COLORREF c) { return static_cast<BYTE>(c); }
inline BYTE green(COLORREF c) { return static_cast<BYTE>(c >> 8); }
inline BYTE blue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

// The grey weights of the package's own job (its /r2G, /g2G and /b2G), read
// from a job before any timing: cairo's content is turned grey with them,
// each level the weighted sum over 256, as the package turns colours grey.
struct GreyWeights {
    unsigned red = 0, green = 0, blue = 0;
};
extern GreyWeights g_weights;

BYTE greyLevel(BYTE r, BYTE g, BYTE b);
COLORREF grey(COLORREF c);

// A 24-bit photo-like DIB, top-down: smooth colour fields with a little noise.
struct Picture {
    explicit Picture(int seed);
    std::vector<BYTE> pixels;  // blue, green, red
};
const std::vector<Picture>& pictures();
// The pictures in grey, as cairo's image surfaces hold them (0x00GGGGGG a
// pixel); made once the weights are known, before any timing.
const std::vector<std::vector<uint32_t>>& greyPictures();

inline constexpr const char* kKindNames[] = {"vectors", "hatches", "images", "gradients", "text"};
inline constexpr int kKinds = static_cast<int>(std::size(kKindNames));
inline constexpr int kGradientKind = 3;

// Page `page` of the document: the page kinds in turn, moved and recoloured
// by the page's number, each under a caption saying which it is.
Page pageContent(int page);

// The documents: the whole, the whole without its gradient pages, and the
// pages of one kind alone (those the whole document has of it, kKinds
// pages apart); with `pages`, the first pages of that document.
inline constexpr int kWhole = -1, kWithoutGradients = -2;
std::vector<int> documentPages(int kind, int pages = kPages);
std::string documentName(int kind);

}  // namespace dorvax::bench

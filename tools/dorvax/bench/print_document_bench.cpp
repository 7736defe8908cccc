// A document of many pages printed two ways from one table of scenes: by
// GDI on a printer DC of the installed package, through the spooler into a
// file, and by cairo's PostScript surface into a file of its own, each file
// synced at its end as the spooler syncs its job. The model prints in black
// only, so cairo is handed the same content in grey, each colour turned grey
// with the weights the package's job itself uses. Two setups: cairo at
// Level 2 against the package's default job (what a Level 2 printer can be
// sent), and cairo at Level 3 against the package like for like in
// compression (the package's page text uncompressed, `fLZW` 0, as cairo's,
// and its images lossless as cairo's are). Each comparison is made for the
// whole document and for the pages of each kind alone, in pairs of runs
// taken in turn (package, cairo, package, ...), in this process with the
// driver kept loaded by an information context (warm, as cairo's library
// is), and as whole processes (start-up, font table and driver loading
// included); answered as medians with their least and greatest. Beside
// them: a one-page job as a whole process and the registry statements it
// steps; the journal road (the same pages recorded and played by the
// journal player) against the direct one; the package's and the player's
// peak memory at 10, 100 and 1000 pages (each in a child process); the
// compression floor: the very bytes the default job deflates, read back from
// its Flate streams, deflated by zlib alone stream by stream at the job's
// level; and the whole document with a stored watermark against the same
// without. Text is drawn from the same TrueType files by both: the font
// engine's own, which cairo opens through FreeType.
#include "e2e/printer_devmode.h"
#include "sample_pages.h"

#include <dx/paths.h>
#include <dx/processes.h>
#include <dx/registry.h>
#include <dx/system_fonts.h>
#include <dx/text.h>
#include <settings/field_layout.h>
#include <watermark/watermark_module.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_text.h>
#include <win/spooler.h>

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace e2e = dorvax::e2e;
using Clock = std::chrono::steady_clock;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr char16_t kOutput[] = u"C:\\OUTPUT\\bench.prn";
constexpr int kPages = 100;
constexpr int kImageSide = 256;
int g_pairs = 5;  // paired runs of each comparison (--pairs=N, at least 5)

// ---- The scenes: what a page draws, in hundredths of an inch from the
// printable corner, for either back end.

enum class Kind { Polygon, Polyline, Ellipse, HatchedRectangle, Image, HorizontalGradient, VerticalGradient, Triangle };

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
    int weight;
    bool italic;
};

constexpr FaceStyle kFaces[] = {
    {u"DejaVu Sans", FW_NORMAL, false},      {u"DejaVu Sans", FW_BOLD, false},       {u"DejaVu Serif", FW_NORMAL, false},
    {u"DejaVu Serif", FW_BOLD, false},       {u"DejaVu Sans Mono", FW_NORMAL, false}, {u"DejaVu Sans Mono", FW_BOLD, false},
    {u"Liberation Sans", FW_NORMAL, false},  {u"Liberation Sans", FW_BOLD, false},   {u"Liberation Sans", FW_NORMAL, true},
    {u"Liberation Sans", FW_BOLD, true},     {u"Liberation Serif", FW_NORMAL, false}, {u"Liberation Serif", FW_BOLD, false},
    {u"Liberation Serif", FW_NORMAL, true},  {u"Liberation Serif", FW_BOLD, true},
};
constexpr int kFaceCount = static_cast<int>(std::size(kFaces));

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

BYTE red(COLORREF c) { return static_cast<BYTE>(c); }
BYTE green(COLORREF c) { return static_cast<BYTE>(c >> 8); }
BYTE blue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

// The grey weights of the package's own job (its /r2G, /g2G and /b2G), read
// from a job before any timing: cairo's content is turned grey with them,
// each level the weighted sum over 256, as the package turns colours grey.
struct GreyWeights {
    unsigned red = 0, green = 0, blue = 0;
};
GreyWeights g_weights;

BYTE greyLevel(BYTE r, BYTE g, BYTE b) {
    return static_cast<BYTE>(std::min(255u, (r * g_weights.red + g * g_weights.green + b * g_weights.blue) >> 8));
}

COLORREF grey(COLORREF c) {
    const BYTE level = greyLevel(red(c), green(c), blue(c));
    return RGB(level, level, level);
}

// A 24-bit photo-like DIB, top-down: smooth colour fields with a little noise.
struct Picture {
    explicit Picture(int seed) : pixels(static_cast<size_t>(kImageSide) * kImageSide * 3) {
        unsigned noise = static_cast<unsigned>(seed) * 2654435761u;
        for (int y = 0; y < kImageSide; ++y) {
            for (int x = 0; x < kImageSide; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int n = static_cast<int>((noise >> 16) & 7);
                BYTE* p = &pixels[(static_cast<size_t>(y) * kImageSide + x) * 3];
                p[0] = static_cast<BYTE>(128 + 100 * std::sin((x + seed * 9) / 37.0) + n);
                p[1] = static_cast<BYTE>(128 + 100 * std::cos((y + seed * 5) / 29.0) + n);
                p[2] = static_cast<BYTE>((x + y + seed * 13) / 2 + n);
            }
        }
    }
    std::vector<BYTE> pixels;  // blue, green, red
};

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = [] {
        std::vector<Picture> p;
        for (int i = 0; i < 4; ++i) p.emplace_back(i);
        return p;
    }();
    return all;
}

// The pictures in grey, as cairo's image surfaces hold them (0x00GGGGGG a
// pixel); made once the weights are known, before any timing.
const std::vector<std::vector<uint32_t>>& greyPictures() {
    static const std::vector<std::vector<uint32_t>> all = [] {
        std::vector<std::vector<uint32_t>> out;
        for (const Picture& picture : pictures()) {
            std::vector<uint32_t>& pixels = out.emplace_back(static_cast<size_t>(kImageSide) * kImageSide);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const BYTE* p = &picture.pixels[i * 3];
                pixels[i] = 0x010101u * greyLevel(p[2], p[1], p[0]);
            }
        }
        return out;
    }();
    return all;
}

COLORREF hue(int i) {
    static constexpr COLORREF kHues[] = {RGB(200, 40, 40), RGB(40, 120, 200), RGB(40, 160, 80),
                                         RGB(230, 180, 30), RGB(120, 60, 160), RGB(20, 20, 20)};
    return kHues[i % 6];
}

std::vector<POINT> star(int cx, int cy, int r) {
    std::vector<POINT> p;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        p.push_back({cx + static_cast<LONG>(r * std::cos(a)), cy + static_cast<LONG>(r * std::sin(a))});
    }
    return p;
}

// Points in hundredths of an inch, as a font height.
int points(int pt) { return static_cast<int>(std::lround(pt * 100.0 / 72)); }

TextLine textLine(int face, int pt, int escapement, POINT at, COLORREF colour, std::u16string text) {
    std::string utf8 = dx::utf16ToUtf8(text);
    return {face % kFaceCount, points(pt), escapement, at, colour, std::move(text), std::move(utf8)};
}

std::u16string ascii(const std::string& s) { return {s.begin(), s.end()}; }

// Printable ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic: every face
// has them all, and the text pages walk through them so that each page adds
// glyphs to the fonts the job has downloaded, past 255 of a face.
const std::u16string& repertoire() {
    static const std::u16string all = [] {
        std::u16string r;
        for (char16_t c = 0x21; c <= 0x7e; ++c) r += c;
        for (char16_t c = 0xa1; c <= 0x17f; ++c) if (c != 0xad) r += c;
        for (char16_t c = 0x391; c <= 0x3c9; ++c) if (c != 0x3a2 && (c <= 0x3a9 || c >= 0x3b1)) r += c;
        for (char16_t c = 0x410; c <= 0x44f; ++c) r += c;
        return r;
    }();
    return all;
}

constexpr const char* kKindNames[] = {"vectors", "hatches", "images", "gradients", "text"};
constexpr int kKinds = static_cast<int>(std::size(kKindNames));

constexpr const char* kSentences[] = {
    "The quick brown fox jumps over the lazy dog", "Pack my box with five dozen liquor jugs",
    "Sphinx of black quartz, judge my vow",        "How vexingly quick daft zebras jump",
    "Jackdaws love my big sphinx of quartz",       "The five boxing wizards jump quickly",
    "Bright vixens jump; dozy fowl quack",         "Waltz, bad nymph, for quick jigs vex",
};

// A text page: the faces from 6 to 36 points, runs of the repertoire, 72
// and 100 points, and lines turned by 0, 30, 90 and 180 degrees.
void addTextPage(std::vector<TextLine>& lines, int page) {
    const int t = page / kKinds;
    int y = 90;
    int i = 0;
    for (int pt : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36}) {
        y += points(pt) * 13 / 10 + 4;
        const std::string sentence = std::string(kSentences[(t + i) % std::size(kSentences)]) + ", " + std::to_string(pt) + " pt";
        const size_t fits = static_cast<size_t>(1300 / points(pt));  // about 7 inches of it
        lines.push_back(textLine(t + i, pt, 0, {60, y}, hue(page + i), ascii(sentence.substr(0, fits))));
        ++i;
    }
    const std::u16string& all = repertoire();
    constexpr size_t kRun = 48;
    for (int k = 0; k < 4; ++k) {
        const size_t from = (static_cast<size_t>(t) * 61 + k * kRun) % all.size();
        std::u16string run = (all + all).substr(from, kRun);
        lines.push_back(textLine(t * 3 + k, 13, 0, {60, 640 + k * 26}, hue(page + k + 2), std::move(run)));
    }
    const char16_t big[] = {u'A', static_cast<char16_t>(u'a' + t % 26), static_cast<char16_t>(u'Z' - t % 26), 0};
    lines.push_back(textLine(t + 5, 72, 0, {60, 830}, hue(page + 3), std::u16string(big) + u"g"));
    lines.push_back(textLine(t + 9, 100, 0, {60, 1000}, hue(page + 4), std::u16string(u"Wy") + big[1]));
    struct Turn {
        int tenths;
        POINT at;
    };
    int k = 0;
    for (const Turn& turn : {Turn{0, {560, 1010}}, Turn{300, {400, 960}}, Turn{900, {790, 1030}}, Turn{1800, {740, 790}}}) {
        const std::string text = std::to_string(turn.tenths / 10) + " deg, page " + std::to_string(page + 1);
        lines.push_back(textLine(t + k, 12 + 4 * k, turn.tenths, turn.at, hue(page + k), ascii(text)));
        ++k;
    }
}

// Page `page` of the document: the page kinds in turn, moved and recoloured
// by the page's number, each under a caption saying which it is.
Page pageContent(int page) {
    Page out;
    std::vector<Scene>& s = out.scenes;
    const int d = (page * 7) % 40;
    const std::string caption = "Page " + std::to_string(page + 1) + ": " + kKindNames[page % kKinds];
    out.lines.push_back(textLine(page, 10, 0, {60, 60}, hue(page + 5), ascii(caption)));
    switch (page % kKinds) {
        case 0:  // vectors
            for (int i = 0; i < 12; ++i) {
                const int x = 100 + (i % 4) * 180 + d, y = 120 + (i / 4) * 200;
                s.push_back({Kind::Polygon, star(x + 70, y + 70, 70), hue(i + page), 0, 3, 0});
                s.push_back({Kind::Ellipse, {{x, y + 150}, {x + 140, y + 190}}, hue(i + page + 1), 0, 2, 0});
            }
            for (int i = 0; i < 8; ++i) {
                std::vector<POINT> zigzag;
                for (int k = 0; k < 12; ++k) zigzag.push_back({100 + k * 60, 760 + i * 35 + (k % 2) * 25 + d});
                s.push_back({Kind::Polyline, zigzag, hue(i + page), 0, 1 + 2 * i, 0});
            }
            break;
        case 1:  // hatches
            for (int i = 0; i < 12; ++i) {
                const int x = 100 + (i % 3) * 240, y = 100 + (i / 3) * 240 + d;
                s.push_back({Kind::HatchedRectangle, {{x, y}, {x + 200, y + 200}}, hue(i + page), 0, 1, i % 6});
            }
            break;
        case 2:  // images
            for (int i = 0; i < 4; ++i) {
                const int x = 100 + (i % 2) * 350 + d, y = 100 + (i / 2) * 350;
                s.push_back({Kind::Image, {{x, y}, {x + 300, y + 300}}, static_cast<COLORREF>((i + page) % 4), 0, 0, 0});
            }
            break;
        case 3:  // gradients
            s.push_back({Kind::HorizontalGradient, {{100, 100 + d}, {750, 300 + d}}, hue(page), hue(page + 1), 0, 0});
            s.push_back({Kind::VerticalGradient, {{100, 350}, {750, 550}}, hue(page + 2), hue(page + 3), 0, 0});
            s.push_back({Kind::Triangle, {{100, 600}, {750, 650 + d}, {300, 1000}}, hue(page + 4), hue(page + 5), 0, 0});
            break;
        default: addTextPage(out.lines, page); break;
    }
    return out;
}

// ---- GDI on the package's printer DC.

void gdiScene(HDC dc, const Scene& s) {
    LOGBRUSH solid{BS_SOLID, s.colour, 0};
    HPEN pen = s.penWidth ? ExtCreatePen(PS_GEOMETRIC | PS_JOIN_ROUND, s.penWidth, &solid, 0, nullptr)
                          : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HBRUSH brush = s.kind == Kind::HatchedRectangle ? CreateHatchBrush(s.hatch, s.colour) : CreateSolidBrush(s.colour);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    const POINT* p = s.points.data();
    switch (s.kind) {
        case Kind::Polygon: Polygon(dc, p, static_cast<int>(s.points.size())); break;
        case Kind::Polyline: Polyline(dc, p, static_cast<int>(s.points.size())); break;
        case Kind::Ellipse: Ellipse(dc, p[0].x, p[0].y, p[1].x, p[1].y); break;
        case Kind::HatchedRectangle: Rectangle(dc, p[0].x, p[0].y, p[1].x, p[1].y); break;
        case Kind::Image: {
            BITMAPINFOHEADER h{static_cast<DWORD>(sizeof h), kImageSide, -kImageSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            StretchDIBits(dc, p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y, 0, 0, kImageSide, kImageSide,
                          pictures()[s.colour].pixels.data(), reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, SRCCOPY);
            break;
        }
        default: {
            auto vertex = [](POINT at, COLORREF c) {
                return TRIVERTEX{at.x, at.y, static_cast<COLOR16>(red(c) << 8), static_cast<COLOR16>(green(c) << 8),
                                 static_cast<COLOR16>(blue(c) << 8), 0};
            };
            if (s.kind == Kind::Triangle) {
                TRIVERTEX v[3] = {vertex(p[0], s.colour), vertex(p[1], s.second), vertex(p[2], s.colour)};
                GRADIENT_TRIANGLE t{0, 1, 2};
                GradientFill(dc, v, 3, &t, 1, GRADIENT_FILL_TRIANGLE);
            } else {
                TRIVERTEX v[2] = {vertex(p[0], s.colour), vertex(p[1], s.second)};
                GRADIENT_RECT r{0, 1};
                GradientFill(dc, v, 2, &r, 1, s.kind == Kind::HorizontalGradient ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
            }
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    if (s.penWidth) DeleteObject(pen);
}

HFONT gdiFont(const FaceStyle& f, int height, int escapement) { return dorvax::sampleFont(f.name, height, f.weight, f.italic, escapement); }

void gdiText(HDC dc, const TextLine& l) {
    HFONT font = gdiFont(kFaces[l.face], l.height, l.escapement);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, l.colour);
    ExtTextOutW(dc, l.at.x, l.at.y, 0, nullptr, l.text.data(), static_cast<UINT>(l.text.size()), nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
}

std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GdiJob {
    double seconds = 0;
    std::string job;  // the job file's bytes, when kept
    size_t postScriptBytes() const {
        const size_t start = job.find("%!PS-Adobe-3.0"), end = job.rfind("%%EOF");
        return start == std::string::npos || end == std::string::npos ? 0 : end + 6 - start;
    }
};

// From CreateDC to DeleteDC: the job through the spooler into its file,
// read back after the timing unless the caller only wants it printed (a
// job read into memory would count in the printer's peak size).
GdiJob printWithGdi(const std::vector<int>& pages, std::vector<BYTE>& devmode, bool keepJob = true) {
    GdiJob out;
    const auto start = Clock::now();
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, e2e::asDevmode(devmode));
    if (!dc) return out;
    DOCINFOW doc{sizeof(DOCINFOW), u"Benchmark document", kOutput, nullptr, 0};
    StartDocW(dc, &doc);
    for (int page : pages) {
        StartPage(dc);
        SaveDC(dc);
        dorvax::hundredthsOfAnInch(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE);
        const Page content = pageContent(page);
        for (const Scene& s : content.scenes) gdiScene(dc, s);
        for (const TextLine& l : content.lines) gdiText(dc, l);
        RestoreDC(dc, -1);
        EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (keepJob) out.job = readHostFile(*dx::hostPath(kOutput));
    return out;
}

// ---- cairo's PostScript surface, in points.

constexpr double kPoint = 0.72;  // points a hundredth of an inch
constexpr double kMarginX = 18, kMarginY = 12;  // the printer's printable corner, in points

// Every colour cairo is given is the grey the package prints it in.
void cairoColour(cairo_t* cr, COLORREF colour) {
    const COLORREF c = grey(colour);
    cairo_set_source_rgb(cr, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0);
}

void path(cairo_t* cr, const std::vector<POINT>& points, bool close) {
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    if (close) cairo_close_path(cr);
}

void outline(cairo_t* cr, const Scene& s) {
    if (!s.penWidth) return;
    cairo_set_line_width(cr, s.penWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairoColour(cr, s.colour);
    cairo_stroke(cr);
}

// A hatch as a repeating pattern a fifteenth of an inch square.
cairo_pattern_t* hatchPattern(int style, COLORREF c) {
    constexpr int kTile = 16;  // pixels of the tile's own surface
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTile, kTile);
    cairo_t* t = cairo_create(tile);
    cairo_set_source_rgb(t, 1, 1, 1);
    cairo_paint(t);
    cairoColour(t, c);
    cairo_set_line_width(t, 1.5);
    const bool horizontal = style == HS_HORIZONTAL || style == HS_CROSS, vertical = style == HS_VERTICAL || style == HS_CROSS;
    const bool forward = style == HS_FDIAGONAL || style == HS_DIAGCROSS, backward = style == HS_BDIAGONAL || style == HS_DIAGCROSS;
    if (horizontal) cairo_move_to(t, 0, kTile / 2), cairo_line_to(t, kTile, kTile / 2);
    if (vertical) cairo_move_to(t, kTile / 2, 0), cairo_line_to(t, kTile / 2, kTile);
    if (forward) cairo_move_to(t, 0, 0), cairo_line_to(t, kTile, kTile);
    if (backward) cairo_move_to(t, kTile, 0), cairo_line_to(t, 0, kTile);
    cairo_stroke(t);
    cairo_destroy(t);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, kTile / (100.0 / 15), kTile / (100.0 / 15));
    cairo_pattern_set_matrix(p, &m);
    return p;
}

void cairoImage(cairo_t* cr, const Scene& s) {
    const std::vector<uint32_t>& picture = greyPictures()[s.colour];
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kImageSide, kImageSide);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < kImageSide; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &picture[static_cast<size_t>(y) * kImageSide], 4 * kImageSide);
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_translate(cr, s.points[0].x, s.points[0].y);
    cairo_scale(cr, static_cast<double>(s.points[1].x - s.points[0].x) / kImageSide,
                static_cast<double>(s.points[1].y - s.points[0].y) / kImageSide);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

void addStop(cairo_pattern_t* p, double at, COLORREF colour) {
    const COLORREF c = grey(colour);
    cairo_pattern_add_color_stop_rgb(p, at, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0);
}

void cairoScene(cairo_t* cr, const Scene& s) {
    const std::vector<POINT>& p = s.points;
    switch (s.kind) {
        case Kind::Polygon:
        case Kind::Polyline: {
            path(cr, p, s.kind == Kind::Polygon);
            if (s.kind == Kind::Polygon) {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairoColour(cr, s.colour);
                cairo_fill_preserve(cr);
            }
            outline(cr, s);
            break;
        }
        case Kind::Ellipse: {
            cairo_save(cr);
            cairo_translate(cr, (p[0].x + p[1].x) / 2.0, (p[0].y + p[1].y) / 2.0);
            cairo_scale(cr, (p[1].x - p[0].x) / 2.0, (p[1].y - p[0].y) / 2.0);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairoColour(cr, s.colour);
            cairo_fill_preserve(cr);
            outline(cr, s);
            break;
        }
        case Kind::HatchedRectangle: {
            cairo_rectangle(cr, p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y);
            cairo_pattern_t* hatch = hatchPattern(s.hatch, s.colour);
            cairo_set_source(cr, hatch);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(hatch);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            break;
        }
        case Kind::Image: cairoImage(cr, s); break;
        case Kind::Triangle: {
            cairo_pattern_t* mesh = cairo_pattern_create_mesh();
            cairo_mesh_pattern_begin_patch(mesh);
            cairo_mesh_pattern_move_to(mesh, p[0].x, p[0].y);
            cairo_mesh_pattern_line_to(mesh, p[1].x, p[1].y);
            cairo_mesh_pattern_line_to(mesh, p[2].x, p[2].y);
            const COLORREF corners[3] = {grey(s.colour), grey(s.second), grey(s.colour)};
            for (unsigned i = 0; i < 3; ++i)
                cairo_mesh_pattern_set_corner_color_rgb(mesh, i, red(corners[i]) / 255.0, green(corners[i]) / 255.0,
                                                        blue(corners[i]) / 255.0);
            cairo_mesh_pattern_end_patch(mesh);
            cairo_set_source(cr, mesh);
            path(cr, p, true);
            cairo_fill(cr);
            cairo_pattern_destroy(mesh);
            break;
        }
        default: {
            const bool across = s.kind == Kind::HorizontalGradient;
            cairo_pattern_t* linear = cairo_pattern_create_linear(p[0].x, p[0].y, across ? p[1].x : p[0].x, across ? p[0].y : p[1].y);
            addStop(linear, 0, s.colour);
            addStop(linear, 1, s.second);
            cairo_rectangle(cr, p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y);
            cairo_set_source(cr, linear);
            cairo_fill(cr);
            cairo_pattern_destroy(linear);
        }
    }
}

// ---- The faces' files: the file the font engine realises each face from,
// opened by FreeType for cairo. A face the engine does not have from a file
// of its own stops the benchmark: nothing is set in a substitute.

std::vector<cairo_font_face_t*> g_cairoFaces;  // by kFaces index, for the process's life

std::u16string otmString(const std::vector<BYTE>& metrics, ULONG_PTR offset) {
    std::u16string out;
    for (size_t at = offset; at + 1 < metrics.size(); at += 2) {
        char16_t c;
        std::memcpy(&c, &metrics[at], sizeof c);
        if (!c) break;
        out += c;
    }
    return out;
}

struct RealisedFace {
    std::string family, style;
};

// What the engine matched a face to, or an error.
std::optional<RealisedFace> realise(HDC dc, const FaceStyle& f, std::string& error) {
    HFONT font = gdiFont(f, 100, 0);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<BYTE> metrics(GetOutlineTextMetricsW(dc, 0, nullptr));
    OUTLINETEXTMETRICW otm{};
    const bool outline = metrics.size() >= sizeof otm &&
                         GetOutlineTextMetricsW(dc, static_cast<UINT>(metrics.size()),
                                                reinterpret_cast<LPOUTLINETEXTMETRICW>(metrics.data())) != 0;
    SelectObject(dc, old);
    DeleteObject(font);
    if (!outline) {
        error = "the font engine has no TrueType face for it";
        return std::nullopt;
    }
    std::memcpy(&otm, metrics.data(), sizeof otm);
    RealisedFace out{dx::utf16ToUtf8(otmString(metrics, otm.otmpFamilyName)), dx::utf16ToUtf8(otmString(metrics, otm.otmpStyleName))};
    if (out.family != dx::utf16ToUtf8(f.name)) {
        error = "the font engine set it in \"" + out.family + "\" instead";
        return std::nullopt;
    }
    return out;
}

bool styleMatches(FT_Face face, const FaceStyle& f, const RealisedFace& realised) {
    const bool bold = face->style_flags & FT_STYLE_FLAG_BOLD, italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
    return face->family_name && face->style_name && realised.family == face->family_name &&
           realised.style == face->style_name && bold == (f.weight >= FW_BOLD) && italic == f.italic;
}

// The files of kFaces, in its order, once openFaces found them.
std::vector<std::string> g_faceFiles;

// cairo's faces from the files a parent found (a cairo child loads no driver).
bool openFaceFiles(const std::string& list) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('|', at), list.size());
        FT_Face face = nullptr;
        if (FT_New_Face(library, list.substr(at, end - at).c_str(), 0, &face) != 0) return false;
        g_cairoFaces.push_back(cairo_ft_font_face_create_for_ft_face(face, 0));
        at = end + 1;
    }
    return g_cairoFaces.size() == std::size(kFaces);
}

// Each face's file among the engine's own and its cairo face, or false
// with the faces that have none written to stderr.
bool openFaces() {
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "print_document_bench: FreeType does not start\n");
        return false;
    }
    std::vector<BYTE> devmode = e2e::printerDevmode(kPrinter, {});
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, e2e::asDevmode(devmode));
    if (!dc) {
        std::fprintf(stderr, "print_document_bench: no printer DC for the font engine\n");
        return false;
    }
    bool all = true;
    for (const FaceStyle& f : kFaces) {
        const std::string name = dx::utf16ToUtf8(f.name) + (f.weight >= FW_BOLD ? " bold" : "") + (f.italic ? " italic" : "");
        std::string error = "no file of the font engine's has this face";
        FT_Face found = nullptr;
        if (const auto realised = realise(dc, f, error)) {
            for (const std::string& file : dx::gdi::systemFontFiles()) {
                FT_Face face = nullptr;
                if (FT_New_Face(library, file.c_str(), 0, &face) != 0) continue;
                if (styleMatches(face, f, *realised)) {
                    found = face;
                    g_faceFiles.push_back(file);
                    break;
                }
                FT_Done_Face(face);
            }
        }
        if (!found) {
            std::fprintf(stderr, "print_document_bench: font %s: %s (are fonts-dejavu-core and fonts-liberation2 installed?)\n",
                         name.c_str(), error.c_str());
            all = false;
            continue;
        }
        g_cairoFaces.push_back(cairo_ft_font_face_create_for_ft_face(found, 0));
    }
    DeleteDC(dc);
    return all;
}

void cairoText(cairo_t* cr, const TextLine& l) {
    cairo_save(cr);
    cairo_set_font_face(cr, g_cairoFaces[static_cast<size_t>(l.face)]);
    cairo_set_font_size(cr, l.height);
    cairoColour(cr, l.colour);
    cairo_translate(cr, l.at.x, l.at.y);
    cairo_rotate(cr, -l.escapement * M_PI / 1800);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, l.utf8.c_str());
    cairo_restore(cr);
}

// cairo's sink: a file beside the package's job, its bytes counted.
struct CairoSink {
    FILE* file = nullptr;
    size_t bytes = 0;
};

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<CairoSink*>(closure);
    sink->bytes += length;
    return std::fwrite(data, 1, length, sink->file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

struct CairoJob {
    double seconds = 0;
    size_t bytes = 0;
};

std::string cairoOutputPath();

// From the surface's creation to its finish and the file's sync.
CairoJob printWithCairo(const std::vector<int>& pages, cairo_ps_level_t level) {
    CairoJob out;
    const auto start = Clock::now();
    CairoSink sink{std::fopen(cairoOutputPath().c_str(), "wb")};
    if (!sink.file) return out;
    cairo_surface_t* surface = cairo_ps_surface_create_for_stream(writeBytes, &sink, 612, 792);
    cairo_ps_surface_restrict_to_level(surface, level);
    cairo_t* cr = cairo_create(surface);
    for (int page : pages) {
        cairo_save(cr);
        cairo_translate(cr, kMarginX, kMarginY);
        cairo_scale(cr, kPoint, kPoint);
        const Page content = pageContent(page);
        for (const Scene& s : content.scenes) cairoScene(cr, s);
        for (const TextLine& l : content.lines) cairoText(cr, l);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::fflush(sink.file);
    fsync(fileno(sink.file));
    std::fclose(sink.file);
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    out.bytes = sink.bytes;
    return out;
}

// ---- The machine root, installed before any timing.

std::string g_root;

bool installRoot() {
    char dir[] = "/tmp/dorvax-bench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    g_root = dir;
    const std::string command = std::string(DORVAX_PROGRAM) + " install --root '" + g_root + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return false;
    dx::setMachineRoot(g_root);
    return true;
}

std::string cairoOutputPath() { return g_root + "/c/output/cairo.ps"; }

std::vector<BYTE> devmodeWith(const std::vector<e2e::PrivateSetting>& sets) { return e2e::printerDevmode(kPrinter, sets); }

// ---- The documents: the whole, and the pages of one kind alone (those
// the whole document has of it, kKinds pages apart).

constexpr int kWhole = -1;

std::vector<int> documentPages(int kind, int pages = kPages) {
    std::vector<int> out;
    for (int page = 0; page < pages; ++page)
        if (kind == kWhole || page % kKinds == kind) out.push_back(page);
    return out;
}

std::string documentName(int kind) { return kind == kWhole ? "whole" : kKindNames[kind]; }

// The two setups: cairo restricted to a level, and the package's job
// against it: at Level 2 the default job, at Level 3 like for like (page
// text uncompressed, images lossless, and the job asked for in grey, as
// cairo is given the page).
struct Configuration {
    const char* name;
    cairo_ps_level_t level;
    std::vector<e2e::PrivateSetting> package;
    bool monochrome = false;
};

const std::vector<Configuration>& configurations() {
    static const std::vector<Configuration> all = {
        {"level2", CAIRO_PS_LEVEL_2, {}},
        {"level3", CAIRO_PS_LEVEL_3,
         {{ds::devmodeField("fLZW").offset, 0}, {ds::devmodeField("iJPEGCompression").offset, 0},
          {ds::devmodeField("iBitmapCompression").offset, 0}},
         true},
    };
    return all;
}

// The package's DEVMODE of a setup.
std::vector<BYTE> devmodeOf(const Configuration& c) {
    std::vector<BYTE> devmode = devmodeWith(c.package);
    if (c.monochrome && !devmode.empty()) {
        e2e::asDevmode(devmode)->dmColor = DMCOLOR_MONOCHROME;
        e2e::asDevmode(devmode)->dmFields |= DM_COLOR;
    }
    return devmode;
}

const Configuration* configurationNamed(const std::string& name) {
    for (const Configuration& c : configurations())
        if (name == c.name) return &c;
    return nullptr;
}

// The median of some figures, with their least and greatest.
struct Spread {
    double median = 0, least = 0, most = 0;
};

Spread spreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void setSpread(benchmark::State& state, const std::string& name, const Spread& s) {
    state.counters[name] = s.median;
    state.counters[name + "_min"] = s.least;
    state.counters[name + "_max"] = s.most;
}

// Paired runs, in seconds: each side's times (kept in ms) and their ratio,
// pair by pair.
struct Pairs {
    std::vector<double> first, second, ratio;
    void add(double a, double b) {
        first.push_back(a * 1e3);
        second.push_back(b * 1e3);
        ratio.push_back(a / b);
    }
    void report(benchmark::State& state, const std::string& a, const std::string& b, const std::string& over) const {
        setSpread(state, a, spreadOf(first));
        setSpread(state, b, spreadOf(second));
        setSpread(state, over, spreadOf(ratio));
    }
};

// One document in one configuration: g_pairs pairs of runs, the package's
// and cairo's in turn, the ratio taken pair by pair.
// A program run as a child with `args`: the wall time from its start to
// its end, in seconds, and what it wrote; a negative time when it failed.
double runProgram(const char* program, std::vector<std::string> args, std::string* answer = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (answer) *answer = out;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// This program run again as a child with `args` (each "--child-...=V").
double runSelf(const std::vector<std::string>& args, std::string* answer = nullptr) {
    std::vector<std::string> all{"print_document_bench", "--child-root=" + g_root};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/proc/self/exe", all, answer);
}

std::string weightsArgument() {
    return "--child-weights=" + std::to_string(g_weights.red) + "," + std::to_string(g_weights.green) + "," +
           std::to_string(g_weights.blue);
}

std::string facesArgument() {
    std::string list;
    for (const std::string& f : g_faceFiles) list += (list.empty() ? "" : "|") + f;
    return "--child-faces=" + list;
}

// The pages of a kind printed by a process of their own, the package's or cairo's.
double jobProcess(const char* who, const Configuration& c, int kind) {
    return runSelf({std::string("--child-job=") + who, std::string("--child-config=") + c.name,
                    "--child-kind=" + std::to_string(kind), weightsArgument(), facesArgument()});
}

void BM_AgainstCairo(benchmark::State& state, const Configuration& c, int kind) {
    std::vector<BYTE> devmode = devmodeOf(c);
    const std::vector<int> pages = documentPages(kind);
    Pairs inProcess, processes;
    size_t packageBytes = 0, cairoBytes = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const GdiJob g = printWithGdi(pages, devmode);
            const CairoJob k = printWithCairo(pages, c.level);
            if (g.seconds <= 0 || g.postScriptBytes() == 0) {
                state.SkipWithError("the package printed no job");
                return;
            }
            inProcess.add(g.seconds, k.seconds);
            packageBytes = g.postScriptBytes();
            cairoBytes = k.bytes;
        }
        // The same as whole processes, in turn.
        for (int pair = 0; pair < g_pairs; ++pair) {
            const double p = jobProcess("package", c, kind), k = jobProcess("cairo", c, kind);
            if (p <= 0 || k <= 0) {
                state.SkipWithError("a job process failed");
                return;
            }
            processes.add(p, k);
        }
    }
    inProcess.report(state, "package_ms", "cairo_ms", "time_ratio");
    processes.report(state, "package_process_ms", "cairo_process_ms", "process_ratio");
    state.counters["package_bytes"] = static_cast<double>(packageBytes);
    state.counters["cairo_bytes"] = static_cast<double>(cairoBytes);
    state.counters["size_ratio"] = static_cast<double>(packageBytes) / static_cast<double>(cairoBytes);
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["pairs"] = g_pairs;
    state.SetLabel(std::string(c.name) + ", " + documentName(kind) + ", " + std::to_string(pages.size()) + " pages");
}

// ASCII85 text from `at` up to its "~>" decoded; `at` is left after it.
// False on a character that is none of its.
bool ascii85(const std::string& text, size_t& at, std::string& out) {
    uint32_t group = 0;
    int count = 0;
    for (; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '~') {
            at += 2;
            if (count > 1) {
                for (int i = count; i < 5; ++i) group = group * 85 + 84;
                for (int i = 0; i < count - 1; ++i) out += static_cast<char>(group >> (24 - 8 * i));
            }
            return true;
        }
        if (std::isspace(c)) continue;
        if (c == 'z' && count == 0) {
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') return false;
        group = group * 85 + (c - '!');
        if (++count == 5) {
            for (int i = 0; i < 4; ++i) out += static_cast<char>(group >> (24 - 8 * i));
            group = 0, count = 0;
        }
    }
    return false;
}

// One zlib stream from the start of `data` inflated into `out`; false
// unless it ends whole. `used` is how many bytes it took.
bool inflateStream(const char* data, size_t size, std::string& out, size_t& used) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    char buffer[1 << 16];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    used = z.total_in;
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

// The zlib streams each "/FlateDecode filter cvx exec" line of a job
// starts (under ASCII85 where the line decodes that first), inflated: the
// very bytes the job deflated, stream by stream; empty when one is not whole.
std::vector<std::string> deflatedContent(const std::string& job) {
    static constexpr char kStart[] = "/FlateDecode filter cvx exec\n";
    static constexpr char kAscii85[] = "/ASCII85Decode filter /FlateDecode";
    std::vector<std::string> out;
    for (size_t at = job.find(kStart); at != std::string::npos; at = job.find(kStart, at)) {
        const size_t line = job.rfind('\n', at);
        const bool encoded = job.find(kAscii85, line == std::string::npos ? 0 : line) < at + 1;
        at += sizeof kStart - 1;
        std::string zlibBytes;
        if (encoded && !ascii85(job, at, zlibBytes)) return {};
        const char* data = encoded ? zlibBytes.data() : job.data() + at;
        const size_t size = encoded ? zlibBytes.size() : job.size() - at;
        size_t used = 0;
        if (!inflateStream(data, size, out.emplace_back(), used)) return {};
        if (!encoded) at += used;
    }
    return out;
}

// Seconds zlib takes to deflate each stream at `level`, as the job's own
// Flate stage does (one stream each, finished at its end); the bytes made.
double deflateStreams(const std::vector<std::string>& streams, int level, size_t& made) {
    made = 0;
    std::vector<Bytef> out;
    const auto start = Clock::now();
    for (const std::string& in : streams) {
        out.resize(compressBound(static_cast<uLong>(in.size())));
        uLongf length = static_cast<uLongf>(out.size());
        compress2(out.data(), &length, reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()), level);
        made += length;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The generation of the default job against zlib deflating, at the job's
// Flate level, the bytes that job deflates; in pairs as above.
void BM_CompressionFloor(benchmark::State& state) {
    std::vector<BYTE> devmode = devmodeWith({});
    LONG level = 0;
    std::memcpy(&level, devmode.data() + ds::devmodeField("iFlateCompressionLevel").offset, sizeof level);
    const int zlibLevel = level >= 1 && level <= 9 ? static_cast<int>(level) : Z_DEFAULT_COMPRESSION;
    const std::vector<int> pages = documentPages(kWhole);
    Pairs pairs;
    size_t content = 0, deflated = 0, streams = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const GdiJob job = printWithGdi(pages, devmode);
            const std::vector<std::string> bytes = deflatedContent(job.job);
            if (bytes.empty()) {
                state.SkipWithError("the default job holds no Flate streams");
                return;
            }
            const double zlib = deflateStreams(bytes, zlibLevel, deflated);
            pairs.add(job.seconds, zlib);
            content = 0;
            for (const std::string& b : bytes) content += b.size();
            streams = bytes.size();
        }
    }
    pairs.report(state, "generation_ms", "zlib_ms", "over_floor");
    state.counters["content_bytes"] = static_cast<double>(content);
    state.counters["deflated_bytes"] = static_cast<double>(deflated);
    state.counters["streams"] = static_cast<double>(streams);
    state.counters["flate_level"] = level;
}
BENCHMARK(BM_CompressionFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole document with the model's first stored watermark (transparent,
// on every page) against the same document without one: one run of each,
// in turn, the ratio from that one pair. The model's watermarks are seeded
// once before, as `dorvax print --set wmItem=1` seeds them; a job that does
// not grow by the watermark reports an error rather than a ratio.
bool seedWatermarks() {
    const std::string command = std::string(DORVAX_PROGRAM) + " --root '" + g_root + "' print --output '" + g_root +
                                "/seed.prn' --set wmItem=1 > /dev/null";
    return std::system(command.c_str()) == 0;
}

// The printer's DEVMODE as the printing preferences give it, the module's
// block behind its private part, with watermark `item` (transparent) or none.
std::vector<BYTE> preferencesDevmode(LONG item) {
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> devmode(static_cast<size_t>(std::max<LONG>(size, 0)));
    const LONG answer = size > 0 ? DocumentPropertiesW(nullptr, printer, name.data(), e2e::asDevmode(devmode), nullptr,
                                                       DM_OUT_BUFFER)
                                 : -1;
    ClosePrinter(printer);
    constexpr DWORD kBlock = ds::kPrivateDevmodeSize;
    if (answer < 0 || devmode.size() < kBlock + sizeof(wm::WatermarkBlock)) return {};
    const std::pair<DWORD, LONG> words[] = {{wm::kBlockSelected, item}, {wm::kBlockTransparent, 1}};
    for (const auto& [at, value] : words) std::memcpy(devmode.data() + kBlock + at, &value, sizeof value);
    return devmode;
}

void BM_WatermarkAgainstNone(benchmark::State& state) {
    if (!seedWatermarks()) {
        state.SkipWithError("the model's watermarks could not be seeded");
        return;
    }
    std::vector<BYTE> plain = preferencesDevmode(0), marked = preferencesDevmode(1);
    if (plain.empty() || marked.empty()) {
        state.SkipWithError("the printer's DEVMODE holds no watermark block");
        return;
    }
    const std::vector<int> pages = documentPages(kWhole);
    GdiJob without, with;
    for (auto _ : state) {
        without = printWithGdi(pages, plain);
        with = printWithGdi(pages, marked);
    }
    if (without.seconds <= 0 || with.seconds <= 0 || with.postScriptBytes() <= without.postScriptBytes()) {
        state.SkipWithError("the watermarked job was not printed, or holds no more than the plain one");
        return;
    }
    state.counters["plain_ms"] = without.seconds * 1e3;
    state.counters["watermark_ms"] = with.seconds * 1e3;
    state.counters["watermark_over_plain"] = with.seconds / without.seconds;
    state.counters["plain_bytes"] = static_cast<double>(without.postScriptBytes());
    state.counters["watermark_bytes"] = static_cast<double>(with.postScriptBytes());
    state.SetLabel(std::to_string(pages.size()) + " pages, watermark 1 transparent against none");
}
BENCHMARK(BM_WatermarkAgainstNone)->Unit(benchmark::kMillisecond)->Iterations(1);

// The grey weights from the default job printed without page compression,
// whose text says them; false when it says none.
bool readGreyWeights() {
    std::vector<BYTE> devmode = devmodeWith({{ds::devmodeField("fLZW").offset, 0}});
    const GdiJob job = printWithGdi(documentPages(kWhole, 1), devmode);
    bool found = false;
    for (size_t at = job.job.find("/r2G "); at != std::string::npos; at = job.job.find("/r2G ", at + 1)) {
        GreyWeights w;
        if (std::sscanf(job.job.c_str() + at, "/r2G %u def /g2G %u def /b2G %u def", &w.red, &w.green, &w.blue) == 3) {
            g_weights = w;  // the last the job sets holds
            found = true;
        }
    }
    if (!found) std::fprintf(stderr, "print_document_bench: the package's job sets no grey weights\n");
    greyPictures();
    return found;
}

void registerComparisons() {
    for (const Configuration& c : configurations()) {
        for (int kind = kWhole; kind < kKinds; ++kind) {
            const std::string name = std::string("BM_AgainstCairo/") + c.name + "/" + documentName(kind);
            benchmark::RegisterBenchmark(name.c_str(), [&c, kind](benchmark::State& state) { BM_AgainstCairo(state, c, kind); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
}

// A one-page job of the default setup as a whole process (the platform,
// the registry, the font table and the driver loaded, the page printed,
// all unloaded) against a process that does nothing, in pairs; and the
// registry statements the job stepped.
void BM_OnePageJob(benchmark::State& state) {
    Pairs pairs;
    double steps = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            std::string answer;
            const double j = runSelf({"--child-job=package", "--child-config=level2", "--child-kind=-1", "--child-count=1"}, &answer);
            const double t = runSelf({"--child-nothing"});
            if (j <= 0 || t <= 0) {
                state.SkipWithError("the one-page job failed");
                return;
            }
            pairs.add(j, t);
            steps = std::atof(answer.c_str());
        }
    }
    pairs.report(state, "job_ms", "trivial_ms", "over_trivial");
    state.counters["registry_steps"] = steps;
}
BENCHMARK(BM_OnePageJob)->Unit(benchmark::kMillisecond)->Iterations(1);

// `dorvax print` of the sample document (eight pages) against `dorvax
// printers` on the same root, the program's own start-up, in pairs.
void BM_DorvaxPrint(benchmark::State& state) {
    Pairs pairs;
    const std::string output = g_root + "/c/output/sample.prn";
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const double p = runProgram(DORVAX_PROGRAM, {"dorvax", "--root", g_root, "print", "--output", output});
            const double q = runProgram(DORVAX_PROGRAM, {"dorvax", "--root", g_root, "printers"});
            if (p <= 0 || q <= 0) {
                state.SkipWithError("dorvax print failed");
                return;
            }
            pairs.add(p, q);
        }
    }
    pairs.report(state, "print_ms", "printers_ms", "over_printers");
}
BENCHMARK(BM_DorvaxPrint)->Unit(benchmark::kMillisecond)->Iterations(1);

// The DEVMODE of the journal road: the job recorded for the player, which
// prints it four pages a side after EndDoc in a process of its own.
std::vector<BYTE> journalDevmode() { return devmodeWith({{ds::devmodeField("iJFOption").offset, 1}, {ds::devmodeField("iMultiImage").offset, 2}}); }

// A job through the journal: from CreateDC to the player's end.
GdiJob printThroughJournal(const std::vector<int>& pages, std::vector<BYTE>& devmode, bool keepJob) {
    std::error_code ignored;
    fs::remove(*dx::hostPath(kOutput), ignored);  // the job file the player writes, not an older one
    const auto start = Clock::now();
    GdiJob job = printWithGdi(pages, devmode, false);
    if (job.seconds <= 0 || !dx::waitForStartedProcesses(120000)) return {};
    job.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (keepJob) job.job = readHostFile(*dx::hostPath(kOutput));
    return job;
}

// 10 pages through the journal and its player (four a side) against the
// same printed directly, each as a whole process (the one from its start
// to the player's end), in pairs.
void BM_JournalRoad(benchmark::State& state) {
    Pairs pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const double d = runSelf({"--child-job=package", "--child-config=level2", "--child-kind=-1", "--child-count=10"});
            const double j = runSelf({"--child-journal-pages=10"});
            if (d <= 0 || j <= 0) {
                state.SkipWithError("a job of the journal road failed");
                return;
            }
            pairs.add(j, d);
        }
    }
    pairs.report(state, "journal_ms", "direct_ms", "journal_over_direct");
}
BENCHMARK(BM_JournalRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// A child prints `pages` pages through the journal and answers the player's
// peak resident size (the largest of the children it waited for, kB).
void BM_PlayerPeak(benchmark::State& state) {
    double kb = 0;
    for (auto _ : state) {
        std::string answer;
        if (runSelf({"--child-journal-pages=" + std::to_string(state.range(0))}, &answer) > 0) kb = std::atof(answer.c_str());
    }
    if (kb <= 0) state.SkipWithError("the journal job failed");
    state.counters["peak_kb"] = kb;
    state.SetLabel(std::to_string(state.range(0)) + " pages");
}
BENCHMARK(BM_PlayerPeak)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A child process prints `pages` pages and answers its peak resident size (VmHWM, kB).
double childPeakKb(int pages) {
    std::string answer;
    return runSelf({"--child-pages=" + std::to_string(pages)}, &answer) > 0 ? std::atof(answer.c_str()) : 0;
}

void BM_PeakMemory(benchmark::State& state) {
    double kb = 0;
    for (auto _ : state) kb = childPeakKb(static_cast<int>(state.range(0)));
    state.counters["peak_kb"] = kb;
    state.SetLabel(std::to_string(state.range(0)) + " pages");
}
BENCHMARK(BM_PeakMemory)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// What a child was asked: "--child-NAME=VALUE", or null.
const char* childArgument(int argc, char** argv, const char* name) {
    const std::string prefix = std::string("--child-") + name;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == prefix) return "";
        if (std::strncmp(argv[i], (prefix + "=").c_str(), prefix.size() + 1) == 0) return argv[i] + prefix.size() + 1;
    }
    return nullptr;
}

// A child's job: the pages of a kind (or the first `count` of the
// document) printed by the package or by cairo in one setup.
int childJob(int argc, char** argv, const std::string& who) {
    const Configuration* c = configurationNamed(childArgument(argc, argv, "config") ? childArgument(argc, argv, "config") : "");
    const char* kindArgument = childArgument(argc, argv, "kind");
    const char* count = childArgument(argc, argv, "count");
    if (!c || !kindArgument) return 2;
    const int kind = std::atoi(kindArgument);
    const std::vector<int> pages = count ? documentPages(kWhole, std::atoi(count)) : documentPages(kind);
    if (who == "cairo") {
        const char* weights = childArgument(argc, argv, "weights");
        if (!weights || std::sscanf(weights, "%u,%u,%u", &g_weights.red, &g_weights.green, &g_weights.blue) != 3) return 2;
        const char* faces = childArgument(argc, argv, "faces");
        greyPictures();
        if (!faces || !openFaceFiles(faces)) return 1;
        return printWithCairo(pages, c->level).bytes > 0 ? 0 : 1;
    }
    std::vector<BYTE> devmode = devmodeOf(*c);
    const unsigned long long before = dx::registryStatementSteps();
    const GdiJob job = printWithGdi(pages, devmode, false);
    std::printf("%llu\n", dx::registryStatementSteps() - before);
    return job.seconds > 0 ? 0 : 1;
}

// The child's side of the whole-process figures; -1 when this is not a child.
int runChild(int argc, char** argv) {
    const char* root = childArgument(argc, argv, "root");
    if (!root) return -1;
    if (childArgument(argc, argv, "nothing")) return 0;
    g_root = root;
    dx::setMachineRoot(g_root);
    if (const char* who = childArgument(argc, argv, "job")) return childJob(argc, argv, who);
    if (const char* pages = childArgument(argc, argv, "journal-pages")) {
        std::vector<BYTE> devmode = journalDevmode();
        const GdiJob job = printThroughJournal(documentPages(kWhole, std::atoi(pages)), devmode, false);
        std::error_code error;
        if (fs::file_size(*dx::hostPath(kOutput), error) == 0 || error) return 1;
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        std::printf("%ld\n", children.ru_maxrss);
        return job.seconds > 0 ? 0 : 1;
    }
    const char* pages = childArgument(argc, argv, "pages");
    if (!pages) return 2;
    std::vector<BYTE> devmode = devmodeWith({});
    const GdiJob job = printWithGdi(documentPages(kWhole, std::atoi(pages)), devmode, false);
    std::error_code error;
    if (job.seconds == 0 || fs::file_size(*dx::hostPath(kOutput), error) == 0) return 1;
    std::printf("%ld\n", peakResidentKb());
    return 0;
}

}  // namespace

// --keep-job=FILE: the job file the last run printed is copied to FILE,
// for Ghostscript or for comparing the bytes of two builds' jobs.
std::string keptJobPath(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--keep-job=", 11) == 0) return argv[i] + 11;
    return {};
}

// --pairs=N: the paired runs of each comparison and of the floor, at least 5.
int pairsWanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pairs=", 8) == 0) return std::max(5, std::atoi(argv[i] + 8));
    return 5;
}

int main(int argc, char** argv) {
    if (const int child = runChild(argc, argv); child >= 0) return child;
    const std::string keep = keptJobPath(argc, argv);
    if (!installRoot()) {
        std::fprintf(stderr, "print_document_bench: could not install the package into a machine root\n");
        return 1;
    }
    g_pairs = pairsWanted(argc, argv);
    if (!openFaces() || !readGreyWeights()) {
        std::error_code ignored;
        fs::remove_all(g_root, ignored);
        return 1;
    }
    registerComparisons();
    // The driver kept loaded for the in-process runs, as cairo's library is.
    std::vector<BYTE> devmode = devmodeWith({});
    HDC loaded = CreateICW(u"WINSPOOL", kPrinter, nullptr, e2e::asDevmode(devmode));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (loaded) DeleteDC(loaded);
    std::error_code error;
    if (!keep.empty()) fs::copy_file(*dx::hostPath(kOutput), keep, fs::copy_options::overwrite_existing, error);
    if (error) std::fprintf(stderr, "print_document_bench: the job could not be kept in %s: %s\n", keep.c_str(), error.message().c_str());
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return error ? 1 : 0;
}

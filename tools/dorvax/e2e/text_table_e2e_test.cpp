// One table of text cases printed through the installed package in each
// download format (0: Type 1 from 12 points, Type 3 below; 1: Type 3 up to
// 72 points, Type 42 above; 2: Type 42), rendered by Ghostscript at 300 dpi
// and laid against the face as FreeType draws it: its unhinted outlines at
// the face's own advances (or the call's), turned and condensed as the font
// asks. Each word's ink (a glyph, or glyphs without a blank between them)
// lies where FreeType's does, along the baseline and across it, within the
// two rasterisers' differences; a long line's words do not drift by half a
// printer pixel from its start to its end; each case's ink box lies within
// two pixels. The sample's text page prints in formats 1 and 2 as in the
// default job. TEXT_TABLE_DUMP=1 writes the jobs, each case's two windows
// and every word's offsets into /tmp.
#include "job_checks.h"
#include "package_root.h"
#include "printer_devmode.h"
#include "sample_pages.h"

#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/gdi.h>
#include <win/gdi_text.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kDpi = 300;
constexpr int kPerPixel = 2;  // printer pixels (600 dpi) a rendered pixel
// Rendered pixels: how far a word's centroid and a case's ink box may lie
// from FreeType's, and how far a long line's words may drift from its
// start to its end (half a printer pixel). A word's ink differs by the
// rules of the two rasterisers (bitmaps of thin strokes, Ghostscript's
// TrueType grid fitting): up to a printer pixel or two.
constexpr double kWordTolerance = 1.25;
constexpr double kDriftTolerance = 0.25;
constexpr int kBoxTolerance = 2;
// A word's ink against FreeType's: bitmaps of thin stems come out fuller.
constexpr double kInkTolerance = 0.2;

struct Face {
    const char16_t* name;
    const char* file;
};
constexpr Face kSans{u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr Face kSerif{u"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"};
constexpr Face kMono{u"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
constexpr Face kLiberationSans{u"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
constexpr Face kLiberationSerif{u"Liberation Serif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"};

// U+0378 is no character: every face draws its glyph 0 in its place.
constexpr char16_t kMissing = u'\u0378';

struct TextCase {
    const char* label;
    Face face;
    int page;          // from 1
    int x, y;          // the baseline's start, printer pixels of the printable area
    int em;            // printer pixels (-lfHeight)
    int turn;          // lfEscapement, tenths of a degree
    int width;         // lfWidth (condensed), 0 for the face's own
    int dx;            // lpDx: dx, dx + 9, dx + 18, ... repeating; 0 for none
    std::u16string text;
};

std::u16string repeated(const std::u16string& word, size_t length) {
    std::u16string s;
    while (s.size() < length) s += word;
    s.resize(length);
    return s;
}

// Ems at 600 dpi: 4 points are 33 pixels, 300 points 2500. The turned
// cases come first, so that the glyphs of the lines after them (i, l and
// the blank) reach the outline fonts through a turned font.
std::vector<TextCase> textCases() {
    return {
        {"30 degrees, 14 pt", kSans, 1, 300, 1500, 117, 300, 0, 0, u"Still spilling ill ink 30"},
        {"45 degrees, 9 pt", kSerif, 1, 2700, 1600, 75, 450, 0, 0, u"ill still 45 degrees small"},
        {"90 degrees, 24 pt", kLiberationSerif, 1, 4500, 2700, 200, 900, 0, 0, u"Ninety ill up"},
        {"4 pt", kSans, 1, 300, 1900, 33, 0, 0, 0, u"Hamburgefonstiv at four points"},
        {"8 pt serif", kSerif, 1, 300, 2100, 67, 0, 0, 0, u"Hamburgefonstiv at eight points"},
        {"12 pt Liberation", kLiberationSans, 1, 300, 2400, 100, 0, 0, 0, u"Hamburgefonstiv at twelve points"},
        {"10 pt mono", kMono, 1, 300, 2700, 83, 0, 0, 0, u"Fixed pitch at ten points"},
        {"lpDx, 20 pt", kSans, 1, 300, 3100, 167, 0, 0, 120, u"Spaced out text"},
        {"missing, 18 pt", kLiberationSans, 1, 300, 3500, 150, 0, 0, 0, std::u16string(u"Ab") + kMissing + u"cd" + kMissing + u"e"},
        {"missing, 6 pt", kSans, 1, 2700, 3500, 50, 0, 0, 0, std::u16string(u"Ab") + kMissing + u"cd e"},
        {"300 glyphs, 12 pt condensed", kSans, 1, 200, 3900, 100, 0, 24, 0, repeated(u"ill ", 300)},
        {"10,000 characters, 6 pt", kSans, 1, 200, 4300, 50, 0, 0, 0, repeated(u"Hamburgefonts ", 10000)},
        {"72 pt", kSans, 1, 300, 5300, 600, 0, 0, 0, u"Ag Hg"},
        {"300 pt", kSerif, 2, 300, 3000, 2500, 0, 0, 0, u"Hg"},
        {"100 pt turned 45 degrees", kSans, 2, 600, 5600, 833, 450, 0, 0, u"Ag"},
    };
}

std::vector<INT> advancesOf(const TextCase& c) {
    std::vector<INT> dx;
    for (size_t i = 0; c.dx && i < c.text.size(); ++i) dx.push_back(c.dx + static_cast<INT>(i % 3) * 9);
    return dx;
}

void drawCase(HDC dc, const TextCase& c) {
    HFONT font = CreateFontW(-c.em, c.width, c.turn, c.turn, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             0, 0, DEFAULT_PITCH, reinterpret_cast<LPCWSTR>(c.face.name));
    HGDIOBJ old = SelectObject(dc, font);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    // No background box: a turned line's box would cover its neighbours.
    SetBkMode(dc, TRANSPARENT);
    const std::vector<INT> dx = advancesOf(c);
    EXPECT_TRUE(ExtTextOutW(dc, c.x, c.y, 0, nullptr, reinterpret_cast<LPCWSTR>(c.text.c_str()), static_cast<UINT>(c.text.size()),
                            dx.empty() ? nullptr : dx.data()))
        << c.label;
    SelectObject(dc, old);
    DeleteObject(font);
}

// Darkness from 0 (paper) to 1 over a window of the rendered page.
struct Ink {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<float> v;
    float at(int x, int y) const {
        x -= x0, y -= y0;
        return x < 0 || y < 0 || x >= width || y >= height ? 0.f : v[static_cast<size_t>(y) * width + x];
    }
};

// The case as FreeType draws the face, in rendered pixels of the page,
// within the printable area (clip, in rendered pixels).
class Reference {
public:
    Reference() { FT_Init_FreeType(&library_); }
    ~Reference() { FT_Done_FreeType(library_); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    bool draw(const TextCase& c, int offsetX, int offsetY, const RECT& clip, Ink& out) {
        FT_Face face = nullptr;
        if (FT_New_Face(library_, c.face.file, 0, &face) != 0) return false;
        const double upem = face->units_per_EM;
        const double scale = c.em / static_cast<double>(kPerPixel) / upem;
        double xScale = 1;
        if (c.width) {
            // The em across is lfWidth over the face's average width, as GDI takes it.
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            xScale = os2 && os2->xAvgCharWidth > 0 ? c.width * upem / os2->xAvgCharWidth / c.em : 1;
        }
        const double r = c.turn / 10.0 * std::numbers::pi / 180;
        // Along the baseline and up from it, on a page whose y runs down.
        const double ux = std::cos(r), uy = -std::sin(r), vx = -std::sin(r), vy = -std::cos(r);
        out = Ink{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, {}};
        out.v.assign(static_cast<size_t>(out.width) * out.height, 0.f);
        double penX = (c.x + offsetX) / static_cast<double>(kPerPixel), penY = (c.y + offsetY) / static_cast<double>(kPerPixel);
        const std::vector<INT> dx = advancesOf(c);
        const double reach = c.em * 2.0 / kPerPixel;
        for (size_t i = 0; i < c.text.size(); ++i) {
            const FT_UInt g = FT_Get_Char_Index(face, c.text[i]);
            const bool near = penX > clip.left - reach && penX < clip.right + reach && penY > clip.top - reach &&
                              penY < clip.bottom + reach;
            if (near && FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
                auto map = [&](double fx, double fy, double& px, double& py) {
                    px = penX + fx * scale * xScale * ux + fy * scale * vx;
                    py = penY + fx * scale * xScale * uy + fy * scale * vy;
                };
                paint(face->glyph->outline, map, out);
            }
            FT_Fixed advance = 0;
            FT_Get_Advance(face, g, FT_LOAD_NO_SCALE, &advance);
            const double step = dx.empty() ? advance * scale * xScale : dx[i] / static_cast<double>(kPerPixel);
            penX += step * ux;
            penY += step * uy;
        }
        FT_Done_Face(face);
        return true;
    }

private:
    // The outline mapped onto the page (font units, y up, to page pixels)
    // and filled with FreeType's smoothing into the window.
    template <class Map>
    void paint(const FT_Outline& source, Map&& map, Ink& out) const {
        if (source.n_points == 0) return;
        std::vector<FT_Vector> points(source.points, source.points + source.n_points);
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        std::vector<std::pair<double, double>> page(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            map(static_cast<double>(points[i].x), static_cast<double>(points[i].y), page[i].first, page[i].second);
            minX = std::min(minX, page[i].first), maxX = std::max(maxX, page[i].first);
            minY = std::min(minY, page[i].second), maxY = std::max(maxY, page[i].second);
        }
        const int x0 = static_cast<int>(std::floor(minX)) - 1, y0 = static_cast<int>(std::floor(minY)) - 1;
        const int x1 = static_cast<int>(std::ceil(maxX)) + 1, y1 = static_cast<int>(std::ceil(maxY)) + 1;
        if (x1 <= out.x0 || y1 <= out.y0 || x0 >= out.x0 + out.width || y0 >= out.y0 + out.height) return;
        for (size_t i = 0; i < points.size(); ++i) {
            points[i].x = std::lround((page[i].first - x0) * 64);
            points[i].y = std::lround((y1 - page[i].second) * 64);
        }
        FT_Outline outline = source;
        outline.points = points.data();
        const int w = x1 - x0, h = y1 - y0;
        std::vector<unsigned char> grey(static_cast<size_t>(w) * h);
        FT_Bitmap bitmap{};
        bitmap.rows = static_cast<unsigned>(h);
        bitmap.width = static_cast<unsigned>(w);
        bitmap.pitch = w;
        bitmap.buffer = grey.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Outline_Get_Bitmap(library_, &outline, &bitmap);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int px = x0 + x - out.x0, py = y0 + y - out.y0;
                if (px < 0 || py < 0 || px >= out.width || py >= out.height) continue;
                float& v = out.v[static_cast<size_t>(py) * out.width + px];
                v = std::min(1.f, v + grey[static_cast<size_t>(y) * w + x] / 255.f);
            }
        }
    }

    FT_Library library_ = nullptr;
};

// The box of pixels at least half inked; empty (left > right) for none.
RECT inkBox(const Ink& ink, const RECT& window) {
    RECT box{1 << 30, 1 << 30, -1, -1};
    for (int y = window.top; y < window.bottom; ++y) {
        for (int x = window.left; x < window.right; ++x) {
            if (ink.at(x, y) < 0.5f) continue;
            box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x);
            box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y);
        }
    }
    return box;
}

RECT grown(const RECT& r, int by, const RECT& within) {
    return RECT{std::max<LONG>(r.left - by, within.left), std::max<LONG>(r.top - by, within.top),
                std::min<LONG>(r.right + by + 1, within.right), std::min<LONG>(r.bottom + by + 1, within.bottom)};
}

// A word: a stretch of ink along the baseline between blank stretches,
// with the centroid of its ink along and across the baseline.
struct Word {
    double from, to;  // along the baseline, rendered pixels
    double mass = 0, along = 0, across = 0;
};

// The darkness of the window projected on the baseline (one bin a pixel),
// with its centroids.
struct Profile {
    double ux, uy;
    double origin;
    std::vector<double> mass, along, across;
    Profile(double turn, const RECT& window) {
        const double r = turn / 10.0 * std::numbers::pi / 180;
        ux = std::cos(r), uy = -std::sin(r);
        double lo = 1e300, hi = -1e300;
        for (LONG x : {window.left, window.right}) {
            for (LONG y : {window.top, window.bottom}) {
                lo = std::min(lo, x * ux + y * uy), hi = std::max(hi, x * ux + y * uy);
            }
        }
        origin = std::floor(lo);
        const size_t bins = static_cast<size_t>(hi - origin) + 2;
        mass.assign(bins, 0), along.assign(bins, 0), across.assign(bins, 0);
    }
    void add(const Ink& ink, const RECT& window) {
        for (int y = window.top; y < window.bottom; ++y) {
            for (int x = window.left; x < window.right; ++x) {
                const double v = ink.at(x, y);
                if (v <= 0) continue;
                const double cx = x + 0.5, cy = y + 0.5;
                const double t = cx * ux + cy * uy, s = -cx * uy + cy * ux;
                const size_t bin = static_cast<size_t>(std::clamp(t - origin, 0.0, static_cast<double>(mass.size() - 1)));
                mass[bin] += v, along[bin] += v * t, across[bin] += v * s;
            }
        }
    }
    // Words of the reference's profile: runs of bins holding ink, split
    // where at least three bins hold (next to) none.
    std::vector<Word> words(double floor) const {
        std::vector<Word> out;
        size_t blank = 3;
        for (size_t i = 0; i < mass.size(); ++i) {
            if (mass[i] <= floor) {
                ++blank;
                continue;
            }
            if (blank >= 3 || out.empty()) out.push_back(Word{origin + static_cast<double>(i), 0});
            blank = 0;
            out.back().to = origin + static_cast<double>(i) + 1;
        }
        return out;
    }
    // The centroids of the ink between from and to.
    Word measure(double from, double to) const {
        Word w{from, to};
        for (size_t i = 0; i < mass.size(); ++i) {
            const double t = origin + static_cast<double>(i);
            if (t < from || t + 1 > to) continue;
            w.mass += mass[i], w.along += along[i], w.across += across[i];
        }
        if (w.mass > 0) w.along /= w.mass, w.across /= w.mass;
        return w;
    }
};

Ink pageInk(const GreyPage& page) {
    Ink ink{0, 0, page.width, page.height, {}};
    ink.v.resize(page.pixels.size());
    for (size_t i = 0; i < page.pixels.size(); ++i) ink.v[i] = 1.f - static_cast<unsigned char>(page.pixels[i]) / 255.f;
    return ink;
}

class TextTable : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!dxtest::haveTool("gs")) GTEST_SKIP() << "no Ghostscript";
        ASSERT_NO_FATAL_FAILURE(installPackagePrinters(root));
    }
    HDC printerDc(int format) {
        // Plain text, so that the job's fonts can be read.
        std::vector<BYTE> devmode = printerDevmode(
            kPrinter, {{ds::devmodeField("iDSDownloadFontFmt").offset, format}, {ds::devmodeField("fLZW").offset, 0}});
        EXPECT_FALSE(devmode.empty());
        if (devmode.empty()) return nullptr;
        return CreateDCW(nullptr, kPrinter, nullptr, asDevmode(devmode));
    }
    std::string print(int format, const char16_t* file, int pages, const std::function<void(HDC, int)>& draw) {
        HDC dc = printerDc(format);
        if (!dc) return {};
        offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
        width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), kDpi * kPerPixel);
        return printPages(dc, root.path(), file, pages, draw);
    }
    // The printable area in rendered pixels.
    RECT printable() const {
        return RECT{(offsetX + kPerPixel - 1) / kPerPixel, (offsetY + kPerPixel - 1) / kPerPixel, (offsetX + width) / kPerPixel,
                    (offsetY + height) / kPerPixel};
    }

    dxtest::MachineRoot root;
    int offsetX = 0, offsetY = 0, width = 0, height = 0;
};

void expectCaseAsFreeTypeDrawsIt(const TextCase& c, const Ink& ours, const Ink& theirs, const RECT& clip, const std::string& dump) {
    SCOPED_TRACE(c.label);
    const RECT want = inkBox(theirs, clip);
    ASSERT_LE(want.left, want.right) << "FreeType draws the case";
    // Beyond the printable area's last pixels the two are not compared:
    // the page's clip ends there for both.
    const RECT window = grown(want, 12, RECT{clip.left, clip.top, clip.right - 2, clip.bottom - 2});
    const RECT got = inkBox(ours, window);
    EXPECT_NEAR(got.left, want.left, kBoxTolerance);
    EXPECT_NEAR(got.top, want.top, kBoxTolerance);
    EXPECT_NEAR(got.right, std::min(want.right, window.right - 1), kBoxTolerance);
    EXPECT_NEAR(got.bottom, want.bottom, kBoxTolerance);
    if (!dump.empty()) {
        // The two windows, ours above FreeType's, for a reader's eye.
        const int w = window.right - window.left, h = window.bottom - window.top;
        std::ofstream out(dump, std::ios::binary);
        out << "P5\n" << w << " " << 2 * h << "\n255\n";
        for (const Ink* ink : {&ours, &theirs}) {
            for (int y = window.top; y < window.bottom; ++y) {
                for (int x = window.left; x < window.right; ++x) out.put(static_cast<char>(255 - std::lround(ink->at(x, y) * 255)));
            }
        }
    }
    Profile mine(c.turn, window), reference(c.turn, window);
    mine.add(ours, window);
    reference.add(theirs, window);
    const std::vector<Word> words = reference.words(0.05);
    ASSERT_FALSE(words.empty());
    // Each word where FreeType's is, and along a line of many words no
    // drift: the mean offset of the last ten words against the first ten's.
    std::vector<double> offsets;
    for (size_t i = 0; i < words.size(); ++i) {
        // A word's window reaches halfway into the blanks beside it.
        const double from = i == 0 ? words[i].from - 6 : (words[i - 1].to + words[i].from) / 2;
        const double to = i + 1 == words.size() ? words[i].to + 6 : (words[i].to + words[i + 1].from) / 2;
        const Word a = mine.measure(from, to), b = reference.measure(from, to);
        if (b.mass < 1) continue;
        if (!dump.empty()) {
            std::printf("WORD %-30s %3zu along %8.2f d %6.2f across d %6.2f mass %.3f\n", c.label, i, b.along, a.along - b.along,
                        a.across - b.across, a.mass / b.mass);
        }
        const bool near = std::abs(a.mass / b.mass - 1) <= kInkTolerance && std::abs(a.along - b.along) <= kWordTolerance &&
                          std::abs(a.across - b.across) <= kWordTolerance;
        EXPECT_TRUE(near) << "word " << i << " at " << b.along << ": ink " << a.mass / b.mass << " of FreeType's, "
                          << a.along - b.along << " along and " << a.across - b.across << " across";
        offsets.push_back(a.along - b.along);
        if (!near && ::testing::Test::HasFailure() && offsets.size() > 8) break;
    }
    EXPECT_FALSE(offsets.empty());
    if (offsets.size() >= 40) {
        auto mean = [](auto from, auto to) { return std::accumulate(from, to, 0.0) / static_cast<double>(to - from); };
        const double drift = mean(offsets.end() - 10, offsets.end()) - mean(offsets.begin(), offsets.begin() + 10);
        EXPECT_NEAR(drift, 0, kDriftTolerance) << offsets.size() << " words";
    }
}

TEST_P(TextTable, EveryCasePrintsAsFreeTypeDrawsTheFace) {
    const int format = GetParam();
    const std::vector<TextCase> cases = textCases();
    const std::string postScript = print(format, u"table.prn", 2, [&](HDC dc, int page) {
        for (const TextCase& c : cases)
            if (c.page == page) drawCase(dc, c);
    });
    ASSERT_FALSE(postScript.empty());
    if (std::getenv("TEXT_TABLE_DUMP")) std::ofstream("/tmp/text-table-" + std::to_string(format) + ".ps") << postScript;
    // The formats' fonts: Type 3 for small text but in format 2, outlines
    // (Type 1 in format 0, else Type 42) for large text.
    EXPECT_EQ(postScript.find("/FontType 3 def") != std::string::npos, format != 2);
    EXPECT_EQ(postScript.find("%!FontType1") != std::string::npos, format == 0);
    EXPECT_EQ(postScript.find("/FontType 42 def") != std::string::npos, format != 0);
    std::string messages;
    const std::vector<GreyPage> pages = renderFineGreyPages(postScript, root.path(), kDpi, &messages);
    ASSERT_EQ(pages.size(), 2u) << messages;
    EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
    Reference freetype;
    const RECT clip = printable();
    for (int page = 1; page <= 2; ++page) {
        const Ink ours = pageInk(pages[page - 1]);
        for (const TextCase& c : cases) {
            if (c.page != page) continue;
            Ink theirs;
            ASSERT_TRUE(freetype.draw(c, offsetX, offsetY, clip, theirs)) << c.face.file;
            const char* dump = std::getenv("TEXT_TABLE_DUMP");
            expectCaseAsFreeTypeDrawsIt(c, ours, theirs, clip,
                                        dump ? "/tmp/text-table-" + std::to_string(format) + "-" + std::to_string(&c - cases.data()) + ".pgm" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DownloadFormats, TextTable, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Format" + std::to_string(info.param); });

// The sample's text page in formats 1 and 2 against the default job's:
// the same ink but for glyph edges, where bitmaps and outlines are filled
// by different rules.
TEST_F(TextTable, TheSampleTextPageInFormatsOneAndTwoPrintsAsInTheDefaultJob) {
    std::vector<GreyPage> rendered;
    for (int format : {0, 1, 2}) {
        const std::string postScript = print(format, u"sample.prn", 1, [](HDC dc, int) { drawTextPage(dc); });
        std::string messages;
        std::vector<GreyPage> pages = renderFineGreyPages(postScript, root.path(), kDpi, &messages);
        ASSERT_EQ(pages.size(), 1u) << messages;
        EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
        rendered.push_back(std::move(pages[0]));
    }
    const GreyPage& base = rendered[0];
    for (size_t f = 1; f < rendered.size(); ++f) {
        SCOPED_TRACE(f);
        const GreyPage& other = rendered[f];
        ASSERT_EQ(other.width, base.width);
        ASSERT_EQ(other.height, base.height);
        long inked = 0, apart = 0;
        for (int y = 1; y + 1 < base.height; ++y) {
            for (int x = 1; x + 1 < base.width; ++x) {
                inked += base.at(x, y) < 128;
                // A pixel counts as apart when no pixel next to it in the
                // other rendering comes within a quarter of the scale.
                int best = 255;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) best = std::min(best, std::abs(base.at(x, y) - other.at(x + dx, y + dy)));
                }
                apart += best > 64;
            }
        }
        EXPECT_GT(inked, 50000) << "the page is printed";
        EXPECT_LE(apart, inked / 100) << apart << " of " << inked;
    }
}

}  // namespace
}  // namespace dorvax::e2e

// Watermarks on printed pages, end to end on a root the package is
// installed into: a document of three pages with a black bar across each
// centre, printed with the watermark chosen in the job's DEVMODE, plainly and
// through the journal and its player (2 and 4 pages a side, portrait and
// landscape, on the sheets and on the logical pages), judged by
// Ghostscript's rendering against the face's own outlines: the centre, the
// angle, the size and the letters' shapes to the pixel.
// Every rendering is kept as a picture under test-output/watermark_print/.
#include "job_checks.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <watermark/watermark_module.h>
#include <win/gdi_drawing.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kDpi = 150;
constexpr auto kPlayerWait = std::chrono::seconds(90);
constexpr DWORD kBlock = ds::kPrivateDevmodeSize;  // the module's block, first behind the private DEVMODE

struct Watermark {
    LONG item = 0, transparent = 0, outline = 0, firstPage = 0;
};

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

fs::path pictureDir() {
    const fs::path dir = dxtest::binaryBuildDirectory().parent_path() / "test-output" / "watermark_print";
    fs::create_directories(dir);
    return dir;
}

// The ink a watermark adds: pixels darker than in the page without it, or
// lighter over the bar.
struct Ink {
    double count = 0, cx = 0, cy = 0, angle = 0;
};

Ink inkOf(const GreyPage& with, const GreyPage& without, int x0, int y0, int x1, int y1) {
    Ink ink;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (std::abs(with.at(x, y) - without.at(x, y)) < 48) continue;
            ++ink.count;
            sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
        }
    if (ink.count == 0) return ink;
    ink.cx = sx / ink.count, ink.cy = sy / ink.count;
    const double vxx = sxx / ink.count - ink.cx * ink.cx, vyy = syy / ink.count - ink.cy * ink.cy;
    const double vxy = sxy / ink.count - ink.cx * ink.cy;
    // The principal axis, counter-clockwise from the x axis with y up.
    ink.angle = -0.5 * std::atan2(2 * vxy, vxx - vyy) * 180 / std::numbers::pi;
    return ink;
}

// The first stored watermark of the model: SECRETO in Arial at 60 points,
// turned 52 degrees, grey 130. Arial prints in Liberation Sans, its metric
// twin among the package's faces.
constexpr double kPoints = 60, kAngle = 52;
constexpr int kGrey = 130;
constexpr char16_t kText[] = u"SECRETO";
constexpr char kFace[] = "Liberation_Sans";
constexpr char kFaceFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A face file opened by FreeType for as long as the object lives; face is
// null when it cannot be read.
class FaceFile {
public:
    explicit FaceFile(const char* path) {
        if (FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path, 0, &face) != 0) face = nullptr;
    }
    ~FaceFile() {
        if (face) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;

    FT_Face face = nullptr;

private:
    FT_Library library_ = nullptr;
};

// The text's ink in its own frame, in ems: from the left of the first glyph
// to the right of the last along the baseline, from the lowest to the
// highest point across it (unhinted outlines, the face's own advances); and
// where the centre of that box lies from the centre of the text's cell (its
// advances by its ascent and descent), along the baseline and down across
// it, with the face's external leading, by which the watermark raises the
// cell's centre.
struct TextInk {
    double along = 0, across = 0, offAlong = 0, offDown = 0, leading = 0;
};

TextInk textInkOf(const char* faceFile, const std::u16string& text) {
    TextInk ink;
    const FaceFile file(faceFile);
    FT_Face face = file.face;
    if (!face) return ink;
    const double em = face->units_per_EM;
    double pen = 0, left = 0, right = 0, bottom = 0, top = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (FT_Load_Char(face, text[i], FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
        FT_BBox box{};
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        if (i == 0) left = pen + box.xMin, bottom = box.yMin, top = box.yMax;
        right = pen + box.xMax;
        bottom = std::min<double>(bottom, box.yMin), top = std::max<double>(top, box.yMax);
        pen += face->glyph->advance.x;
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const double ascent = os2 ? os2->usWinAscent : 0, descent = os2 ? os2->usWinDescent : 0;
    const double gap = hhea ? hhea->Line_Gap - ((ascent + descent) - (hhea->Ascender - hhea->Descender)) : 0;
    return {(right - left) / em, (top - bottom) / em, ((left + right) / 2 - pen / 2) / em,
            (ascent - (top + bottom) / 2 - (ascent + descent) / 2) / em, std::max(gap, 0.0) / em};
}

// A printed watermark as the page shows it: the angle of its baseline
// (counter-clockwise with y up, in -90..90), the ink's extent along and
// across it and the centre of the ink's box in that frame, in rendered
// pixels.
struct Mark {
    double count = 0, cx = 0, cy = 0, angle = 0, along = 0, across = 0;
};

// The ink's box in the frame turned by `degrees`, from the pixels' centres
// widened by a pixel.
Mark boxAt(const std::vector<std::pair<int, int>>& pixels, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    const double ux = std::cos(a), uy = -std::sin(a), vx = std::sin(a), vy = std::cos(a);
    double u0 = 1e9, u1 = -1e9, v0 = 1e9, v1 = -1e9;
    for (const auto& [x, y] : pixels) {
        const double u = (x + 0.5) * ux + (y + 0.5) * uy, v = (x + 0.5) * vx + (y + 0.5) * vy;
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
    const double uc = (u0 + u1) / 2, vc = (v0 + v1) / 2;
    return {double(pixels.size()), uc * ux + vc * vx, uc * uy + vc * vy, degrees, u1 - u0 + 1, v1 - v0 + 1};
}

// A pixel is ink where the watermark moves it by half the letters' contrast
// or more (against white or against the bar), so that the box's edges sit on
// the letters' outlines. The baseline is the turn, near the ink's principal
// axis, that makes the box thinnest: the flat feet and tops of the capitals
// lie along it, where the principal axis of the letters' mass leans off it
// by a few tenths of a degree.
Mark markOf(const GreyPage& with, const GreyPage& without, int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (std::abs(with.at(x, y) - without.at(x, y)) >= kGrey / 2) pixels.emplace_back(x, y);
    if (pixels.empty()) return {};
    const double axis = inkOf(with, without, x0, y0, x1, y1).angle;
    Mark best = boxAt(pixels, axis);
    for (double d = -2; d <= 2; d += 0.02)
        if (const Mark m = boxAt(pixels, axis + d); m.across < best.across) best = m;
    return best;
}

// Where a watermark should print: the centre of the page (or cell) it is
// centred on, the turn of that page on the rendering (a multiple of 90
// degrees) and its scale.
struct Placement {
    double cx = 0, cy = 0, turn = 0, scale = 1;
};

// A part of a rendered page: [x0, x1) by [y0, y1).
struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The text as FreeType draws the face (unhinted, smoothed): `em` pixels
// high, turned by `degrees`, its baseline's origin at (ox, oy) of the area,
// one coverage of 0 to 1 a pixel of the area.
std::vector<float> faceDrawing(const char* faceFile, const std::u16string& text, double em, double degrees, double ox,
                               double oy, const Area& area) {
    const int w = area.x1 - area.x0, h = area.y1 - area.y0;
    std::vector<float> cover(std::size_t(w) * h, 0.f);
    const FaceFile file(faceFile);
    FT_Face face = file.face;
    if (!face || FT_Set_Char_Size(face, 0, FT_F26Dot6(em * 64), 72, 72) != 0) return cover;
    const double a = degrees * std::numbers::pi / 180;
    FT_Matrix turn{FT_Fixed(std::cos(a) * 65536), FT_Fixed(-std::sin(a) * 65536), FT_Fixed(std::sin(a) * 65536),
                   FT_Fixed(std::cos(a) * 65536)};
    // The pen in 26.6 pixels, y up from the area's bottom.
    FT_Vector pen{FT_Pos((ox - area.x0) * 64), FT_Pos((h - (oy - area.y0)) * 64)};
    for (char16_t c : text) {
        FT_Set_Transform(face, &turn, &pen);
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = g->bitmap_left + int(col), y = h - (g->bitmap_top - int(row));
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                float& to = cover[std::size_t(y) * w + x];
                to = std::min(1.f, to + g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.f);
            }
        pen.x += g->advance.x, pen.y += g->advance.y;
    }
    return cover;
}

// The share of the printed watermark's ink pixels that the face, drawn at
// the size, the angle and the centre measured, does not cover by half, and
// of the face's pixels the print leaves without ink: a face other than the
// one named puts its letters of other widths and shapes elsewhere.
double shapeMismatch(const GreyPage& with, const GreyPage& without, const Area& area, const Mark& m, double em) {
    auto inked = [&](int x, int y) { return std::abs(with.at(x, y) - without.at(x, y)) >= kGrey / 2; };
    auto drawn = [&](const std::vector<float>& cover, int x, int y) {
        return cover[std::size_t(y - area.y0) * (area.x1 - area.x0) + (x - area.x0)] >= 0.5f;
    };
    // Drawn once from the area's centre, then moved so that its ink's box
    // has the print's centre.
    const double ox = (area.x0 + area.x1) / 2.0, oy = (area.y0 + area.y1) / 2.0;
    std::vector<float> cover = faceDrawing(kFaceFile, kText, em, m.angle, ox, oy, area);
    std::vector<std::pair<int, int>> pixels;
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x)
            if (drawn(cover, x, y)) pixels.emplace_back(x, y);
    if (pixels.empty()) return 1;
    const Mark own = boxAt(pixels, m.angle);
    cover = faceDrawing(kFaceFile, kText, em, m.angle, ox + m.cx - own.cx, oy + m.cy - own.cy, area);
    long long ink = 0, missed = 0;
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x) {
            const bool a = inked(x, y), b = drawn(cover, x, y);
            ink += a ? 1 : 0;
            missed += a != b ? 1 : 0;
        }
    return ink ? double(missed) / ink : 1;
}

// The bounds, just above what the package prints. At 150 dpi, over the
// plain page, the sheets and the cells of the journal road, it was seen
// within 0.84 px of the centre, 0.05 degree of the angle, 0.42 % of the
// extent along and 0.95 px of the extent across that the face's outlines
// give, with at most 9.1 % of the ink off the face's own drawing (the edges
// of letters drawn half size).
constexpr double kCentrePx = 1.2, kAngleDegrees = 0.1, kAlongShare = 0.006, kAcrossPx = 1.2, kShapeShare = 0.12;

// The watermark printed on `with` in the area, against the page without it.
void expectMark(const GreyPage& with, const GreyPage& without, const Area& area, const Placement& at,
                const std::string& what) {
    static const TextInk text = textInkOf(kFaceFile, kText);
    const Mark m = markOf(with, without, area.x0, area.y0, area.x1, area.y1);
    const double em = kPoints * kDpi / 72 * at.scale;
    const double a = (kAngle + at.turn) * std::numbers::pi / 180;
    const double ux = std::cos(a), uy = -std::sin(a), vx = std::sin(a), vy = std::cos(a);
    const double down = text.offDown + text.leading;
    const double ex = at.cx + em * (text.offAlong * ux + down * vx), ey = at.cy + em * (text.offAlong * uy + down * vy);
    ASSERT_GT(m.count, 100) << what << ": no watermark";
    EXPECT_NEAR(m.cx, ex, kCentrePx) << what;
    EXPECT_NEAR(m.cy, ey, kCentrePx) << what;
    EXPECT_NEAR(std::remainder(m.angle - kAngle - at.turn, 180.0), 0, kAngleDegrees) << what;
    EXPECT_NEAR(m.along, text.along * em, kAlongShare * text.along * em) << what << ": the size of the text";
    EXPECT_NEAR(m.across, text.across * em, kAcrossPx) << what << ": the size of the text";
    // The baseline's angle reading the text's way: the measured axis is
    // the same half a turn round.
    Mark reading = m;
    reading.angle += 180 * std::round((kAngle + at.turn - m.angle) / 180);
    const double shape = shapeMismatch(with, without, area, reading, em);
    EXPECT_LE(shape, kShapeShare) << what << ": the letters are not the face's";
}

// The faces a job downloads, as its "%%BeginFont:" lines name them (the
// face's name before the generator's numbers), each once.
std::vector<std::string> downloadedFaces(const std::string& postScript) {
    std::vector<std::string> faces;
    const std::string text = dscReadableText(postScript), begin = "%%BeginFont: ";
    for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at + 1)) {
        std::size_t end = at + begin.size();
        while (end < text.size() && !std::isdigit(static_cast<unsigned char>(text[end])) && text[end] != '\n') ++end;
        const std::string face = text.substr(at + begin.size(), end - at - begin.size());
        if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
    }
    return faces;
}

// The bars of a rendered sheet, one a logical page: the boxes of the
// connected dark areas, the first page's bar (drawn thicker) first.
struct Bar {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long long area = 0;
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
    int length() const { return std::max(x1 - x0, y1 - y0); }
    bool upright() const { return x1 - x0 > y1 - y0; }
};

std::vector<Bar> barsOf(const GreyPage& page) {
    std::vector<Bar> bars;
    std::vector<char> seen(page.pixels.size(), 0);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (seen[std::size_t(y) * page.width + x] || page.at(x, y) >= 64) continue;
            Bar bar{x, y, x + 1, y + 1, 0};
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[std::size_t(y) * page.width + x] = 1;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                ++bar.area;
                bar.x0 = std::min(bar.x0, px), bar.x1 = std::max(bar.x1, px + 1);
                bar.y0 = std::min(bar.y0, py), bar.y1 = std::max(bar.y1, py + 1);
                const std::pair<int, int> next[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= page.width || ny >= page.height) continue;
                    char& s = seen[std::size_t(ny) * page.width + nx];
                    if (s || page.at(nx, ny) >= 64) continue;
                    s = 1;
                    todo.emplace_back(nx, ny);
                }
            }
            if (bar.area > 500) bars.push_back(bar);
        }
    std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.area > b.area; });
    return bars;
}

class WatermarkPrint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
        int status = 0;
        std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        fs::create_directories(root.path() / "c/output");
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

    std::string dorvax(const std::string& args, int& status) {
        return runCommand(dorvaxProgram() + " --root '" + root.path().string() + "' " + args, status);
    }

    // Seeds the model's watermarks as the tool does, once.
    void seed() {
        int status = 0;
        const std::string said = dorvax("print --output '" + (scratch / "seed.prn").string() + "' --set wmItem=1", status);
        ASSERT_EQ(status, 0) << said;
    }

    // The printer's own DEVMODE as the printing preferences give it, the
    // watermark words and the private settings written in.
    std::vector<BYTE> devmode(const Watermark& w, const std::vector<std::pair<DWORD, LONG>>& sets = {}) {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        std::vector<BYTE> dm(static_cast<std::size_t>(std::max<LONG>(size, 0)));
        EXPECT_GT(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                                      DM_OUT_BUFFER),
                  0);
        ClosePrinter(printer);
        EXPECT_GE(dm.size(), kBlock + sizeof(wm::WatermarkBlock));
        if (dm.size() < kBlock + sizeof(wm::WatermarkBlock)) return {};
        const std::pair<DWORD, LONG> words[] = {{wm::kBlockSelected, w.item}, {wm::kBlockTransparent, w.transparent},
                                                {wm::kBlockOutline, w.outline}, {wm::kBlockFirstPageOnly, w.firstPage}};
        for (const auto& [at, value] : words) std::memcpy(dm.data() + kBlock + at, &value, 4);
        for (const auto& [at, value] : sets) std::memcpy(dm.data() + at, &value, 4);
        return dm;
    }

    // Three (or `pages`) pages, each with a black bar across its centre, the
    // first page's thicker, so that a sheet's cells tell which is page 1.
    // The bar's length and how far its centre lies right of the page's
    // centre (its printable area's margins may differ) are kept in rendered
    // pixels.
    std::string printBars(std::vector<BYTE> dm, const std::u16string& file, int pages = 3) {
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        const double toRendered = double(kDpi) / GetDeviceCaps(dc, LOGPIXELSX);
        const int printable = GetDeviceCaps(dc, HORZRES);
        barLength = (printable + 1) * toRendered;
        barOffset = (printable / 2.0 - (GetDeviceCaps(dc, PHYSICALWIDTH) / 2.0 - GetDeviceCaps(dc, PHYSICALOFFSETX))) * toRendered;
        return printPages(dc, root.path(), file, pages, [](HDC page, int n) {
            const int w = GetDeviceCaps(page, HORZRES), h = GetDeviceCaps(page, VERTRES);
            const int offY = GetDeviceCaps(page, PHYSICALOFFSETY), physH = GetDeviceCaps(page, PHYSICALHEIGHT);
            const int mid = physH / 2 - offY, half = n == 1 ? h / 25 : h / 40;
            RECT bar{0, mid - half, w, mid + half};
            SelectObject(page, GetStockObject(BLACK_BRUSH));
            SelectObject(page, GetStockObject(NULL_PEN));
            Rectangle(page, bar.left, bar.top, bar.right + 1, bar.bottom + 1);
        });
    }

    std::vector<GreyPage> render(const std::string& postScript, const std::string& picture) {
        std::string messages;
        std::vector<GreyPage> pages = renderFineGreyPages(postScript, scratch, kDpi, &messages);
        EXPECT_FALSE(pages.empty()) << messages;
        const fs::path ps = scratch / (picture + ".ps");
        std::ofstream(ps, std::ios::binary) << postScript;
        int status = 0;
        const std::string said = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -dDownScaleFactor=4 -sDEVICE=pnggray -sOutputFile='" +
                                                (pictureDir() / (picture + "-page-%d.png")).string() + "' '" + ps.string() + "'",
                                            status);
        EXPECT_EQ(status, 0) << said;
        return pages;
    }

    std::string played(const std::u16string& file) {
        const fs::path path = root.path() / "c/output" / dx::utf16ToUtf8(file);
        std::string job;
        const bool done = waitUntil([&] {
            job = readFile(path);
            return job.find("%%EOF") != std::string::npos;
        }, kPlayerWait);
        EXPECT_TRUE(done) << "the player printed no job";
        return postScriptPart(job);
    }

    dxtest::MachineRoot root;
    fs::path scratch;
    double barLength = 0, barOffset = 0;
};

TEST_F(WatermarkPrint, OpaqueTransparentOutlineAndFirstPageOnly) {
    seed();
    if (HasFatalFailure()) return;
    const auto none = render(printBars(devmode({}), u"none.prn"), "none");
    const std::string opaqueJob = printBars(devmode({1, 0, 0, 0}), u"opaque.prn");
    const auto opaque = render(opaqueJob, "opaque");
    // Arial, the face the watermark names, prints in Liberation Sans, the
    // face it maps to: the job downloads that face and no other.
    EXPECT_EQ(downloadedFaces(opaqueJob), std::vector<std::string>{kFace});
    const auto clear = render(printBars(devmode({1, 1, 0, 0}), u"transparent.prn"), "transparent");
    const auto outline = render(printBars(devmode({1, 0, 1, 0}), u"outline.prn"), "outline");
    const auto first = render(printBars(devmode({1, 0, 0, 1}), u"first-page.prn"), "first-page");
    ASSERT_EQ(none.size(), 3u);
    ASSERT_EQ(opaque.size(), 3u);
    ASSERT_EQ(clear.size(), 3u);
    ASSERT_EQ(outline.size(), 3u);
    ASSERT_EQ(first.size(), 3u);
    const GreyPage& base = none[0];
    const int w = base.width, h = base.height;
    for (int p = 0; p < 3; ++p) {
        expectMark(opaque[p], none[p], {0, 0, w, h}, {w / 2.0, h / 2.0, 0, 1}, "page " + std::to_string(p + 1));
    }
    // The letters' grey, over white and over the bar.
    int barTop = h, barBottom = 0;
    for (int y = 0; y < h; ++y)
        if (base.at(w / 20, y) < 64) barTop = std::min(barTop, y), barBottom = std::max(barBottom, y);
    ASSERT_LT(barTop, barBottom);
    long long overWhite = 0, whiteSum = 0, overBar = 0, barSum = 0, clearSum = 0;
    const Ink filled = inkOf(opaque[0], none[0], 0, 0, w, h);
    const Ink hollow = inkOf(outline[0], none[0], 0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool letter = std::abs(opaque[0].at(x, y) - none[0].at(x, y)) >= 48;
            if (!letter) continue;
            // Pixels well inside the letters: their neighbours are letters too.
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || opaque[0].at(x - 2, y) != opaque[0].at(x + 2, y)) continue;
            const bool onBar = y > barTop + 2 && y < barBottom - 2;
            if (onBar) {
                ++overBar, barSum += opaque[0].at(x, y), clearSum += clear[0].at(x, y);
            } else if (base.at(x, y) > 200) {
                ++overWhite, whiteSum += opaque[0].at(x, y);
            }
        }
    ASSERT_GT(overWhite, 0);
    ASSERT_GT(overBar, 0);
    // Seen within 1.2 of it.
    EXPECT_NEAR(double(whiteSum) / overWhite, kGrey, 2);
    EXPECT_NEAR(double(barSum) / overBar, kGrey, 2);
    // The transparent letters are the generator's pattern of dots: between
    // them the bar stays black, so under the letters it stays dark.
    EXPECT_GE(1 - double(clearSum) / overBar / 255, 0.7) << "a transparent watermark leaves the bar black under it";
    // Outline letters are hollow: deep inside the filled letters (every
    // pixel of a 7 x 7 square a letter pixel) the outlined page stays white.
    long long deep = 0, deepWhite = 0;
    auto letter = [&](int x, int y) { return std::abs(opaque[0].at(x, y) - none[0].at(x, y)) >= 48; };
    for (int y = 3; y < h - 3; ++y)
        for (int x = 3; x < w - 3; ++x) {
            if (base.at(x, y) < 200) continue;
            bool inside = true;
            for (int dy = -3; dy <= 3 && inside; ++dy)
                for (int dx = -3; dx <= 3 && inside; ++dx) inside = letter(x + dx, y + dy);
            if (!inside) continue;
            ++deep;
            if (outline[0].at(x, y) > 200) ++deepWhite;
        }
    ASSERT_GT(deep, 100);
    EXPECT_GE(double(deepWhite) / deep, 0.95) << "outline letters are hollow";
    EXPECT_GT(hollow.count, 0.1 * filled.count);
    EXPECT_LT(hollow.count, 0.7 * filled.count);
    EXPECT_GT(inkOf(first[0], none[0], 0, 0, w, h).count, 1000);
    EXPECT_EQ(first[1].pixels, none[1].pixels);
    EXPECT_EQ(first[2].pixels, none[2].pixels);
}

// The letters' grey (130 of 255, antialiased at their edges) against the
// bar's black and the page's white.
int greyPixels(const GreyPage& page) {
    int n = 0;
    for (unsigned char c : page.pixels) n += c > 100 && c < 160 ? 1 : 0;
    return n;
}

TEST_F(WatermarkPrint, AResetToLandscapeBetweenPagesKeepsTheWatermark) {
    seed();
    if (HasFatalFailure()) return;
    std::vector<BYTE> dm = devmode({1, 0, 0, 0});
    std::vector<BYTE> landscape = dm;
    auto* turned = reinterpret_cast<DEVMODEW*>(landscape.data());
    turned->dmOrientation = DMORIENT_LANDSCAPE;
    turned->dmFields |= DM_ORIENTATION;
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(dc, nullptr);
    const std::u16string path = u"C:\\OUTPUT\\reset.prn";
    DOCINFOW doc{sizeof(DOCINFOW), u"Reset", path.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    for (int page = 1; page <= 2; ++page) {
        if (page == 2) {
            ASSERT_NE(ResetDCW(dc, turned), nullptr);
        }
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const auto pages = render(postScriptPart(readFile(root.path() / "c/output/reset.prn")), "reset-landscape");
    ASSERT_EQ(pages.size(), 2u);
    // The landscape page is printed turned on the portrait sheet: its
    // watermark, centred still, turns with it.
    EXPECT_GT(greyPixels(pages[0]), 1000);
    EXPECT_NE(pages[0].pixels, pages[1].pixels);
    EXPECT_GT(greyPixels(pages[1]), 1000) << "the watermark is kept after the reset";
}

TEST_F(WatermarkPrint, ToolSettingsChooseTheWatermarkAndRefuseOthers) {
    int status = 0;
    const std::string plain = (scratch / "plain.prn").string(), zero = (scratch / "zero.prn").string();
    std::string said = dorvax("print --output '" + plain + "'", status);
    ASSERT_EQ(status, 0) << said;
    said = dorvax("print --output '" + zero + "' --set wmItem=0", status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(postScriptPart(readFile(plain)).size(), postScriptPart(readFile(zero)).size());

    const std::string refused = (scratch / "refused.prn").string();
    said = dorvax("print --output '" + refused + "' --set wmItem=9", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("wmItem=9 is not a stored watermark of the model (1 SECRETO, 2 CONFIDENCIAL"), std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(refused));
    said = dorvax("print --output '" + refused + "' --set wmOutline=2", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("wmOutline=2 is not between 0 and 1"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(refused));

    const std::string marked = (scratch / "marked.prn").string();
    said = dorvax("print --output '" + marked + "' --set wmItem=1 --set wmTransparent=1", status);
    ASSERT_EQ(status, 0) << said;
    const std::string job = postScriptPart(readFile(marked));
    EXPECT_GT(job.size(), postScriptPart(readFile(plain)).size());
    render(job, "tool-sample");
}

// The tool's settings reach the journal road: the sample two pages a side,
// the first stored watermark on the first page only, on the logical pages
// (only page 1's cell, the sheet's left half, which the rendering shows
// turned at its bottom) or on the sheets (the first sheet, across its
// middle); every later sheet prints as without a watermark.
TEST_F(WatermarkPrint, ToolSettingsPutAFirstPageWatermarkOnTheJournalRoad) {
    const std::string twoUp = " --set iJFOption=1 --set iMultiImage=1";
    auto printed = [&](const std::string& name, const std::string& sets) {
        const std::string file = (scratch / (name + ".prn")).string();
        int status = 0;
        const std::string said = dorvax("print --output '" + file + "'" + twoUp + sets, status);
        EXPECT_EQ(status, 0) << said;
        std::string messages;
        std::vector<GreyPage> sheets = renderGreyPages(postScriptPart(readFile(file)), scratch, 72, &messages);
        EXPECT_EQ(sheets.size(), 4u) << name << ": " << messages;
        return sheets;
    };
    const auto none = printed("tool-road-none", "");
    for (const LONG logical : {0, 1}) {
        const std::string name = "tool-road-first-page-" + std::to_string(logical);
        const auto marked =
            printed(name, " --set wmItem=1 --set wmFirstPage=1 --set iJFWatermarkOnLogical=" + std::to_string(logical));
        if (none.size() != 4 || marked.size() != 4) continue;
        const int w = none[0].width, h = none[0].height;
        const Ink top = inkOf(marked[0], none[0], 0, 0, w, h / 2), bottom = inkOf(marked[0], none[0], 0, h / 2, w, h);
        EXPECT_GT(bottom.count, 200) << name;
        if (logical == 1) {
            EXPECT_EQ(top.count, 0) << name << ": page 2's cell has no watermark";
        } else {
            EXPECT_GT(top.count, 200) << name << ": the sheet's watermark lies across its middle";
        }
        for (std::size_t s = 1; s < 4; ++s) EXPECT_EQ(marked[s].pixels, none[s].pixels) << name << ": sheet " << s + 1;
    }
}

// A layout of the journal road: pages a side (`iMultiImage`), the logical
// pages' orientation, whether the watermark on the sheets
// (`iJFWatermarkOnLogical` 0) and the one on the logical pages (1) print on
// the first page only, and how the sheets and their cells lie turned on the
// rendering (the generator prints a landscape sheet a quarter turn
// anticlockwise on the paper as it is fed).
struct RoadCase {
    const char* name;
    LONG multiImage;
    int cells;
    bool landscape;
    LONG sheetFirstPage, cellFirstPage;
    double sheetTurn, cellTurn;
};

// Names the case in the test's listing.
void PrintTo(const RoadCase& c, std::ostream* out) { *out << c.name; }

class WatermarkRoad : public WatermarkPrint, public ::testing::WithParamInterface<RoadCase> {};

// The cells of a sheet: the part of the sheet nearest each bar, between the
// midpoints of the bars' centres.
Area cellOf(const std::vector<Bar>& bars, const Bar& bar, const GreyPage& page) {
    Area cell{0, 0, page.width, page.height};
    for (const Bar& other : bars) {
        if (std::abs(other.cx() - bar.cx()) > 10) {
            const int mid = int((other.cx() + bar.cx()) / 2);
            (other.cx() < bar.cx() ? cell.x0 : cell.x1) = mid;
        }
        if (std::abs(other.cy() - bar.cy()) > 10) {
            const int mid = int((other.cy() + bar.cy()) / 2);
            (other.cy() < bar.cy() ? cell.y0 : cell.y1) = mid;
        }
    }
    return cell;
}

TEST_P(WatermarkRoad, DrawsOnTheLogicalPagesOrOnTheSheet) {
    const RoadCase& c = GetParam();
    seed();
    if (HasFatalFailure()) return;
    const DWORD layout = ds::devmodeField("iJFOption").offset, nup = ds::devmodeField("iMultiImage").offset;
    const DWORD logical = ds::devmodeField("iJFWatermarkOnLogical").offset;
    auto turned = [&](std::vector<BYTE> dm) {
        if (c.landscape && !dm.empty()) {
            auto* fields = reinterpret_cast<DEVMODEW*>(dm.data());
            fields->dmOrientation = DMORIENT_LANDSCAPE;
            fields->dmFields |= DM_ORIENTATION;
        }
        return dm;
    };
    const std::string name = c.name;
    const int pages = 2 * c.cells;
    printBars(turned(devmode({}, {{layout, 1}, {nup, c.multiImage}})), dx::utf8ToUtf16(name + "-none.prn"), pages);
    const auto none = render(played(dx::utf8ToUtf16(name + "-none.prn")), name + "-none");
    printBars(turned(devmode({1, 0, 0, c.sheetFirstPage}, {{layout, 1}, {nup, c.multiImage}, {logical, 0}})),
              dx::utf8ToUtf16(name + "-sheet.prn"), pages);
    const std::string sheetJob = played(dx::utf8ToUtf16(name + "-sheet.prn"));
    const auto sheet = render(sheetJob, name + "-sheet");
    printBars(turned(devmode({1, 0, 0, c.cellFirstPage}, {{layout, 1}, {nup, c.multiImage}, {logical, 1}})),
              dx::utf8ToUtf16(name + "-logical.prn"), pages);
    const std::string cellsJob = played(dx::utf8ToUtf16(name + "-logical.prn"));
    const auto cells = render(cellsJob, name + "-logical");
    // The player draws the sheets' watermark in the printer's own face for
    // Arial; the logical pages' text plays from the font file the journal
    // embeds under a name of its own, so there the letters' shapes tell the
    // face.
    EXPECT_EQ(downloadedFaces(sheetJob), std::vector<std::string>{kFace});
    ASSERT_EQ(none.size(), 2u);
    ASSERT_EQ(sheet.size(), 2u);
    ASSERT_EQ(cells.size(), 2u);
    const int w = none[0].width, h = none[0].height;
    for (int s = 0; s < 2; ++s) {
        const std::string side = name + " sheet " + std::to_string(s + 1);
        if (s > 0 && c.sheetFirstPage) {
            EXPECT_EQ(inkOf(sheet[s], none[s], 0, 0, w, h).count, 0) << side << ": the first page only";
        } else {
            expectMark(sheet[s], none[s], {0, 0, w, h}, {w / 2.0, h / 2.0, c.sheetTurn, 1}, side);
        }
        const std::vector<Bar> bars = barsOf(none[s]);
        ASSERT_EQ(bars.size(), std::size_t(c.cells)) << side;
        for (std::size_t b = 0; b < bars.size(); ++b) {
            const Bar& bar = bars[b];
            const Area cell = cellOf(bars, bar, none[s]);
            const std::string what = side + " cell at " + std::to_string(int(bar.cx())) + "," + std::to_string(int(bar.cy()));
            if (c.cellFirstPage && (s > 0 || b > 0)) {
                EXPECT_EQ(inkOf(cells[s], none[s], cell.x0, cell.y0, cell.x1, cell.y1).count, 0) << what << ": the first page only";
                continue;
            }
            // The page's centre, left of its bar's centre by the bar's offset.
            const double scale = bar.length() / barLength, t = c.cellTurn * std::numbers::pi / 180;
            const Placement at{bar.cx() - barOffset * scale * std::cos(t), bar.cy() + barOffset * scale * std::sin(t),
                               c.cellTurn, scale};
            EXPECT_EQ(bar.upright(), std::remainder(c.cellTurn, 180.0) == 0) << what;
            expectMark(cells[s], none[s], cell, at, what);
        }
    }
}

// Four pages a side on portrait sheets, two a side on landscape sheets
// (portrait pages) and on portrait sheets (landscape pages), each with the
// first-page-only flag on one of the two watermarks.
const RoadCase kRoadCases[] = {
    {"four-up", 2, 4, false, 0, 0, 0, 0},
    {"two-up", 1, 2, false, 0, 1, 90, 90},
    {"two-up-landscape", 1, 2, true, 1, 0, 0, 0},
    {"four-up-landscape", 2, 4, true, 0, 1, 90, 90},
};

INSTANTIATE_TEST_SUITE_P(Layouts, WatermarkRoad, ::testing::ValuesIn(kRoadCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
}  // namespace dorvax::e2e

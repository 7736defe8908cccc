// Text output rendered by Ghostscript (-dSAFER) under the main procset, with
// fixture device fonts named as Ghostscript's resident ones: each glyph's
// ink lies where a plain "moveto show" at its GLYPHPOS puts it, the opaque
// and extra rectangles are painted, watermark outlines are stroked and
// transparent watermark text inks less than filled text does.
#include "text/text_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "gstate/graphics_state.h"
#include "text/text_test_support.h"
#include <dxtest/root.h>

namespace pscore {
namespace {

using testing::DeviceFontObject;
using testing::deviceFont;
using testing::Glyphs;
using testing::TextPdev;

constexpr MIX kCopyPen = 0x0D0D;
constexpr LONG kWidth = 800, kHeight = 400;  // device pixels at 600 dpi

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string procset(const char* name) { return readFile(std::string(PROCSET_DIR) + "/ps/" + name + ".ps"); }

struct Raster {
    int width = 0, height = 0;
    std::string grey;
    int at(int x, int y) const { return static_cast<unsigned char>(grey[static_cast<size_t>(y) * width + x]); }
    bool ink(int x, int y) const { return at(x, y) < 100; }
    size_t inkCount() const {
        size_t n = 0;
        for (char c : grey) n += static_cast<unsigned char>(c) < 100;
        return n;
    }
};

// The drawing on a page of device pixels at 600 dpi, y down, under the main
// procset, the Latin reencoding and the watermark pattern.
std::optional<Raster> render(const std::string& drawing) {
    const double w = kWidth * 72.0 / 600, h = kHeight * 72.0 / 600;
    std::string job = "%!PS-Adobe-3.0\n<</PageSize [" + std::to_string(w) + " " + std::to_string(h) + "]>> setpagedevice\n" +
                      procset("zel_ps_97") + "end\nZEL_PS_97 begin 0 select_cspace userdict begin\n" +
                      procset("font_reencode") + procset("watermark_pattern") + "0 " + std::to_string(h) +
                      " translate 72 600 div dup neg scale\n" + drawing + "\nshowpage\n";
    const std::string path = ::testing::TempDir() + "text_pixels_" + std::to_string(getpid()) + ".ps";
    std::ofstream(path, std::ios::binary) << job;
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r600 -g" + std::to_string(kWidth) + "x" +
                                std::to_string(kHeight) + " -sOutputFile=- '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 65536> chunk;
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    const int status = pclose(pipe);
    std::remove(path.c_str());
    if (status != 0 && out.find("not found") != std::string::npos) return std::nullopt;
    // "P5", width, height and maximum, each after blanks or comment lines,
    // then one blank and the pixels.
    size_t at = 2;
    auto number = [&]() {
        while (at < out.size() && (std::isspace(static_cast<unsigned char>(out[at])) || out[at] == '#')) {
            at = out[at] == '#' ? out.find('\n', at) : at + 1;
            if (at == std::string::npos) at = out.size();
        }
        const size_t start = at;
        while (at < out.size() && std::isdigit(static_cast<unsigned char>(out[at]))) ++at;
        return start == at ? -1L : std::stol(out.substr(start, at - start));
    };
    const bool header = out.starts_with("P5") && number() == kWidth && number() == kHeight && number() == 255;
    if (!header || out.size() != at + 1 + static_cast<size_t>(kWidth) * kHeight) {
        ADD_FAILURE() << "Ghostscript gave no page: " << out.substr(0, 400) << "\n" << drawing;
        return Raster{};
    }
    Raster r;
    r.width = kWidth;
    r.height = kHeight;
    r.grey = out.substr(at + 1);
    return r;
}

// The columns (or rows) that hold ink, as runs [first, last].
std::vector<std::pair<int, int>> inkRuns(const Raster& r, bool columns) {
    std::vector<std::pair<int, int>> runs;
    const int lines = columns ? r.width : r.height, across = columns ? r.height : r.width;
    for (int i = 0; i < lines; ++i) {
        bool any = false;
        for (int j = 0; j < across && !any; ++j) any = columns ? r.ink(i, j) : r.ink(j, i);
        if (!any) continue;
        if (!runs.empty() && runs.back().second == i - 1) {
            runs.back().second = i;
        } else {
            runs.push_back({i, i});
        }
    }
    return runs;
}

void expectRunsAlike(const std::vector<std::pair<int, int>>& got, const std::vector<std::pair<int, int>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1) << "glyph " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1) << "glyph " << i;
    }
}

// Each glyph shown by plain PostScript at its place, in Courier of em pixels.
std::string reference(const Glyphs& g, LONG em, const char* turn = "") {
    std::string ps = "/Courier findfont [" + std::to_string(em) + " 0 0 " + std::to_string(-em) + " 0 0] makefont setfont\n";
    for (size_t i = 0; i < g.pos.size(); ++i) {
        ps += "gsave " + std::to_string(g.pos[i].ptl.x) + " " + std::to_string(g.pos[i].ptl.y) + " translate " + turn +
              " 0 0 moveto (" + static_cast<char>(g.text[i]) + ") show grestore\n";
    }
    return ps;
}

struct PixelCase : ::testing::Test {
    dxtest::MachineRoot root;
    TextPdev t;
    BRUSHOBJ black{};

    PixelCase() {
        t.deviceFonts({deviceFont("Courier")});
        t.gs().procsetsSent |= kSentReencode;
    }
    // One call's text, as a job of its own renders it: the font is selected anew.
    std::string drawn(Glyphs& g, FONTOBJ* fo, RECTL* extra = nullptr, RECTL* opaque = nullptr, BRUSHOBJ* back = nullptr) {
        pdlResetGraphicsState(&t.pdev);
        EXPECT_TRUE(pdlTextOut(t.surface(), g.str(), fo, nullptr, extra, opaque, &black, back, nullptr, kCopyPen));
        return t.text();
    }
};

TEST_F(PixelCase, PlacedGlyphsInkWhereTheirPositionsSay) {
    DeviceFontObject font(60, 1);
    ASSERT_TRUE(font.fo());
    // Advances of GDI's own choosing, one with a step down (xyshow).
    for (LONG drop : {0, 7}) {
        Glyphs g(u"lIl|l", {{50, 200}, {110, 200}, {190, 200 + drop}, {300, 200 + drop}, {420, 200}});
        const std::string ps = drawn(g, font.fo());
        EXPECT_NE(ps.find(drop ? " Txy\n" : " Tx\n"), std::string::npos) << ps;
        auto ours = render(ps), theirs = render(reference(g, 60));
        if (!ours) GTEST_SKIP() << "Ghostscript is not installed";
        expectRunsAlike(inkRuns(*ours, true), inkRuns(*theirs, true));
        expectRunsAlike(inkRuns(*ours, false), inkRuns(*theirs, false));
    }
}

TEST_F(PixelCase, RotatedTextFollowsItsBaseline) {
    // Escapement 90 degrees: the baseline runs up the page.
    DeviceFontObject font(60, 1, 900);
    ASSERT_TRUE(font.fo());
    Glyphs g(u"lIl", {{300, 350}, {300, 250}, {300, 120}});
    auto ours = render(drawn(g, font.fo())), theirs = render(reference(g, 60, "-90 rotate"));
    if (!ours) GTEST_SKIP() << "Ghostscript is not installed";
    expectRunsAlike(inkRuns(*ours, false), inkRuns(*theirs, false));
    expectRunsAlike(inkRuns(*ours, true), inkRuns(*theirs, true));
}

TEST_F(PixelCase, OpaqueBackgroundUnderlineAndStrikeOut) {
    DeviceFontObject font(60, 1);
    Glyphs g = Glyphs::along(u"ll", 100, 200, 100, SO_FLAG_DEFAULT_PLACEMENT);
    BRUSHOBJ grey{};
    grey.iSolidColor = 0x808080;
    RECTL opaque{80, 120, 400, 260};
    RECTL extra[] = {{100, 215, 300, 222}, {100, 175, 300, 180}, {0, 0, 0, 0}};
    auto r = render(drawn(g, font.fo(), extra, &opaque, &grey));
    if (!r) GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_NEAR(r->at(390, 130), 128, 8);   // background, away from the glyphs
    EXPECT_GT(r->at(450, 130), 240);        // outside the background: paper
    EXPECT_TRUE(r->ink(250, 218));          // underline, between the glyphs
    EXPECT_TRUE(r->ink(250, 177));          // strike-out
    EXPECT_NEAR(r->at(250, 200), 128, 8);   // between them: the background again
    EXPECT_FALSE(r->ink(310, 218));         // past the line's end
}

TEST_F(PixelCase, WatermarkOutlinesAndPatternFillsInkLessThanText) {
    DeviceFontObject font(250, 1);
    Glyphs g = Glyphs::along(u"HH", 60, 300, 200, SO_FLAG_DEFAULT_PLACEMENT);
    auto filled = render(drawn(g, font.fo()));
    if (!filled) GTEST_SKIP() << "Ghostscript is not installed";
    t.gs().iWatermarkOutlineWidth = 2;
    auto outlined = render(drawn(g, font.fo()));
    t.gs().iWatermarkOutlineWidth = 0;
    t.gs().fWatermarkTransparent = 1;
    auto patterned = render("[/Pattern /DeviceGray] setcolorspace\n" + drawn(g, font.fo()));
    // The outlines are the glyphs' outlines stroked as the watermark's pen
    // strokes them: 2 device pixels of the 600-dpi page, which slwmark
    // takes in points.
    auto stroked = render("/Courier findfont [250 0 0 -250 0 0] makefont setfont 0 g\n"
                          "n 60 300 M (HH) false charpath 0.238 slwmark s\n");
    ASSERT_GT(filled->inkCount(), 2000u);
    EXPECT_NEAR(static_cast<double>(outlined->inkCount()), static_cast<double>(stroked->inkCount()),
                stroked->inkCount() * 0.02);
    size_t differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) differ += filled->ink(x, y) != outlined->ink(x, y);
    }
    EXPECT_GT(differ, filled->inkCount() / 2);
    EXPECT_GT(patterned->inkCount(), filled->inkCount() / 20);
    EXPECT_LT(patterned->inkCount(), filled->inkCount() / 2);
}

}  // namespace
}  // namespace pscore

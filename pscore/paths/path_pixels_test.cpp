// The path slots' PostScript rendered by Ghostscript at 150 dpi under the
// main procset, and judged by pixels worked out here from the geometry:
// pixels well inside a shape must be ink, pixels well outside paper; a
// band of a pixel and a half around each edge is left to the rasteriser.
#include "paths/path_drawing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "gstate/graphics_state.h"
#include "paths/path_test_support.h"

namespace pscore {
namespace {

using testing::fx;
using testing::PathPdev;
using testing::TestPath;

constexpr MIX kCopyPen = 0x0D0D;
constexpr LONG kPage = 400;  // device pixels a side

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Raster {
    int width = 0, height = 0;
    std::string grey;  // one byte a pixel, rows top down
    bool ink(int x, int y) const { return static_cast<unsigned char>(grey[y * width + x]) < 128; }
};

// The drawing on a page of kPage device pixels at 150 dpi, y down as GDI's
// device space, under the main procset as the job defines it.
std::optional<Raster> render(const std::string& drawing) {
    const double points = kPage * 72.0 / 150.0;
    std::string job = "%!PS-Adobe-3.0\n<</PageSize [" + std::to_string(points) + " " + std::to_string(points) +
                      "]>> setpagedevice\n" + readFile(std::string(PROCSET_DIR) + "/ps/zel_ps_97.ps") +
                      "end\nZEL_PS_97 begin 1 select_cspace userdict begin\n0 " + std::to_string(points) +
                      " translate 72 150 div dup neg scale\n" + drawing + "showpage\n";
    std::string path = ::testing::TempDir() + "path_pixels_" + std::to_string(getpid()) + ".ps";
    std::ofstream(path, std::ios::binary) << job;
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r150 -sOutputFile=- '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 65536> chunk;
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    int status = pclose(pipe);
    std::remove(path.c_str());
    if (status != 0 && out.find("not found") != std::string::npos) return std::nullopt;
    // "P5", width, height and maximum, each after blanks or comment lines,
    // then one blank and the pixels.
    Raster r;
    size_t at = 0;
    auto number = [&]() {
        while (at < out.size() && (std::isspace(static_cast<unsigned char>(out[at])) || out[at] == '#')) {
            if (out[at] == '#') at = out.find('\n', at);
            if (at == std::string::npos) at = out.size(); else ++at;
        }
        size_t start = at;
        while (at < out.size() && std::isdigit(static_cast<unsigned char>(out[at]))) ++at;
        return start == at ? -1 : std::stoi(out.substr(start, at - start));
    };
    if (!out.starts_with("P5")) {
        ADD_FAILURE() << "Ghostscript gave no page: " << out.substr(0, 400) << "\n" << drawing;
        return Raster{};
    }
    at = 2;
    r.width = number();
    r.height = number();
    if (number() != 255 || r.width <= 0 || r.height <= 0) {
        ADD_FAILURE() << "not a grey page: " << out.substr(0, 100);
        return Raster{};
    }
    r.grey = out.substr(at + 1);
    EXPECT_EQ(r.grey.size(), static_cast<size_t>(r.width * r.height));
    return r;
}

// Signed distance of a point from a shape: negative inside.
using Shape = std::function<double(double x, double y)>;

// Every pixel centre at least 1.5 pixels from the shape's edge is ink when
// inside and paper when outside; answers the pixels that are not.
int wrongPixels(const Raster& r, const Shape& shape, std::string& where) {
    int wrong = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            double d = shape(x + 0.5, y + 0.5);
            if (std::abs(d) < 1.5) continue;
            if (r.ink(x, y) != (d < 0)) {
                if (wrong++ < 5) where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        }
    }
    return wrong;
}

double segmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Inside a closed polygon by the even-odd or the non-zero rule, with the
// distance to its nearest edge.
double polygonShape(const std::vector<std::array<double, 2>>& p, bool winding, double x, double y) {
    int crossings = 0, turns = 0;
    double nearest = 1e9;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        nearest = std::min(nearest, segmentDistance(x, y, a[0], a[1], b[0], b[1]));
        if ((a[1] <= y) != (b[1] <= y)) {
            double cx = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            if (cx > x) {
                ++crossings;
                turns += b[1] > a[1] ? 1 : -1;
            }
        }
    }
    bool inside = winding ? turns != 0 : (crossings % 2) == 1;
    return inside ? -nearest : nearest;
}

LINEATTRS geometric(FLOATL width, ULONG join, ULONG cap) {
    LINEATTRS a{};
    a.fl = LA_GEOMETRIC;
    a.iJoin = join;
    a.iEndCap = cap;
    a.elWidth.e = width;
    a.eMiterLimit = 10.0f;
    return a;
}

std::string stroke(TestPath& path, LINEATTRS attrs, CLIPOBJ* clip = nullptr) {
    PathPdev t;
    BRUSHOBJ black{0, nullptr, 0};
    EXPECT_TRUE(pdlStrokePath(t.surface(), path.po(), clip, nullptr, &black, nullptr, &attrs, kCopyPen));
    return t.text();
}

std::string fill(TestPath& path, FLONG options, CLIPOBJ* clip = nullptr, LONG modelSwitch = 1) {
    PathPdev t;
    t.pdev.fPdevSwitch = modelSwitch;
    BRUSHOBJ black{0, nullptr, 0};
    EXPECT_TRUE(pdlFillPath(t.surface(), path.po(), clip, &black, nullptr, kCopyPen, options));
    return t.text();
}

void expectShape(const std::string& text, const Shape& shape) {
    auto r = render(text);
    if (!r) GTEST_SKIP() << "Ghostscript is not installed";
    std::string where;
    EXPECT_EQ(wrongPixels(*r, shape, where), 0) << where << "\n" << text;
}

TEST(PathPixels, StrokeWidths) {
    for (FLOATL width : {4.0f, 10.0f, 25.0f}) {
        TestPath p;
        p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {fx(50, 200), fx(350, 200)});
        expectShape(stroke(p, geometric(width, JOIN_MITER, ENDCAP_BUTT)), [&](double x, double y) {
            return std::max(std::abs(y - 200) - width / 2, std::max(50 - x, x - 350));
        });
    }
}

TEST(PathPixels, CapsEndALineAsTheirShape) {
    struct Case {
        ULONG cap;
        Shape shape;
    } cases[] = {
        {ENDCAP_BUTT, [](double x, double y) { return std::max(std::abs(y - 200) - 15, std::abs(x - 200) - 100); }},
        {ENDCAP_SQUARE, [](double x, double y) { return std::max(std::abs(y - 200) - 15, std::abs(x - 200) - 115); }},
        {ENDCAP_ROUND, [](double x, double y) { return segmentDistance(x, y, 100, 200, 300, 200) - 15; }},
    };
    for (const Case& c : cases) {
        TestPath p;
        p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {fx(100, 200), fx(300, 200)});
        expectShape(stroke(p, geometric(30, JOIN_MITER, c.cap)), c.shape);
    }
}

TEST(PathPixels, JoinsMeetAsTheirShape) {
    // A right angle at (200, 100) opening downwards, 40 wide: ink above the
    // corner reaches 20 for a round join, 28.3 for a miter and 14.1 for a
    // bevel.
    struct Case {
        ULONG join;
        double reach;
    } cases[] = {{JOIN_ROUND, 20.0}, {JOIN_MITER, 20.0 * std::sqrt(2.0)}, {JOIN_BEVEL, 20.0 / std::sqrt(2.0)}};
    for (const Case& c : cases) {
        TestPath p;
        p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {fx(100, 200), fx(200, 100), fx(300, 200)});
        std::string text = stroke(p, geometric(40, c.join, ENDCAP_BUTT));
        auto r = render(text);
        if (!r) GTEST_SKIP() << "Ghostscript is not installed";
        for (int up = 0; up < 40; ++up) {
            if (std::abs(up - c.reach) < 2) continue;
            EXPECT_EQ(r->ink(200, 100 - up), up < c.reach) << "join " << c.join << ", " << up << " above\n" << text;
        }
    }
}

TEST(PathPixels, DashesFollowTheStyle) {
    // 40 on, 15 off, 10 on, 15 off: a period of 80 from the line's start.
    FLOAT_LONG style[4];
    const FLOATL lengths[] = {40, 15, 10, 15};
    for (int i = 0; i < 4; ++i) style[i].e = lengths[i];
    LINEATTRS a = geometric(8, JOIN_MITER, ENDCAP_BUTT);
    a.cstyle = 4;
    a.pstyle = style;
    TestPath p;
    p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {fx(40, 200), fx(360, 200)});
    expectShape(stroke(p, a), [](double x, double y) {
        double along = std::fmod(x - 40, 80);
        double onDash = std::min({std::max(-along, along - 40), std::max(55 - along, along - 65),
                                  std::max(80 - along, along - 120)});
        return std::max({std::abs(y - 200) - 4, onDash, 40 - x, x - 360});
    });
}

// A pentagram: the centre is a hole by the alternate rule only.
TEST(PathPixels, StarsByEachFillRule) {
    const std::vector<std::array<double, 2>> star = {{200, 40}, {294, 329}, {48, 150}, {352, 150}, {106, 329}};
    for (bool winding : {false, true}) {
        TestPath p;
        std::vector<POINTFIX> points;
        for (const auto& q : star) points.push_back(fx(static_cast<LONG>(q[0]), static_cast<LONG>(q[1])));
        p.add(PD_BEGINSUBPATH, {points[0]});
        p.add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {points.begin() + 1, points.end()});
        std::string text = fill(p, winding ? FP_WINDINGMODE : FP_ALTERNATEMODE);
        expectShape(text, [&](double x, double y) { return polygonShape(star, winding, x, y); });
        auto r = render(text);
        if (r) {
            EXPECT_EQ(r->ink(200, 200), winding);
        }
    }
}

// Under the winding rule a rectangle inside a triangle is a hole only when
// its points turn the other way: the rectangle, written as one "B", keeps
// the turn of its points.
TEST(PathPixels, AWindingHoleOnlyForTheOppositeDirection) {
    const std::vector<std::array<double, 2>> triangle = {{20, 380}, {200, 20}, {380, 380}};
    for (bool sameTurn : {true, false}) {
        TestPath p;
        p.add(PD_BEGINSUBPATH, {fx(20, 380)});
        p.add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {fx(200, 20), fx(380, 380)});
        // The triangle turns as (150,250) -> (250,250) -> (250,330) -> (150,330) does.
        std::vector<POINTFIX> box = sameTurn ? std::vector<POINTFIX>{fx(150, 250), fx(250, 250), fx(250, 330), fx(150, 330)}
                                             : std::vector<POINTFIX>{fx(250, 250), fx(150, 250), fx(150, 330), fx(250, 330)};
        p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, box);
        std::string text = fill(p, FP_WINDINGMODE);
        EXPECT_NE(text.find(" B\n"), std::string::npos);
        expectShape(text, [&](double x, double y) {
            double t = polygonShape(triangle, true, x, y);
            double inBox = std::max(std::max(150 - x, x - 250), std::max(250 - y, y - 330));
            return sameTurn ? t : std::max(t, -inBox);
        });
    }
}

// An L of two rectangles: painted as a region, and as the clip of a fill
// on a model whose printer clips well.
TEST(PathPixels, AnLShapedClip) {
    const std::vector<RECTL> l = {RECTL{50, 50, 350, 150}, RECTL{50, 150, 150, 350}};
    Shape inL = [](double x, double y) {
        double top = std::max(std::max(50 - x, x - 350), std::max(50 - y, y - 150));
        double stem = std::max(std::max(50 - x, x - 150), std::max(150 - y, y - 350));
        return std::min(top, stem);
    };
    {
        PathPdev t;
        dxtest::EngineClip clip(l);
        BRUSHOBJ black{0, nullptr, 0};
        ASSERT_TRUE(pdlPaint(t.surface(), clip.co(), &black, nullptr, kCopyPen));
        expectShape(t.text(), inL);
    }
    {
        TestPath square;
        square.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {fx(20, 20), fx(380, 20), fx(380, 380), fx(20, 380)});
        dxtest::EngineClip clip(l);
        std::string text = fill(square, FP_WINDINGMODE, clip.co(), 0);
        EXPECT_NE(text.find("eoclip\n"), std::string::npos);
        expectShape(text, inL);
    }
}

// A stroke of 4000 points is cut into strokes of 1500; with round caps and
// joins the parts cover exactly what the whole does.
TEST(PathPixels, ACutLongStrokeEqualsTheWholeOne) {
    std::vector<POINTFIX> zigzag;
    std::string whole = "n\n";
    for (LONG i = 0; i < 4000; ++i) {
        LONG x = 20 + (i % 40) * 9, y = 20 + (i / 40) * 3 + (i % 2) * 6;
        zigzag.push_back(fx(x, y));
        whole += std::to_string(x) + " " + std::to_string(y) + (i == 0 ? " M\n" : " L\n");
    }
    TestPath p;
    p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, zigzag);
    std::string cut = stroke(p, geometric(3, JOIN_ROUND, ENDCAP_ROUND));
    ASSERT_EQ(testing::count(cut, "a\ns\nM\n"), 2u);
    const std::string attrs = cut.substr(0, cut.find("n\n"));
    auto a = render(cut);
    auto b = render(attrs + whole + "s\n");
    if (!a || !b) GTEST_SKIP() << "Ghostscript is not installed";
    ASSERT_EQ(a->grey.size(), b->grey.size());
    int differ = 0;
    for (size_t i = 0; i < a->grey.size(); ++i) differ += a->grey[i] != b->grey[i];
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace pscore

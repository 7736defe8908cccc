// Text drawn between BeginPath and EndPath: the glyph outlines of the
// machine's DejaVu Sans become the DC's path, which GetPath, FillPath,
// StrokePath and PathToRegion then take as any other path.
#include "dxtest/memory_canvas.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using dx::test::MemoryCanvas;

struct PathPoints {
    std::vector<POINT> points;
    std::vector<BYTE> types;
};

PathPoints getPath(HDC dc) {
    PathPoints path;
    int count = GetPath(dc, nullptr, nullptr, 0);
    if (count <= 0) return path;
    path.points.resize(count);
    path.types.resize(count);
    if (GetPath(dc, path.points.data(), path.types.data(), count) != count) return PathPoints{};
    return path;
}

// A canvas with a font of DejaVu Sans selected, its pen and brush black.
class TextCanvas {
public:
    TextCanvas(int width, int height, int fontHeight, bool underline = false) : canvas_(width, height) {
        font_ = CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
        oldFont_ = SelectObject(dc(), font_);
        oldBrush_ = SelectObject(dc(), GetStockObject(BLACK_BRUSH));
        SetBkMode(dc(), TRANSPARENT);
    }
    ~TextCanvas() {
        SelectObject(dc(), oldBrush_);
        SelectObject(dc(), oldFont_);
        DeleteObject(font_);
    }
    HDC dc() const { return canvas_.dc(); }
    MemoryCanvas& canvas() { return canvas_; }

    // The text as the DC's finished path.
    bool textPath(int x, int y, const std::u16string& text) {
        return BeginPath(dc()) && TextOutW(dc(), x, y, text.c_str(), static_cast<int>(text.size())) && EndPath(dc());
    }
    // 1/16 of a device pixel a logical unit, so that GetPath loses nothing
    // of the path's 28.4 points.
    void sixteenthUnits() {
        SetMapMode(dc(), MM_ANISOTROPIC);
        SetWindowExtEx(dc(), 16, 16, nullptr);
        SetViewportExtEx(dc(), 1, 1, nullptr);
    }

private:
    MemoryCanvas canvas_;
    HFONT font_;
    HGDIOBJ oldFont_, oldBrush_;
};

// The region's pixels over the canvas as MemoryCanvas::picture draws ink.
std::string regionPicture(HRGN region, int width, int height) {
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out += PtInRegion(region, x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

int figures(const PathPoints& path) {
    int n = 0;
    for (BYTE t : path.types) n += (t & ~PT_CLOSEFIGURE) == PT_MOVETO;
    return n;
}

// The contours GetGlyphOutlineW tells for the characters.
int contours(HDC dc, const std::u16string& text) {
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    int n = 0;
    for (char16_t c : text) {
        GLYPHMETRICS gm{};
        DWORD size = GetGlyphOutlineW(dc, c, GGO_NATIVE, &gm, 0, nullptr, &identity);
        if (size == GDI_ERROR) return -1;
        std::vector<BYTE> bytes(size);
        if (GetGlyphOutlineW(dc, c, GGO_NATIVE, &gm, size, bytes.data(), &identity) != size) return -1;
        for (size_t at = 0; at + sizeof(TTPOLYGONHEADER) <= bytes.size(); ++n) {
            TTPOLYGONHEADER h;
            std::memcpy(&h, bytes.data() + at, sizeof h);
            if (h.cb == 0) return -1;
            at += h.cb;
        }
    }
    return n;
}

// Every ink pixel of one picture lies within a pixel of the other's ink.
bool withinAPixel(const MemoryCanvas& a, const MemoryCanvas& b) {
    auto near = [](const MemoryCanvas& from, const MemoryCanvas& to, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < to.width() && ny < to.height() && to.at(nx, ny) != MemoryCanvas::kWhite) return true;
            }
        return from.at(x, y) == MemoryCanvas::kWhite;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near(a, b, x, y) || !near(b, a, x, y)) return false;
    return true;
}

bool everyFigureClosed(const PathPoints& path) {
    for (size_t i = 0; i < path.types.size(); ++i) {
        bool last = i + 1 == path.types.size() || (path.types[i + 1] & ~PT_CLOSEFIGURE) == PT_MOVETO;
        if (last && !(path.types[i] & PT_CLOSEFIGURE)) return false;
    }
    return !path.types.empty();
}

TEST(TextPath, FilledGetPathOfTextEqualsPathToRegionsPixels) {
    constexpr int kWidth = 160, kHeight = 80;
    TextCanvas text(kWidth, kHeight, -48 * 16);
    text.sixteenthUnits();
    const std::u16string run = u"Og&";
    ASSERT_TRUE(text.textPath(8 * 16, 8 * 16, run));
    PathPoints path = getPath(text.dc());
    // A figure for each contour of each glyph, all closed, none drawn yet.
    EXPECT_GE(figures(path), 5);
    EXPECT_EQ(figures(path), contours(text.dc(), run));
    EXPECT_TRUE(everyFigureClosed(path));
    EXPECT_EQ(text.canvas().count(MemoryCanvas::kWhite), kWidth * kHeight);
    HRGN region = PathToRegion(text.dc());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(GetPath(text.dc(), nullptr, nullptr, 0), -1);  // the region took the path

    // The points GetPath gave, drawn again as a path and filled.
    ASSERT_TRUE(BeginPath(text.dc()));
    ASSERT_TRUE(PolyDraw(text.dc(), path.points.data(), path.types.data(), static_cast<int>(path.points.size())));
    ASSERT_TRUE(EndPath(text.dc()));
    ASSERT_TRUE(FillPath(text.dc()));
    std::string filled = text.canvas().picture();
    EXPECT_EQ(filled, regionPicture(region, kWidth, kHeight));
    EXPECT_GT(text.canvas().count(0), 48 * 20);
    DeleteObject(region);
}

// The filled outlines sit where TextOut draws the glyphs: the same box and
// the same pixels within one (the glyph bitmaps come from the same
// outlines, rasterised by FreeType's pixel squares rather than the fill's
// pixel centres).
TEST(TextPath, FilledTextPathCoversTheTextTextOutDraws) {
    constexpr int kWidth = 200, kHeight = 80;
    TextCanvas drawn(kWidth, kHeight, -40), filled(kWidth, kHeight, -40);
    const std::u16string run = u"Path Ag";
    ASSERT_TRUE(TextOutW(drawn.dc(), 6, 10, run.c_str(), static_cast<int>(run.size())));
    ASSERT_TRUE(filled.textPath(6, 10, run));
    ASSERT_TRUE(FillPath(filled.dc()));
    RECT a = drawn.canvas().ink(), b = filled.canvas().ink();
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
    EXPECT_GT(drawn.canvas().count(0), 400);
    EXPECT_TRUE(withinAPixel(drawn.canvas(), filled.canvas()));
}

TEST(TextPath, StrokePathUnderlineAndCurrentPosition) {
    constexpr int kWidth = 120, kHeight = 60;
    // StrokePath draws the outlines only: the O's counter stays white.
    TextCanvas stroked(kWidth, kHeight, -40);
    ASSERT_TRUE(stroked.textPath(10, 5, u"O"));
    ASSERT_TRUE(StrokePath(stroked.dc()));
    RECT box = stroked.canvas().ink();
    EXPECT_GT(box.right - box.left, 20);
    EXPECT_EQ(stroked.canvas().at((box.left + box.right) / 2, (box.top + box.bottom) / 2), MemoryCanvas::kWhite);

    // An underlined font adds its band as one more closed figure.
    TextCanvas plain(kWidth, kHeight, -40), underlined(kWidth, kHeight, -40, true);
    ASSERT_TRUE(plain.textPath(10, 5, u"O"));
    ASSERT_TRUE(underlined.textPath(10, 5, u"O"));
    PathPoints without = getPath(plain.dc()), with = getPath(underlined.dc());
    EXPECT_EQ(figures(with), figures(without) + 1);
    EXPECT_TRUE(everyFigureClosed(with));

    // TA_UPDATECP moves the current position along the baseline by the
    // run, as drawn text does; TA_TOP keeps it at the top.
    SetTextAlign(plain.dc(), TA_UPDATECP);
    MoveToEx(plain.dc(), 10, 5, nullptr);
    ASSERT_TRUE(BeginPath(plain.dc()));
    ASSERT_TRUE(TextOutW(plain.dc(), 0, 0, u"OO", 2));
    POINT after{};
    MoveToEx(plain.dc(), 0, 0, &after);
    SIZE extent{};
    GetTextExtentPointW(plain.dc(), u"OO", 2, &extent);
    EXPECT_EQ(after.x, 10 + extent.cx);
    EXPECT_EQ(after.y, 5);
    ASSERT_TRUE(AbortPath(plain.dc()));
    EXPECT_EQ(plain.canvas().count(MemoryCanvas::kWhite), kWidth * kHeight);
}

}  // namespace

// One watermark text drawn into a memory DC: where its ink lies for each
// angle, offset, size, style and method, what greeking draws, the styles'
// pixels, the bold pen, the caller's clip, and the page's turn.
#include "render/renderer_test_support.h"
#include "render/render_entries.h"

#include <win/regions.h>

#include <algorithm>

namespace {

using dx::test::MemoryCanvas;
using namespace wmtest;

const char* methodName(LONG method) { return method == 10 ? "text" : method == 11 ? "outline" : "path"; }

TEST(WatermarkDrawing, InkLiesInTheTurnedBoxAndSpansIt) {
    const struct {
        LONG angle, x, y, size, style;
    } cases[] = {
        {0, 0, 0, 60, 0},      {300, 0, 0, 60, 1},     {900, 0, 0, 60, 2},   {3150, 0, 0, 60, 3},
        {0, 80, -60, 20, 0},   {300, -100, 50, 20, 1}, {900, 50, 80, 20, 0}, {3150, -70, -40, 60, 2},
    };
    MemoryCanvas canvas(640, 640);
    ASSERT_TRUE(canvas.ready());
    for (const auto& c : cases) {
        for (LONG method : {10, 11, 12}) {
            const std::string name = "box_" + std::to_string(c.angle) + "_" + std::to_string(c.x) + "_" + std::to_string(c.y) +
                                     "_" + std::to_string(c.size) + "pt_style" + std::to_string(c.style) + "_" + methodName(method);
            SCOPED_TRACE(name);
            wm::WatermarkLayout layout = makeLayout(u"WATERMARK", c.size, c.angle, c.style);
            layout.x = c.x;
            layout.y = c.y;
            const TextBox box = textBox(layout, canvas.width(), canvas.height(), 96);
            drawOn(canvas, layout, method);
            savePicture(canvas.bitmap(), name);
            const Ink ink(canvas);
            ASSERT_GT(ink.count(), 0);
            // Turned off the axes, the first corner comes from whole-degree
            // sines and truncating divisions (a pixel off), and the turned
            // glyphs' edges touch a pixel or two more; characters and outlines
            // fall short by their truncated advances, the path does not, so
            // along the text it gets that room.
            const bool axis = c.angle % 900 == 0;
            const double along = box.hw + 1.5 + (method == 12 && !axis ? 3.5 : 0.0);
            double low = 1e9, high = -1e9;
            int outside = 0;
            for (int y = 0; y < ink.height; ++y)
                for (int x = 0; x < ink.width; ++x) {
                    if (!ink.at(x, y)) continue;
                    double u, v;
                    box.frame(x + 0.5, y + 0.5, u, v);
                    if (std::abs(u) > along || std::abs(v) > box.hh + 1.5) ++outside;
                    low = std::min(low, u);
                    high = std::max(high, u);
                }
            EXPECT_EQ(outside, 0);
            EXPECT_GE(high - low, 0.9 * 2 * box.hw);
        }
    }
}

// Upright and at quarter turns: at oblique angles each character's advance
// is truncated towards zero, so characters and outlines fall behind the
// path by up to a pixel a character, and turned half round the outline's
// dropped FIXED fractions lean a pixel further.
// A blank glyph (the space) draws nothing and still advances; a Hebrew
// face goes by the glyph indices and advances of GetCharacterPlacementW.
TEST(WatermarkDrawing, TheThreeMethodsDrawTheSameLetters) {
    MemoryCanvas canvas(640, 640);
    const struct {
        const char* name;
        const char16_t* text;
        BYTE charset;
    } records[] = {{"latin", u"TOP SECRET", DEFAULT_CHARSET}, {"hebrew", u"\u05e9\u05dc\u05d5\u05dd \u05e1\u05d5\u05d3\u05d9", HEBREW_CHARSET}};
    for (const auto& record : records)
    for (LONG angle : {0, 900, -900}) {
        wm::WatermarkLayout layout = makeLayout(record.text, 48, angle);
        layout.lf.lfCharSet = record.charset;
        std::vector<Ink> inks;
        for (LONG method : {10, 11, 12}) {
            drawOn(canvas, layout, method);
            savePicture(canvas.bitmap(), std::string("methods_") + record.name + "_" + std::to_string(angle) + "_" + methodName(method));
            inks.emplace_back(canvas);
        }
        for (size_t a = 0; a < inks.size(); ++a)
            for (size_t b = 0; b < inks.size(); ++b) {
                if (a == b) continue;
                int far = 0;
                for (int y = 0; y < canvas.height(); ++y)
                    for (int x = 0; x < canvas.width(); ++x)
                        if (inks[a].at(x, y) && !inks[b].near(x, y, 2)) ++far;
                EXPECT_EQ(far, 0) << record.name << " angle " << angle << ": " << methodName(LONG(10 + a)) << " against " << methodName(LONG(10 + b));
            }
    }
}

// Whether a point lies inside the box grown by `margin` pixels.
bool insideBox(const TextBox& box, double x, double y, double margin) {
    double u, v;
    box.frame(x, y, u, v);
    return std::abs(u) <= box.hw + margin && std::abs(v) <= box.hh + margin;
}

TEST(WatermarkDrawing, SmallTextsOfThePreviewAreGreekedAsTheirBox) {
    MemoryCanvas canvas(480, 480);
    for (LONG angle : {0, 300, 900, 3150}) {
        wm::WatermarkLayout layout = makeLayout(u"CONFIDENTIAL", 10, angle);
        const TextBox box = textBox(layout, canvas.width(), canvas.height(), 96);
        drawOn(canvas, layout, 10, 0);
        savePicture(canvas.bitmap(), "greeked_10pt_" + std::to_string(angle));
        int holes = 0, spill = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const DWORD pixel = canvas.at(x, y);
                if (insideBox(box, x + 0.5, y + 0.5, -1.5) && pixel != 0x283CC8) ++holes;  // the text colour as 0x00RRGGBB
                if (!insideBox(box, x + 0.5, y + 0.5, 1.5) && pixel != MemoryCanvas::kWhite) ++spill;
            }
        EXPECT_EQ(holes, 0) << angle;
        EXPECT_EQ(spill, 0) << angle;

        // At 20 points the preview shows letters.
        layout = makeLayout(u"CONFIDENTIAL", 20, angle);
        const TextBox letters = textBox(layout, canvas.width(), canvas.height(), 96);
        drawOn(canvas, layout, 10, 0);
        savePicture(canvas.bitmap(), "letters_20pt_" + std::to_string(angle));
        EXPECT_LT(Ink(canvas).count(), 0.6 * (4 * letters.hw * letters.hh)) << angle;
        EXPECT_GT(Ink(canvas).count(), 0) << angle;
    }
}

TEST(WatermarkDrawing, StylesChangeOnlyOutlinedMethodsPixels) {
    MemoryCanvas canvas(640, 400);
    for (LONG method : {10, 11, 12}) {
        std::vector<std::vector<DWORD>> pictures;
        std::vector<Ink> inks;
        for (LONG style : {0, 1, 2, 3}) {
            wm::WatermarkLayout layout = makeLayout(u"BOLD", 72, 0, style, u"DejaVu Sans", FW_BOLD);
            layout.iPenWidth = 1;
            drawOn(canvas, layout, method);
            savePicture(canvas.bitmap(), std::string("style") + std::to_string(style) + "_" + methodName(method));
            pictures.push_back(canvas.pixels());
            inks.emplace_back(canvas);
        }
        if (method == 10) {
            for (size_t s = 1; s < 4; ++s) EXPECT_EQ(pictures[s], pictures[0]) << "style " << s;
            continue;
        }
        // Outline styles: inside the filled letters, beyond the pen, white.
        for (size_t outline : {size_t{2}, size_t{3}}) {
            int deepInk = 0, deepPixels = 0;
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x)
                    if (inks[0].deep(x, y, 3)) {
                        ++deepPixels;
                        if (inks[outline].at(x, y)) ++deepInk;
                    }
            EXPECT_GT(deepPixels, 500) << methodName(method);
            EXPECT_EQ(deepInk, 0) << methodName(method) << " style " << outline;
            EXPECT_GT(inks[outline].count(), 0);
        }
    }
}

TEST(WatermarkDrawing, ABoldRequestOfAFaceWithoutBoldAddsAPen) {
    HDC dc = CreateCompatibleDC(nullptr);
    const struct {
        const char16_t* face;
        LONG weight;
        bool pen;
    } cases[] = {
        {u"DejaVu Sans", FW_BOLD, false},
        {u"DejaVu Sans", FW_NORMAL, false},
        {u"DejaVu Math TeX Gyre", FW_BOLD, true},
        {u"DejaVu Math TeX Gyre", 500, false},
    };
    for (const auto& c : cases) {
        LOGFONTW lf = makeLayout(u"X", 20, 0, 0, c.face, c.weight).lf;
        EXPECT_EQ(wm::wmNeedsBoldPen(dc, lf), c.pen) << std::string(c.face, c.face + 5) << " " << c.weight;
    }
    DeleteDC(dc);

    // Drawn: a filled style strokes the outline with the doubled pen only
    // where the face has no bold of its own.
    MemoryCanvas canvas(640, 400);
    for (const auto& c : {cases[0], cases[2]}) {
        std::vector<Ink> inks;
        for (LONG style : {0, 2}) {
            wm::WatermarkLayout layout = makeLayout(u"Wide", 72, 0, style, c.face, c.weight);
            layout.iPenWidth = 3;
            drawOn(canvas, layout, 11);
            savePicture(canvas.bitmap(), std::string("bold_pen_") + (c.pen ? "added" : "none") + "_style" + std::to_string(style));
            inks.emplace_back(canvas);
        }
        int strokeOutsideFill = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (inks[1].at(x, y) && !inks[0].at(x, y)) ++strokeOutsideFill;
        if (c.pen) {
            EXPECT_EQ(strokeOutsideFill, 0);
        } else {
            EXPECT_GT(strokeOutsideFill, 200);
        }
    }
}

TEST(WatermarkDrawing, TheCallersClipStays) {
    MemoryCanvas canvas(480, 480);
    HRGN two = CreateRectRgn(0, 0, 200, 480);
    HRGN right = CreateRectRgn(300, 100, 480, 300);
    CombineRgn(two, two, right, RGN_OR);
    ASSERT_EQ(SelectClipRgn(canvas.dc(), two), COMPLEXREGION);
    wm::WatermarkLayout layout = makeLayout(u"CLIPPED", 60, 450);
    drawOn(canvas, layout, 12);
    savePicture(canvas.bitmap(), "clip_two_rectangles");
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(canvas.dc(), after), 1);
    EXPECT_TRUE(EqualRgn(after, two));
    EXPECT_EQ(canvas.at(250, 240), MemoryCanvas::kWhite);  // between the two, nothing drawn
    SelectClipRgn(canvas.dc(), nullptr);
    drawOn(canvas, layout, 12);
    EXPECT_EQ(GetClipRgn(canvas.dc(), after), 0);
    DeleteObject(after);
    DeleteObject(right);
    DeleteObject(two);
}

TEST(WatermarkDrawing, PageInformationTurnsTheLayoutAndThePage) {
    const struct {
        const char* name;
        wm::WatermarkPageInfo page;
        LONG angle, escapement;
        LONG x, y;
        SIZE extent;
    } cases[] = {
        {"kind 0, rotation 180", {0, 0, 180, 0, 0, 0}, 450, -1350, -30, 20, {800, 600}},
        {"kind 0, rotation 180, negative", {0, 0, 180, 0, 0, 0}, -450, 1350, -30, 20, {800, 600}},
        {"kind 0, rotation 90", {0, 0, 90, 0, 0, 0}, 450, 450, 30, -20, {800, 600}},
        {"kind 1, orientation 90", {1, 1, 0, 90, 3, 800}, 450, 1350, 30, -20, {600, 800}},
        {"kind 1, orientation 270 and rotation 90", {1, 1, 90, 270, 3, 800}, 450, 450, 30, -20, {600, 800}},
        {"kind 1, orientation 270", {1, 1, 0, 270, 3, 800}, 0, -900, 30, -20, {600, 800}},
        {"kind 1, orientation not applied", {1, 0, 0, 90, 3, 800}, 450, 450, 30, -20, {800, 600}},
        {"kind 1, orientation 0 and rotation 180", {1, 1, 180, 0, 3, 800}, 900, -900, 30, -20, {800, 600}},
    };
    for (const auto& c : cases) {
        wm::WatermarkLayout layout = makeLayout(u"X", 20, c.angle);
        layout.x = 30;
        layout.y = -20;
        SIZE extent{800, 600};
        wm::wmAdjustForPage(layout, extent, c.page);
        EXPECT_EQ(layout.lf.lfEscapement, c.escapement) << c.name;
        EXPECT_EQ(layout.lf.lfOrientation, c.escapement) << c.name;
        EXPECT_EQ(layout.x, c.x) << c.name;
        EXPECT_EQ(layout.y, c.y) << c.name;
        EXPECT_EQ(extent.cx, c.extent.cx) << c.name;
        EXPECT_EQ(extent.cy, c.extent.cy) << c.name;
    }
    // Corners on a page turned by 90 and 270 degrees, h the page height.
    wm::WatermarkPageInfo turned{1, 1, 0, 90, 1, 800};
    POINT p = wm::wmMapPagePoint(POINT{100, 30}, turned);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 700);
    turned.iOrientation = 270;
    p = wm::wmMapPagePoint(POINT{100, 30}, turned);
    EXPECT_EQ(p.x, 770);
    EXPECT_EQ(p.y, 100);
    turned.iOrientation = 180;
    p = wm::wmMapPagePoint(POINT{100, 30}, turned);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 30);
}

TEST(WatermarkDrawing, BoxCornersAtAngleZeroAndTurned) {
    HDC dc = CreateCompatibleDC(nullptr);
    wm::WatermarkLayout layout = makeLayout(u"X", 20, 0);
    POINT corners[4];
    wm::wmPlaceTextBox(dc, 100, 96, layout, SIZE{800, 600}, SIZE{200, 40}, 0, corners);
    const POINT atZero[4] = {{300, 280}, {500, 280}, {500, 320}, {300, 320}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, atZero[i].x) << i;
        EXPECT_EQ(corners[i].y, atZero[i].y) << i;
    }
    // A quarter turn counter-clockwise: the top-left goes to the bottom-left.
    layout.x = 100;  // one inch: 96 pixels to the right
    wm::wmPlaceTextBox(dc, 100, 96, layout, SIZE{800, 600}, SIZE{200, 40}, 90, corners);
    const POINT atNinety[4] = {{476, 400}, {476, 200}, {516, 200}, {516, 400}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, atNinety[i].x) << i;
        EXPECT_EQ(corners[i].y, atNinety[i].y) << i;
    }
    DeleteDC(dc);
}

TEST(WatermarkDrawing, SlotThreeDrawsACopyOrAnswersZero) {
    MemoryCanvas canvas(400, 300);
    const wm::WatermarkLayout layout = makeLayout(u"SLOT", 40, 300);
    const LONG device[2] = {0, 96};
    const RECT rect{0, 0, 400, 300};
    EXPECT_EQ(wm::wmDrawRecordSlot(canvas.dc(), 12, device, &rect, nullptr, nullptr), 0);
    EXPECT_EQ(wm::wmDrawRecordSlot(canvas.dc(), 12, nullptr, &rect, &layout, nullptr), 0);
    EXPECT_EQ(wm::wmDrawRecordSlot(canvas.dc(), 12, device, nullptr, &layout, nullptr), 0);
    EXPECT_EQ(Ink(canvas).count(), 0);
    EXPECT_EQ(wm::wmDrawRecordSlot(canvas.dc(), 12, device, &rect, &layout, nullptr), 1);
    savePicture(canvas.bitmap(), "slot3_record");
    EXPECT_GT(Ink(canvas).count(), 100);
    EXPECT_EQ(layout.lf.lfHeight, 40);  // the caller's record is left as it was

    // Bad input: a text without its terminator is read to 99 characters;
    // an angle far outside a turn folds.
    wm::WatermarkLayout full = makeLayout(u"", 8, 36000 + 300);
    for (WCHAR& c : full.szText) c = u'I';
    canvas.clear();
    EXPECT_EQ(wm::wmDrawRecordSlot(canvas.dc(), 10, device, &rect, &full, nullptr), 1);
    savePicture(canvas.bitmap(), "slot3_unterminated_text");
    EXPECT_GT(Ink(canvas).count(), 0);
    // The largest angle with a page turned the other way: the same text as
    // its folded angle draws.
    wm::WatermarkLayout extreme = makeLayout(u"TURN", 30, 0x7fffffff);
    wm::WatermarkLayout folded = makeLayout(u"TURN", 30, 0x7fffffff % 3600 - 3600);
    const wm::WatermarkPageInfo upside{0, 0, -32768, 0, 0, 0};
    canvas.clear();
    EXPECT_EQ(wm::wmDrawRecordSlot(canvas.dc(), 12, device, &rect, &extreme, &upside), 1);
    const std::vector<DWORD> first = canvas.pixels();
    canvas.clear();
    EXPECT_EQ(wm::wmDrawRecordSlot(canvas.dc(), 12, device, &rect, &folded, &upside), 1);
    EXPECT_EQ(canvas.pixels(), first);
    EXPECT_GT(Ink(canvas).count(), 0);
}

}  // namespace

// Whole journals of drawing records, one kind of drawing each and most of
// them together on a turned 2-up sheet, played from the trailer on the call
// log's GDI with its text rows as the journal fuzz targets play their input: to the end, or to
// the one drawing the call log cannot do. With DORVAX_FUZZ_SEEDS set to the
// corpus folder (tests/fuzz/corpus) they are also kept there as the seeds of
// the player's journal targets.
#include "testing/drawing_fixture.h"
#include "testing/object_fixture.h"
#include "testing/text_fixture.h"
#include "frame/player_frame.h"
#include "drawing/turning.h"

#include <dx/handles.h>
#include <journaltest/journal_test_data.h>
#include <journal/record_parts.h>
#include <win/gdi_drawing.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace player_test {
namespace {

using namespace journal;

constexpr DWORD kSolidRed = 0x800000FFu, kSolidBlue = 0x80FF0000u;  // solid brush references: COLORREFs
constexpr WORD kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);
constexpr BYTE kColourOnColour = COLORONCOLOR << kBlitStretchModeShift;

Path pathRecord(std::vector<PathRecord> groups, BYTE flags, DWORD brush, DWORD lineAttrs = 0, DWORD clip = 0,
                WORD fillMode = ALTERNATE) {
    Path p;
    p.head = {flags, kCopyPen, lineAttrs, brush, clip, fillMode};
    p.path = std::move(groups);
    return p;
}

PathRecord bezierGroup(LONG x, LONG y, int curves) {
    PathRecord g{kPathBeginSubpath | kPathEndSubpath | kPathBeziers, {{x * 16, y * 16}}};
    for (int i = 0; i < curves; ++i) {
        const LONG at = x + 3 * i;
        g.points.push_back({(at + 1) * 16, (y - 8) * 16});
        g.points.push_back({(at + 2) * 16 + 5, (y + 8) * 16});
        g.points.push_back({(at + 3) * 16, y * 16});
    }
    return g;
}

Clip clipOf(BYTE kind, std::vector<Rect> rects, std::vector<PathRecord> path = {}) {
    Clip c;
    c.head = {kind, 0};
    c.rects = std::move(rects);
    c.path = std::move(path);
    return c;
}

Gradient gradientOf(DWORD mode, std::vector<GradientVertex> vertices, std::vector<DWORD> mesh, DWORD clip = 0,
                    bool origin = false) {
    Gradient g;
    g.head = {static_cast<DWORD>(vertices.size()), static_cast<DWORD>(mesh.size() / (mode == kGradientTriangles ? 3 : 2)),
              mode, clip, static_cast<BYTE>(origin ? 1 : 0)};
    if (origin) g.origin[0] = 5, g.origin[1] = 7;
    g.vertices = std::move(vertices);
    g.mesh = std::move(mesh);
    return g;
}

Blit blitOf(WORD rop4, BYTE flags, std::array<LONG, 4> destination, std::array<LONG, 4> source, DWORD brush = 0) {
    Blit b;
    b.head.rop4 = rop4;
    b.head.flags = flags;
    b.head.brush = brush;
    std::copy(destination.begin(), destination.end(), b.head.destination);
    std::copy(source.begin(), source.end(), b.head.source);
    return b;
}

// Rows of a bitmap in memory order, each of stride bytes, of a byte pattern.
std::vector<BYTE> rowsOf(LONG width, LONG height, WORD bitsPerPixel) {
    const std::size_t stride = player::jpDibStride(width, bitsPerPixel);
    std::vector<BYTE> rows(stride * static_cast<std::size_t>(height < 0 ? -height : height));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<BYTE>(i * 37 + 11);
    return rows;
}

// A band-coded bitmap whose coded size goes into the journal's size table.
Bitmap bitmapOf(ObjectJournal& j, LONG width, LONG height, WORD bitsPerPixel, DWORD colorTable = 0) {
    Bitmap b = codedBitmap(width, height, bitsPerPixel, rowsOf(width, height, bitsPerPixel), 0, colorTable);
    b.header.sizeIndex = j.addBitmapSize(static_cast<DWORD>(b.data.size()));
    return b;
}

// Fills, strokes with cosmetic and geometric pens, Beziers past one batch.
void addPaths(ObjectJournal& j) {
    const DWORD cosmetic = j.define(cosmeticPen(PS_DOT, 0, 1, 0x00FF00));
    const DWORD dashed = j.define(lineAttrs(kSolidBlue, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 5, {6, 3, 2, 3}));
    j.add(pathRecord({rectangleGroup(10, 20, 60, 50)}, kPathFill, kSolidRed));
    j.add(pathRecord({bezierGroup(20, 80, 90)}, kPathStroke, 0, dashed));
    j.add(pathRecord({{kPathBeginSubpath | kPathCloseFigure, {{1600, 1600}, {3200, 1616}, {2400, 2900}}},
                      rectangleGroup(120, 90, 180, 150)},
                     kPathFill | kPathStroke, kSolidBlue, cosmetic, 0, WINDING));
}

// Clips of rectangles, each built as it is read.
void addClips(ObjectJournal& j) {
    j.define(clipOf(kClipRect, {{10, 10, 90, 70}}), 2);
    j.define(clipOf(kClipRects, {{0, 0, 40, 40}, {60, 0, 100, 40}, {20, 50, 80, 90}}), 2);
    j.define(clipOf(kClipRects, {}), 2);
}

// A clip path of a rectangle and Beziers.
void addClipPath(ObjectJournal& j) {
    j.define(clipOf(kClipPath, {}, {rectangleGroup(30, 30, 150, 120), bezierGroup(40, 60, 4)}), 2);
}

// Fills under clips, one of them again after another was built, which
// reads it anew.
void addClippedFills(ObjectJournal& j) {
    const DWORD one = j.define(clipOf(kClipRect, {{10, 10, 90, 70}}), 2);
    const DWORD list = j.define(clipOf(kClipRects, {{0, 0, 40, 40}, {60, 0, 100, 40}}), 2);
    for (DWORD clip : {list, one})
        j.add(pathRecord({rectangleGroup(0, 0, 190, 150)}, kPathFill, kSolidBlue, 0, clip));
}

// Bitmaps drawn through StretchDIBits: a same-size monochrome one with its
// colours, a stretched 24-bit one with a colour adjustment, 4-bit and
// run-length 8-bit ones.
void addBlits(ObjectJournal& j) {
    const DWORD pair = j.define(ColorTable{{0, 2, 0}, {0xFF0000, 0x0000FF}});
    std::vector<DWORD> entries(16);
    for (DWORD i = 0; i < entries.size(); ++i) entries[i] = i * 0x111111;
    const DWORD sixteen = j.define(ColorTable{{0, 16, 0}, entries});
    Blit mono = blitOf(0xCCCC, kBlitSource | kColourOnColour, {10, 10, 16, 4}, {0, 0, 16, 4});
    mono.source = bitmapOf(j, 16, 4, 1, pair);
    j.add(mono);
    Blit stretched = blitOf(0xCCCC, kBlitSource | kBlitColorAdjust | (HALFTONE << kBlitStretchModeShift),
                            {30, 10, 24, 16}, {0, 0, 6, 4});
    stretched.colorAdjustment[0] = sizeof(COLORADJUSTMENT);
    stretched.source = bitmapOf(j, 6, -4, 24);
    j.add(stretched);
    Blit nibbles = blitOf(0x8888, kBlitSource, {60, 10, 10, 6}, {0, 0, 10, 6});
    nibbles.source = bitmapOf(j, 10, 6, 4, sixteen);
    j.add(nibbles);
    Blit runs = blitOf(0x6666, kBlitSource, {80, 10, 4, 2}, {0, 0, 4, 2});
    runs.source.header = {0, sixteen, 4, 2, 8, kBitmapRle8};
    runs.source.data = {0x04, 0x01, 0x00, 0x00, 0x02, 0x03, 0x02, 0x04, 0x00, 0x01};
    runs.source.header.sizeIndex = j.addBitmapSize(static_cast<DWORD>(runs.source.data.size()));
    j.add(runs);
}

// A brush alone, then a blit through a mask.
void addBitBlts(ObjectJournal& j) {
    j.add(blitOf(0xF0F0, 0, {10, 100, 50, 20}, {}, kSolidRed));
    Blit masked = blitOf(0xAACC, kBlitSource | kBlitMask, {90, 30, 8, 4}, {0, 0, 8, 4});
    masked.source = bitmapOf(j, 8, 4, 24);
    masked.mask = bitmapOf(j, 8, 4, 1);
    j.add(masked);
}

// Horizontal and vertical rectangles, one from an origin, and triangles.
void addGradients(ObjectJournal& j) {
    const std::vector<GradientVertex> corners = {{10, 10, 0xFF00, 0, 0, 0}, {110, 60, 0, 0, 0xFF00, 0}};
    j.add(gradientOf(kGradientHorizontal, corners, {0, 1}));
    j.add(gradientOf(kGradientVertical, corners, {0, 1}, 0, true));
    j.add(gradientOf(kGradientTriangles,
                     {{10, 70, 0xFF00, 0, 0, 0}, {150, 70, 0, 0xFF00, 0, 0}, {80, 150, 0, 0, 0xFF00, 0},
                      {150, 150, 0x8000, 0x8000, 0x8000, 0}},
                     {0, 1, 2, 1, 2, 3}));
}

// A pattern brush of an 8 x 8 bitmap.
Brush patternOf(ObjectJournal& j, WORD bitsPerPixel) {
    Brush b;
    b.head.kind = kBrushPattern;
    b.pattern = bitmapOf(j, 8, 8, bitsPerPixel);
    return b;
}

// Brushes of each kind and pens of each sort, each drawn with.
void addBrushesAndPens(ObjectJournal& j) {
    const DWORD brushes[] = {j.define(hatchBrush(0xFF0000FF, 0x0100FF00, HS_DIAGCROSS)), j.define(nullBrush()),
                             j.define(patternOf(j, 1)), j.define(patternOf(j, 8)), kSolidRed};
    LineAttrs turned = lineAttrs(brushes[0], PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER, 3);
    turned.head.hasTransform = 1;
    turned.transform = {0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 0.0f};
    const DWORD pens[] = {j.define(cosmeticPen(PS_SOLID, 0, 1, 0x123456)), j.define(cosmeticPen(PS_DASHDOT, 0, 1, 0)),
                          j.define(lineAttrs(kSolidBlue, PS_GEOMETRIC | PS_DASH, 2)), j.define(turned)};
    LONG y = 10;
    for (DWORD brush : brushes) {
        j.add(pathRecord({rectangleGroup(10, y, 60, y + 20)}, kPathFill, brush));
        y += 25;
    }
    y = 10;
    for (DWORD pen : pens) {
        j.add(pathRecord({rectangleGroup(100, y, 180, y + 20)}, kPathStroke | kPathFill, brushes[0], pen));
        y += 30;
    }
}

// Fonts plain, bold and turned, text with advances, an opaque box, fixed
// pitch and extra rectangles.
void addText(ObjectJournal& j) {
    const DWORD plain = j.define(fontRecord(0, u"DejaVu Sans", 100));
    const DWORD bold = j.define(fontRecord(0, u"DejaVu Sans", 80, 700));
    Font turnedFont = fontRecord(0, u"DejaVu Serif", 60);
    turnedFont.head.baseline[0] = 0, turnedFont.head.baseline[1] = -1;
    turnedFont.head.averageVector[0] = 0, turnedFont.head.averageVector[1] = -1;
    const DWORD turned = j.define(turnedFont);
    j.add(textRecord(plain, 10, 40, u"Quarterly", {50, 50, 50, 50, 50, 50, 50, 50, 50}));
    Text boxed = textRecord(bold, 10, 90, u"Report", {45, 45, 45, 45, 45, 45});
    boxed.head.flags |= kTextOpaqueRect;
    boxed.head.opaque = 0x00FFFF00;
    boxed.opaque = {5, 20, 300, 100};
    j.add(boxed);
    Text fixed = textRecord(turned, 120, 300, u"Q4");
    fixed.head.flags = kTextFixedPitch | kTextExtraRects;
    fixed.characterIncrement = 40;
    fixed.extras = {{120, 310, 200, 314}};
    j.add(fixed);
}

struct Seed {
    const char* name;
    Bytes journal;
    std::vector<std::string> calls;  // calls the play makes, by their start
    int code = player::kPlayOk;
};

Bytes onePage(void (*draw)(ObjectJournal&)) {
    ObjectJournal j(u"Drawing");
    draw(j);
    j.endPage();
    return j.finish();
}

// Two pages of everything on one sheet, turned a quarter to fit its cells.
Bytes twoUpTurned() {
    ObjectJournal j(u"Drawing");
    for (int page = 0; page < 2; ++page) {
        addClips(j);
        addPaths(j);
        addGradients(j);
        addBrushesAndPens(j);
        addText(j);
        Blit hairline = blitOf(0xCCCC, kBlitSource, {10, 200, 120, 1}, {0, 0, 120, 1});
        hairline.source = bitmapOf(j, 120, 1, 1);
        j.add(hairline);
        addBlits(j);
        j.endPage();
    }
    DocumentSettings s = playableSettings();
    s.config.setWord(cfg::kGridFirst, 2);
    return j.finish(s);
}

std::vector<Seed> seeds() {
    // The call log's DC is no device: what needs one (a clip path, BitBlt,
    // a memory DC) ends the job with error 1, so those seeds draw it last.
    return {
        {"paths", onePage(addPaths), {"ExtCreatePen"}},
        {"clips", onePage(addClips), {"CreateRectRgnIndirect", "CombineRgn", "SelectClipRgn"}},
        {"clip_path", onePage(addClipPath), {}, player::kPlayFailed},
        {"clipped_fills", onePage(addClippedFills), {"CombineRgn", "SelectClipRgn"}},
        {"blits", onePage(addBlits), {}},
        {"bitblts", onePage(addBitBlts), {}, player::kPlayFailed},
        {"gradients", onePage(addGradients), {}},
        {"brushes_and_pens", onePage(addBrushesAndPens), {"CreateHatchBrush", "CreateDIBPatternBrushPt", "ExtCreatePen"}},
        {"text", onePage(addText), {"CreateFontIndirectW", "ExtTextOutW"}},
        {"everything_2up_turned", twoUpTurned(), {"CreateHatchBrush", "ExtTextOutW"}},
    };
}

// The targets that read whole journals, and the seeds each keeps.
struct Target {
    const char* name;
    std::vector<std::string> seeds;
};
const Target kTargets[] = {
    {"player_journal_fuzz",
     {"paths", "clips", "clip_path", "clipped_fills", "blits", "bitblts", "gradients", "brushes_and_pens", "text",
      "everything_2up_turned"}},
    {"player_objects_fuzz", {"paths", "brushes_and_pens", "text", "everything_2up_turned"}},
};

void keepSeeds(const std::vector<Seed>& all) {
    const char* corpus = std::getenv("DORVAX_FUZZ_SEEDS");
    if (!corpus || !*corpus) return;
    for (const Target& target : kTargets) {
        const std::filesystem::path folder = std::filesystem::path(corpus) / target.name;
        std::filesystem::create_directories(folder);
        for (const Seed& seed : all)
            if (std::find(target.seeds.begin(), target.seeds.end(), seed.name) != target.seeds.end())
                std::ofstream(folder / ("drawing_" + std::string(seed.name)), std::ios::binary)
                    .write(reinterpret_cast<const char*>(seed.journal.data()),
                           static_cast<std::streamsize>(seed.journal.size()));
    }
}

class DrawingJournals : public PlayerTest {
protected:
    // Plays a seed to its end or its error and shuts the player down;
    // answers the calls.
    Log playToShutdown(const Seed& seed) {
        resetObjects();
        auto ctx = context(writeTemp(seed.journal));
        ctx->gdi = &recordingGdiWithText();
        EXPECT_EQ(play(*ctx), seed.code);
        const bool toTheEnd = seed.code == player::kPlayOk;
        EXPECT_EQ(ctx->stopFlag != 0, toTheEnd);
        player::jpShutdownPlayer(*ctx, true);
        return takeCalls();
    }
};

TEST_F(DrawingJournals, EachPlaysToItsEndOnTheCallLog) {
    const std::vector<Seed> all = seeds();
    for (const Seed& seed : all) {
        SCOPED_TRACE(seed.name);
        const Log calls = playToShutdown(seed);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "EndDoc"), calls.end()) << "the shutdown ends the document";
        for (const std::string& prefix : seed.calls)
            EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }))
                << prefix;
        EXPECT_EQ(liveObjects(), 0u);
        EXPECT_LT(seed.journal.size(), 16384u) << "small enough for a seed";
    }
    keepSeeds(all);
}

// The call log's own objects aside, the table's system rows make real ones
// (fonts, bitmaps): none may outlive the shutdown. The first round makes
// what the process keeps (the font DC, the font table, stock objects).
TEST_F(DrawingJournals, NoneLeavesAGdiObject) {
    const std::vector<Seed> all = seeds();
    for (const Seed& seed : all) playToShutdown(seed);
    for (const Seed& seed : all) {
        SCOPED_TRACE(seed.name);
        const DWORD before = dx::handleCount();
        playToShutdown(seed);
        EXPECT_EQ(liveObjects(), 0u);
        EXPECT_EQ(dx::handleCount(), before);
    }
}

}  // namespace
}  // namespace player_test

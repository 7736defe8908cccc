// Whole journals of one drawing each, as bytes kept in testdata/ and as the
// walker reads them: a clipped fill, a stroked Bezier, a 2 x 2 24-bit blit,
// a hatch and a gradient.
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"

#include <journal/walker.h>

#include <dxtest/engine_objects.h>
#include <win/gdi_drawing.h>

namespace {

using namespace jf_test;

// One record as the walker meets it, reduced to its page and type. The defaulted equality lets a
// test compare a whole journal with onePage() in one check.
struct Walked {
    DWORD page;
    BYTE type;
    bool operator==(const Walked&) const = default;
};

// Walks a whole journal through the library and lists what it meets. The check inside is EXPECT,
// not ASSERT, so a walk that fails still returns the records seen up to that point. When records
// is given it grows in step with the result, so one index names the same record in both.
std::vector<Walked> walk(const Bytes& journal, std::vector<journal::Record>* records = nullptr) {
    std::vector<Walked> seen;
    std::string why;
    EXPECT_TRUE(journal::walkJournal(
        journal,
        [&](DWORD page, DWORD, const journal::Record& record) {
            seen.push_back({page, journal::recordType(record)});
            if (records) records->push_back(record);
            return true;
        },
        &why))
        << why;
    return seen;
}

// Wraps the drawing's own types in the framing that journal() adds: the document header counts as
// page 0, everything after it as page 1. With {clip, path} the result has four entries and the
// path is at index 2.
std::vector<Walked> onePage(std::vector<BYTE> types) {
    std::vector<Walked> out{{0, journal::kRecordDocumentHeader}};
    for (BYTE t : types) out.push_back({1, t});
    out.push_back({1, journal::kRecordEndPage});
    return out;
}

class GoldenJournalTest : public DrawingTest {};

TEST_F(GoldenJournalTest, AClippedFill) {
    // Pixels here, but 28.4 units in the path below: 1600 is 100 and 14400 is 900, so the figure
    // spans the clip rectangle's width. The last point's 11217 is 701 1/16, which puts a
    // fractional step into the golden bytes.
    dxtest::EngineClip clip(std::vector<RECTL>{{100, 100, 900, 700}});
    dxtest::EnginePath path;
    path.add(PD_BEGINSUBPATH, {{1600, 1600}, {14400, 1600}, {14400, 11200}});
    path.add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {{1600, 11217}});
    BRUSHOBJ brush{0x3366CC, nullptr, 0};
    ASSERT_TRUE(jfFillPath(device(), path.po(), clip.co(), &brush, nullptr, 0x0D0D, FP_WINDINGMODE));
    const Bytes whole = journal();
    expectGolden("clipped_fill.jnl", whole);
    std::vector<journal::Record> records;
    EXPECT_EQ(walk(whole, &records), onePage({journal::kRecordClip, journal::kRecordPath}));
    const auto& fill = std::get<journal::Path>(records.at(2));
    // A solid brush is referred to by its colour with the top bit set, so 0x3366CC gives
    // 0x803366CC and no brush record appears in the walk.
    EXPECT_EQ(fill.head.brush, 0x803366CCu);
    EXPECT_EQ(fill.head.fillMode, 2);
    EXPECT_NE(fill.head.clip, 0u);
}

TEST_F(GoldenJournalTest, AStrokedBezier) {
    dxtest::EnginePath path;
    // One Bezier needs its begin point and three more, which is why four points form a whole
    // record. The 1617 is 101 1/16 pixels, again a fractional step.
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, {{160, 160}, {1600, 160}, {1617, 3200}, {3200, 3200}});
    // A geometric line needs a transform object even when it is the identity; without one no line
    // attributes record is written.
    dxtest::EngineTransform identity(XFORML{1, 0, 0, 1, 0, 0});
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.iJoin = JOIN_ROUND;
    line.iEndCap = ENDCAP_ROUND;
    line.elWidth.e = 4.0f;
    line.eMiterLimit = 10.0f;
    BRUSHOBJ brush{0x000000, nullptr, 0};
    ASSERT_TRUE(jfStrokePath(device(), path.po(), nullptr, identity.xo(), &brush, nullptr, &line, 0x0D0D));
    const Bytes whole = journal();
    expectGolden("stroked_bezier.jnl", whole);
    EXPECT_EQ(walk(whole), onePage({journal::kRecordLineAttrs, journal::kRecordPath}));
}

TEST_F(GoldenJournalTest, ATwoByTwoBlit) {
    EngineBitmap source(2, 2, BMF_24BPP);
    // Pixels are stored blue, green, red: the upper row is red and white, the lower one blue and
    // green.
    const BYTE pixels[2][6] = {{0, 0, 255, 255, 255, 255}, {255, 0, 0, 0, 255, 0}};
    for (LONG y = 0; y < 2; ++y) std::copy(pixels[y], pixels[y] + 6, source.row(y));
    EnginePalette bgr(PAL_BGR, {});
    dxtest::EngineTranslation toDevice(bgr.get(), devicePalette());
    RECTL target{300, 300, 500, 500};
    RECTL from{0, 0, 2, 2};
    ASSERT_TRUE(jfStretchBlt(device(), source.so(), nullptr, nullptr, toDevice.xo(), nullptr, nullptr, &target, &from,
                             nullptr, COLORONCOLOR));
    const Bytes whole = journal();
    expectGolden("blit_2x2.jnl", whole);
    std::vector<journal::Record> records;
    EXPECT_EQ(walk(whole, &records), onePage({journal::kRecordBlit}));
    const auto& blit = std::get<journal::Blit>(records.at(1));
    const Bytes bits = decodeBitmap(blit.source);
    // The source is bottom-up, so the lower row comes first in storage order. Six bytes of pixels
    // pad to a stride of 8, which puts the upper row at byte 8.
    EXPECT_EQ(Bytes(bits.begin(), bits.begin() + 6), Bytes(pixels[1], pixels[1] + 6));
    EXPECT_EQ(Bytes(bits.begin() + 8, bits.begin() + 14), Bytes(pixels[0], pixels[0] + 6));
}

TEST_F(GoldenJournalTest, AHatch) {
    EnginePalette colours(PAL_INDEXED, {0xFFFFFF, 0x0000FF});
    dxtest::EngineTranslation toDevice(colours.get(), devicePalette());
    // The realization goes through the hook under test, so the hatch becomes a brush record. That
    // record must come before the path, whose head refers to it.
    dxtest::EngineBrush brush([&](BRUSHOBJ* bo) {
        return jfRealizeBrush(bo, device(), nullptr, nullptr, toDevice.xo(), HS_BDIAGONAL);
    });
    dxtest::EnginePath path;
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 0}, {3200, 0}, {3200, 3200}, {0, 3200}});
    ASSERT_TRUE(jfFillPath(device(), path.po(), nullptr, brush.bo(), nullptr, 0x0D0D, FP_ALTERNATEMODE));
    const Bytes whole = journal();
    expectGolden("hatch.jnl", whole);
    EXPECT_EQ(walk(whole), onePage({journal::kRecordBrush, journal::kRecordPath}));
}

TEST_F(GoldenJournalTest, AGradient) {
    TRIVERTEX vertices[2] = {{100, 100, 0xFF00, 0, 0, 0}, {1100, 600, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT rect{0, 1};
    // Two rectangles with a gap from x 600 to 700, inside the gradient's span of 100 to 1100, so
    // the clip cannot be reduced to one rectangle.
    dxtest::EngineClip clip(std::vector<RECTL>{{0, 0, 600, 600}, {700, 0, 1200, 600}});
    ASSERT_TRUE(jfGradientFill(device(), clip.co(), nullptr, vertices, 2, &rect, 1, nullptr, nullptr,
                               GRADIENT_FILL_RECT_H));
    const Bytes whole = journal();
    expectGolden("gradient.jnl", whole);
    EXPECT_EQ(walk(whole), onePage({journal::kRecordClip, journal::kRecordGradient}));
}

}  // namespace

// Path records, their line attributes and brush references, read back
// through the journal library.
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"
#include "drawing/line_attributes.h"

#include <dxtest/engine_objects.h>
#include <win/errors.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using namespace jf_test;
using journal::LineAttrs;
using journal::Path;
using journal::PathRecord;

// A closed figure of four points in two records, so the second group has to start from the last
// point of the first. The 17 is 1 1/16 pixels and makes one step fractional.
std::vector<PathRecord> triangle() {
    return {{journal::kPathBeginSubpath, {{0, 0}, {160, 0}, {160, 17}}},
            {journal::kPathEndSubpath | journal::kPathCloseFigure, {{0, 160}}}};
}

// The journal's flags are handed to the engine path unchanged. The tests rely on both sides using
// the same flag values, since they compare the recorded path with the one put in.
void addTo(dxtest::EnginePath& path, const std::vector<PathRecord>& records) {
    for (const PathRecord& r : records) {
        std::vector<POINTFIX> points;
        for (const journal::PathPoint& p : r.points) points.push_back({p.x, p.y});
        path.add(r.flags, points);
    }
}

// A brush with a colour and no realization. It is referred to as 0x80000000 plus the colour and so
// adds no record of its own.
BRUSHOBJ solid(ULONG colour) { return BRUSHOBJ{colour, nullptr, 0}; }

class PathRecordTest : public DrawingTest {};

TEST_F(PathRecordTest, AFillRecordsItsPathBrushAndFillMode) {
    dxtest::EnginePath path;
    addTo(path, triangle());
    BRUSHOBJ brush = solid(0x0000FF);
    struct Case {
        FLONG options;
        WORD fillMode;
    };
    for (const Case& c : {Case{FP_WINDINGMODE, 2}, Case{FP_ALTERNATEMODE, 1}, Case{0, 0}})
        ASSERT_TRUE(jfFillPath(device(), path.po(), nullptr, &brush, nullptr, 0x0D0D, c.options));
    const std::vector<Drawn> drawn = records();
    // Three fills give exactly three records, as neither the solid brush nor the missing clip
    // writes one.
    ASSERT_EQ(drawn.size(), 3u);
    const WORD modes[] = {2, 1, 0};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Path& p = as<Path>(drawn[i]);
        // The line attributes and clip references are 0; only the fill mode differs from one
        // record to the next.
        EXPECT_EQ(p.head, (journal::PathHead{journal::kPathFill, 0x0D0D, 0, 0x800000FFu, 0, modes[i]}));
        EXPECT_EQ(p.path, triangle());
    }
}

TEST_F(PathRecordTest, AStrokeRefersToItsLineAttributes) {
    dxtest::EnginePath path;
    addTo(path, triangle());
    BRUSHOBJ brush = solid(0x00FF00);
    LINEATTRS line{};
    // Without LA_GEOMETRIC the width is read from the integer member. The transform is not asked
    // for either, so the call below can pass null.
    line.elWidth.l = 1;
    ASSERT_TRUE(jfStrokePath(device(), path.po(), nullptr, nullptr, &brush, nullptr, &line, 0x0D0D));
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 2u);
    const LineAttrs& l = as<LineAttrs>(drawn[0]);
    // A cosmetic line: no pen style bits, its width as given, no transform.
    EXPECT_EQ(l.head, (journal::LineAttrsHead{drawn[0].offset, 0x8000FF00u, 0, 1, 0, 0, 0}));
    const Path& p = as<Path>(drawn[1]);
    // The brush reference is 0 here because the stroke's brush is held by the line attributes
    // record; the path's own brush field is for a fill.
    EXPECT_EQ(p.head, (journal::PathHead{journal::kPathStroke, 0x0D0D, drawn[0].offset, 0, 0, 0}));
}

TEST_F(PathRecordTest, AGeometricStyledRotatedLine) {
    // Fractions are dropped toward zero, so 4.9 becomes 4 and -2.2 becomes -2, not -3.
    FLOAT_LONG styles[2];
    styles[0].e = 4.9f;
    styles[1].e = -2.2f;
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC | LA_STYLED;
    line.iJoin = JOIN_MITER;
    line.iEndCap = ENDCAP_SQUARE;
    line.elWidth.e = 2.75f;
    line.eMiterLimit = 10.0f;
    line.cstyle = 2;
    line.pstyle = styles;
    // A quarter turn with an offset, so that all six matrix values must come back in order.
    dxtest::EngineTransform rotation(XFORML{0, 1, -1, 0, 5, 6});
    BRUSHOBJ brush = solid(0);
    DWORD reference = 0;
    ASSERT_EQ(jf::lineAttributesReference(recording(), &brush, &line, rotation.xo(), reference), 0u);
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(reference, drawn[0].offset);
    const LineAttrs& l = as<LineAttrs>(drawn[0]);
    // Geometric 0x10000, mitred join 0x2000 and square end 0x100.
    EXPECT_EQ(l.head.penStyle, 0x12100u);
    EXPECT_EQ(l.head.width, 2);
    EXPECT_EQ(l.head.miterLimit, std::bit_cast<DWORD>(10.0f));
    EXPECT_EQ(l.head.hasTransform, 1);
    EXPECT_EQ(l.styles, (std::vector<LONG>{4, -2}));
    EXPECT_EQ(l.transform, (std::array<float, 6>{0, 1, -1, 0, 5, 6}));
    // The type byte, 25 fixed bytes, 8 of styles, 24 of transform.
    EXPECT_EQ(this->drawn().size(), 58u);
}

TEST_F(PathRecordTest, PenStyleBitsOfJoinsAndEnds) {
    struct Case {
        ULONG join, end;
        DWORD style;
    };
    // Round adds nothing, so the first case is the geometric bit alone; bevel with butt ends is
    // 0x10000 + 0x1000 + 0x200.
    const Case cases[] = {{JOIN_ROUND, ENDCAP_ROUND, 0x10000}, {JOIN_BEVEL, ENDCAP_BUTT, 0x11200},
                          {JOIN_MITER, ENDCAP_SQUARE, 0x12100}, {JOIN_BEVEL, ENDCAP_ROUND, 0x11000}};
    dxtest::EngineTransform identity(XFORML{1, 0, 0, 1, 0, 0});
    for (const Case& c : cases) {
        LINEATTRS line{};
        line.fl = LA_GEOMETRIC;
        line.iJoin = c.join;
        line.iEndCap = c.end;
        DWORD reference = 0;
        ASSERT_EQ(jf::lineAttributesReference(recording(), nullptr, &line, identity.xo(), reference), 0u);
    }
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), std::size(cases));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(as<LineAttrs>(drawn[i]).head.penStyle, cases[i].style) << i;
        // An identity transform is recognised by its kind and its matrix left out of the record.
        EXPECT_EQ(as<LineAttrs>(drawn[i]).head.hasTransform, 0) << "identity";
    }
}

TEST_F(PathRecordTest, FloatWidthsAndStylesAreClamped) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        LONG whole;
    };
    // 2147483520 is the largest float below 2^31 and must pass through unclamped. The values of
    // 3e10 and infinity lie beyond the range and stop at its upper end.
    const Case cases[] = {{kNaN, 0}, {3e10f, std::numeric_limits<LONG>::max()}, {-3e10f, std::numeric_limits<LONG>::min()},
                          {-1.9f, -1}, {2147483520.0f, 2147483520}, {std::numeric_limits<float>::infinity(), 0x7FFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(jf::wholeNumber(c.value), c.whole) << c.value;

    // The same conversion seen through a record: a NaN width and a NaN style entry both arrive as
    // 0.
    FLOAT_LONG style;
    style.e = kNaN;
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.elWidth.e = kNaN;
    line.cstyle = 1;
    line.pstyle = &style;
    dxtest::EngineTransform identity(XFORML{1, 0, 0, 1, 0, 0});
    DWORD reference = 0;
    ASSERT_EQ(jf::lineAttributesReference(recording(), nullptr, &line, identity.xo(), reference), 0u);
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(as<LineAttrs>(drawn[0]).head.width, 0);
    EXPECT_EQ(as<LineAttrs>(drawn[0]).styles, std::vector<LONG>{0});
}

TEST_F(PathRecordTest, AGeometricLineWithoutItsTransformHasNoRecord) {
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    // Starts at 1 to show that the call resets it. The answer is still 0, because a transform that
    // cannot be had is no error.
    DWORD reference = 1;
    EXPECT_EQ(jf::lineAttributesReference(recording(), nullptr, &line, nullptr, reference), 0u);
    EXPECT_EQ(reference, 0u);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(PathRecordTest, MixNothingNeedsNoPenOrBrush) {
    dxtest::EnginePath path;
    addTo(path, triangle());
    BRUSHOBJ stroke = solid(1), fill = solid(2);
    LINEATTRS line{};
    // The mix is R2_NOP in both bytes, so no line attributes record comes before the path.
    ASSERT_TRUE(jfStrokeAndFillPath(device(), path.po(), nullptr, nullptr, &stroke, &line, &fill, nullptr, 0x0B0B,
                                    FP_ALTERNATEMODE));
    ASSERT_TRUE(jfFillPath(device(), path.po(), nullptr, &fill, nullptr, 0x0B0B, 0));
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 2u);
    // Flags 3 are stroke and fill together. The pen and brush references are 0, while the fill
    // mode is still recorded.
    EXPECT_EQ(as<Path>(drawn[0]).head, (journal::PathHead{3, 0x0B0B, 0, 0, 0, 1}));
    EXPECT_EQ(as<Path>(drawn[1]).head, (journal::PathHead{2, 0x0B0B, 0, 0, 0, 0}));
}

TEST_F(PathRecordTest, ABezierPathAndAFractionalStep) {
    // (17, 0) from the begin point is not whole: it stays in 28.4 units.
    const std::vector<PathRecord> curve = {
        {journal::kPathBeginSubpath | journal::kPathBeziers, {{32, 48}, {49, 48}, {320, -160}, {-4000000, 7}}},
        {journal::kPathEndSubpath | journal::kPathBeziers, {{16, 16}, {32, 32}, {48, 48}}}};
    dxtest::EnginePath path;
    addTo(path, curve);
    BRUSHOBJ brush = solid(0);
    LINEATTRS line{};
    ASSERT_TRUE(jfStrokePath(device(), path.po(), nullptr, nullptr, &brush, nullptr, &line, 0x0D0D));
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(as<Path>(drawn[1]).path, curve);
}

TEST_F(PathRecordTest, AMalformedPathRecordsNothing) {
    dxtest::EnginePath path;
    path.add(PD_BEGINSUBPATH | PD_BEZIERS, {{0, 0}, {16, 16}});  // not a whole Bezier
    BRUSHOBJ brush = solid(0);
    // One point after the start is not the three a curve needs, so coding fails before the path
    // record is begun. The solid brush has left nothing behind either.
    EXPECT_FALSE(jfFillPath(device(), path.po(), nullptr, &brush, nullptr, 0x0D0D, 0));
    EXPECT_TRUE(drawn().empty());
}

TEST_F(PathRecordTest, HooksFailWithoutAJobStateOrWithAStickyError) {
    dxtest::EnginePath path;
    addTo(path, triangle());
    BRUSHOBJ brush = solid(0);
    state_->stickyError = ERROR_DISK_FULL;
    // Cleared first, so the value checked below must have been set during the call.
    SetLastError(0);
    EXPECT_FALSE(jfFillPath(device(), path.po(), nullptr, &brush, nullptr, 0x0D0D, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    state_->stickyError = 0;
    // With the sticky error gone, only the missing job state can make this call fail.
    pdev()->pJfJobState = nullptr;
    EXPECT_FALSE(jfFillPath(device(), path.po(), nullptr, &brush, nullptr, 0x0D0D, 0));
    // Put back before the recorded bytes are read. Neither failed call may have added any.
    pdev()->pJfJobState = state_;
    EXPECT_TRUE(drawn().empty());
}

}  // namespace

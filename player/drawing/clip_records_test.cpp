// Clip records and the clip selection of drawing records, on a memory DC:
// which pixels a fill under a clip reaches.
#include "drawing/clip_selection.h"
#include "imposition/gdi_table.h"
#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "testing/drawing_fixture.h"
#include "drawing/turning.h"

#include <journaltest/journal_test_data.h>
#include <win/gdi_drawing.h>

#include <gtest/gtest.h>

namespace {

using namespace player;
using namespace player_test;

// Plays short journals built in memory and counts red and white pixels to show where a clip let a
// fill through. A clip record is known by its own offset in the journal, the fill names that
// offset, and playing leaves the built region, its key and the selected clip in the drawing state,
// which the tests read as well. Since 0 names the page clip alone, several tests put a one-byte
// nop first so that their clip lies at offset 1.
constexpr DWORD kWhite = 0xFFFFFF, kRed = 0xFF0000;

// A red fill of the whole surface under a clip: a gradient of one colour.
journal::Gradient fillUnder(DWORD clip) {
    journal::Gradient g;
    g.head = {2, 1, journal::kGradientHorizontal, clip, 0};
    // Both corners carry the same red, so the gradient has no ramp and pixels can be counted by
    // one exact colour.
    g.vertices = {{0, 0, 0xFF00, 0, 0, 0}, {DrawingTest::kWidth, DrawingTest::kHeight, 0xFF00, 0, 0, 0}};
    g.mesh = {0, 1};
    return g;
}

journal::Clip rectClip(DWORD at, std::vector<journal::Rect> rects, BYTE kind = journal::kClipRects) {
    journal::Clip c;
    // The offset given must be where the record will really lie. It becomes the key of the built
    // region, and jpSelectClip refuses a clip whose key differs from the one the fill named.
    c.head = {kind, at};
    c.rects = std::move(rects);
    return c;
}

class Clips : public DrawingTest {
protected:
    // Offsets of records laid one after the other.
    static DWORD sizeOf(const journal::Record& r) { return static_cast<DWORD>(journal_test::serialise(r).size()); }
};

// The first fill names a clip further on, so the clip is loaded out of order and its region built
// then. When play reaches the record itself its key matches the built region and only the body is
// skipped. The last fill finds the clip still selected.
TEST_F(Clips, ARectangleClipBuiltOnDemandIsReadPastInTheStream) {
    // [fill under the clip at K] [the clip record K] [fill under K again]
    const DWORD clipAt = sizeOf(fillUnder(1000));
    const journal::Clip clip = rectClip(clipAt, {{10, 10, 30, 20}}, journal::kClipRect);
    openRecords({fillUnder(clipAt), clip, fillUnder(clipAt)});
    ASSERT_EQ(playNext(), kPlayOk);
    EXPECT_EQ(ctx->drawing.builtRegionKey, clipAt);
    EXPECT_EQ(ctx->drawing.selectedClip, clipAt);
    // Right and bottom edges are exclusive: 20 columns by 10 rows give 200 pixels.
    EXPECT_EQ(countInside({10, 10, 30, 20}, kRed), 200);
    EXPECT_EQ(countOutside({10, 10, 30, 20}, kWhite), kWidth * kHeight - 200);
    ASSERT_EQ(playNext(), kPlayOk);  // read past
    // Reading past must consume the whole body, or the next record would start in the middle of a
    // rectangle.
    EXPECT_EQ(jpTell(ctx->journal, ctx.get()), static_cast<std::int64_t>(clipAt + sizeOf(clip)));
    ASSERT_EQ(playNext(), kPlayOk);
    EXPECT_EQ(jpBytesLeft(*ctx), 0u);
    EXPECT_EQ(countOutside({10, 10, 30, 20}, kWhite), kWidth * kHeight - 200);
}

TEST_F(Clips, AListOfRectanglesClipsTheFill) {
    const DWORD clipAt = 0;
    const journal::Clip clip = rectClip(clipAt + 1, {{0, 0, 10, 10}, {50, 50, 60, 70}});
    // The clip's own offset is 1 here: a pad byte (a nop record) comes first.
    journal::Bytes bytes = {journal::kRecordNop39};
    const journal::Bytes one = journal_test::serialise(clip), fill = journal_test::serialise(fillUnder(1));
    bytes.insert(bytes.end(), one.begin(), one.end());
    bytes.insert(bytes.end(), fill.begin(), fill.end());
    openBytes(bytes);
    ASSERT_EQ(playAll(), kPlayOk);
    EXPECT_EQ(countInside({0, 0, 10, 10}, kRed), 100);
    EXPECT_EQ(countInside({50, 50, 60, 70}, kRed), 200);
    EXPECT_EQ(countOutside({0, 0, kWidth, kHeight}, kRed), 0);
    // 100 and 200 pixels make up the whole total, so nothing between the two rectangles was
    // painted.
    EXPECT_EQ(countInside({0, 0, kWidth, kHeight}, kRed), 300);
}

// No rectangles still give a real, empty region, not a null one. The clip therefore builds and is
// selected without error, and cuts away the whole fill.
TEST_F(Clips, AnEmptyListDrawsNothing) {
    journal::Bytes bytes = {journal::kRecordNop39};
    const journal::Bytes clip = journal_test::serialise(rectClip(1, {})), fill = journal_test::serialise(fillUnder(1));
    bytes.insert(bytes.end(), clip.begin(), clip.end());
    bytes.insert(bytes.end(), fill.begin(), fill.end());
    openBytes(bytes);
    ASSERT_EQ(playAll(), kPlayOk);
    EXPECT_EQ(countInside({0, 0, kWidth, kHeight}, kRed), 0);
}

// The region a clip rectangle builds turns with the page; on a page turned
// half round it shrinks by one device unit on every side.
TEST_F(Clips, ClipRectanglesTurnWithThePage) {
    struct Case {
        const char* name;
        DWORD flags;
        LONG pivot;
        RECT box;
    };
    // The quarter turn swaps the axes: y 20 to 60 becomes x, and x 10 to 30 becomes y 99 - 30 = 69
    // to 99 - 10 = 89. The half turn case only loses a unit on each side, 10 to 30 becoming 11 to
    // 29.
    const Case cases[] = {
        {"quarter turn", kPlayQuarterTurn | kPlayTurn90, 99, {20, 69, 60, 89}},
        {"half turn", kPlayHalfTurn, 0, {11, 21, 29, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jpResetRecordClip(*ctx);  // the clip is built anew, not read past
        ctx->playFlags = c.flags;
        ctx->rotationPivot = c.pivot;
        journal::Bytes bytes = {journal::kRecordNop39};
        const journal::Bytes clip = journal_test::serialise(rectClip(1, {{10, 20, 30, 60}}, journal::kClipRect));
        bytes.insert(bytes.end(), clip.begin(), clip.end());
        openBytes(bytes);
        ASSERT_EQ(playAll(), kPlayOk);
        RECT box{};
        // The journal holds no fill, so this is the region as built, before a selection could cut
        // it to the page clip.
        ASSERT_NE(GetRgnBox(ctx->drawing.builtRegion, &box), ERROR);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
    }
}

TEST_F(Clips, AClipPathIsSelectedAsItIsRead) {
    journal::Clip clip;
    clip.head = {journal::kClipPath, 1};
    clip.path = {rectangleGroup(20, 20, 40, 30)};
    journal::Bytes bytes = {journal::kRecordNop39};
    const journal::Bytes one = journal_test::serialise(clip), fill = journal_test::serialise(fillUnder(1));
    bytes.insert(bytes.end(), one.begin(), one.end());
    bytes.insert(bytes.end(), fill.begin(), fill.end());
    openBytes(bytes);
    ASSERT_EQ(playAll(), kPlayOk);
    // RGN_AND is 1. A single call shows that the fill found the path already selected and did not
    // read the record again; no region is kept for a path.
    EXPECT_EQ(callsStartingWith("SelectClipPath"), std::vector<std::string>{"SelectClipPath 1"});
    EXPECT_EQ(ctx->drawing.selectedClip, 1u);
    EXPECT_EQ(countInside({20, 20, 40, 30}, kRed), 200);
    EXPECT_EQ(countOutside({20, 20, 40, 30}, kWhite), kWidth * kHeight - 200);
}

TEST_F(Clips, ResettingSelectsThePageClipAndForgetsTheRegion) {
    journal::Bytes bytes = {journal::kRecordNop39};
    const journal::Bytes clip = journal_test::serialise(rectClip(1, {{10, 20, 30, 60}}, journal::kClipRect));
    const journal::Bytes fill = journal_test::serialise(fillUnder(1));
    bytes.insert(bytes.end(), clip.begin(), clip.end());
    bytes.insert(bytes.end(), fill.begin(), fill.end());
    openBytes(bytes);
    ASSERT_EQ(playAll(), kPlayOk);
    EXPECT_EQ(ctx->drawing.selectedClip, 1u);
    jpResetRecordClip(*ctx);
    EXPECT_EQ(ctx->drawing.selectedClip, 0u);
    EXPECT_EQ(ctx->drawing.builtRegionKey, 0u);
    EXPECT_EQ(ctx->drawing.builtRegion, nullptr);
    // The last selection hands the DC the page clip, logged as none here.
    EXPECT_EQ(callsStartingWith("SelectClipRgn").back(), "SelectClipRgn none");
}

// After the type byte come the kind and a four-byte own offset. That offset is 0, which is never
// taken for a built region, so each body is really parsed. The count 0xFFFFFFFF is multiplied by
// the rectangle size in 64 bits and cannot wrap to a small read.
TEST_F(Clips, MalformedClipsAreErrorOne) {
    struct Case {
        const char* name;
        journal::Bytes bytes;
    } const cases[] = {
        {"an unknown kind", {journal::kRecordClip, 2, 0, 0, 0, 0}},
        {"more rectangles than the record holds", {journal::kRecordClip, 3, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a rectangle cut short", {journal::kRecordClip, 1, 0, 0, 0, 0, 1, 2, 3}},
        {"a clip path cut short", {journal::kRecordClip, 5, 0, 0, 0, 0, 9, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The error of the case before would otherwise still stand and could pass for this one's.
        ctx->errorCode = kPlayOk;
        openBytes(c.bytes);
        EXPECT_EQ(playNext(), kPlayFailed) << c.name;
    }
}

TEST_F(Clips, AReferenceThatNamesNoClipCannotBeSelected) {
    // The fill names the nop record before it.
    journal::Bytes bytes = {journal::kRecordNop39};
    const journal::Bytes fill = journal_test::serialise(fillUnder(0));
    bytes.insert(bytes.end(), fill.begin(), fill.end());
    openBytes(bytes);
    ASSERT_EQ(playNext(), kPlayOk);
    // Offset 1 holds the fill. Loading it as a clip leaves neither the selected clip nor the
    // region key at 1, so the answer is 1.
    EXPECT_EQ(jpSelectClip(*ctx, 1), 1);
    EXPECT_EQ(countInside({0, 0, kWidth, kHeight}, kRed), 0);
}

}  // namespace

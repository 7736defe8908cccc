// Clip references: the clips that need no record, the cache, and the three
// kinds of clip record.
#include "drawing/clip_records.h"
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"

#include <journal/path_code.h>

#include <dxtest/engine_objects.h>

namespace {

using namespace jf_test;
using journal::Clip;
using journal::Rect;

// Passes engine clips to jf::clipReference and checks both the returned offset and the decoded
// record. The shape of each clip picks the path through the code: trivial and whole-surface clips
// stop early, one rectangle gives kind 1, a few rectangles give kind 3, and a more complex region
// gives its outline. Tests of the cache set iUniq by hand, since a clip is looked up and
// remembered only when that id is not 0.
class ClipRecordTest : public DrawingTest {
protected:
    DWORD reference(CLIPOBJ* clip) {
        DWORD ref = 0xDEAD;
        EXPECT_EQ(jf::clipReference(recording(), clip, ref), 0u);
        return ref;
    }
};

TEST_F(ClipRecordTest, NoClipATrivialOneAndTheWholeSurfaceGiveZero) {
    dxtest::EngineClip page(RECTL{0, 0, kWidth, kHeight});
    dxtest::EngineClip whole(std::vector<RECTL>{{0, 0, kWidth, kHeight}});
    // Being DC_RECT, this clip passes the early return for trivial clips, so its 0 must come from
    // the comparison with the surface size.
    ASSERT_EQ(whole.co()->iDComplexity, DC_RECT);
    EXPECT_EQ(reference(nullptr), 0u);
    EXPECT_EQ(reference(page.co()), 0u);
    EXPECT_EQ(reference(whole.co()), 0u);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ClipRecordTest, ARectangleClipIsKindOne) {
    dxtest::EngineClip clip(std::vector<RECTL>{{10, 20, 300, 400}});
    const DWORD ref = reference(clip.co());
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(ref, drawn[0].offset);
    EXPECT_EQ(as<Clip>(drawn[0]), (Clip{{journal::kClipRect, drawn[0].offset}, {Rect{10, 20, 300, 400}}, {}}));
}

TEST_F(ClipRecordTest, AComplexClipUsedTwiceIsRecordedOnce) {
    dxtest::EngineClip clip(std::vector<RECTL>{{0, 0, 100, 100}, {200, 0, 300, 100}});
    // A nonzero id lets the second call find the record; the key beside it is the union of the
    // rectangles, 0, 0, 300, 100, and the complexity.
    clip.co()->iUniq = 7;
    const DWORD first = reference(clip.co());
    EXPECT_EQ(reference(clip.co()), first);
    ASSERT_EQ(types(), std::vector<BYTE>{journal::kRecordClip});
    EXPECT_EQ(first, records()[0].offset);
}

TEST_F(ClipRecordTest, TheSameIdWithOtherBoundsIsRecordedAgain) {
    dxtest::EngineClip one(std::vector<RECTL>{{0, 0, 100, 100}, {200, 0, 300, 100}});
    // Only the last right edge differs, which makes the union 0, 0, 400, 100 instead of 0, 0, 300,
    // 100, so the key no longer matches under the same id.
    dxtest::EngineClip other(std::vector<RECTL>{{0, 0, 100, 100}, {200, 0, 400, 100}});
    one.co()->iUniq = other.co()->iUniq = 7;
    const DWORD a = reference(one.co());
    const DWORD b = reference(other.co());
    EXPECT_NE(a, b);
    EXPECT_EQ(types(), (std::vector<BYTE>{journal::kRecordClip, journal::kRecordClip}));
    // A clip without an id is never found again.
    dxtest::EngineClip plain(std::vector<RECTL>{{0, 0, 100, 100}, {200, 0, 300, 100}});
    reference(plain.co());
    reference(plain.co());
    // Two records from the clips with id 7, and one for each use of the clip without an id.
    EXPECT_EQ(types().size(), 4u);
}

TEST_F(ClipRecordTest, KindThreeListsTheRectanglesRightDown) {
    dxtest::EngineClip clip(std::vector<RECTL>{{0, 200, 50, 250}, {100, 0, 150, 50}, {0, 0, 50, 50}});
    ASSERT_EQ(clip.co()->iDComplexity, DC_COMPLEX);
    // FC_RECT4 is what sends a complex clip to the rectangle list; otherwise kindOf would choose
    // the outline.
    ASSERT_EQ(clip.co()->iFComplexity, FC_RECT4);
    reference(clip.co());
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    const Clip& c = as<Clip>(drawn[0]);
    EXPECT_EQ(c.head.kind, journal::kClipRects);
    // The clip was built in another order; the list runs from top to bottom and, within a row,
    // from left to right.
    EXPECT_EQ(c.rects, (std::vector<Rect>{{0, 0, 50, 50}, {100, 0, 150, 50}, {0, 200, 50, 250}}));
}

TEST_F(ClipRecordTest, KindFiveIsTheRegionsOutline) {
    std::vector<RECTL> rects;
    // Five separate squares, one more than FC_RECT4 allows, each touching no other: 0 to 50, 100
    // to 150 and so on along the diagonal.
    for (LONG i = 0; i < 5; ++i) rects.push_back({i * 100, i * 100, i * 100 + 50, i * 100 + 50});
    dxtest::EngineClip clip(rects);
    ASSERT_EQ(clip.co()->iFComplexity, FC_COMPLEX);
    reference(clip.co());
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    const Clip& c = as<Clip>(drawn[0]);
    EXPECT_EQ(c.head.kind, journal::kClipPath);
    // The same outline as the engine gives.
    PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip.co());
    ASSERT_NE(outline, nullptr);
    std::vector<journal::PathRecord> expected;
    PATHOBJ_vEnumStart(outline);
    BOOL more = TRUE;
    while (more) {
        PATHDATA data{};
        // The last batch arrives together with FALSE, so its points are taken before the loop
        // tests the answer.
        more = PATHOBJ_bEnum(outline, &data);
        journal::PathRecord r{static_cast<BYTE>(data.flags & PD_ALL), {}};
        for (ULONG i = 0; i < data.count; ++i) r.points.push_back({data.pptfx[i].x, data.pptfx[i].y});
        if (!r.points.empty()) expected.push_back(r);
    }
    // The path from CLIPOBJ_ppoGetPath belongs to the caller, who must delete it.
    EngDeletePath(outline);
    EXPECT_EQ(c.path, expected);
    // One path record for each of the five squares.
    EXPECT_EQ(c.path.size(), 5u);
}

TEST_F(ClipRecordTest, AFillRefersToItsClip) {
    dxtest::EngineClip clip(std::vector<RECTL>{{10, 20, 300, 400}});
    dxtest::EnginePath path;
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 0}, {160, 0}, {160, 160}});
    BRUSHOBJ brush{0, nullptr, 0};
    ASSERT_TRUE(jfFillPath(device(), path.po(), clip.co(), &brush, nullptr, 0x0D0D, 0));
    const std::vector<Drawn> drawn = records();
    // The clip is appended before the path that names its offset, and the solid brush adds no
    // record.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(as<journal::Path>(drawn[1]).head.clip, drawn[0].offset);
}

}  // namespace

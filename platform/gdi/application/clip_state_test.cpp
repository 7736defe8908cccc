// A DC's clip: the clip calls, the uniqueness value, and the CLIPOBJ each
// drawing call gets.
#include "clip_state.h"

#include "engine/path_object.h"
#include "engine/region_testing.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <vector>

namespace dx::gdi {
namespace {

// Drives DcClip through its clip calls and reads the outcome back as a shape, as the visible
// region and through the CLIPOBJ fields a driver sees. Most tests use this 1000 x 800 page as the
// surface. The last two build a ClipRegion directly and walk it with the engine's enumeration and
// path calls.
const RECTL kPage{0, 0, 1000, 800};

// Shows that the two complexities answer different questions: iDComplexity judges the clip over
// the object, iFComplexity the whole clip. An object inside one of the two boxes is thus
// DC_TRIVIAL and still FC_RECT4.
TEST(DcClips, ComplexityRectangleAndUniqAgainstTheObject) {
    DcClip none;
    DcClip square;
    Region r(RECTL{100, 100, 200, 200});
    ASSERT_EQ(square.select(&r, RGN_COPY, kPage), RegionShape::Rectangle);
    DcClip twoBoxes;
    Region two = regionOf({{100, 100, 200, 200}, {300, 100, 400, 200}});
    ASSERT_EQ(twoBoxes.select(&two, RGN_COPY, kPage), RegionShape::Complex);
    struct Case {
        const DcClip* clip;
        bool withObject;
        RECTL object;
        BYTE complexity;
        RECTL bounds;
        BYTE full;
    };
    const Case cases[] = {
        {&none, false, {}, DC_TRIVIAL, kPage, FC_RECT},                              // the page, nothing drawn on
        {&none, true, {10, 10, 20, 20}, DC_TRIVIAL, {10, 10, 20, 20}, FC_RECT},     // inside the page
        {&none, true, {-10, 10, 20, 20}, DC_RECT, {0, 10, 20, 20}, FC_RECT},        // across its edge
        {&square, true, {120, 120, 130, 130}, DC_TRIVIAL, {120, 120, 130, 130}, FC_RECT},
        {&square, true, {50, 50, 150, 150}, DC_RECT, {100, 100, 150, 150}, FC_RECT},
        {&square, false, {}, DC_RECT, {100, 100, 200, 200}, FC_RECT},
        {&twoBoxes, true, {150, 150, 160, 160}, DC_TRIVIAL, {150, 150, 160, 160}, FC_RECT4},
        {&twoBoxes, true, {150, 50, 250, 160}, DC_RECT, {150, 100, 200, 160}, FC_RECT4},  // one box over it
        {&twoBoxes, true, {150, 50, 350, 160}, DC_COMPLEX, {150, 100, 350, 160}, FC_RECT4},
        {&twoBoxes, false, {}, DC_COMPLEX, {100, 100, 400, 200}, FC_RECT4},
    };
    // The number streamed on failure is the row's index in the table.
    for (const Case& c : cases) {
        ClipRegion co = clipForCall(*c.clip, kPage, c.withObject ? &c.object : nullptr);
        EXPECT_EQ(co.co.iDComplexity, c.complexity) << &c - cases;
        EXPECT_TRUE(sameRectangle(co.co.rclBounds, c.bounds)) << &c - cases;
        EXPECT_EQ(co.co.iFComplexity, c.full) << &c - cases;
        EXPECT_EQ(co.co.iMode, TC_RECTANGLES);
        EXPECT_EQ(co.co.iUniq, c.clip->uniq);
        EXPECT_NE(co.co.iUniq, 0u);
        EXPECT_FALSE(co.drawsNothing());
    }
    // This box starts at 500 while the square clip ends at 200, so nothing of it is left.
    RECTL outside{500, 500, 600, 600};
    EXPECT_TRUE(clipForCall(square, kPage, &outside).drawsNothing());
}

TEST(DcClips, UniqChangesWithEveryClipChangeAndOnlyThen) {
    DcClip clip;
    ULONG first = clip.uniq;
    EXPECT_EQ(clipForCall(clip, kPage, nullptr).co.iUniq, first);
    EXPECT_EQ(clipForCall(clip, kPage, nullptr).co.iUniq, first);  // drawing changes nothing
    DcClip saved = clip;                                             // SaveDC keeps the same clip
    EXPECT_EQ(saved.uniq, first);
    clip.intersectRectangle({0, 0, 500, 500}, kPage);
    ULONG second = clip.uniq;
    EXPECT_NE(second, first);
    Region r(RECTL{0, 0, 500, 500});
    clip.select(&r, RGN_AND, kPage);  // the same region, but a clip call
    EXPECT_NE(clip.uniq, second);
    ULONG third = clip.uniq;
    // Mode 0 lies below RGN_AND, so select refuses it before looking at the region.
    EXPECT_EQ(clip.select(&r, 0, kPage), RegionShape::Error);
    EXPECT_EQ(clip.select(nullptr, RGN_AND, kPage), RegionShape::Error);
    EXPECT_EQ(clip.uniq, third);  // a failed call changes nothing
    // Assignment brings the old uniq back with the old region, so whatever a driver cached under
    // that value fits again.
    clip = saved;                 // RestoreDC
    EXPECT_EQ(clipForCall(clip, kPage, nullptr).co.iUniq, first);
    EXPECT_NE(DcClip().uniq, DcClip().uniq);  // each new DC its own
}

TEST(DcClips, ModesCombineWithTheClipOrTheWholeSurface) {
    const Region left(RECTL{0, 0, 500, 800});
    struct Case {
        int mode;
        bool clipped;  // a clip of (250, 0)-(1000, 800) first
        RegionShape shape;
        std::vector<RECTL> expected;
    };
    // Without a clip the page stands in for it, so XOR with the left half leaves just the right
    // half, as DIFF does. With the clip starting at 250, XOR drops the shared 250 to 500 and
    // leaves two boxes, hence Complex.
    const Case cases[] = {
        {RGN_COPY, false, RegionShape::Rectangle, {{0, 0, 500, 800}}},
        {RGN_AND, false, RegionShape::Rectangle, {{0, 0, 500, 800}}},
        {RGN_OR, false, RegionShape::Rectangle, {kPage}},
        {RGN_DIFF, false, RegionShape::Rectangle, {{500, 0, 1000, 800}}},
        {RGN_XOR, false, RegionShape::Rectangle, {{500, 0, 1000, 800}}},
        {RGN_AND, true, RegionShape::Rectangle, {{250, 0, 500, 800}}},
        {RGN_OR, true, RegionShape::Rectangle, {kPage}},
        {RGN_DIFF, true, RegionShape::Rectangle, {{500, 0, 1000, 800}}},
        {RGN_XOR, true, RegionShape::Complex, {{0, 0, 250, 800}, {500, 0, 1000, 800}}},
    };
    for (const Case& c : cases) {
        DcClip clip;
        // On a fresh clip this intersects with the whole page, so the rectangle itself becomes the
        // clip.
        if (c.clipped) clip.intersectRectangle({250, 0, 1000, 800}, kPage);
        EXPECT_EQ(clip.select(&left, c.mode, kPage), c.shape) << c.mode;
        EXPECT_TRUE(clip.visible(kPage) == regionOf(c.expected)) << c.mode << (c.clipped ? " clipped" : "");
    }
    DcClip clip;
    clip.select(&left, RGN_COPY, kPage);
    EXPECT_EQ(clip.select(nullptr, RGN_COPY, kPage), RegionShape::Rectangle);  // no clip: the page
    // The region must be gone, not replaced by one the size of the page.
    EXPECT_FALSE(clip.region);
}

TEST(DcClips, AnEmptyRegionClipsEverything) {
    DcClip clip;
    // An empty region is still a clip and hides everything, whereas a missing region shows the
    // whole surface.
    Region nothing;
    EXPECT_EQ(clip.select(&nothing, RGN_COPY, kPage), RegionShape::Empty);
    RECTL object{10, 10, 20, 20};
    ClipRegion co = clipForCall(clip, kPage, &object);
    EXPECT_TRUE(co.drawsNothing());
    // DC_TRIVIAL would tell a driver to draw without clipping, so an empty result reports DC_RECT
    // with empty bounds.
    EXPECT_EQ(co.co.iDComplexity, DC_RECT);
    EXPECT_TRUE(sameRectangle(co.co.rclBounds, RECTL{0, 0, 0, 0}));
    EXPECT_EQ(CLIPOBJ_cEnumStart(&co.co, TRUE, CT_RECTANGLES, CD_ANY, 0), 0u);
    EXPECT_EQ(clip.intersectRectangle({5, 5, 5, 50}, kPage), RegionShape::Empty);  // an empty rectangle too
    DcClip other;
    // The clip above was already empty; a fresh one shows that the zero-width rectangle (left and
    // right both 5) empties it by itself.
    EXPECT_EQ(other.intersectRectangle({5, 5, 5, 50}, kPage), RegionShape::Empty);
    // 1 << 27 is 134217728, beyond what Region::inLimit takes, so the answer is Error rather than
    // a shape.
    EXPECT_EQ(other.intersectRectangle({0, 0, 1 << 27, 5}, kPage), RegionShape::Error);
}

TEST(DcClips, EnumerationFollowsEveryDirectionAndBAll) {
    // Two bands: (0,0)-(10,10) and (20,0)-(30,10); then (0,20)-(10,30) and (20,20)-(30,30).
    Region four = regionOf({{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}});
    // The object ends at x = 15, in the gap between the columns. Two boxes remain, which makes it
    // complex, and their bounds stop at 10.
    RECTL object{0, 0, 15, 30};  // over the two left boxes
    ClipRegion co(four, object, 7);
    EXPECT_EQ(co.co.iDComplexity, DC_COMPLEX);
    EXPECT_TRUE(sameRectangle(co.co.rclBounds, RECTL{0, 0, 10, 30}));
    struct Case {
        BOOL all;
        ULONG direction;
        std::vector<POINTL> corners;  // left, top of each rectangle in order
    };
    // Left or right orders the boxes within a band, up or down orders the bands. CD_LEFTDOWN gives
    // x = 20 then 0 in the top band, then the same in the lower one.
    const Case cases[] = {
        {TRUE, CD_RIGHTDOWN, {{0, 0}, {20, 0}, {0, 20}, {20, 20}}},
        {TRUE, CD_LEFTDOWN, {{20, 0}, {0, 0}, {20, 20}, {0, 20}}},
        {TRUE, CD_RIGHTUP, {{0, 20}, {20, 20}, {0, 0}, {20, 0}}},
        {TRUE, CD_LEFTUP, {{20, 20}, {0, 20}, {20, 0}, {0, 0}}},
        {TRUE, CD_ANY, {{0, 0}, {20, 0}, {0, 20}, {20, 20}}},
        {FALSE, CD_RIGHTUP, {{0, 20}, {0, 0}}},  // only the part over the object
    };
    for (const Case& c : cases) {
        // The count returned must already match the direction and bAll; limit 0 here means no
        // limit.
        ASSERT_EQ(CLIPOBJ_cEnumStart(&co.co, c.all, CT_RECTANGLES, c.direction, 0), c.corners.size());
        std::vector<POINTL> got;
        // Laid out as a count followed by rectangles, with room for three. Four rectangles cannot
        // fit, so those cases need a second call.
        struct {
            ULONG c;
            RECTL r[3];
        } batch;
        BOOL more;
        do {
            // The call that answers FALSE can still deliver rectangles, so the batch is read
            // before the loop tests more.
            more = CLIPOBJ_bEnum(&co.co, sizeof batch, &batch.c);
            for (ULONG i = 0; i < batch.c; ++i) got.push_back(POINTL{batch.r[i].left, batch.r[i].top});
        } while (more);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.corners.size()) << c.direction;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.corners[i].x) << c.direction << " " << i;
            EXPECT_EQ(got[i].y, c.corners[i].y) << c.direction << " " << i;
        }
    }
    // 9 is none of the CD_ directions; the answer is the same 0xffffffff as for a count past the
    // limit.
    EXPECT_EQ(CLIPOBJ_cEnumStart(&co.co, TRUE, CT_RECTANGLES, 9, 0), 0xffffffffu);
    EXPECT_EQ(CLIPOBJ_cEnumStart(&co.co, TRUE, CT_RECTANGLES, CD_ANY, 3), 0xffffffffu);  // over the limit
}

TEST(DcClips, ThePathOfAClipIsItsRectangles) {
    Region two = regionOf({{0, 0, 10, 10}, {20, 0, 30, 10}});
    ClipRegion co(two, RECTL{0, 0, 30, 10}, 3);
    PATHOBJ* po = CLIPOBJ_ppoGetPath(&co.co);
    ASSERT_NE(po, nullptr);
    PATHOBJ_vEnumStart(po);
    PATHDATA data{};
    std::vector<std::vector<POINTFIX>> figures;
    BOOL more;
    do {
        more = PATHOBJ_bEnum(po, &data);
        // Each rectangle has to arrive whole, as one closed figure in a single PATHDATA.
        EXPECT_EQ(data.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE);
        // The points are copied out because the next PATHOBJ_bEnum overwrites data.
        figures.emplace_back(data.pptfx, data.pptfx + data.count);
    } while (more);
    ASSERT_EQ(figures.size(), 2u);
    // Path coordinates count sixteenths of a pixel, so 10 pixels are 160. A figure starts at the
    // top right corner and goes by top left and bottom left to bottom right.
    const std::vector<POINTFIX> first{{160, 0}, {0, 0}, {0, 160}, {160, 160}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(figures[0][i].x, first[i].x);
        EXPECT_EQ(figures[0][i].y, first[i].y);
    }
    // The second box ends at x = 30, and 30 x 16 = 480.
    EXPECT_EQ(figures[1][0].x, 480);
    EXPECT_EQ(figures[1][2].y, 160);
    EXPECT_EQ(po->fl & PO_ALL_INTEGERS, PO_ALL_INTEGERS);
    // The path belongs to the caller of CLIPOBJ_ppoGetPath, who must delete it.
    EngDeletePath(po);
    // A zeroed CLIPOBJ that no ClipRegion stands behind must give null, not a path.
    CLIPOBJ foreign{};
    EXPECT_EQ(CLIPOBJ_ppoGetPath(&foreign), nullptr);
}

}  // namespace
}  // namespace dx::gdi

// The engine's breakdown of refused drawing calls, against a driver made of
// recording hooks.
#include "breakdown.h"

#include "path_geometry.h"
#include "region_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dx::gdi {
namespace {

// What the hooks saw, and what they answer.
struct Recorder {
    std::vector<std::string> calls;
    BOOL fillAnswer = FALSE, paintAnswer = TRUE, blitAnswer = TRUE;
    FLONG fillOptions = 0;
    Region painted;  // the clip region of the last paint or blit
    RECTL target{};
    ROP4 rop4 = 0;
    MIX mix = 0;
};
// The hooks are plain functions without a context argument, so they find the recorder through this
// pointer. Fixture sets it and clears it again, so only one Fixture may be alive at a time, and a
// hook called outside one would dereference null.
Recorder* recorder = nullptr;

// Reads the clip back as a driver would: start an enumeration, then fetch batches until none are
// left. Passing TRUE asks for the whole clip region rather than the part over the drawn object,
// and the limit of 0 means no limit.
Region enumerated(CLIPOBJ* pco) {
    std::vector<RECTL> all;
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    struct {
        // The layout has to match what CLIPOBJ_bEnum writes: a count, then the rectangles straight
        // after it. The size is 4 + 8 * 16 = 132 bytes, so one call brings up to eight rectangles.
        ULONG c;
        RECTL r[8];
    } batch;
    BOOL more;
    do {
        // FALSE means that nothing is left after this batch, not that the batch is empty. The
        // rectangles are therefore taken before the loop tests the answer.
        more = CLIPOBJ_bEnum(pco, sizeof batch, &batch.c);
        all.insert(all.end(), batch.r, batch.r + batch.c);
    } while (more);
    return regionOf(all);
}

BOOL fillHook(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG options) {
    recorder->calls.push_back("fill");
    recorder->fillOptions = options;
    return recorder->fillAnswer;
}

BOOL paintHook(SURFOBJ*, CLIPOBJ* pco, BRUSHOBJ*, POINTL*, MIX mix) {
    // A trivial clip gets a name of its own, since a driver may ignore such a clip and paint the
    // whole surface; a test expecting "paint" then fails.
    recorder->calls.push_back(pco->iDComplexity == DC_TRIVIAL ? "paint trivial" : "paint");
    recorder->painted = enumerated(pco);
    recorder->mix = mix;
    return recorder->paintAnswer;
}

BOOL blitHook(SURFOBJ*, SURFOBJ* src, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, RECTL* target, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
              ROP4 rop4) {
    recorder->calls.push_back(src ? "blit with source" : "blit");
    recorder->painted = enumerated(pco);
    recorder->target = *target;
    recorder->rop4 = rop4;
    return recorder->blitAnswer;
}

// A 200 by 100 surface with all three hooks in place. By the recorder's defaults the fill is
// refused while paint and blit succeed, so a test sees the breakdown unless it changes an answer
// or the hook flags.
struct Fixture {
    Fixture() {
        recorder = &seen;
        driver.functions[INDEX_DrvFillPath] = reinterpret_cast<PFN>(&fillHook);
        driver.functions[INDEX_DrvPaint] = reinterpret_cast<PFN>(&paintHook);
        driver.functions[INDEX_DrvBitBlt] = reinterpret_cast<PFN>(&blitHook);
        so.sizlBitmap = SIZEL{200, 100};
        call.surface = &so;
        call.driver = &driver;
        call.hooks = HOOK_FILLPATH | HOOK_PAINT | HOOK_BITBLT;
        call.mix = 13 | 11 << 8;  // copy pen, background left alone
    }
    ~Fixture() { recorder = nullptr; }

    Recorder seen;
    GraphicsDriver driver;
    SURFOBJ so{};
    FallbackCall call;
};

TEST(Breakdown, ARefusedFillPaintsThePathsPixelsInsideTheClip) {
    Fixture f;
    // The clip has a gap from x 50 to 100 and the path spans x 20 to 150, so the fill must come
    // out as two pieces, 20 to 50 and 100 to 150.
    ClipRegion clip(regionOf({{0, 0, 50, 100}, {100, 0, 200, 100}}), RECTL{0, 0, 200, 100}, 5);
    f.call.clip = &clip;
    PathObject path;
    rectanglePath(path, 20, 10, 150, 30);
    ASSERT_TRUE(fillPath(f.call, path, FP_ALTERNATEMODE));
    EXPECT_EQ(f.seen.calls, (std::vector<std::string>{"fill", "paint"}));
    EXPECT_TRUE(f.seen.painted == regionOf({{20, 10, 50, 30}, {100, 10, 150, 30}}));
    EXPECT_EQ(f.seen.mix, MIX{13 | 11 << 8});

    // Without DrvPaint (or when it refuses) the region goes to DrvBitBlt with the pattern.
    for (bool paintHooked : {false, true}) {
        // Assigning in place keeps the address that the hooks use, and it puts fillAnswer back to
        // FALSE so that the fill is refused again.
        f.seen = Recorder{};
        f.seen.paintAnswer = FALSE;
        f.call.hooks = HOOK_FILLPATH | HOOK_BITBLT | (paintHooked ? HOOK_PAINT : 0);
        ASSERT_TRUE(fillPath(f.call, path, FP_ALTERNATEMODE));
        std::vector<std::string> expected{"fill", "blit"};
        if (paintHooked) expected.insert(expected.begin() + 1, "paint");
        EXPECT_EQ(f.seen.calls, expected);
        // The target is the bounds of both pieces and so includes the gap; the clip passed with
        // the blit is what keeps x 50 to 100 untouched.
        EXPECT_TRUE(sameRectangle(f.seen.target, RECTL{20, 10, 150, 30}));
        EXPECT_TRUE(f.seen.painted == regionOf({{20, 10, 50, 30}, {100, 10, 150, 30}}));
        EXPECT_EQ(f.seen.rop4, ROP4{0xAAF0});  // PATCOPY over the ink, the destination kept elsewhere
    }
    f.seen = Recorder{};
    f.call.hooks = HOOK_FILLPATH;
    EXPECT_FALSE(fillPath(f.call, path, FP_ALTERNATEMODE));  // nothing can take it
}

TEST(Breakdown, AFillTheDriverTakesGoesNoFurther) {
    Fixture f;
    f.seen.fillAnswer = TRUE;
    PathObject path;
    rectanglePath(path, 20, 10, 150, 30);
    ASSERT_TRUE(fillPath(f.call, path, FP_WINDINGMODE));
    EXPECT_EQ(f.seen.calls, (std::vector<std::string>{"fill"}));
    EXPECT_EQ(f.seen.fillOptions, FLONG{FP_WINDINGMODE});
}

TEST(Breakdown, AWholeSurfaceFillIsNoTrivialClip) {
    Fixture f;
    f.call.hooks = HOOK_PAINT;
    PathObject path;
    rectanglePath(path, 50, 20, 60, 30);
    ASSERT_TRUE(fillBrokenDown(f.call, path, FP_ALTERNATEMODE));
    EXPECT_EQ(f.seen.calls, (std::vector<std::string>{"paint"}));  // DC_RECT, so only the square is painted
    // Clears the calls of the first fill, so that the empty list below speaks for the second one
    // alone. An empty region counts as success without reaching a hook.
    f.seen = Recorder{};
    PathObject nothing;
    rectanglePath(nothing, 300, 300, 400, 400);  // off the surface
    EXPECT_TRUE(fillBrokenDown(f.call, nothing, FP_ALTERNATEMODE));
    EXPECT_TRUE(f.seen.calls.empty());
}

TEST(Breakdown, AWideStrokeIsItsOutlineFilledWinding) {
    Fixture f;
    PathObject line;
    // Path points are 28.4 fixed point, so pixel 20 is 20 * 16.
    line.moveTo(POINTFIX{20 * 16, 50 * 16});
    line.lineTo(POINTFIX{120 * 16, 50 * 16});
    line.finish();
    LINEATTRS attrs{};
    attrs.fl = LA_GEOMETRIC;
    attrs.iEndCap = ENDCAP_BUTT;
    attrs.iJoin = JOIN_MITER;
    attrs.eMiterLimit = 10;
    // A width of 8 puts 4 pixels on each side of y 50, giving 46 to 54. Butt caps add no length,
    // so x stays at 20 to 120.
    attrs.elWidth.e = 8;
    ASSERT_TRUE(strokeBrokenDown(f.call, line, attrs, XFORML{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(f.seen.calls, (std::vector<std::string>{"fill", "paint"}));
    EXPECT_EQ(f.seen.fillOptions, FLONG{FP_WINDINGMODE});
    EXPECT_TRUE(f.seen.painted == Region(RECTL{20, 46, 120, 54}));
    // A pen of no width has no outline to fill, so the call must fail.
    attrs.elWidth.e = 0;
    EXPECT_FALSE(strokeBrokenDown(f.call, line, attrs, XFORML{1, 0, 0, 1, 0, 0}));
}

TEST(Breakdown, StrokeAndFillIsTheFillThenTheStroke) {
    std::vector<std::string> order;
    bool answer = strokeAndFillBrokenDown([&] { return order.push_back("fill"), false; },
                                          [&] { return order.push_back("stroke"), true; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(order, (std::vector<std::string>{"fill", "stroke"}));  // the stroke is drawn though the fill failed
}

TEST(Breakdown, PatternRopsOfEveryRop2) {
    const BYTE rop3[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                           0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    for (ULONG r = 1; r <= 16; ++r) {
        // Multiplying by 0x101 copies the byte into foreground and background: r = 13 picks 0xF0
        // and expects 0xF0F0.
        EXPECT_EQ(patternRop4(r | r << 8), ROP4{rop3[r - 1]} * 0x101) << r;
    }
    // Different halves show that the bytes are not swapped: 7 gives 0x5A in the low byte, 11 gives
    // 0xAA in the high one.
    EXPECT_EQ(patternRop4(7 | 11 << 8), ROP4{0xAA5A});  // XOR pen, transparent background
}

}  // namespace
}  // namespace dx::gdi

/*
 * Exercises the engine's objects through the calls a driver makes on them and compares the answers
 * with values worked out by hand. A test gets its object either from an Eng call, which returns a
 * handle or pointer, or by building the engine's record on the stack and passing on its public
 * member. Calls that must be refused stand beside those that must succeed, so a loosened check
 * fails here too. No test uses another's objects, so they can run in any order.
 */
#include "brush_object.h"
#include "clip_region.h"
#include "engine_objects.h"
#include "path_object.h"
#include "transform_object.h"
#include "translation.h"

#include "win/errors.h"
#include "win/winddi.h"

#include <gtest/gtest.h>

#include <thread>

using namespace dx::gdi;

namespace {

// The PDEV goes from deviceSetPdev into the device record, and from there to the surface when it
// is associated. The device is therefore given its PDEV first, and the locked SURFOBJ must show
// it.
TEST(EngineSurfaces, ADeviceSurfaceLearnsItsPdevFromTheEngineDevice) {
    HDEV hdev = deviceCreate();
    DHPDEV pdev = reinterpret_cast<DHPDEV>(0x5000);
    // An all-zero GDIINFO has no usable style steps, so styleStepsOf falls back to its default.
    deviceSetPdev(hdev, pdev, GDIINFO{});
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x77), SIZEL{100, 50}, BMF_24BPP);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(EngAssociateSurface(surface, hdev, HOOK_BITBLT | HOOK_TEXTOUT));
    SURFOBJ* so = EngLockSurface(surface);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->hsurf, surface);
    EXPECT_EQ(so->dhpdev, pdev);
    EXPECT_EQ(so->hdev, hdev);
    EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(0x77));
    EXPECT_EQ(so->iType, STYPE_DEVICE);
    EXPECT_EQ(so->sizlBitmap.cx, 100);
    EXPECT_EQ(so->pvBits, nullptr);
    RECTL all{0, 0, 100, 50};
    EXPECT_TRUE(EngEraseSurface(so, &all, 0xffffff));  // the driver paints its own
    EngUnlockSurface(so);
    // Both a null device and a hook flag outside the accepted set are refused, and the surface can
    // still be deleted afterwards.
    EXPECT_FALSE(EngAssociateSurface(surface, nullptr, 0));
    EXPECT_FALSE(EngAssociateSurface(surface, hdev, 0x80000000u));
    EXPECT_TRUE(EngDeleteSurface(surface));
    // The first delete ended the handle, so a second delete and a lock must both find nothing.
    EXPECT_FALSE(EngDeleteSurface(surface));
    EXPECT_EQ(EngLockSurface(surface), nullptr);
    deviceDelete(hdev);
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{0, 10}, BMF_24BPP), nullptr);
}

TEST(EngineSurfaces, BitmapsAreBottomUpUnlessAskedAndErasedInTheirFormat) {
    struct Case {
        ULONG format;
        LONG width;
        LONG stride;
    };
    // Strides round up to 4 bytes: 9 pixels at 1 bit need 2 bytes and take 4, 9 at 4 bits need 5
    // and take 8, and 3 at 24 bits need 9 and take 12. Two 32-bit pixels fill 8 exactly.
    for (Case c : {Case{BMF_1BPP, 9, 4}, Case{BMF_4BPP, 9, 8}, Case{BMF_8BPP, 5, 8}, Case{BMF_24BPP, 3, 12}, Case{BMF_32BPP, 2, 8}}) {
        HBITMAP bitmap = EngCreateBitmap(SIZEL{c.width, 2}, 0, c.format, 0, nullptr);
        ASSERT_NE(bitmap, nullptr) << c.format;
        SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
        ASSERT_NE(so, nullptr);
        // In a bottom-up bitmap the top row is stored last, so pvScan0 lies one stride past pvBits
        // when there are two rows, and lDelta steps backwards.
        EXPECT_EQ(so->lDelta, -c.stride) << c.format;
        EXPECT_EQ(so->cjBits, ULONG(2 * c.stride));
        EXPECT_EQ(so->pvScan0, static_cast<BYTE*>(so->pvBits) + c.stride);
        EngUnlockSurface(so);
        EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
    }
    HBITMAP bitmap = EngCreateBitmap(SIZEL{4, 2}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->pvScan0, so->pvBits);
    RECTL part{1, 1, 10, 10};  // clipped to the bitmap
    EXPECT_TRUE(EngEraseSurface(so, &part, 0x112233));
    const BYTE* bits = static_cast<const BYTE*>(so->pvBits);
    EXPECT_EQ(bits[0], 0);
    // Four 24-bit pixels make a 12-byte row, so 12 + 3 is pixel (1, 1). The colour's low byte
    // comes first in memory.
    EXPECT_EQ(bits[12 + 3], 0x33);
    EXPECT_EQ(bits[12 + 4], 0x22);
    EXPECT_EQ(bits[12 + 5], 0x11);
    // Byte 11 ends the last pixel of the row: the clipped rectangle still reaches the right edge.
    EXPECT_EQ(bits[12 + 11], 0x11);
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    EXPECT_EQ(EngCreateBitmap(SIZEL{4, 2}, 3, BMF_24BPP, 0, nullptr), nullptr);  // a stride below a scan line
    EXPECT_EQ(EngCreateBitmap(SIZEL{4, 2}, 0, BMF_JPEG, 0, nullptr), nullptr);
}

// Each whole-byte format is erased row by row with the colour's low bytes
// in every pixel of the rectangle and nothing outside it.
TEST(EngineSurfaces, EraseFillsEveryPixelOfTheRectangleInEachFormat) {
    struct Case {
        ULONG format;
        int bytes;
    };
    for (const Case c : {Case{BMF_8BPP, 1}, Case{BMF_16BPP, 2}, Case{BMF_24BPP, 3}, Case{BMF_32BPP, 4}}) {
        HBITMAP bitmap = EngCreateBitmap(SIZEL{19, 4}, 0, c.format, BMF_TOPDOWN, nullptr);
        SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
        ASSERT_NE(so, nullptr) << c.format;
        // The rectangle leaves untouched pixels on all four sides of the 19 by 4 bitmap, so an
        // erase that runs over any edge is caught. Right and bottom are exclusive.
        RECTL part{2, 1, 17, 3};
        EXPECT_TRUE(EngEraseSurface(so, &part, 0x44332211));
        const BYTE* bits = static_cast<const BYTE*>(so->pvScan0);
        for (LONG y = 0; y < 4; ++y) {
            for (LONG x = 0; x < 19; ++x) {
                const bool inside = x >= 2 && x < 17 && y >= 1 && y < 3;
                for (int i = 0; i < c.bytes; ++i) {
                    // Byte i of 0x44332211, counted from the low end, is 0x11 * (i + 1), so a
                    // 16-bit pixel holds 0x11, 0x22. Outside the rectangle the zeros of a new
                    // bitmap must remain.
                    const BYTE expected = inside ? static_cast<BYTE>(0x11 * (i + 1)) : 0;
                    // An ASSERT stops at the first wrong byte instead of reporting each one.
                    ASSERT_EQ(bits[y * so->lDelta + x * c.bytes + i], expected) << c.format << " at " << x << "," << y;
                }
            }
        }
        EngUnlockSurface(so);
        EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    }
}

TEST(EnginePalettes, TranslationsMapColoursBetweenPalettes) {
    ULONG colors[] = {0x000000, 0xffffff, 0x0000ff};
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 3, colors, 0, 0, 0);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    HPALETTE r5g6b5 = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xf800, 0x07e0, 0x001f);
    ASSERT_TRUE(indexed && rgb && bgr && r5g6b5);

    auto fromIndexed = translationCreate(indexed, bgr);
    EXPECT_EQ(fromIndexed->xo.flXlate, XO_TABLE);
    // Entry 2 is 0x0000ff, red in the low byte. The BGR palette keeps red in the high byte, hence
    // 0xff0000.
    EXPECT_EQ(XLATEOBJ_iXlate(&fromIndexed->xo, 2), 0xff0000u);
    EXPECT_EQ(XLATEOBJ_iXlate(&fromIndexed->xo, 1), 0xffffffu);
    ULONG out[4] = {};
    EXPECT_EQ(XLATEOBJ_cGetPalette(&fromIndexed->xo, XO_SRCPALETTE, 4, out), 3u);
    EXPECT_EQ(out[2], 0x0000ffu);
    // With no buffer the call only reports how many entries there are.
    EXPECT_EQ(XLATEOBJ_cGetPalette(&fromIndexed->xo, XO_SRCPALETTE, 0, nullptr), 3u);

    auto toIndexed = translationCreate(rgb, indexed);
    // 0x0000f0 is 15 away from entry 2 in one channel, but 240 away from black.
    EXPECT_EQ(XLATEOBJ_iXlate(&toIndexed->xo, 0x0000f0), 2u);  // nearest entry
    EXPECT_EQ(XLATEOBJ_iXlate(&toIndexed->xo, 0xeeeeee), 1u);

    auto toBitfields = translationCreate(rgb, r5g6b5);
    // Full red fills the five bits of the 0xf800 mask, and full blue below fills the five of
    // 0x001f.
    EXPECT_EQ(XLATEOBJ_iXlate(&toBitfields->xo, 0x0000ff), 0xf800u);
    EXPECT_EQ(XLATEOBJ_iXlate(&toBitfields->xo, 0xff0000), 0x001fu);
    EXPECT_EQ(XLATEOBJ_cGetPalette(&toBitfields->xo, XO_DESTBITFIELDS, 3, out), 3u);
    // The masks come in the order red, green, blue, so the middle one is green.
    EXPECT_EQ(out[1], 0x07e0u);

    auto trivial = translationCreate(nullptr, nullptr);
    // Without palettes, or without a translation object at all, a colour passes through unchanged.
    EXPECT_EQ(XLATEOBJ_iXlate(&trivial->xo, 0x123456), 0x123456u);
    EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 7), 7u);

    for (HPALETTE p : {indexed, rgb, bgr, r5g6b5}) EXPECT_TRUE(EngDeletePalette(p));
    EXPECT_FALSE(EngDeletePalette(rgb));
    // An indexed palette needs at least one entry, and a bit-field palette at least one mask bit.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0, 0, 0), nullptr);
}

TEST(EngineClip, RectanglesComeInTheAskedDirectionAndFitTheCallersBuffer) {
    ClipRegion clip({RECTL{0, 0, 10, 10}, RECTL{20, 0, 30, 10}, RECTL{0, 20, 10, 30}});
    EXPECT_EQ(clip.co.iDComplexity, DC_COMPLEX);
    EXPECT_EQ(clip.co.rclBounds.right, 30);
    EXPECT_EQ(clip.co.rclBounds.bottom, 30);
    // There is room for the count and two rectangles, so the three of this region take two calls.
    struct {
        ULONG c;
        RECTL r[2];
    } buffer{};
    // Left and up means the lowest band first, and right to left within a band: (0, 20), then (20,
    // 0), then (0, 0).
    EXPECT_EQ(CLIPOBJ_cEnumStart(&clip.co, TRUE, CT_RECTANGLES, CD_LEFTUP, 0), 3u);
    EXPECT_TRUE(CLIPOBJ_bEnum(&clip.co, sizeof(buffer), &buffer.c));  // more remain
    ASSERT_EQ(buffer.c, 2u);
    EXPECT_EQ(buffer.r[0].top, 20);
    EXPECT_EQ(buffer.r[1].left, 20);
    // FALSE means that nothing remains after this batch, not that the batch is empty. A caller
    // must use the buffer before it ends its loop.
    EXPECT_FALSE(CLIPOBJ_bEnum(&clip.co, sizeof(buffer), &buffer.c));
    EXPECT_EQ(buffer.c, 1u);
    EXPECT_EQ(buffer.r[0].left, 0);
    EXPECT_EQ(buffer.r[0].top, 0);
    // The limit of 2 is below the three rectangles, so the count is given as 0xffffffff.
    EXPECT_EQ(CLIPOBJ_cEnumStart(&clip.co, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 2), 0xffffffffu);
    EXPECT_FALSE(CLIPOBJ_bEnum(&clip.co, 2, &buffer.c));  // no room for the count

    ClipRegion page(RECTL{0, 0, 100, 200});
    EXPECT_EQ(page.co.iDComplexity, DC_TRIVIAL);
    CLIPOBJ foreign{};
    // A CLIPOBJ that the engine did not make gets the same answer.
    EXPECT_EQ(CLIPOBJ_cEnumStart(&foreign, TRUE, CT_RECTANGLES, CD_ANY, 0), 0xffffffffu);
}

TEST(EnginePaths, RecordsSplitAtFiguresAndBetweenLinesAndCurves) {
    PATHOBJ* po = EngCreatePath();
    ASSERT_NE(po, nullptr);
    PathObject* path = pathFromObject(po);
    ASSERT_NE(path, nullptr);
    // Coordinates are in sixteenths of a pixel: 160 is pixel 10, and (-32, 8) is two pixels left
    // and half a pixel down.
    path->moveTo({0, 0});
    path->lineTo({160, 0});
    path->bezierTo({{160, 16}, {176, 32}, {192, 48}});
    path->closeFigure();
    path->moveTo({-32, 8});
    path->lineTo({16, 16});
    // The second figure is ended here without being closed, so its record carries PD_ENDSUBPATH
    // but not PD_CLOSEFIGURE.
    path->finish();
    EXPECT_EQ(po->cCurves, 3u);
    EXPECT_EQ(po->fl & PO_BEZIERS, PO_BEZIERS);
    EXPECT_EQ(po->fl & PO_ALL_INTEGERS, 0u);  // (-32, 8) is not on a pixel

    struct Expected {
        FLONG flags;
        ULONG count;
    };
    // A figure's first record counts its starting point, so one line gives 2 points. The curve
    // goes on from the last point and adds just its 3.
    const Expected expected[] = {
        {PD_BEGINSUBPATH, 2}, {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3}, {PD_BEGINSUBPATH | PD_ENDSUBPATH, 2}};
    PATHOBJ_vEnumStart(po);
    PATHDATA data{};
    for (size_t i = 0; i < 3; ++i) {
        BOOL more = PATHOBJ_bEnum(po, &data);
        // As with clips, FALSE comes together with the last record. One more call yields a count
        // of 0.
        EXPECT_EQ(more, i < 2 ? TRUE : FALSE) << i;
        EXPECT_EQ(data.flags, expected[i].flags) << i;
        EXPECT_EQ(data.count, expected[i].count) << i;
    }
    EXPECT_EQ(data.pptfx[0].x, -32);
    EXPECT_FALSE(PATHOBJ_bEnum(po, &data));
    EXPECT_EQ(data.count, 0u);
    RECTFX bounds{};
    PATHOBJ_vGetBounds(po, &bounds);
    // The bounds span both figures: the left edge comes from the second, the right and bottom from
    // the curve's end at (192, 48).
    EXPECT_EQ(bounds.xLeft, -32);
    EXPECT_EQ(bounds.yTop, 0);
    EXPECT_EQ(bounds.xRight, 192);
    EXPECT_EQ(bounds.yBottom, 48);
    EngDeletePath(po);

    PathObject engineOwned;  // a path GDI hands the driver is not the driver's to free
    EngDeletePath(&engineOwned.po);
    EXPECT_EQ(pathFromObject(&engineOwned.po), &engineOwned);
}

TEST(EngineBrushes, TheRealizationIsMadeOnFirstAsk) {
    BrushObject brush;
    brush.color = 0x00336699;
    int realized = 0;
    // The callback allocates through the brush itself and reports success. The second request must
    // return the same memory without calling it again.
    brush.realize = [&](BrushObject& b) {
        ++realized;
        auto* bytes = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(&b.bo, 16));
        if (bytes) bytes[0] = 0xab;
        return bytes != nullptr;
    };
    auto* first = static_cast<BYTE*>(BRUSHOBJ_pvGetRbrush(&brush.bo));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 0xab);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&brush.bo), first);
    EXPECT_EQ(realized, 1);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(&brush.bo), 0x00336699u);
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&brush.bo, kMaxRealization + 1), nullptr);
    // With no callback set there is nothing to realize, and with no colour set the brush answers
    // 0xffffffff.
    BrushObject unrealizable;
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&unrealizable.bo), nullptr);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(&unrealizable.bo), 0xffffffffu);
}

TEST(EngineTransforms, KindAndApplicationBothWays) {
    struct Case {
        XFORML m;
        ULONG kind;
    };
    const Case cases[] = {{{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
                          {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
                          {{2, 0, 0, 3, 0, 0}, GX_SCALE},
                          {{0, 1, -1, 0, 0, 0}, GX_GENERAL}};
    for (const Case& c : cases) {
        TransformObject t(c.m);
        XFORML got{};
        EXPECT_EQ(XFORMOBJ_iGetXform(&t.xo, &got), c.kind);
        EXPECT_EQ(got.eM21, c.m.eM21);
    }
    // The mapping is x * 2 + 10 and y * 3 + 20: (1, 1) goes to (12, 23) and (-5, 4) to (0, 32).
    TransformObject t(XFORML{2, 0, 0, 3, 10, 20});
    POINTL in[2] = {{1, 1}, {-5, 4}};
    POINTL out[2] = {};
    ASSERT_TRUE(XFORMOBJ_bApplyXform(&t.xo, XF_LTOL, 2, in, out));
    EXPECT_EQ(out[0].x, 12);
    EXPECT_EQ(out[1].y, 32);
    ASSERT_TRUE(XFORMOBJ_bApplyXform(&t.xo, XF_LTOFX, 1, in, out));
    EXPECT_EQ(out[0].x, 12 * 16);
    POINTL back[1] = {};
    // The fixed-point result (192, 368) is taken back: 192 / 16 = 12 and (12 - 10) / 2 = 1, 368 /
    // 16 = 23 and (23 - 20) / 3 = 1.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(&t.xo, XF_INV_FXTOL, 1, out, back));
    EXPECT_EQ(back[0].x, 1);
    EXPECT_EQ(back[0].y, 1);
    // A matrix of zeros has no inverse, so only the inverse direction is asked for here.
    TransformObject singular(XFORML{0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(XFORMOBJ_bApplyXform(&singular.xo, XF_INV_LTOL, 1, in, out));
    EXPECT_FALSE(XFORMOBJ_bApplyXform(&t.xo, 9, 1, in, out));
}

TEST(EngineSemaphores, RecursiveOnOneThreadExclusiveBetweenThreads) {
    HSEMAPHORE sem = EngCreateSemaphore();
    ASSERT_NE(sem, nullptr);
    int shared = 0;
    EngAcquireSemaphore(sem);
    // The second acquire on the same thread must not block, and it needs a release of its own.
    EngAcquireSemaphore(sem);
    std::thread other([&] {
        EngAcquireSemaphore(sem);
        shared = 2;
        EngReleaseSemaphore(sem);
    });
    shared = 1;
    EngReleaseSemaphore(sem);
    // One acquire is still outstanding, so the other thread cannot have written its 2 yet.
    EXPECT_EQ(shared, 1);
    EngReleaseSemaphore(sem);
    // The join makes the read of shared safe from a race and ends the last use of the semaphore
    // before it is deleted.
    other.join();
    EXPECT_EQ(shared, 2);
    EngDeleteSemaphore(sem);
    EngAcquireSemaphore(sem);  // a deleted semaphore is ignored
}

TEST(EngineTime, LocalTimeHasPlausibleFields) {
    ENG_TIME_FIELDS t{};
    EngQueryLocalTime(&t);
    // The current time is unknown to the test, so only ranges are checked. Weekdays run from 0 to
    // 6.
    EXPECT_GE(t.usYear, 2000);
    EXPECT_GE(t.usMonth, 1);
    EXPECT_LE(t.usMonth, 12);
    EXPECT_LE(t.usWeekday, 6);
    EXPECT_LT(t.usHour, 24);
    EngQueryLocalTime(nullptr);
}

}  // namespace

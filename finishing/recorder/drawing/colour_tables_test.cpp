// Colour tables: the page's cache, mask tables, the bit-field probe and
// the one-bit device's palette.
#include "drawing/colour_tables.h"
#include "job/job_state_life.h"
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"

#include <dxtest/engine_objects.h>

namespace {

using namespace jf_test;
using journal::ColorTable;

constexpr BYTE kTable = journal::kRecordColorTable, kBlit = journal::kRecordBlit;

class ColourTableTest : public DrawingTest {
protected:
    // The whole source goes to the surface's origin with raster operation 0xCCCC, a plain source
    // copy in both halves, so the only records a test sees are the blit and whatever table its
    // translation needs. A failed ASSERT leaves just this helper; the calling test goes on.
    void blit(SURFOBJ* source, XLATEOBJ* translation) {
        RECTL target{0, 0, source->sizlBitmap.cx, source->sizlBitmap.cy};
        POINTL from{0, 0};
        ASSERT_TRUE(jfBitBlt(device(), source, nullptr, nullptr, translation, &target, &from, nullptr, nullptr, nullptr,
                             0xCCCC));
    }
};

// Palette colours are 0x00BBGGRR and table entries 0x00RRGGBB, so 0x123456 comes out as 0x563412.
// The second blit finds the first one's table in the page's cache and refers to its offset.
TEST_F(ColourTableTest, APaletteIsWrittenOnceAPage) {
    EngineBitmap source(4, 4, BMF_8BPP);
    EnginePalette colours(PAL_INDEXED, {0x0000FF, 0x00FF00, 0xFF0000, 0x123456});
    dxtest::EngineTranslation toDevice(colours.get(), devicePalette());
    blit(source.so(), toDevice.xo());
    blit(source.so(), toDevice.xo());
    // Emptying the cache is what a new page needs: the third blit then writes an equal table
    // again, and refers to that copy at drawn[3] instead of the one at drawn[0].
    jf::dropColourTables(*state_);
    blit(source.so(), toDevice.xo());
    EXPECT_EQ(types(), (std::vector<BYTE>{kTable, kBlit, kBlit, kTable, kBlit}));
    const std::vector<Drawn> drawn = records();
    EXPECT_EQ(as<ColorTable>(drawn[0]),
              (ColorTable{{drawn[0].offset, 4, 0}, {0xFF0000, 0x00FF00, 0x0000FF, 0x563412}}));
    EXPECT_EQ(as<journal::Blit>(drawn[1]).source.header.colorTable, drawn[0].offset);
    EXPECT_EQ(as<journal::Blit>(drawn[2]).source.header.colorTable, drawn[0].offset);
    EXPECT_EQ(as<journal::Blit>(drawn[4]).source.header.colorTable, drawn[3].offset);
}

// The palettes differ in the lowest bit of entry 1 alone, so equality has to cover the entries and
// not just the count. The third blit writes no table, which shows that the cache still holds the
// first one after the second was added.
TEST_F(ColourTableTest, TablesDifferingInOneEntryAreBothWritten) {
    EngineBitmap source(4, 4, BMF_4BPP);
    EnginePalette a(PAL_INDEXED, {0x000000, 0x0000FF}), b(PAL_INDEXED, {0x000000, 0x0000FE});
    dxtest::EngineTranslation first(a.get(), devicePalette()), second(b.get(), devicePalette());
    blit(source.so(), first.xo());
    blit(source.so(), second.xo());
    blit(source.so(), first.xo());
    EXPECT_EQ(types(), (std::vector<BYTE>{kTable, kBlit, kTable, kBlit, kBlit}));
}

// Both blits use one translation, yet each gets a table of its own. A mask table has count 3 and
// masks 1, with red, green and blue in that order.
TEST_F(ColourTableTest, MaskTablesAreWrittenEveryTime) {
    EngineBitmap source(4, 4, BMF_16BPP);
    EnginePalette masks(PAL_BITFIELDS, {}, 0xF800, 0x07E0, 0x001F);
    dxtest::EngineTranslation toDevice(masks.get(), devicePalette());
    blit(source.so(), toDevice.xo());
    blit(source.so(), toDevice.xo());
    EXPECT_EQ(types(), (std::vector<BYTE>{kTable, kBlit, kTable, kBlit}));
    const std::vector<Drawn> drawn = records();
    EXPECT_EQ(as<ColorTable>(drawn[2]), (ColorTable{{drawn[2].offset, 3, 1}, {0xF800, 0x07E0, 0x001F}}));
}

// A 16-bit bitmap with 5-5-5 masks and a 32-bit one with blue in its low byte already have the
// layout a bitmap has when no masks are given, so nothing has to be recorded for them.
TEST_F(ColourTableTest, TheDefaultMasksNeedNoTable) {
    EngineBitmap five(4, 4, BMF_16BPP), eight(4, 4, BMF_32BPP);
    EnginePalette masks555(PAL_BITFIELDS, {}, 0x7C00, 0x03E0, 0x001F), bgr(PAL_BGR, {});
    dxtest::EngineTranslation a(masks555.get(), devicePalette()), b(bgr.get(), devicePalette());
    blit(five.so(), a.xo());
    blit(eight.so(), b.xo());
    EXPECT_EQ(types(), (std::vector<BYTE>{kBlit, kBlit}));
}

TEST_F(ColourTableTest, MasksAreFoundByProbing) {
    struct Case {
        FLONG red, green, blue;
    };
    // The third case has red in the low bits: the result is ordered by colour and not by bit
    // position. In the last case the red mask reaches bit 29, out of the probe's reach.
    for (const Case& c : {Case{0xF800, 0x07E0, 0x001F}, Case{0x7C00, 0x03E0, 0x001F}, Case{0x001F, 0x07E0, 0xF800},
                          Case{0x00FF0000, 0x0000FF00, 0x000000FF}, Case{0x3FF00000, 0x000FFC00, 0x000003FF}}) {
        EnginePalette source(PAL_BITFIELDS, {}, c.red, c.green, c.blue);
        dxtest::EngineTranslation toDevice(source.get(), devicePalette());
        DWORD masks[3] = {};
        ASSERT_TRUE(jf::probeColourMasks(toDevice.xo(), masks));
        // Masks past the 24 bits probed come from the translation itself.
        EXPECT_EQ(masks[0], c.red);
        EXPECT_EQ(masks[1], c.green);
        EXPECT_EQ(masks[2], c.blue);
    }
}

// Towards the one-bit palette the translation answers an index, 0 or 1, which is never pure red,
// green or blue. The search must still stop and fall back to the translation's own masks. An
// indexed source has no masks to fall back to, so the second probe answers false.
TEST_F(ColourTableTest, AProbeThatNeverFindsAPureColourEnds) {
    EnginePalette masks(PAL_BITFIELDS, {}, 0xF800, 0x07E0, 0x001F);
    dxtest::EngineTranslation toMono(masks.get(), monochromePalette());
    DWORD found[3] = {};
    ASSERT_TRUE(jf::probeColourMasks(toMono.xo(), found));
    EXPECT_EQ(found[0], 0xF800u);
    EXPECT_EQ(found[2], 0x001Fu);
    EnginePalette indexed(PAL_INDEXED, {0x111111, 0x222222});
    dxtest::EngineTranslation noMasks(indexed.get(), monochromePalette());
    EXPECT_FALSE(jf::probeColourMasks(noMasks.xo(), found));
}

TEST_F(ColourTableTest, OnAOneBitDeviceTheTableHoldsColours) {
    // This has to be set before the blits: it makes deviceColour read translated values as indices
    // into paletteColours.
    state_->monochromePalette = 1;
    EngineBitmap source(8, 1, BMF_1BPP);
    // A trivial translation: the source palette's two entries.
    EnginePalette mono(PAL_INDEXED, {0x000000, 0xFFFFFF});
    dxtest::EngineTranslation same(mono.get(), monochromePalette());
    // Makes sure that the first blit really takes the trivial path, where pixel values pass
    // through unchanged.
    ASSERT_TRUE(same.xo()->flXlate & XO_TRIVIAL);
    blit(source.so(), same.xo());
    // A table: its indices into the monochrome palette become its colours.
    EnginePalette colours(PAL_INDEXED, {0xFFFFFF, 0x101010});
    dxtest::EngineTranslation toMono(colours.get(), monochromePalette());
    blit(source.so(), toMono.xo());
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(as<ColorTable>(drawn[0]).entries, (std::vector<DWORD>{0x000000, 0xFFFFFF}));
    // White translates to index 1 and 0x101010 to index 0, the nearer black; as colours these are
    // 0xFFFFFF and 0x000000. Left as indices, the entries would be 1 and 0, two nearly black
    // colours.
    EXPECT_EQ(as<ColorTable>(drawn[2]).entries, (std::vector<DWORD>{0xFFFFFF, 0x000000}));
}

// Even an indexed source gets no table when the engine passes no translation, as there is nothing
// to take colours from.
TEST_F(ColourTableTest, NoTranslationNoTable) {
    EngineBitmap source(4, 4, BMF_8BPP);
    blit(source.so(), nullptr);
    EXPECT_EQ(types(), std::vector<BYTE>{kBlit});
}

}  // namespace

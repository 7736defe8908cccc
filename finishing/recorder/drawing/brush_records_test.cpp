// Brush references: solid colours, hatches and patterns, realised by the
// engine's brush objects through jfRealizeBrush.
#include "drawing/bitmap_writer.h"
#include "drawing/brush_records.h"
#include "drawing/colour_tables.h"
#include "job/job_state_life.h"
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"

#include <dxtest/engine_objects.h>
#include <win/gdi_drawing.h>

namespace {

using namespace jf_test;
using journal::Brush;

// Asks jf::brushReference for solid brushes and for engine brushes whose callbacks call
// jfRealizeBrush, then compares the reference with the records read back from the journal. The
// callbacks from hatch and pattern run when the reference is first asked for, so the state at that
// moment decides the size index and the document stamp that the realised brush keeps. Tests that
// call nextDocument ask for the same brush again to see its record written anew from the kept
// data.
class BrushRecordTest : public DrawingTest {
protected:
    DWORD reference(BRUSHOBJ* brush) {
        // The preset differs from 0, so a reference that was never written can't pass for the
        // answer of a null brush.
        DWORD ref = 0xDEAD;
        EXPECT_EQ(jf::brushReference(recording(), brush, ref), 0u);
        return ref;
    }
    // A hatch brush as the engine realises it: the translation of the
    // hatch's two colours (index 0 background, 1 foreground).
    std::function<BOOL(BRUSHOBJ*)> hatch(XLATEOBJ* translation, ULONG style) {
        // The translation is captured as a bare pointer, so it must outlive the brush; the tests
        // declare it first.
        return [this, translation, style](BRUSHOBJ* bo) {
            return jfRealizeBrush(bo, device(), nullptr, nullptr, translation, style);
        };
    }
    std::function<BOOL(BRUSHOBJ*)> pattern(SURFOBJ* bits, XLATEOBJ* translation) {
        return [this, bits, translation](BRUSHOBJ* bo) {
            // Index 6 is the first one not below kHatchStyles, so jfRealizeBrush takes the pattern
            // branch.
            return jfRealizeBrush(bo, device(), bits, nullptr, translation, 6);
        };
    }
};

TEST_F(BrushRecordTest, ASolidColourIsItsOwnReference) {
    BRUSHOBJ white{0xFFFFFF, nullptr, 0}, red{0x0000FF, nullptr, 0};
    EXPECT_EQ(reference(&white), 0x80FFFFFFu);
    EXPECT_EQ(reference(&red), 0x800000FFu);
    // No brush gives 0, while solid black would give 0x80000000; the high bit keeps the two apart.
    EXPECT_EQ(reference(nullptr), 0u);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(BrushRecordTest, OnAOneBitSurfaceColoursComeThroughTheMonochromePalette) {
    state_->monochromePalette = 1;
    BRUSHOBJ one{1, nullptr, 0}, zero{0, nullptr, 0};
    EXPECT_EQ(reference(&one), 0x80FFFFFFu);
    EXPECT_EQ(reference(&zero), 0x80000000u);

    // The hatch's colours are indices of the device's palette.
    EnginePalette colours(PAL_INDEXED, {0xFFFFFF, 0x000000});
    // The translation yields palette indices here, not colours: the hatch's foreground, black at
    // index 1, becomes device index 0, and writeHatch turns that into 0x000000 through
    // deviceColour.
    dxtest::EngineTranslation toDevice(colours.get(), monochromePalette());
    dxtest::EngineBrush brush(hatch(toDevice.xo(), HS_CROSS));
    const DWORD ref = reference(brush.bo());
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(ref, drawn[0].offset);
    EXPECT_EQ(as<Brush>(drawn[0]),
              (Brush{{drawn[0].offset, journal::kBrushHatch, 0}, 0x000000, 0xFFFFFF, HS_CROSS, {}}));
}

TEST_F(BrushRecordTest, AHatchIsRecordedOnceADocument) {
    EnginePalette colours(PAL_INDEXED, {0xFFFFFF, 0x0000FF});
    dxtest::EngineTranslation toDevice(colours.get(), devicePalette());
    dxtest::EngineBrush brush(hatch(toDevice.xo(), HS_DIAGCROSS));
    const DWORD first = reference(brush.bo());
    // The realised brush holds a reference and the current document's stamp, so it is answered
    // without another record.
    EXPECT_EQ(reference(brush.bo()), first);
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(as<Brush>(drawn[0]),
              (Brush{{first, journal::kBrushHatch, 0}, 0x0000FF, 0xFFFFFF, HS_DIAGCROSS, {}}));
    nextDocument();
    // The kept reference belongs to the earlier document, so the hatch is written again from the
    // colours stored at realisation.
    EXPECT_NE(reference(brush.bo()), first);
    EXPECT_EQ(types().size(), 2u);
}

TEST_F(BrushRecordTest, AHatchWithoutATranslationIsBlackOnWhite) {
    dxtest::EngineBrush brush(hatch(nullptr, HS_HORIZONTAL));
    reference(brush.bo());
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 1u);
    const Brush& b = as<Brush>(drawn[0]);
    EXPECT_EQ(b.foreground, 0x000000u);
    EXPECT_EQ(b.background, 0xFFFFFFu);
}

TEST_F(BrushRecordTest, APatternOnPagesOneAndThreeIsRecordedOnce) {
    EngineBitmap bits(8, 8, BMF_8BPP);
    // Rows differ, so a wrong row order would show: row 0 starts 0, 1, 2 and row 7 starts 1, 2, 0.
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x) bits.set(x, y, (x + y) % 3);
    EnginePalette colours(PAL_INDEXED, {0x0000FF, 0x00FF00, 0xFF0000});
    dxtest::EngineTranslation toDevice(colours.get(), devicePalette());
    dxtest::EngineBrush brush(pattern(bits.so(), toDevice.xo()));
    const DWORD first = reference(brush.bo());
    // Dropping the page's tables must not matter: brushReference compares only the document, so
    // neither the brush nor its table is written again.
    jf::dropColourTables(*state_);  // page 2
    jf::dropColourTables(*state_);  // page 3
    EXPECT_EQ(reference(brush.bo()), first);

    const std::vector<Drawn> drawn = records();
    // The table comes before the brush because the bitmap header inside the brush record needs the
    // table's offset.
    ASSERT_EQ(drawn.size(), 2u);
    const auto& table = as<journal::ColorTable>(drawn[0]);
    // Red and blue change places: device colour 0x0000FF is stored as 0xFF0000.
    EXPECT_EQ(table.entries, (std::vector<DWORD>{0xFF0000, 0x00FF00, 0x0000FF}));
    const Brush& b = as<Brush>(drawn[1]);
    EXPECT_EQ(b.head, (journal::BrushHead{first, journal::kBrushPattern, 0}));
    EXPECT_EQ(b.pattern.header, (journal::BitmapHeader{0, drawn[0].offset, 8, 8, 8, journal::kBitmapTiled}));
    // The size list counts the coded data without the bitmap header, and one use in one document
    // leaves one entry.
    EXPECT_EQ(sizes(), std::vector<DWORD>{static_cast<DWORD>(b.pattern.data.size())});
    const Bytes decoded = decodeBitmap(b.pattern);
    // Decoded rows run bottom-up: the top row, y = 0, starts at byte 56.
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x) EXPECT_EQ(decoded[std::size_t(7 - y) * 8 + x], bits.get(x, y)) << x << "," << y;
}

TEST_F(BrushRecordTest, EachDocumentOfAPdevGetsItsOwnPatternWithAValidSizeIndex) {
    EngineBitmap bits(4, 4, BMF_1BPP);
    bits.set(1, 1, 1);
    // Without a translation the pattern has no colour table, so each document below adds one
    // record, not two.
    dxtest::EngineBrush brush(pattern(bits.so(), nullptr));
    // Document 1 has a bitmap of its own before the brush's.
    DWORD index = 0;
    // This takes index 0 before the brush is realised, so the pattern's own entry gets index 1.
    ASSERT_EQ(jf::appendBitmapSize(*state_, 99, index), 0u);
    const DWORD first = reference(brush.bo());
    nextDocument();
    // The bitmap is registered with the first document, so writePattern adds its size to the new
    // list and stores the new index in the kept header before writing.
    const DWORD second = reference(brush.bo());
    EXPECT_NE(first, second);

    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 2u);
    const Brush& one = as<Brush>(drawn[0]);
    const Brush& two = as<Brush>(drawn[1]);
    EXPECT_EQ(one.pattern.header.sizeIndex, 1u);
    // In the second document's own size list, with the bitmap's size.
    EXPECT_EQ(two.pattern.header.sizeIndex, 0u);
    EXPECT_EQ(sizes(), std::vector<DWORD>{static_cast<DWORD>(two.pattern.data.size())});
    // The bitmap is coded once, at realisation, and both records copy those bytes.
    EXPECT_EQ(one.pattern.data, two.pattern.data);
}

TEST_F(BrushRecordTest, ABrushThatCannotBeRealisedFailsTheFill) {
    dxtest::EngineBrush brush([](BRUSHOBJ*) { return FALSE; });
    DWORD ref = 0;
    EXPECT_EQ(jf::brushReference(recording(), brush.bo(), ref), jf::kBrushUnrealised);
    dxtest::EnginePath path;
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {{0, 0}, {16, 16}});
    // The fill must fail without leaving a path record that lacks its brush.
    EXPECT_FALSE(jfFillPath(device(), path.po(), nullptr, brush.bo(), nullptr, 0x0D0D, 0));
    EXPECT_TRUE(drawn().empty());
}

}  // namespace

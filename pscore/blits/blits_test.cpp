// The bit blit's raster operations as transcripts, the engine fallbacks as
// recorded calls, and the gradient fill's vertices as the engine gets them.
#include "blits/blits.h"

#include <gtest/gtest.h>

#include "blits/blit_parts.h"
#include "blits/blit_test_support.h"
#include "brushes/brush_fill.h"
#include "brushes/realized_brush.h"
#include "images/image_test_support.h"
#include "images/image_writer.h"
#include "gstate/graphics_state.h"
#include "paths/path_drawing.h"
#include <settings/model.h>
#include <win/errors.h>
#include <win/sysinfo.h>

#include <cstdio>
#include <cstring>

namespace pscore {
namespace {

using testing::BlitPdev;
using testing::RecordingEngine;
using testing::BlitBitmap;

// In the transcripts this rectangle reads 9 9 10 10 B: each starting coordinate is 10 - 1 = 9, and
// width and height are 20 - 10 = 10.
const RECTL kRect{10, 10, 20, 20};

// Pads to at least four digits, so 0xAA reads 0x00AA in a trace. A wider value such as 0xFFFF0000
// keeps all eight digits and still fits the buffer.
std::string hex(ULONG v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}
// A COLORREF holds red in its low byte, which is why this value comes out as 1 0 0 r in the
// expected text.
constexpr COLORREF kRed = 0x0000FF;

// A model record whose blit capability word is word.
ds::PsModelRecord gCapabilityRecord = kPsModelRecord;
// The model field is itself a pointer to a record, so the getter has to return the address of a
// pointer. This object supplies that extra level and has to outlive the calls.
const ds::PsModelRecord* const gCapabilityPointer = &gCapabilityRecord;
// Replaces the host's field getter: index 59 yields the record the tests can edit, and other
// indexes go on to dsGetModelField, so the rest of the model stays as it is.
const void* capabilityField(const ds::ModelRecord* record, INT index) noexcept {
    return index == 59 ? static_cast<const void*>(&gCapabilityPointer) : dsGetModelField(record, index);
}

// Joins a PDEV, a recording engine and a red brush. A test calls blit() and then looks at two
// results: the PostScript in text() and the calls in engine.
struct Blit : BlitPdev {
    RecordingEngine engine;
    BRUSHOBJ brush{kRed, nullptr, 0};
    POINTL origin{0, 0};
    POINTL sourcePoint{0, 0};

    // The word goes into a record shared by the whole program, so constructing a second Blit
    // changes it for an earlier one that is still alive. The getter has to be installed before the
    // first blit, or the word would not be found.
    explicit Blit(DWORD capabilityWord = 0) {
        gCapabilityRecord.blitSettingCode = capabilityWord;
        host.host().pfnGetModelField = capabilityField;
    }
    // The source point is passed only along with a source, so pattern-only operations see null for
    // both. The rectangle is a fresh local for each call, since pdlBitBlt takes it by a non-const
    // pointer.
    BOOL blit(ULONG rop4, SURFOBJ* source = nullptr, CLIPOBJ* clip = nullptr) {
        RECTL rect = kRect;
        return pdlBitBlt(surface(), source, nullptr, clip, nullptr, &rect, source ? &sourcePoint : nullptr, nullptr,
                         &brush, &origin, rop4);
    }
};

// What a raster operation leaves: its text, or the engine call it became.
struct RopCase {
    // The low byte is the foreground operation and the next byte the background one. AA leaves the
    // destination alone, so 0x00AA and 0xFFAA paint as plain black and white, and 0xAAF0 and
    // 0xF0AA both paint the brush.
    ULONG rop4;
    bool capability;  // bit 0 of the model's blit capability word
    const char* text;
    // Zero can mean no call because operation 0 is itself painted as a black fill and so never
    // appears here as an engine operation.
    ULONG engineRop;  // 0: the engine is not called
};

// The brush colour is set after the path is built, whereas the black and white fills in the table
// set their grey before n.
constexpr const char* kBrushFill = "n\n9 9 10 10 B\n1 0 0 r\nf\n";
constexpr ULONG kNone = 0;

// Rows that repeat an operation with the other capability value show what bit 0 changes: 0x0505
// paints the brush without it, and with it writes no text and reaches the engine unchanged. The
// last row shows that bits above the low 16 do not affect the choice: 0xFFFF0000 paints like
// 0x0000.
const RopCase kRopCases[] = {
    {0x0000, false, "0 g\nn\n9 9 10 10 B\nf\n", kNone},
    {0x00AA, true, "0 g\nn\n9 9 10 10 B\nf\n", kNone},
    {0xFFFF, false, "1 g\nn\n9 9 10 10 B\nf\n", kNone},
    {0xFFAA, false, "1 g\nn\n9 9 10 10 B\nf\n", kNone},
    {0xF0F0, false, kBrushFill, kNone},
    {0xAAF0, true, kBrushFill, kNone},
    {0xF0AA, false, kBrushFill, kNone},
    // PATINVERT paints like PATCOPY; the engine takes it only when the
    // model says so, and then it writes nothing.
    {0x5A5A, false, kBrushFill, kNone},
    {0x5A5A, true, "", kNone},
    // The pattern-and-destination family.
    {0x0505, false, kBrushFill, kNone},
    {0x0505, true, "", 0x0505},
    {0xFAFA, false, kBrushFill, kNone},
    {0xA0A0, true, "", 0xA0A0},
    {0x0A0A, false, kBrushFill, kNone},
    {0x0A0A, true, "", 0x0A0A},
    {0xAFAF, false, kBrushFill, kNone},
    {0x0F0F, false, kBrushFill, kNone},
    {0x0F0F, true, "", 0x0F0F},
    // DSTINVERT and NOP: the rectangle as path, nothing painted.
    {0x5555, false, "9 9 10 10 B\n", kNone},
    {0xAAAA, true, "9 9 10 10 B\n", kNone},
    {0x5AAA, false, "", kNone},
    {0xBABA, true, "", kNone},
    // Anything else goes to the engine as it is.
    {0x1234, false, "", 0x1234},
    {0x0001, true, "", 0x0001},
    {0xFFFF0000, false, "0 g\nn\n9 9 10 10 B\nf\n", kNone},
};

TEST(BitBlt, EachRasterOperationPaintsItsFormOrGoesToTheEngine) {
    for (const RopCase& c : kRopCases) {
        SCOPED_TRACE(hex(c.rop4) + (c.capability ? " with the capability bit" : ""));
        // A new fixture for each row starts with an empty transcript and call list, so the exact
        // comparisons below see one operation only.
        Blit t(c.capability ? 1 : 0);
        EXPECT_TRUE(t.blit(c.rop4));
        EXPECT_EQ(t.text(), c.text);
        if (c.engineRop == kNone) {
            EXPECT_TRUE(t.engine.calls().empty());
        } else {
            // This has to be an ASSERT, because the lines after it index the first call.
            ASSERT_EQ(t.engine.calls().size(), 1u);
            EXPECT_EQ(t.engine.calls()[0].service, "BitBlt");
            EXPECT_EQ(t.engine.calls()[0].rop, c.engineRop);
            EXPECT_EQ(t.engine.calls()[0].target, t.surface());
        }
    }
}

TEST(BitBlt, TheCapabilityWordMayNameASetting) {
    // Bits 14-15 set: the word is the SettingCode of fUseSystemHalftoning.
    const DWORD code = dsGetSettingCode(2058);
    // Guards the premise: with both bits clear the word would not name a setting, and the loop
    // would not exercise the lookup.
    ASSERT_NE(code & 0xC000, 0u);
    for (LONG value : {0, 1}) {
        Blit t(code);
        // The stored value now plays the part of capability bit 0. With 1, operation 0x0505
        // becomes one engine call and no text; with 0 it is the brush fill.
        t.store(2058, value);
        EXPECT_TRUE(t.blit(0x0505));
        EXPECT_EQ(t.engine.calls().size(), value ? 1u : 0u);
        EXPECT_EQ(t.text(), value ? "" : kBrushFill);
    }
}

TEST(BitBlt, AnEngineRefusalIsTheAnswer) {
    Blit t;
    // The answer is a static member of the recorder, not part of this fixture. 0x1234 has no
    // painted form, so the engine's FALSE is the only result the blit can pass on.
    RecordingEngine::answer = FALSE;
    EXPECT_FALSE(t.blit(0x1234));
}

TEST(BitBlt, FillsStayInsideTheirClip) {
    Blit t;
    // The clip lies inside kRect on every side, so it really cuts the fill and cannot be dropped
    // as having no effect.
    dxtest::EngineClip clip(std::vector<RECTL>{RECTL{12, 12, 18, 18}});
    EXPECT_TRUE(t.blit(0x0000, nullptr, clip.co()));
    const std::string text = t.text();
    // The clip is kept by bracketing the fill with gs and gr, not by shrinking the rectangle: the
    // path is still the full 9 9 10 10. The gs has to come first and the gr last, or the clip
    // would also limit later drawing.
    EXPECT_EQ(text.find("gs\n"), 0u) << text;
    EXPECT_NE(text.find("n\n9 9 10 10 B\nf\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "gr\n") << text;
}

TEST(BitBlt, ANonSolidBrushFailsWithTheClipClosed) {
    Blit t;
    // The brush has neither a solid colour nor a realised pattern behind it, so the fill cannot
    // find anything to paint with.
    t.brush.iSolidColor = kNoSolidColour;
    dxtest::EngineClip clip(std::vector<RECTL>{RECTL{12, 12, 18, 18}});
    EXPECT_FALSE(t.blit(0xF0F0, nullptr, clip.co()));
    const std::string text = t.text();
    // Even a failed fill has to end in gr. Otherwise the page would stay inside this clip and the
    // saved state would never be restored.
    EXPECT_EQ(text.substr(text.size() - 3), "gr\n") << text;
}

// A pattern brush the engine realises on first use, from an 8 x 8 one-bit
// pattern, as a brush of type.
struct PatternBrush {
    BlitBitmap pattern{8, 8, BMF_1BPP};
    ULONG entries[2] = {0x000000, 0xFFFFFF};
    XLATEOBJ table{0, XO_TABLE, 0, 0, 2, entries};
    dxtest::EngineBrush brush;
    // The type goes straight to pdlRealizeBrush, so one bitmap can be realised as a hatch, a solid
    // brush or a pattern, depending only on this number.
    explicit PatternBrush(ULONG type)
        : brush([this, type](BRUSHOBJ* bo) {
              return pdlRealizeBrush(bo, nullptr, pattern.so(), nullptr, &table, type);
          }) {}
};

TEST(FillRectWithBrush, APatternOrSolidTypeBrushFillsTheRectangleWithoutAPath) {
    struct Case {
        ULONG type;
        const char* start;  // the fill's first text
        const char* end;    // and its last
    } cases[] = {
        {HS_CROSS, "n\n9 9 10 10 B\n", " htxv gr\n"},
        {kBrushSolidType, "n\n9 9 10 10 B\n", "f\n"},
        {kBrushFirstPattern, "10 19 9 -9 ", "> prf\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Blit t;
        // Marking the procsets as already sent, and the hatch definition below, keeps their text
        // out of the transcript. The check that the fill starts at position 0 depends on it.
        t.gs().procsetsSent |= kSentUtilities | kSentBwImage | kSentPattern;
        t.gs().cache.flags |= kStateHatchSent;
        PatternBrush brush(c.type);
        const RECTL rect = kRect;
        EXPECT_TRUE(pdlFillRectWithBrush(&t.pdev, t.surface(), &rect, brush.brush.bo(), &t.origin, 0xF0F0, FALSE));
        const std::string text = t.text();
        EXPECT_EQ(text.find(c.start), 0u) << text;
        // Without this check a shorter text would make the unsigned subtraction below wrap, and
        // substr would throw instead of the test reporting a mismatch.
        ASSERT_GE(text.size(), std::strlen(c.end));
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.end)), c.end) << text;
    }
}

TEST(BitBlt, EntryChecksComeBeforeAnyOutput) {
    {
        Blit t;
        // This state answers FALSE, while the other states tested below answer TRUE and silently
        // drop the drawing.
        t.pdev.flags |= kJobNoOutput;
        EXPECT_FALSE(t.blit(0x0000));
        EXPECT_EQ(t.text(), "");
    }
    for (DWORD flag : {kJobPostScriptIgnore, kJobPageOutputClosed}) {
        Blit t;
        t.pdev.flags |= flag;
        // 0x1234 would normally reach the engine, so the empty call list shows that these flags
        // are tested before the fallback as well as before any painting.
        EXPECT_TRUE(t.blit(0x1234));
        EXPECT_EQ(t.text(), "");
        EXPECT_TRUE(t.engine.calls().empty());
    }
    {
        Blit t;
        t.pdev.iIdentifyMode = 1;
        EXPECT_TRUE(t.blit(0x0000));
        EXPECT_EQ(t.text(), "");
    }
    {
        // A path being collected is checked first of all.
        Blit t;
        // On its own this flag makes the blit return FALSE. With the open path set too the result
        // is TRUE, which shows which of the two checks comes first.
        t.pdev.flags |= kJobNoOutput;
        t.pdev.flags2 |= kPagePathEscapeOpen;
        EXPECT_TRUE(t.blit(0x0000));
        EXPECT_EQ(t.text(), "");
    }
}

TEST(BitBlt, TheRasterOperationFlagsAreClearedOnEntry) {
    Blit t;
    // Both bits are set as if an earlier blit had left them. Even a black fill, which uses no
    // source, must not leave them standing.
    t.pdev.flags |= 0x10 | 0x20;
    EXPECT_TRUE(t.blit(0x0000));
    EXPECT_EQ(t.pdev.flags & (0x10 | 0x20), 0u);
}

TEST(BitBlt, AGreyPageWithSystemHalftoningStretchesThroughTheEngine) {
    Blit t;
    // Three conditions hold together here: a grey page, setting 2058 on, and a surface format that
    // differs from the source's. The loop at the end breaks them one at a time.
    t.colourPage(false);
    t.store(2058, 1);
    t.so.iBitmapFormat = BMF_1BPP;
    COLORADJUSTMENT stored{};
    stored.caSize = sizeof stored;
    stored.caContrast = 17;
    // The bit blit has no colour adjustment parameter, so the one stored with the PDEV's settings
    // is used. The contrast of 17 is a marker that turns up again in the recorded call.
    std::memcpy(settings::colorAdjustmentAddress(&t.pdev, sizeof stored), &stored, sizeof stored);
    BlitBitmap source(40, 40, BMF_24BPP);
    t.sourcePoint = POINTL{5, 6};
    EXPECT_TRUE(t.blit(0x1234, source.so()));
    ASSERT_EQ(t.engine.calls().size(), 1u);
    const testing::EngineCall& c = t.engine.calls()[0];
    EXPECT_EQ(c.service, "StretchBlt");
    // For a stretch the recorder's rop field holds the stretch mode, not the raster operation
    // 0x1234.
    EXPECT_EQ(c.rop, ULONG{HALFTONE});
    EXPECT_EQ(c.source, source.so());
    // The source rectangle is the source point plus the target's size: from (5, 6), with 10 by 10
    // pixels, it runs to (15, 16).
    EXPECT_EQ(c.sourceRect.left, 5);
    EXPECT_EQ(c.sourceRect.top, 6);
    EXPECT_EQ(c.sourceRect.right, 15);
    EXPECT_EQ(c.sourceRect.bottom, 16);
    EXPECT_EQ(c.adjustment.caContrast, 17);
    // A colour page, the same formats or halftoning off: the engine's bit blit.
    for (int variant = 0; variant < 3; ++variant) {
        Blit u;
        // Variant 0 makes the page colour, variant 1 gives source and surface the same format, and
        // variant 2 turns halftoning off. Any one of these is enough to fall back to BitBlt.
        u.colourPage(variant == 0);
        u.store(2058, variant == 2 ? 0 : 1);
        u.so.iBitmapFormat = variant == 1 ? BMF_24BPP : BMF_1BPP;
        EXPECT_TRUE(u.blit(0x1234, source.so()));
        ASSERT_EQ(u.engine.calls().size(), 1u);
        EXPECT_EQ(u.engine.calls()[0].service, "BitBlt") << variant;
    }
}

TEST(BitBlt, SourceRectangleSumsStopAtTheCoordinateEdge) {
    // The sum 0x7FFFFFF0 + 100 does not fit a LONG and stops at 0x7FFFFFFF instead of wrapping to
    // a negative edge. The vertical sum, -5 + 10 = 5, is in range and stays exact.
    const RECTL r = pdlSourceRectOf(POINTL{0x7FFFFFF0, -5}, RECTL{0, 0, 100, 10});
    EXPECT_EQ(r.right, 0x7FFFFFFF);
    EXPECT_EQ(r.bottom, 5);
}

// Gradients.
struct Gradient {
    BlitPdev pdev;  // the module's heap, as a PDEV has it
    RecordingEngine engine;
    // Refers into pdev, so it has to be declared after it.
    SURFOBJ& so = pdev.so;
    // Red and blue differ in both vertices, so an exchange is visible in each; green differs from
    // both and has to stay in place.
    TRIVERTEX vertices[2]{{0, 0, 0xFF00, 0x1000, 0x0000, 0}, {100, 50, 0x0000, 0x2000, 0xAB00, 0}};
    GRADIENT_RECT mesh{0, 1};
    RECTL extents{0, 0, 100, 50};

    // The simulated Windows version is global state. Without the reset it would carry over into
    // whatever test runs next.
    ~Gradient() { dx::resetWindowsVersion(); }
    // The count is independent of the array, which holds just two vertices. A larger count is safe
    // to pass only where the fill fails before reading them.
    BOOL fill(ULONG count) {
        POINTL dither{0, 0};
        return pdlGradientFill(&so, nullptr, nullptr, vertices, count, &mesh, 1, &extents, &dither,
                               GRADIENT_FILL_RECT_H);
    }
};

TEST(GradientFill, OnWindows2000TheEngineGetsRedAndBlueExchangedInACopy) {
    Gradient t;
    dx::setWindowsVersion(5, 0, 2195, u"Service Pack 4");
    EXPECT_TRUE(t.fill(2));
    ASSERT_EQ(t.engine.calls().size(), 1u);
    const testing::EngineCall& c = t.engine.calls()[0];
    EXPECT_EQ(c.service, "GradientFill");
    EXPECT_EQ(c.rop, ULONG{GRADIENT_FILL_RECT_H});
    // The address is used only for comparison, to prove that a copy was handed over. The values
    // are read from the vertices the recorder kept.
    EXPECT_NE(c.vertexArray, t.vertices);
    ASSERT_EQ(c.vertices.size(), 2u);
    // The first vertex had red 0xFF00 and blue 0, and they arrive the other way round, with green
    // 0x1000 untouched.
    EXPECT_EQ(c.vertices[0].Blue, 0xFF00);
    EXPECT_EQ(c.vertices[0].Red, 0x0000);
    EXPECT_EQ(c.vertices[0].Green, 0x1000);
    EXPECT_EQ(c.vertices[1].Red, 0xAB00);
    EXPECT_EQ(c.vertices[1].x, 100);
    // The caller's array is as it was.
    EXPECT_EQ(t.vertices[0].Red, 0xFF00);
    EXPECT_EQ(t.vertices[1].Blue, 0xAB00);
}

TEST(GradientFill, OnLaterVersionsTheCallersArrayPassesAsItIs) {
    Gradient t;
    dx::setWindowsVersion(5, 1, 2600, u"Service Pack 3");
    // The refusal shows that the fill returns the engine's own answer and does not report success
    // by itself.
    RecordingEngine::answer = FALSE;
    EXPECT_FALSE(t.fill(2));
    ASSERT_EQ(t.engine.calls().size(), 1u);
    // The same address proves that no copy was made, and the red value below that nothing was
    // exchanged in place.
    EXPECT_EQ(t.engine.calls()[0].vertexArray, t.vertices);
    EXPECT_EQ(t.engine.calls()[0].vertices[0].Red, 0xFF00);
}

TEST(GradientFill, ACopyThatCannotBeHadFailsWithoutTheEngine) {
    Gradient t;
    dx::setWindowsVersion(5, 0, 2195, u"Service Pack 4");
    // A TRIVERTEX takes 16 bytes, so 0x10000000 of them need 0x100000000 bytes, which is 0 in 32
    // bits. A wrapped size would give a tiny buffer and a copy far past its end, so the fill has
    // to fail here.
    EXPECT_FALSE(t.fill(0x10000000u));
    EXPECT_FALSE(t.fill(0xFFFFFFFFu));
    EXPECT_TRUE(t.engine.calls().empty());
    // No vertices: nothing to exchange, the engine answers.
    EXPECT_TRUE(t.fill(0));
    // This is the first call recorded in this test, so the two failed fills above never reached
    // the engine.
    EXPECT_EQ(t.engine.calls().size(), 1u);
}

}  // namespace
}  // namespace pscore

namespace pscore {
namespace {

using testing::BlitBitmap;
using testing::BlitPdev;
using testing::RecordingEngine;

// The blits whose source is painted, with the image procsets counted as sent.
struct SourceBlit : BlitPdev {
    RecordingEngine engine;
    BRUSHOBJ brush{0x0000FF, nullptr, 0};
    POINTL origin{0, 0};
    POINTL sourcePoint{0, 0};
    // Translates a one-bit source's 0 to black and its 1 to white.
    testing::TestXlate mono{PAL_INDEXED, {0x000000, 0xFFFFFF}};

    // With the procsets counted as sent, the transcript starts with the blit itself, which the
    // test for the brush colour at position 0 relies on.
    SourceBlit() { gs().procsetsSent |= kSentUtilities | kSentBwImage | kSentPattern; }
    BOOL blit(ULONG rop4, SURFOBJ* source, XLATEOBJ* xlate) {
        RECTL rect{10, 10, 20, 20};
        return pdlBitBlt(surface(), source, nullptr, nullptr, xlate, &rect, &sourcePoint, nullptr, &brush, &origin,
                         rop4);
    }
};

TEST(SourceBlits, TheSourceCopyFamilyIsPaintedAsAnImageOrAMask) {
    struct Case {
        ULONG rop4;
        const char* op;  // the image operator its one-bit source ends in
    };
    // AND-type operations of a one-bit source paint only its zero bits.
    const Case cases[] = {{0xCCCC, "di\n"}, {0x6666, "di\n"}, {0xEEEE, "di\n"}, {0x8888, "imsk\n"},
                          {0x2222, "imsk\n"}, {0x3333, "di\n"}, {0xBBBB, "di\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.rop4));
        SourceBlit t;
        BlitBitmap source(16, 16, BMF_1BPP);
        // Each byte has four ones and four zeros, so the source is neither all black nor all
        // white.
        source.fill(0xF0);
        EXPECT_TRUE(t.blit(c.rop4, source.so(), t.mono.xo()));
        const std::string text = t.text();
        EXPECT_NE(text.find(" bi "), std::string::npos) << text;
        EXPECT_NE(text.find(c.op), std::string::npos) << text;
        EXPECT_TRUE(t.engine.calls().empty());
        // These bits describe the one blit in progress. If they stayed set, the next image would
        // be painted by the wrong rule.
        EXPECT_EQ(t.pdev.flags & (0x10 | 0x20 | kJobOneBitImageAsMask), 0u);
    }
}

TEST(SourceBlits, PaintingTheBrushThroughAOneBitSourceIsAMaskInTheBrushColour) {
    SourceBlit t;
    BlitBitmap source(16, 16, BMF_1BPP);
    source.fill(0x0F);
    EXPECT_TRUE(t.blit(0xB8B8, source.so(), t.mono.xo()));
    const std::string text = t.text();
    // The colour has to precede the mask, because an image mask has no colours of its own and
    // paints in the current one.
    EXPECT_EQ(text.find("1 0 0 r\n"), 0u) << text;
    EXPECT_NE(text.find("imsk\n"), std::string::npos) << text;
    EXPECT_EQ(t.pdev.flags & kJobOneBitImageAsMask, 0u);
}

TEST(SourceBlits, MaskingADeeperSourceOfManyColoursGoesToTheEngineWithTheCallersOperation) {
    for (ULONG rop : {0x8888u, 0x2222u, 0xBBBBu, 0xB8B8u}) {
        SourceBlit t;
        BlitBitmap source(16, 16, BMF_24BPP);
        // Two pixels of different colours rule out painting the source as a mask in one colour.
        source.setRgb(3, 4, 255, 0, 0);
        source.setRgb(5, 4, 0, 0, 255);
        EXPECT_TRUE(t.blit(rop, source.so(), nullptr));
        ASSERT_EQ(t.engine.calls().size(), 1u);
        EXPECT_EQ(t.engine.calls()[0].service, "BitBlt");
        // The engine must get the caller's own operation, not one substituted while the blit was
        // looking for a form it could paint.
        EXPECT_EQ(t.engine.calls()[0].rop, rop);
    }
}

TEST(SourceBlits, ACopyFromThePageErasesThroughTheEngine) {
    SourceBlit t;
    BlitBitmap target(30, 30, BMF_24BPP);
    RECTL rect{0, 0, 30, 30};
    POINTL from{5, 5};
    // Here the device is the source. Its page exists only as PostScript already written and has no
    // pixels to read, so the target is erased instead.
    EXPECT_TRUE(pdlCopyBits(target.so(), t.surface(), nullptr, nullptr, &rect, &from));
    ASSERT_EQ(t.engine.calls().size(), 1u);
    EXPECT_EQ(t.engine.calls()[0].service, "EraseSurface");
    EXPECT_EQ(t.engine.calls()[0].target, target.so());
    // For an erase the recorder's rop field holds the fill colour, here all ones, which is white
    // in the 24-bit target.
    EXPECT_EQ(t.engine.calls()[0].rop, 0xFFFFFFFFu);
    EXPECT_EQ(t.engine.calls()[0].rect.right, 30);
    // The same through the bit blit's copy.
    EXPECT_TRUE(t.blit(0xCCCC, t.surface(), nullptr));
    // The list still holds the first erase, so 2 means this blit added exactly one call.
    EXPECT_EQ(t.engine.calls().size(), 2u);
    EXPECT_EQ(t.text(), "");
}

TEST(SourceBlits, ACopyToAnythingButTheDeviceIsRefused) {
    SourceBlit t;
    BlitBitmap target(30, 30, BMF_24BPP), source(30, 30, BMF_24BPP);
    RECTL rect{0, 0, 30, 30};
    POINTL from{0, 0};
    // Clearing the error first makes sure that the code checked below was set by this call.
    SetLastError(0);
    EXPECT_FALSE(pdlCopyBits(target.so(), source.so(), nullptr, nullptr, &rect, &from));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_TRUE(t.engine.calls().empty());
}

// A host blit hook that takes every call and keeps its arguments.
std::vector<void*> gHookArguments;
// Zero lets the driver go on and paint; 1 tells it that the hook has dealt with the call.
LONG gHookAnswer = 0;
// All twelve arguments arrive pointer-sized, including plain numbers such as the stretch mode,
// which the test converts back before comparing it.
LONG takingHook(void* a, void* b, void* c, void* d, void* e, void* f, void* g, void* h, void* i, void* j, void* k,
                void* l) noexcept {
    gHookArguments = {a, b, c, d, e, f, g, h, i, j, k, l};
    return gHookAnswer;
}

TEST(SourceBlits, TheHostsBlitHookIsOfferedEveryCopyAndStretch) {
    for (LONG answer : {0, 1}) {
        SourceBlit t;
        t.host.host().pfnBlitHook = reinterpret_cast<ds::HostCallback>(&takingHook);
        gHookAnswer = answer;
        // Cleared before each call, so the count of 12 cannot come from the call before.
        gHookArguments.clear();
        BlitBitmap source(16, 16, BMF_24BPP);
        RECTL rect{0, 0, 16, 16}, sourceRect{0, 0, 8, 8};
        POINTL from{0, 0};
        EXPECT_TRUE(pdlCopyBits(t.surface(), source.so(), nullptr, nullptr, &rect, &from));
        ASSERT_EQ(gHookArguments.size(), 12u);
        EXPECT_EQ(gHookArguments[0], &t.pdev);
        EXPECT_EQ(gHookArguments[2], source.so());
        EXPECT_EQ(gHookArguments[8], &rect);
        // Slot 9 depends on the call: a copy passes its source point there, a stretch its source
        // rectangle.
        EXPECT_EQ(gHookArguments[9], &from);
        EXPECT_EQ(t.text().find(" bi ") != std::string::npos, answer == 0);
        gHookArguments.clear();
        EXPECT_TRUE(pdlStretchBlt(t.surface(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &rect,
                                  &sourceRect, nullptr, COLORONCOLOR));
        ASSERT_EQ(gHookArguments.size(), 12u);
        EXPECT_EQ(gHookArguments[9], &sourceRect);
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(gHookArguments[11]), ULONG_PTR{COLORONCOLOR});
        EXPECT_EQ(t.text().find(" bi ") != std::string::npos, answer == 0);
    }
}

TEST(SourceBlits, AStretchScalesTheSourceRectangleOntoTheTarget) {
    SourceBlit t;
    BlitBitmap source(16, 16, BMF_24BPP);
    RECTL rect{100, 200, 140, 220}, sourceRect{4, 2, 12, 6};
    EXPECT_TRUE(pdlStretchBlt(t.surface(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &rect,
                              &sourceRect, nullptr, COLORONCOLOR));
    const std::string text = t.text();
    // The source part is 12 - 4 = 8 wide and 6 - 2 = 4 high. The target is 140 - 100 = 40 by 220 -
    // 200 = 20, placed at 100 200.
    EXPECT_NE(text.find("8 4 8 40 20 100 200 "), std::string::npos) << text;
}

TEST(SourceBlits, AGreyPageHalftonesAStretchThroughTheEngine) {
    SourceBlit t;
    t.colourPage(false);
    t.store(2058, 1);
    t.so.iBitmapFormat = BMF_1BPP;
    BlitBitmap source(16, 16, BMF_24BPP);
    RECTL rect{0, 0, 32, 32}, sourceRect{0, 0, 16, 16};
    COLORADJUSTMENT given{};
    given.caSize = sizeof given;
    // An adjustment given by the caller reaches the engine; the brightness of 9 marks it as this
    // one.
    given.caBrightness = 9;
    POINTL halftone{3, 4};
    EXPECT_TRUE(pdlStretchBlt(t.surface(), source.so(), nullptr, nullptr, nullptr, &given, &halftone, &rect,
                              &sourceRect, nullptr, COLORONCOLOR));
    ASSERT_EQ(t.engine.calls().size(), 1u);
    EXPECT_EQ(t.engine.calls()[0].service, "StretchBlt");
    // The engine is asked for HALFTONE although the caller passed COLORONCOLOR.
    EXPECT_EQ(t.engine.calls()[0].rop, ULONG{HALFTONE});
    EXPECT_EQ(t.engine.calls()[0].adjustment.caBrightness, 9);
    EXPECT_EQ(t.engine.calls()[0].sourceRect.right, 16);
    EXPECT_EQ(t.text(), "");
}

TEST(SourceBlits, EntryChecksHoldForCopiesAndStretches) {
    SourceBlit t;
    BlitBitmap source(16, 16, BMF_24BPP);
    RECTL rect{0, 0, 16, 16};
    POINTL from{0, 0};
    t.pdev.flags |= kJobNoOutput;
    EXPECT_FALSE(pdlCopyBits(t.surface(), source.so(), nullptr, nullptr, &rect, &from));
    EXPECT_FALSE(pdlStretchBlt(t.surface(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &rect,
                               nullptr, COLORONCOLOR));
    // The no-output flag is cleared so that the second half sees the open path alone, which
    // answers TRUE where the first half got FALSE.
    t.pdev.flags &= ~kJobNoOutput;
    t.pdev.flags2 |= kPagePathEscapeOpen;
    EXPECT_TRUE(pdlCopyBits(t.surface(), source.so(), nullptr, nullptr, &rect, &from));
    EXPECT_TRUE(pdlStretchBlt(t.surface(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &rect,
                              nullptr, COLORONCOLOR));
    EXPECT_EQ(t.text(), "");
}

}  // namespace
}  // namespace pscore

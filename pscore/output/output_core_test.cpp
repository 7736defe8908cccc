/*
 * Drives the write path through a filter stack and spool buffer and compares the text that reached
 * a test WritePrinter. A typical test builds an OutputPdev, whose page output counts as begun,
 * changes flags or callbacks on the record to select one branch, writes in some mode, and reads
 * the result through printedText. Failures come from flags, an unset callback or a refusing
 * printer, and show in what the writes answer.
 */
#include "output/output_core.h"

#include <gtest/gtest.h>

#include "output/output_test_support.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

using namespace pscore::testing;

// Bytes wait in the filter stages and the spool buffer, so both are flushed first. The text is
// everything sent since the record was built.
std::string printedText(OutputPdev& out) {
    EXPECT_TRUE(out.flushAll());
    return textOf(out.printed());
}

TEST(OutputCore, HexInLinesOf128) {
    // 64 bytes fill one line of 128 digits and get no line end; 65 put one byte on a second line;
    // 129 give two full lines and one byte.
    for (DWORD count : {64u, 65u, 129u}) {
        OutputPdev out(false);
        Bytes data(count, 0xA5);
        ASSERT_TRUE(pdlWriteHex(&out.pdev, data.data(), count, kModeGenerator));
        std::string text = printedText(out);
        std::string expected;
        for (DWORD i = 0; i < count; ++i) {
            if (i > 0 && i % 64 == 0) expected += '\n';
            expected += "A5";
        }
        EXPECT_EQ(text, expected) << count;
    }
}

TEST(OutputCore, AFailedWriteIsKeptAndRefusesTheLaterWritesOfItsEntryPoint) {
    OutputPdev out(false);
    {
        const OutputScope call(&out.pdev);
        // Makes this one write fail. The flag is cleared before the next, so the later refusals
        // come from the failure kept on the record.
        out.pdev.flags |= kJobNoOutput;
        EXPECT_FALSE(pdlWriteString(&out.pdev, "lost", kModeGenerator));
        out.pdev.flags &= ~kJobNoOutput;
        EXPECT_FALSE(pdlWriteString(&out.pdev, "refused", kModeGenerator));
        EXPECT_LT(pdlFormat(&out.pdev, "%d", 1), 0);
        {
            // Takes iOutputScopes from 1 to 2 and back to 1 at its end. The failure is cleared at
            // the step from 0 or to 0, so it survives for call.answer below.
            const OutputScope nested(&out.pdev);
            EXPECT_FALSE(pdlWriteString(&out.pdev, "nested", kModeGenerator)) << "a nested call shares the failure";
            EXPECT_FALSE(nested.answer(TRUE));
        }
        EXPECT_FALSE(call.answer(TRUE));
        EXPECT_EQ(call.answer<ULONG>(1, 0), 0u);
    }
    EXPECT_TRUE(pdlOutputOk(&out.pdev)) << "no failure outlives its entry point";
    EXPECT_EQ(out.pdev.iOutputScopes, 0);
    const OutputScope next(&out.pdev);
    EXPECT_TRUE(pdlWriteString(&out.pdev, "next", kModeGenerator));
    EXPECT_TRUE(next.answer(TRUE));
    EXPECT_EQ(printedText(out), "next");
}

TEST(OutputCore, NothingIsWrittenWithoutOutputOrBeforeAPageCanBegin) {
    OutputPdev out(false);
    out.pdev.flags |= kJobNoOutput;
    EXPECT_FALSE(pdlWriteString(&out.pdev, "x", kModeGenerator));
    out.pdev.flags = 0;
    out.pdev.flags2 = 0;  // page output not begun and no page control bound
    EXPECT_FALSE(pdlWriteString(&out.pdev, "y", kModeGenerator));
    EXPECT_EQ(printedText(out), "");
}

TEST(OutputCore, AWriteBeginsThePageFirst) {
    OutputPdev out(false);
    out.pdev.flags2 = 0;
    out.pdev.pfnBeginPage = [](PdlPdev* pdev) noexcept -> BOOL {
        // Set before the write below: that write makes the same page check and would begin the
        // page again if the flag were still clear.
        pdev->flags2 |= kPageOutputBegun;
        return pdlWriteString(pdev, "%%Page\n", kModeGenerator);
    };
    EXPECT_TRUE(pdlWriteString(&out.pdev, "body", kModeGenerator));
    EXPECT_EQ(printedText(out), "%%Page\nbody");
}

// A switch to application data that begins a page (the pass-through,
// drawing after the last EndPage) finds the page's own text before its
// document comment, and the comment ends when the generator writes again.
TEST(OutputCore, ApplicationDataThatBeginsThePageIsBracketedAfterIt) {
    OutputPdev out(false);
    out.pdev.iDsc = 1;
    out.pdev.fBracketingOn = 1;
    out.pdev.flags2 = 0;
    out.pdev.pfnBeginPage = [](PdlPdev* pdev) noexcept -> BOOL {
        pdev->flags2 |= kPageOutputBegun;
        return pdlWriteString(pdev, "%%Page\n", kModeGenerator);
    };
    // Begins the page from inside the mode switch, so the callback's text goes out before
    // %%BeginDocument. The write of APP then finds the mode already set and adds no second
    // comment.
    ASSERT_TRUE(pdlSetOutputMode(&out.pdev, kModeApplication));
    ASSERT_TRUE(pdlWriteString(&out.pdev, "APP", kModeApplication));
    ASSERT_TRUE(pdlWriteString(&out.pdev, "GEN", kModeGenerator));
    EXPECT_EQ(printedText(out), "%%Page\n%%BeginDocument: Postscript_Data\nAPP%%EndDocument\nGEN");
}

// The comments need both iDsc and fBracketingOn; with either at 0 the two texts run together. No
// line end is put before %%EndDocument, so it follows APP directly.
TEST(OutputCore, ModeSwitchesWriteTheDocumentComments) {
    struct Case {
        LONG dsc;
        LONG bracketing;
        std::string expected;
    } cases[] = {
        {1, 1, "%%BeginDocument: Postscript_Data\nAPP%%EndDocument\nGEN"},
        {0, 1, "APPGEN"},
        {1, 0, "APPGEN"},
    };
    for (const Case& c : cases) {
        OutputPdev out(false);
        out.pdev.iDsc = c.dsc;
        out.pdev.fBracketingOn = c.bracketing;
        ASSERT_TRUE(pdlWriteString(&out.pdev, "APP", kModeApplication));
        ASSERT_TRUE(pdlWriteString(&out.pdev, "GEN", kModeGenerator));
        EXPECT_EQ(printedText(out), c.expected);
    }
}

// iDsc stays 0, so no document comments mix in. The bracket opens for kJfPlayback and kJfRecorded
// with kEscapeRectSet, and the procedures go ahead of it when fBracketProcsSent is 0.
TEST(OutputCore, ThePassThroughBracketOpensOnlyForAPlayedPageRectangle) {
    struct Case {
        LONG jfMode;
        DWORD rectFlags;
        LONG procsSent;
        std::string expected;
    } cases[] = {
        {kJfPlain, kEscapeRectSet, 0, "APPGEN"},
        {kJfPlayback, 0, 0, "APPGEN"},
        {kJfPlayback, kEscapeRectSet, 0, "PROCS\n_tlvxPT_START\nAPP\n_tlvxPT_END\nGEN"},
        {kJfRecorded, kEscapeRectSet, 1, "\n_tlvxPT_START\nAPP\n_tlvxPT_END\nGEN"},
    };
    for (const Case& c : cases) {
        OutputPdev out(false);
        out.pdev.fBracketingOn = 1;
        out.pdev.prefix.iPdevJfMode = c.jfMode;
        out.pdev.escapeRectFlags = c.rectFlags;
        out.pdev.fBracketProcsSent = c.procsSent;
        out.pdev.pfnWriteBracketProcs = [](PdlPdev* pdev) noexcept -> BOOL {
            pdev->fBracketProcsSent = 1;
            return pdlTopWrite(pdev, reinterpret_cast<const BYTE*>("PROCS"), 5);
        };
        ASSERT_TRUE(pdlWriteString(&out.pdev, "APP", kModeApplication));
        ASSERT_TRUE(pdlWriteString(&out.pdev, "GEN", kModeGenerator));
        EXPECT_EQ(printedText(out), c.expected);
        EXPECT_EQ(out.pdev.fPassThroughBracketOpen, 0);
    }
    OutputPdev failing(false);
    failing.pdev.fBracketingOn = 1;
    failing.pdev.prefix.iPdevJfMode = kJfPlayback;
    failing.pdev.escapeRectFlags = kEscapeRectSet;
    // pfnWriteBracketProcs is null in the fresh record, so the procedures cannot be sent and the
    // application bytes are refused with them.
    EXPECT_FALSE(pdlWriteString(&failing.pdev, "APP", kModeApplication)) << "no procedures, no bracket";
}

// kModeTransformReset is a request, not a mode that stays: from the generator it writes nothing,
// and from a path inside application data it closes the document and leaves kModeGenerator.
TEST(OutputCore, TransformResetRequestsFollowTheTable) {
    OutputPdev out(false);
    out.pdev.iDsc = 1;
    ASSERT_TRUE(pdlSetOutputMode(&out.pdev, kModeTransformReset));
    EXPECT_EQ(out.pdev.iOutputMode, kModeGenerator);
    ASSERT_TRUE(pdlSetOutputMode(&out.pdev, kModeApplication));
    ASSERT_TRUE(pdlSetOutputMode(&out.pdev, kModePathInApplication));
    ASSERT_TRUE(pdlSetOutputMode(&out.pdev, kModeTransformReset));
    EXPECT_EQ(out.pdev.iOutputMode, kModeGenerator);
    EXPECT_EQ(printedText(out), "%%BeginDocument: Postscript_Data\n%%EndDocument\n");
}

TEST(OutputCore, WriteDevSkipsInEpsOrMacroRuns) {
    OutputPdev out(false);
    out.pdev.fEpsOrMacroRun = 1;
    // The skip needs both the flag and fEpsOrMacroRun, and counts as success: TRUE with nothing
    // written.
    EXPECT_TRUE(pdlWriteDev(&out.pdev, kWriteDevSkipInEpsOrMacro, "skip", 4));
    EXPECT_TRUE(pdlWriteDev(&out.pdev, 0, "keep", 4));
    EXPECT_EQ(printedText(out), "keep");
}

TEST(OutputCore, UnitConversions) {
    // 18432 is 72 x 256, one inch in 1/256 point: 600 dots at 600 dpi, or 25400 micrometres. -46 x
    // 600 / 18432 is about -1.497, hence -1.
    EXPECT_EQ(pdlToDevice(18432, 600), 600);
    EXPECT_EQ(pdlToDevice(-46, 600), -1);  // rounded half away from zero
    EXPECT_EQ(pdlToMicrometres(18432), 25400);
    EXPECT_EQ(pdlFromModelUnits(300, 300), 18432);
    OutputPdev out(false);
    out.pdev.iResolution = 600;
    EXPECT_EQ(pdlEffectiveResolution(&out.pdev), 600);
    out.pdev.flags |= kJobEpsPrinting;
    EXPECT_EQ(pdlEffectiveResolution(&out.pdev), 72);
}

}  // namespace
}  // namespace pscore

namespace pscore {
namespace {

using namespace pscore::testing;

TEST(OutputCore, AFailingPrinterFailsTheDctStage) {
    OutputPdev out(false);
    out.wire.failWritePrinter = true;
    const DctParams params{256, 256, 0, 100, 0, 0};
    FilterStage* mark = pdlPushFilter(&out.pdev, kFilterDct, &params);
    ASSERT_TRUE(pdlPushed(&out.pdev, mark));
    // Noise compresses badly, so coded bytes overflow towards the printer during the write itself.
    // The pop then fails too, yet still takes the stage off the stack.
    Bytes noise = sampleData(256 * 256, 77);
    EXPECT_FALSE(pdlWrite(&out.pdev, noise.data(), static_cast<DWORD>(noise.size()), kModeGenerator));
    EXPECT_FALSE(pdlPopFilters(&out.pdev, mark));
    EXPECT_EQ(out.pdev.pFilterTop, mark);
}

}  // namespace
}  // namespace pscore

/*
 * Runs small jobs through a test PDEV and examines the printed bytes. The announcement is compared
 * literally, the encoded part is decoded back to its source text, and Ghostscript, where
 * installed, executes whole jobs. The last test covers the calls that must not open a stretch.
 */
#include "output/compressed_stretch.h"

#include <gtest/gtest.h>

#include "filters/test_support.h"
#include "output/output_core.h"
#include "output/output_test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

// PostScript text long enough to cross the stages' buffers.
std::string prologText() {
    // The closing print runs only if the interpreter gets through all 400 definitions before it.
    std::string text;
    for (int i = 0; i < 400; ++i) text += "/p" + std::to_string(i) + " { " + std::to_string(i) + " pop } def\n";
    return text + "(stretch ran) print flush\n";
}

// Plain text surrounds the stretch, so a job also shows that output before and after it is left
// unencoded. The checks are EXPECT because gtest's ASSERT cannot be used in a function that
// returns a value.
Bytes stretchJob(LONG protocol, LONG fLzw, const std::string& text) {
    OutputPdev out(false);
    out.pdev.iOutputProtocol = protocol;
    EXPECT_TRUE(pdlWriteString(&out.pdev, "%!PS\n", kModeGenerator));
    EXPECT_TRUE(pdlBeginCompressedStretch(&out.pdev, fLzw, 6));
    EXPECT_TRUE(out.pdev.fStretchOpen);
    EXPECT_TRUE(pdlWriteString(&out.pdev, text.c_str(), kModeGenerator));
    EXPECT_TRUE(pdlEndCompressedStretch(&out.pdev));
    EXPECT_TRUE(pdlWriteString(&out.pdev, "(after) print flush\n", kModeGenerator));
    EXPECT_TRUE(out.flushAll());
    return out.printed();
}

TEST(CompressedStretch, AnnouncesTheFiltersOfItsStages) {
    struct Case {
        LONG protocol;
        LONG fLzw;
        const char* announcement;
    } cases[] = {
        {1, 1, "\ncurrentfile /ASCII85Decode filter /LZWDecode filter cvx exec\n"},
        {1, 2, "\ncurrentfile /ASCII85Decode filter /FlateDecode filter cvx exec\n"},
        {0, 2, "\ncurrentfile /FlateDecode filter cvx exec\n"},
        {0, 1, "\ncurrentfile /LZWDecode filter cvx exec\n"},
    };
    const std::string text = prologText();
    for (const Case& c : cases) {
        Bytes job = stretchJob(c.protocol, c.fLzw, text);
        std::string head = "%!PS\n" + std::string(c.announcement);
        ASSERT_GT(job.size(), head.size());
        EXPECT_EQ(textOf(Bytes(job.begin(), job.begin() + static_cast<long>(head.size()))), head);
        Bytes encoded(job.begin() + static_cast<long>(head.size()), job.end());
        // The leading newline comes from pdlEndCompressedStretch and must be cut off with the
        // text, or the decoder would be given it.
        std::string tail = "\n(after) print flush\n";
        encoded.resize(encoded.size() - tail.size());
        std::optional<Bytes> decoded;
        if (c.protocol == 1) {
            // Decoding undoes the stages from the outside in: ASCII85 first, then the compressor.
            std::optional<Bytes> inner = ascii85Decode(textOf(encoded));
            ASSERT_TRUE(inner.has_value());
            decoded = c.fLzw == 2 ? inflateAll(*inner) : lzwDecode(*inner);
        } else {
            decoded = c.fLzw == 2 ? inflateAll(encoded) : lzwDecode(encoded);
        }
        ASSERT_TRUE(decoded.has_value()) << c.announcement;
        EXPECT_EQ(textOf(*decoded), text);
    }
}

TEST(CompressedStretch, GhostscriptRunsTheStretch) {
    if (!haveGhostscript()) GTEST_SKIP() << "gs not installed";
    const std::string text = prologText();
    for (LONG protocol : {0, 1}) {
        for (LONG fLzw : {1, 2}) {
            std::string printed = runGhostscript(stretchJob(protocol, fLzw, text));
            // "stretch ran" is printed from inside the stretch and "after" from the plain text
            // behind it, so the match shows that the interpreter found the end of the encoded data
            // and read on from there.
            EXPECT_EQ(printed, "stretch ranafter") << protocol << " " << fLzw;
        }
    }
}

TEST(CompressedStretch, OnlyForBinaryOrAsciiProtocolsWithLzwOnAndNoStretchOpen) {
    struct Case {
        LONG protocol;
        LONG fLzw;
    } cases[] = {{2, 1}, {3, 2}, {0, 0}};
    // Protocols 2 and 3 are refused although compression is asked for; protocol 0 is refused
    // because fLzw is 0.
    for (const Case& c : cases) {
        OutputPdev out(false);
        out.pdev.iOutputProtocol = c.protocol;
        EXPECT_FALSE(pdlBeginCompressedStretch(&out.pdev, c.fLzw, 0));
        EXPECT_TRUE(out.pdev.fCompressionAllowed);
        ASSERT_TRUE(out.flushAll());
        // The refusal comes before the empty write that would begin the page, so not a byte is
        // printed.
        EXPECT_TRUE(out.printed().empty());
    }
    OutputPdev open(false);
    ASSERT_TRUE(pdlBeginCompressedStretch(&open.pdev, 1, 0));
    // A refused second begin must leave the stack alone, so that the first stretch can still be
    // closed.
    FilterStage* top = open.pdev.pFilterTop;
    EXPECT_FALSE(pdlBeginCompressedStretch(&open.pdev, 1, 0));
    EXPECT_EQ(open.pdev.pFilterTop, top);
    EXPECT_TRUE(pdlEndCompressedStretch(&open.pdev));
}

}  // namespace
}  // namespace pscore

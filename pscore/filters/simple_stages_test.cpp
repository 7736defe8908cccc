/*
 * Runs the simple encoding stages over a capturing device and compares their output with fixed
 * bytes, with the tests' own decoders or with Ghostscript. Most tests go through encodeWith, which
 * pushes one stage, writes the data in pieces and pops the stage again so that its end mark is
 * captured. The FilterStack tests drive the stack by hand to see what pushing, popping and
 * dropping do to its top and to the output.
 */
#include <gtest/gtest.h>

#include "filters/test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

// Encodes data through one stage (written in pieces) and answers what came out after its close.
Bytes encodeWith(DWORD kind, const Bytes& data, size_t piece = 1 << 20) {
    CapturePdev p;
    FilterStage* mark = pdlPushFilter(&p.pdev, kind, nullptr);
    EXPECT_TRUE(pdlPushed(&p.pdev, mark));
    EXPECT_TRUE(p.writeInPieces(data, piece));
    EXPECT_TRUE(pdlPopFilters(&p.pdev, mark));
    return p.captured;
}

// A short group of n bytes gives n + 1 characters, so "Ma" ends as "9jn". The "z" stands only for
// four whole zero bytes: a single zero gives "!!", and five zeros give "z!!".
TEST(Ascii85Stage, GroupsAndEndings) {
    struct Case {
        Bytes input;
        std::string output;
    } cases[] = {
        {{0, 0, 0, 0}, "z~>"},
        {{0}, "!!~>"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!~>"},
        {{}, "~>"},
        {bytesOf("Man "), "9jqo^~>"},
        {bytesOf("Ma"), "9jn~>"},
        {{0, 0, 0, 0, 0}, "z!!~>"},
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(encodeWith(kFilterAscii85, c.input)), c.output);
}

TEST(Ascii85Stage, LinesStayShortAndDecodeBack) {
    Bytes data = sampleData(100000);
    // The single write is the reference: splitting the data must change neither the groups nor the
    // line breaks.
    const std::string whole = textOf(encodeWith(kFilterAscii85, data, data.size()));
    for (size_t piece : {size_t{1}, size_t{3}, size_t{4093}, size_t{1} << 20}) {
        std::string text = textOf(encodeWith(kFilterAscii85, data, piece));
        EXPECT_EQ(text, whole) << "piece " << piece;
        size_t line = 0;
        for (char c : text) {
            line = c == '\n' ? 0 : line + 1;
            // An assertion that stops the test, since one overlong line would otherwise fail again
            // for each character after the limit.
            ASSERT_LE(line, 254u);
        }
        EXPECT_EQ(text.substr(text.size() - 2), "~>");
        EXPECT_EQ(ascii85Decode(text), data) << "piece " << piece;
    }
}

TEST(AsciiHexStage, DigitsLinesAndEnd) {
    EXPECT_EQ(textOf(encodeWith(kFilterAsciiHex, {0x00, 0xAB, 0x7F})), "00AB7F>");
    Bytes data = sampleData(5000);
    std::string text = textOf(encodeWith(kFilterAsciiHex, data, 333));
    // At two digits a byte, index 250 comes right after the digits of the first 125 bytes.
    EXPECT_EQ(text[250], '\n');
    EXPECT_EQ(asciiHexDecode(text), data);
}

// A run record holds at most 128 bytes and starts with 257 minus its length. Of 130 sevens, 128
// give 129 7 and the other two become the literal record 1 7 7; of 131, the last three make a
// second run, 254 7.
TEST(RunLengthStage, RecordsOfTheEdgeCases) {
    struct Case {
        Bytes input;
        Bytes output;
    } cases[] = {
        {Bytes(130, 7), {129, 7, 1, 7, 7, 128}},
        {Bytes(131, 7), {129, 7, 254, 7, 128}},
        {Bytes(3, 9), {254, 9, 128}},
        {{1, 2}, {1, 1, 2, 128}},
        {{1, 5, 5}, {2, 1, 5, 5, 128}},
        {{}, {128}},
    };
    for (const Case& c : cases) EXPECT_EQ(encodeWith(kFilterRunLength, c.input), c.output);
}

TEST(RunLengthStage, DecodesBackInSmallAndLargeWrites) {
    Bytes data = sampleData(70000, 5);
    // 2047 and 2048 lie on both sides of the size from which the stage encodes a write without
    // copying it.
    for (size_t piece : {size_t{1}, size_t{100}, size_t{2047}, size_t{2048}, size_t{1} << 20}) {
        EXPECT_EQ(runLengthDecode(encodeWith(kFilterRunLength, data, piece)), data) << "piece " << piece;
    }
}

TEST(ControlQuotingStage, QuotesTheProtocolBytes) {
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<BYTE>(b));
    Bytes out = encodeWith(kFilterControlQuoting, all);
    const Bytes quoted = {0x01, 0x03, 0x04, 0x05, 0x11, 0x13, 0x14, 0x1B, 0x1C};
    // One extra byte for each quoted value.
    ASSERT_EQ(out.size(), 256 + quoted.size());
    Bytes back;
    for (size_t i = 0; i < out.size(); ++i) {
        // 0x01 is itself quoted, so in the output it can only be the marker, and the byte after it
        // is the original with bit 0x40 flipped.
        if (out[i] == 0x01) {
            back.push_back(out[++i] ^ 0x40);
            EXPECT_NE(std::find(quoted.begin(), quoted.end(), back.back()), quoted.end());
        } else {
            back.push_back(out[i]);
        }
    }
    // Together with the size check this pins the quoted set: nine markers, each restoring a listed
    // byte, and no value occurring twice.
    EXPECT_EQ(back, all);
    EXPECT_EQ(encodeWith(kFilterControlQuoting, {0x04}), (Bytes{0x01, 0x44}));
    EXPECT_EQ(encodeWith(kFilterControlQuoting, {0x1B}), (Bytes{0x01, 0x5B}));
}

TEST(StringEscapeStage, EscapesForPostScriptStrings) {
    // Other bytes outside printable ASCII become three octal digits: 0x80 is 200, 0x7F is 177.
    // 0x7E is the last one left as it is.
    EXPECT_EQ(textOf(encodeWith(kFilterStringEscape, {0x80})), "\\200");
    EXPECT_EQ(textOf(encodeWith(kFilterStringEscape, bytesOf("a(b)c\\"))), "a\\(b\\)c\\\\");
    EXPECT_EQ(textOf(encodeWith(kFilterStringEscape, bytesOf("\b\t\n\f\r"))), "\\b\\t\\n\\f\\r");
    EXPECT_EQ(textOf(encodeWith(kFilterStringEscape, {0x00, 0x7F, 0x7E})), "\\000\\177~");
}

TEST(FilterStack, PushPopAndFailedPush) {
    CapturePdev p;
    FilterStage* sink = p.pdev.pFilterTop;
    // A DCT stage without parameters cannot be set up: nothing is pushed.
    EXPECT_EQ(pdlPushFilter(&p.pdev, kFilterDct, nullptr), sink);
    EXPECT_EQ(p.pdev.pFilterTop, sink);
    FilterStage* mark = pdlPushFilter(&p.pdev, kFilterAsciiHex, nullptr);
    pdlPushFilter(&p.pdev, kFilterAscii85, nullptr);
    ASSERT_TRUE(p.write({0xFF, 0xFF, 0xFF, 0xFF}));
    // The stage below the top receives directly.
    BYTE raw = 0x41;
    ASSERT_TRUE(pdlFilterWrite(&p.pdev, &raw, 1));
    // Popping to the mark of the first push closes both stages, the top one first, so "~>" still
    // passes through the hex stage.
    EXPECT_TRUE(pdlPopFilters(&p.pdev, mark));
    EXPECT_EQ(p.pdev.pFilterTop, sink);
    // The A comes first although it was written second: the ASCII85 stage had not yet handed its
    // text down.
    EXPECT_EQ(asciiHexDecode(textOf(p.captured)), bytesOf("As8W-!~>"));
}

TEST(FilterStack, DroppedStagesWriteNothingAndLeaveTheStackAtTheMark) {
    CapturePdev p;
    FilterStage* sink = p.pdev.pFilterTop;
    for (DWORD kind : {kFilterAscii85, kFilterRunLength, kFilterLzw, kFilterFlate}) {
        SCOPED_TRACE(kind);
        pdlPushFilter(&p.pdev, kFilterAsciiHex, nullptr);
        FilterStage* mark = pdlPushFilter(&p.pdev, kind, nullptr);
        ASSERT_TRUE(pdlPushed(&p.pdev, mark));
        // Unlike a pop, a drop must not let the stage write its end mark.
        EXPECT_TRUE(pdlDropFilters(&p.pdev, mark));
        EXPECT_EQ(p.pdev.pFilterTop, mark);
        EXPECT_TRUE(p.captured.empty()) << textOf(p.captured);
        // The stage kept goes on as before.
        EXPECT_TRUE(pdlPopFilters(&p.pdev, sink));
        // Hex digits before the ">" would mean that the dropped stage had passed something down.
        EXPECT_EQ(textOf(p.captured), ">");
        // The same device serves the next kind, which again expects empty output.
        p.captured.clear();
    }
}

TEST(FilterStack, GhostscriptReadsTheSimpleEncodings) {
    if (!haveGhostscript()) GTEST_SKIP() << "gs not installed";
    Bytes data = sampleData(30000, 9);
    struct Case {
        DWORD kind;
        const char* filters;
    } cases[] = {
        {kFilterAscii85, "/ASCII85Decode filter"},
        {kFilterAsciiHex, "/ASCIIHexDecode filter"},
        {kFilterRunLength, "/RunLengthDecode filter"},
    };
    for (const Case& c : cases) {
        Bytes encoded = encodeWith(c.kind, data, 1000);
        // Only length and checksums are compared, so the reader program need not print the data
        // back.
        EXPECT_EQ(digestLine(runGhostscript(digestProgram(c.filters, encoded))), adlerDigest(data)) << c.filters;
    }
}

}  // namespace
}  // namespace pscore

/*
 * Checks the formatter by the bytes that arrive at the test printer, in text form and as binary
 * tokens, and checks the buffer functions directly. Formatted holds one plain-stream record and is
 * called like pdlFormat, answering what that single call sent. The two flags its constructor sets
 * choose between text and tokens.
 */
#include "output/ps_formatter.h"

#include <gtest/gtest.h>

#include "output/output_test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

// Formats on a plain-stream PdlPdev and answers what the printer received.
struct Formatted {
    OutputPdev out{false};
    Formatted(bool binary, bool pageOpen = true) {
        out.pdev.fBinaryTokens = binary;
        out.pdev.fPageOpen = pageOpen;
    }
    template <class... Args>
    Bytes operator()(const char* format, Args... args) {
        // Earlier output is dropped so that the answer holds this call's bytes alone; the flush
        // below leaves none waiting for the next call.
        out.wire.printerBuffers.clear();
        LONG n = pdlFormat(&out.pdev, format, args...);
        EXPECT_TRUE(out.flushAll());
        Bytes got = out.printed();
        EXPECT_EQ(n, static_cast<LONG>(got.size()));
        return got;
    }
};

TEST(PsFormatter, TextForms) {
    Formatted text(false);
    struct Case {
        std::string expected;
        Bytes got;
    } cases[] = {
        {"5 300", text("%d %d", 5, 300)},
        {"-7 4294967295", text("%l %u", -7, 0xFFFFFFFFu)},
        {"1.5", text("%f", 384)},
        {"-1", text("%f", -256)},
        {"0.004", text("%f", 1)},
        {"-0.004", text("%f", -1)},
        {"2.25 100", text("%f %d", 576, 100)},
        {"05", text("%x", 5)},
        {"12345", text("%x", 74565)},
        {"FF00", text("%X", 0xFF00)},
        {"T F", text("%b %b", 1, 0)},
        {"a(x)%", text("%c(%s)%%", 'a', "x")},
        {"qend", text("%qend")},
        {"end", text("end%")},
        {"-2147483648 100000 100001", text("%d %d %d", INT32_MIN, 100000, 100001)},
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(c.got), c.expected);
}

TEST(PsFormatter, BinaryTokensInsideAnOpenPage) {
    Formatted binary(true);
    EXPECT_EQ(binary("%d %d", 5, 300), (Bytes{136, 5, 135, 44, 1}));
    // -100000 is 0xFFFE7960, sent low byte first after 133; -5 fits the one-byte form as 0xFB.
    EXPECT_EQ(binary("%d", -100000), (Bytes{133, 0x60, 0x79, 0xFE, 0xFF}));
    EXPECT_EQ(binary("%d", -5), (Bytes{136, 0xFB}));
    EXPECT_EQ(textOf(binary("%%%%BeginPageSetup %d", 5)), "%%BeginPageSetup 5");
    EXPECT_EQ(textOf(binary("%f %x", 384, 5)), "1.5 05");
    // This record takes over the shared Wire, so the first one must not be used after this line.
    Formatted closedPage(true, false);
    EXPECT_EQ(textOf(closedPage("%d %d", 5, 300)), "5 300");
}

TEST(PsFormatter, BooleansAfterApplicationData) {
    Formatted text(false);
    text.out.pdev.flags |= kJobAppDataPassed;
    EXPECT_EQ(textOf(text("%b %b", 1, 0)), "true false");
}

TEST(PsFormatter, LongArgumentsAreWrittenWhole) {
    Formatted text(false);
    // The text comes to 3010 bytes, more than the 512 of the stack buffer, so it takes the second
    // pass on the heap.
    std::string name(3000, 'N');
    Bytes got = text("/%s findfont", name.c_str());
    EXPECT_EQ(textOf(got), "/" + name + " findfont");
}

TEST(PsFormatter, FormatIntoABufferIsBoundedAndTerminated) {
    char small[8];
    EXPECT_EQ(pdlFormatToBuffer(small, sizeof small, "%s-%d", "abcdef", 42), 9u);
    EXPECT_STREQ(small, "abcdef-");
    char exact[16];
    EXPECT_EQ(pdlFormatToBuffer(exact, sizeof exact, "%f", 640), 3u);
    EXPECT_STREQ(exact, "2.5");
}

TEST(PsFormatter, IntegersAnd64BitValues) {
    Formatted text(false);
    text.out.wire.printerBuffers.clear();
    ASSERT_TRUE(pdlWriteIntegers(&text.out.pdev, 3, 1, -2, 300));
    const LONG values[] = {7, 8};
    ASSERT_TRUE(pdlWriteIntArray(&text.out.pdev, values, 2));
    ASSERT_TRUE(pdlWrite64(&text.out.pdev, 0xFFFFFFFEu, 0xFFFFFFFFu));  // -2
    ASSERT_TRUE(pdlWrite64(&text.out.pdev, 5, 1));
    ASSERT_TRUE(text.out.flushAll());
    // The calls join without separators: "300" ends its list bare and meets "7 8 ", whose trailing
    // blank parts it from the 64-bit value.
    EXPECT_EQ(textOf(text.out.printed()), "1 -2 3007 8 0 2 _cv64 neg1 5 _cv64");

    Formatted binary(true);
    binary.out.wire.printerBuffers.clear();
    ASSERT_TRUE(pdlWriteIntegers(&binary.out.pdev, 2, 1, 300));
    ASSERT_TRUE(binary.out.flushAll());
    EXPECT_EQ(binary.out.printed(), (Bytes{136, 1, 135, 44, 1}));
}

TEST(PsFormatter, BoundedCopy) {
    char d[6];
    std::memset(d, 'x', sizeof d);
    pdlBoundedCopy(d, "ab", sizeof d);
    // The length is given so that the comparison covers the NULs; the x filling shows that the
    // tail was really cleared.
    EXPECT_EQ(std::string(d, sizeof d), std::string("ab\0\0\0\0", 6));
    pdlBoundedCopy(d, "abcdefgh", sizeof d);
    EXPECT_EQ(std::string(d, sizeof d), std::string("abcde\0", 6));
}

}  // namespace
}  // namespace pscore

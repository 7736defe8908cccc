#include "spool/spool_stream.h"

#include <gtest/gtest.h>

#include "output/output_core.h"
#include "output/output_test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

// A bound document: every buffer reaches the test DrvSplWritePrinter.
struct BoundPdev : OutputPdev {
    BoundPdev() { EXPECT_TRUE(bind()); }
};

TEST(SpoolStream, SmallJobsArriveAsChainsEndingInData) {
    BoundPdev out;
    Bytes page = sampleData(3000, 2);
    ASSERT_TRUE(pdlWrite(&out.pdev, page.data(), 3000, kModeGenerator));
    ASSERT_TRUE(out.flushAll());
    const WCHAR name[] = u"PAGE1";
    ASSERT_TRUE(pdlWrite(&out.pdev, "cap", 3, kModeGenerator));
    ASSERT_TRUE(pdlFlushFilters(&out.pdev));
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolSetName, 12, name), 12);
    ASSERT_TRUE(pdlSpoolFlush(&out.pdev));
    ASSERT_TRUE(pdlWrite(&out.pdev, "tail", 4, kModeGenerator));
    ASSERT_TRUE(out.flushAll());

    ASSERT_EQ(out.wire.hookBuffers.size(), 3u);
    EXPECT_TRUE(out.wire.printerBuffers.empty());
    Bytes data;
    for (size_t i = 0; i < out.wire.hookBuffers.size(); ++i) {
        std::vector<Record> records;
        ASSERT_TRUE(parseRecords(out.wire.hookBuffers[i], records)) << i;
        ASSERT_FALSE(records.empty());
        for (const Record& r : records) {
            if (r.header.type == kSpoolData) data.insert(data.end(), r.payload.begin(), r.payload.end());
        }
        if (i == 1) {
            // the template record ends its buffer, after the text of its sub-list
            EXPECT_EQ(records.back().header.type, kSpoolSetName);
            EXPECT_EQ(records.back().header.length, 12);
            EXPECT_EQ(records.back().payload, Bytes(reinterpret_cast<const BYTE*>(name), reinterpret_cast<const BYTE*>(name) + 12));
        } else {
            EXPECT_EQ(records.back().header.type, kSpoolData);
        }
    }
    Bytes expected = page;
    for (const char* s : {"cap", "tail"}) expected.insert(expected.end(), s, s + std::strlen(s));
    EXPECT_EQ(data, expected);
}

TEST(SpoolStream, DataLargerThanTheBufferGoesAfterAHeaderAlone) {
    BoundPdev out;
    Bytes big = sampleData(40000, 3);
    EXPECT_EQ(pdlSpoolData(&out.pdev, 40000, big.data()), 40000u);
    ASSERT_EQ(out.wire.hookBuffers.size(), 2u);
    Bytes header(12);
    putSpoolHeader(header.data(), {kSpoolData, 40000, kSpoolTag});
    EXPECT_EQ(out.wire.hookBuffers[0], header);
    EXPECT_EQ(out.wire.hookBuffers[1], big);
}

TEST(SpoolStream, ABufferIsFlushedBeforeItOverflows) {
    BoundPdev out;
    Bytes block(4096, 0x33);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(pdlSpoolData(&out.pdev, 4096, block.data()), 4096u);
    ASSERT_EQ(out.wire.hookBuffers.size(), 1u);
    EXPECT_LT(out.wire.hookBuffers[0].size(), size_t{kSpoolBufferSize});
    std::vector<Record> records;
    ASSERT_TRUE(parseRecords(out.wire.hookBuffers[0], records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].header.length, 7 * 4096);
}

TEST(SpoolStream, TypedRecordsAndTheirLengthFields) {
    BoundPdev out;
    struct Case {
        DWORD type;
        LONG length;
        const WCHAR* text;
        LONG answer;
    } cases[] = {
        {kSpoolCaptureBegin, 0, nullptr, 0},
        {kSpoolStreamDrop, 3, nullptr, 0},
        {kSpoolSetName, -8, nullptr, 0},
        {kSpoolFileInsert, 8, u"a.ps", 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdlSpoolRecord(&out.pdev, c.type, c.length, c.text), c.answer);
        ASSERT_TRUE(pdlSpoolFlush(&out.pdev));
        std::vector<Record> records;
        ASSERT_TRUE(parseRecords(out.wire.hookBuffers.back(), records));
        EXPECT_EQ(records.back().header.type, c.type);
        EXPECT_EQ(records.back().header.length, c.length);
    }
}

TEST(SpoolStream, PayloadsLongerThanTheBufferOrTheirTextAreRefused) {
    BoundPdev out;
    std::u16string longName(20000, u'n');
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolFileReplay, 40002, longName.c_str()), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolSetName, 100, u"ab"), 0);
    ASSERT_TRUE(pdlSpoolFlush(&out.pdev));
    EXPECT_TRUE(out.wire.hookBuffers.empty());
}

TEST(SpoolStream, WithoutAHooksNameTheStreamIsPlain) {
    OutputPdev out(true, false);
    EXPECT_FALSE(out.pdev.spool.fRecordMode);
    EXPECT_TRUE(pdlBindSpoolerDll(&out.pdev, 1, u"C:\\", u""));
    EXPECT_FALSE(pdlHooksBound(&out.pdev));
    Bytes data = sampleData(50000, 4);
    ASSERT_TRUE(pdlWrite(&out.pdev, data.data(), 50000, kModeGenerator));
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolCaptureBegin, 0, nullptr), 0);
    ASSERT_TRUE(out.flushAll());
    EXPECT_EQ(out.printed(), data);
    EXPECT_TRUE(out.wire.hookBuffers.empty());
}

TEST(SpoolStream, ARuleThatFailsKeepsThePlainStream) {
    OutputPdev out(false);
    EXPECT_FALSE(out.pdev.spool.fRecordMode);
}

TEST(SpoolStream, AFailedWritePrinterIsAFailureEvenWithLastErrorZero) {
    OutputPdev out(false);
    out.wire.failWritePrinter = true;
    ASSERT_TRUE(pdlWriteString(&out.pdev, "job", kModeGenerator));  // still in the sink
    EXPECT_FALSE(pdlFlushFilters(&out.pdev));
    EXPECT_EQ(GetLastError(), 0u);
    out.wire.failWritePrinter = false;
    out.wire.shortWrite = true;
    ASSERT_TRUE(pdlWriteString(&out.pdev, "job", kModeGenerator));
    EXPECT_FALSE(pdlFlushFilters(&out.pdev));
}

}  // namespace
}  // namespace pscore

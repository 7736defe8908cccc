// A spool record stream as the writer makes it, with the record kinds the
// output hooks act on, checked record by record. With DORVAX_FUZZ_SEEDS set
// to the corpus folder (tests/fuzz/corpus) the stream is also kept there as
// a seed of outhooks_reader_fuzz, whose first byte says where the reader's
// input is cut in two.
#include "spool/spool_stream.h"

#include <gtest/gtest.h>

#include "output/output_core.h"
#include "output/output_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pscore {
namespace {

using namespace pscore::testing;

TEST(SpoolSeed, AStreamWithCaptureReplayAndAFileReadsBackRecordByRecord) {
    OutputPdev out;
    ASSERT_TRUE(out.bind());
    auto data = [&](const char* text) { return pdlSpoolData(&out.pdev, static_cast<DWORD>(std::strlen(text)), reinterpret_cast<const BYTE*>(text)); };
    ASSERT_EQ(data("%!PS-Adobe-3.0\n"), 15u);
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolCaptureBegin, 0, nullptr), 0);
    ASSERT_EQ(data("%%BeginPageSetup\n"), 17u);
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolCaptureEnd, 0, nullptr), 0);
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolStreamReplay, kSpoolLastStream, nullptr), 0);
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolFileInsert, 12, u"C:\\o\\a"), 12);
    ASSERT_EQ(data("showpage\n"), 9u);
    EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolStreamDrop, kSpoolAllStreams, nullptr), 0);
    ASSERT_TRUE(out.flushAll());

    Bytes stream;
    for (const Bytes& b : out.wire.hookBuffers) stream.insert(stream.end(), b.begin(), b.end());
    std::vector<Record> records;
    ASSERT_TRUE(parseRecords(stream, records));
    std::vector<DWORD> types;
    for (const Record& r : records)
        if (r.header.type != kSpoolData || r.header.length != 0) types.push_back(r.header.type);
    EXPECT_EQ(types, (std::vector<DWORD>{kSpoolData, kSpoolCaptureBegin, kSpoolData, kSpoolCaptureEnd, kSpoolStreamReplay,
                                         kSpoolFileInsert, kSpoolData, kSpoolStreamDrop}));

    if (const char* corpus = std::getenv("DORVAX_FUZZ_SEEDS"); corpus && *corpus) {
        std::filesystem::path folder = std::filesystem::path(corpus) / "outhooks_reader_fuzz";
        std::filesystem::create_directories(folder);
        std::ofstream seed(folder / "written_capture_replay_insert", std::ios::binary);
        seed.put(static_cast<char>(128));
        seed.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }
}

}  // namespace
}  // namespace pscore

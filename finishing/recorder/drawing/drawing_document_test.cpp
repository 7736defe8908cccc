// Drawing records inside whole recorded documents: pages open at their
// first record, colour tables are written again on each page, and the tail's
// size table holds every bitmap's coded length, as the walker reads it.
#include "job/document_test_support.h"
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"

#include <journal/walker.h>

#include <dxtest/engine_objects.h>

using namespace jf_test;

namespace {

class DrawingDocument : public DocumentTest {};

// Drives a whole job through the hooks, then checks the finished journal twice: the walker gives
// the record types by page, and the tail gives the size table.
TEST_F(DrawingDocument, BlitsAndAPatternOnTwoPages) {
    RecordedJob job = startJob(false);
    ASSERT_NE(job.state(), nullptr);
    job.surface.sizlBitmap = SIZEL{4960, 7016};
    // The pixels take the values 0 to 3, (x ^ y) & 3, one for each of the palette's four colours.
    EngineBitmap source(16, 16, BMF_8BPP);
    for (LONG y = 0; y < 16; ++y)
        for (LONG x = 0; x < 16; ++x) source.set(x, y, (x ^ y) & 3);
    EnginePalette colours(PAL_INDEXED, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000});
    dxtest::EngineTranslation toDevice(colours.get(), devicePalette());
    // Realised on first use: the brush is made before the document starts, but its record appears
    // on page 2, between the blit and the path that asked for it.
    dxtest::EngineBrush pattern([&](BRUSHOBJ* bo) {
        return jfRealizeBrush(bo, &job.surface, source.so(), nullptr, toDevice.xo(), 6);
    });
    dxtest::EnginePath path;
    // Path points are in sixteenths of a pixel, so 1600 is 100 pixels.
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 0}, {1600, 0}, {1600, 1600}});
    RECTL target{100, 100, 116, 116};
    POINTL from{0, 0};
    auto blit = [&] {
        return jfBitBlt(&job.surface, source.so(), nullptr, nullptr, toDevice.xo(), &target, &from, nullptr, nullptr,
                        nullptr, 0xCCCC);
    };

    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    ASSERT_TRUE(blit());
    ASSERT_TRUE(blit());
    // Ending the page ends its table cache, so the next blit writes the same colours again.
    ASSERT_TRUE(sendPage(job));
    ASSERT_TRUE(startPage(job));
    ASSERT_TRUE(blit());
    ASSERT_TRUE(jfFillPath(&job.surface, path.po(), nullptr, pattern.bo(), nullptr, 0x0D0D, FP_WINDINGMODE));
    ASSERT_TRUE(sendPage(job));
    ASSERT_TRUE(endDoc(job));

    const Bytes bytes = journalBytes(false);
    std::vector<std::pair<DWORD, BYTE>> seen;
    std::string why;
    ASSERT_TRUE(journal::walkJournal(
        bytes,
        [&](DWORD page, DWORD, const journal::Record& record) {
            seen.push_back({page, journal::recordType(record)});
            return true;
        },
        &why))
        << why;
    using journal::RecordType;
    // Page 0 holds just the document header. On each page one table serves every bitmap: the
    // second blit of page 1 reuses it, and on page 2 so does the brush, whose pattern has the same
    // translation. Starting a page leaves no record of its own.
    const std::vector<std::pair<DWORD, BYTE>> expected = {
        {0, journal::kRecordDocumentHeader},
        {1, journal::kRecordColorTable}, {1, journal::kRecordBlit}, {1, journal::kRecordBlit}, {1, journal::kRecordEndPage},
        {2, journal::kRecordColorTable}, {2, journal::kRecordBlit}, {2, journal::kRecordBrush}, {2, journal::kRecordPath},
        {2, journal::kRecordEndPage}};
    EXPECT_EQ(seen, expected);
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(bytes);
    ASSERT_TRUE(tail.has_value());
    // Three blits and the pattern, registered as it was realised.
    EXPECT_EQ(tail->sizeTable.size(), 4u);
    disableJob(job);
}

}  // namespace

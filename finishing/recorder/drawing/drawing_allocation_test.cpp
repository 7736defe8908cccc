// The drawing records under a heap that fails on demand: a record that
// cannot be built whole never reaches the journal, and the failure is the
// job's sticky error. The engine's clip outlines are counted as they are
// deleted.
#include "drawing/bitmap_writer.h"
#include "drawing/clip_records.h"
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"
#include "drawing/line_attributes.h"
#include "job/object_caches.h"

#include <dxtest/engine_objects.h>
#include <finishingtest/failing_heap.h>
#include <win/errors.h>

namespace {

// Shared by all tests of the program, so a test sets it to 0 before it counts.
int deletedPaths = 0;

}  // namespace

extern "C" void __real_EngDeletePath(PATHOBJ* path);
// The names follow the linker's --wrap convention: calls to EngDeletePath arrive here and
// __real_EngDeletePath is the engine's own. Both need C linkage and a place outside the unnamed
// namespace, or the linker could not match them.
extern "C" void __wrap_EngDeletePath(PATHOBJ* path) {
    ++deletedPaths;
    __real_EngDeletePath(path);
}

namespace {

using namespace jf_test;
using finishing::testing::gHeapAllocationsLeft;

class DrawingAllocationTest : public DrawingTest {
protected:
    // The limit is global, and a failed ASSERT can leave a test while it is still in force. It is
    // lifted (-1) before the base class cleans up, so that the next test can allocate its job
    // state.
    void TearDown() override {
        gHeapAllocationsLeft = -1;
        DrawingTest::TearDown();
    }
    // Every allocation from now on fails.
    void failFromNow(long after = 0) { gHeapAllocationsLeft = after; }
    // The order matters: the heap works again first, then the sticky error is checked and cleared,
    // and only then are the bytes fetched, since drawn() expects a flush that answers 0. Clearing
    // it also lets the test call the hooks again, which recordingOf would otherwise refuse.
    void expectOutOfMemoryAndNothingDrawn() {
        gHeapAllocationsLeft = -1;
        EXPECT_EQ(state_->stickyError, static_cast<DWORD>(ERROR_OUTOFMEMORY));
        state_->stickyError = 0;
        EXPECT_TRUE(drawn().empty());
    }
};

// Squares of 10 by 10 on a grid of 20, 40 to a row, so that no two touch and the region cannot
// merge them. Number 41 is column 1 of row 1: {20, 20, 30, 30}.
std::vector<RECTL> scattered(int count) {
    std::vector<RECTL> rects;
    for (LONG i = 0; i < count; ++i) rects.push_back({(i % 40) * 20, (i / 40) * 20, (i % 40) * 20 + 10, (i / 40) * 20 + 10});
    return rects;
}

TEST_F(DrawingAllocationTest, AnOutlineClipThatCannotBeBuiltLeavesNoRecordAndNoCacheEntry) {
    dxtest::EngineClip clip(scattered(1000));
    // A non-zero iUniq marks a clip that may be cached; the later call that gets the same
    // reference depends on it.
    clip.co()->iUniq = 9;
    ASSERT_EQ(clip.co()->iFComplexity, FC_COMPLEX);
    deletedPaths = 0;
    failFromNow();
    DWORD reference = 0;
    EXPECT_EQ(jf::clipReference(recording(), clip.co(), reference), static_cast<DWORD>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(reference, 0u);
    EXPECT_EQ(deletedPaths, 1) << "the outline is deleted after a failure too";
    const BYTE key[jf::kClipCompareBytes] = {};
    // No cache may exist after the failure: an entry would hand later drawings the offset of a
    // record that was never written.
    EXPECT_EQ(state_->clips, nullptr);
    EXPECT_EQ(jf::cacheFind(*state_, jf::kCacheClips, 9, key, sizeof key), 0u);
    expectOutOfMemoryAndNothingDrawn();

    // With memory the same clip is recorded once, and its outline deleted.
    ASSERT_EQ(jf::clipReference(recording(), clip.co(), reference), 0u);
    EXPECT_NE(reference, 0u);
    EXPECT_EQ(deletedPaths, 2);
    DWORD again = 0;
    ASSERT_EQ(jf::clipReference(recording(), clip.co(), again), 0u);
    EXPECT_EQ(again, reference);
    EXPECT_EQ(types(), std::vector<BYTE>{journal::kRecordClip});
}

// Two rectangles are recorded without the heap, so the first allocation to fail is the cache
// entry's, after the record has gone out. The journal therefore holds a whole clip record, and
// only the sticky error tells that the job failed.
TEST_F(DrawingAllocationTest, AClipWhoseCacheEntryCannotBeMadeIsWholeAndFailsTheJob) {
    dxtest::EngineClip clip(std::vector<RECTL>{{0, 0, 10, 10}, {20, 0, 30, 10}});
    clip.co()->iUniq = 3;
    failFromNow();
    DWORD reference = 0;
    EXPECT_EQ(jf::clipReference(recording(), clip.co(), reference), static_cast<DWORD>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(state_->clips, nullptr);
    gHeapAllocationsLeft = -1;
    // Kept aside and cleared before types() flushes; the value is checked afterwards.
    const DWORD sticky = state_->stickyError;
    state_->stickyError = 0;
    EXPECT_EQ(sticky, static_cast<DWORD>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(types(), std::vector<BYTE>{journal::kRecordClip});
}

// The code of 3000 zigzag points outgrows the job state's scratch area, so the stream has to ask
// the heap for a block. The same fill succeeds once memory is back: the failed one left nothing
// behind except the sticky error.
TEST_F(DrawingAllocationTest, APathCodeThatCannotGrowWritesNothing) {
    dxtest::EnginePath path;
    std::vector<POINTFIX> points;
    for (LONG i = 0; i < 3000; ++i) points.push_back({i * 17, (i % 7) * 1000});
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, points);
    BRUSHOBJ brush{0, nullptr, 0};
    failFromNow();
    EXPECT_FALSE(jfFillPath(device(), path.po(), nullptr, &brush, nullptr, 0x0D0D, 0));
    expectOutOfMemoryAndNothingDrawn();
    EXPECT_TRUE(jfFillPath(device(), path.po(), nullptr, &brush, nullptr, 0x0D0D, 0));
    EXPECT_EQ(types(), std::vector<BYTE>{journal::kRecordPath});
}

TEST_F(DrawingAllocationTest, LineAttributesThatCannotGrowWriteNothing) {
    // Enough dash lengths to outgrow the scratch area, as with the path above.
    std::vector<FLOAT_LONG> styles(2000);
    for (FLOAT_LONG& s : styles) s.l = 3;
    LINEATTRS line{};
    line.cstyle = static_cast<ULONG>(styles.size());
    line.pstyle = styles.data();
    failFromNow();
    DWORD reference = 0;
    EXPECT_EQ(jf::lineAttributesReference(recording(), nullptr, &line, nullptr, reference),
              static_cast<DWORD>(ERROR_OUTOFMEMORY));
    expectOutOfMemoryAndNothingDrawn();
}

TEST_F(DrawingAllocationTest, APatternWhoseStreamCannotGrowIsNotRealised) {
    EngineBitmap bits(64, 64, BMF_24BPP);
    for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 192; ++x) bits.row(y)[x] = static_cast<BYTE>(x * 37 + y * 11);
    // The function runs when the fill asks for the realised brush and not here, so the failure set
    // up below hits the realisation inside jfFillPath. The fill then answers FALSE and writes no
    // path either.
    dxtest::EngineBrush brush([&](BRUSHOBJ* bo) { return jfRealizeBrush(bo, device(), bits.so(), nullptr, nullptr, 6); });
    dxtest::EnginePath path;
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {{0, 0}, {16, 16}});
    failFromNow();
    EXPECT_FALSE(jfFillPath(device(), path.po(), nullptr, brush.bo(), nullptr, 0x0D0D, 0));
    expectOutOfMemoryAndNothingDrawn();
}

// Without a translation there is no table to cache, and the small bitmap fits the scratch area, so
// the size list is the first to need the heap. The nothing-drawn helper does not fit here, because
// the blit's bytes are already out.
TEST_F(DrawingAllocationTest, ASizeListThatCannotGrowFailsTheJob) {
    EngineBitmap source(4, 4, BMF_8BPP);
    RECTL target{0, 0, 4, 4};
    POINTL from{0, 0};
    failFromNow();
    EXPECT_FALSE(jfBitBlt(device(), source.so(), nullptr, nullptr, nullptr, &target, &from, nullptr, nullptr, nullptr,
                          0xCCCC));
    gHeapAllocationsLeft = -1;
    // The blit's bytes went out before its size: the job fails, so that
    // its journal is never finished.
    EXPECT_EQ(state_->stickyError, static_cast<DWORD>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(state_->bitmapSizeCount, 0u);
}

// The same blit with a translation fails earlier: the table's cache entry is allocated before its
// record is written, so neither the table nor the blit reaches the journal. Clips go the other way
// round, record first.
TEST_F(DrawingAllocationTest, AColourTableThatCannotBeCachedWritesNothing) {
    EngineBitmap source(4, 4, BMF_8BPP);
    EnginePalette colours(PAL_INDEXED, {0x0000FF, 0x00FF00});
    dxtest::EngineTranslation toDevice(colours.get(), devicePalette());
    RECTL target{0, 0, 4, 4};
    POINTL from{0, 0};
    failFromNow();
    EXPECT_FALSE(jfBitBlt(device(), source.so(), nullptr, nullptr, toDevice.xo(), &target, &from, nullptr, nullptr,
                          nullptr, 0xCCCC));
    expectOutOfMemoryAndNothingDrawn();
}

}  // namespace

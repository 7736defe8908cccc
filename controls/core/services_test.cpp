// Tracked handles, SortElements and the restricted-control set.
#include "controls/pool.h"
#include "controls/restricted_controls.h"
#include "controls/sort_elements.h"
#include "controls/tracked_handles.h"

#include <dxtest/root.h>
#include <win/errors.h>
#include <win/memory.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace uic {
namespace {

// The order matters at both ends. Tracking takes its entries from the pool, so the pool comes
// first; at the end the sweep needs both the table's lock and the pool, so the lock is deleted
// after it and the pool released last.
class TrackedHandles : public ::testing::Test {
protected:
    void SetUp() override {
        InitPool();
        InitTrackedHandles();
    }
    void TearDown() override {
        FreeTrackedHandles();
        DeleteTrackedHandles();
        ReleasePool();
    }
    // The block is returned locked because freeing a tracked block unlocks it once before
    // GlobalFree.
    static HGLOBAL lockedBlock() {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
        EXPECT_NE(h, nullptr);
        EXPECT_NE(GlobalLock(h), nullptr);
        return h;
    }
    // GlobalSize signals failure by returning 0, so the last error is cleared first; otherwise an
    // older error could pass for this call's.
    static bool freed(HGLOBAL h) {
        SetLastError(0);
        return GlobalSize(h) == 0 && GetLastError() == ERROR_INVALID_HANDLE;
    }
};

TEST_F(TrackedHandles, TheBucketHashesTheHandlesTwoHalves) {
    // The high half is combined with the low half by exclusive or, then reduced modulo 17: 1 ^ 2 =
    // 3. The next value gives 0x444c = 17484, which leaves 8, and 17 itself wraps to bucket 0.
    EXPECT_EQ(TrackedHandleBucket(reinterpret_cast<HANDLE>(UINT_PTR{0x00010002})), 3u);
    EXPECT_EQ(TrackedHandleBucket(reinterpret_cast<HANDLE>(UINT_PTR{0x12345678})), ((0x1234u ^ 0x5678u) % 17));
    EXPECT_EQ(TrackedHandleBucket(reinterpret_cast<HANDLE>(UINT_PTR{17})), 0u);
}

TEST_F(TrackedHandles, AHandleIsTrackedOnceAndFreedWhenUntracked) {
    HGLOBAL h = lockedBlock();
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, h), 1);
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, h), 0);
    // Lookup goes by the handle alone, so another kind does not make a second entry. The
    // untracking that follows still frees the block as global memory.
    EXPECT_EQ(TrackHandle(kTrackedLibrary, h), 0) << "the first entry and its kind stay";
    EXPECT_EQ(UntrackHandle(kTrackedGlobalMemory, h, 1), 1);
    EXPECT_TRUE(freed(h));
    EXPECT_EQ(UntrackHandle(kTrackedGlobalMemory, h, 1), 0);
    HGLOBAL kept = lockedBlock();
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, kept), 1);
    EXPECT_EQ(UntrackHandle(kTrackedGlobalMemory, kept, 0), 1);
    EXPECT_FALSE(freed(kept)) << "untracked without freeing";
    // Untracking with free set to 0 leaves the block allocated and still locked, so the test has
    // to do both steps itself.
    GlobalUnlock(kept);
    GlobalFree(kept);
}

TEST_F(TrackedHandles, TheSweepFreesEveryBlockAndLibraryOnce) {
    dxtest::MachineRoot root;
    std::filesystem::copy_file(dxtest::packageBuildDirectory() / "DXUICORE.DLL", root.driverDirectory() / "dxuicore.dll");
    const char16_t* path = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DXUICORE.DLL";
    HMODULE library = LoadLibraryW(path);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(LoadLibraryW(path), library);  // two references: the sweep drops one
    std::vector<HGLOBAL> blocks;
    for (int i = 0; i < 25; ++i) {  // three entry blocks of ten
        blocks.push_back(lockedBlock());
        EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, blocks.back()), 1);
    }
    // The 26th entry; it still fits the third block of ten.
    EXPECT_EQ(TrackHandle(kTrackedLibrary, library), 1);
    EXPECT_EQ(UntrackHandle(kTrackedGlobalMemory, blocks[3], 1), 1);
    FreeTrackedHandles();
    // Includes blocks[3], which UntrackHandle freed before the sweep. Its entry had left the
    // table, so the sweep did not free it a second time.
    for (HGLOBAL h : blocks) EXPECT_TRUE(freed(h));
    EXPECT_EQ(GetModuleHandleW(u"DXUICORE.DLL"), library) << "one reference left";
    // Drops the second reference taken above, after which the module is unloaded.
    FreeLibrary(library);
    EXPECT_EQ(GetModuleHandleW(u"DXUICORE.DLL"), nullptr);
    const PoolWalk walk = WalkPool();
    EXPECT_TRUE(walk.sound);
    EXPECT_EQ(walk.usedBlocks, 0u) << "entries and buckets went back to the heap";
    FreeTrackedHandles();  // a second sweep finds nothing
}

TEST_F(TrackedHandles, NothingIsTrackedWithoutTheHeap) {
    // Empties the table while the pool still exists, so that it holds no pointers into released
    // memory.
    FreeTrackedHandles();
    ReleasePool();
    HGLOBAL h = lockedBlock();
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, h), 0);
    InitPool();
    // The table works again without a new InitTrackedHandles, as it fetches its memory on demand.
    // TearDown's sweep then frees the block.
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, h), 1);
}

// SortElements.

INT compareIds(const void* a, const void* b) noexcept {
    // The ids are copied out because the sort passes plain byte addresses. They are compared
    // rather than subtracted, since a difference of two INTs can overflow.
    INT x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y ? -1 : x > y ? 1 : 0;
}

INT compareFirstByte(const void* a, const void* b) noexcept {
    // Both bytes lie in 0 to 255, so the difference cannot overflow.
    return static_cast<INT>(*static_cast<const BYTE*>(a)) - static_cast<INT>(*static_cast<const BYTE*>(b));
}

TEST(SortElements, PageRecordsComeInIdOrder) {
    struct PageRecord {
        INT id;
        INT other[2];
    } pages[] = {{2003, {1, 1}}, {1001, {2, 2}}, {1000, {3, 3}}, {2001, {4, 4}}};
    SortElements(pages, 4, sizeof(PageRecord), compareIds);
    EXPECT_EQ(pages[0].id, 1000);
    EXPECT_EQ(pages[1].id, 1001);
    EXPECT_EQ(pages[2].id, 2001);
    EXPECT_EQ(pages[3].id, 2003);
    EXPECT_EQ(pages[0].other[1], 3) << "whole records move";
}

// Random arrays with many duplicates, each element's first byte its key and
// its other bytes a function of the key: the result equals std::sort's.
TEST(SortElements, AgreesWithTheStandardSort) {
    // Elements with equal keys are identical byte for byte, so the result can be compared with
    // std::sort's although neither sort promises to keep equal elements in order.
    std::mt19937 random(8);
    for (SIZE_T size : {SIZE_T{1}, SIZE_T{3}, SIZE_T{12}}) {
        // Counts 0 to 3 reach the paths that need no partition; the larger ones, with few distinct
        // keys, produce long runs equal to the pivot.
        for (SIZE_T count : {0, 1, 2, 3, 4, 5, 7, 8, 16, 33, 100, 257, 1000, 5000}) {
            for (int distinct : {1, 2, 5, 200}) {
                SCOPED_TRACE(testing::Message() << size << " bytes, " << count << " elements, " << distinct << " keys");
                std::vector<BYTE> keys(count);
                for (auto& k : keys) k = static_cast<BYTE>(random() % distinct);
                std::vector<BYTE> bytes;
                for (BYTE k : keys)
                    for (SIZE_T i = 0; i < size; ++i) bytes.push_back(static_cast<BYTE>(k + i * 7));
                SortElements(bytes.data(), count, size, compareFirstByte);
                std::sort(keys.begin(), keys.end());
                std::vector<BYTE> expected;
                for (BYTE k : keys)
                    for (SIZE_T i = 0; i < size; ++i) expected.push_back(static_cast<BYTE>(k + i * 7));
                ASSERT_EQ(bytes, expected);
            }
        }
    }
}

TEST(SortElements, SortedAndReversedRunsSort) {
    std::vector<INT> up(3000), down(3000);
    // The second array runs from 3000 down to 1. Ordered input is the classic bad case for a
    // quicksort that takes an end element as pivot.
    for (int i = 0; i < 3000; ++i) up[i] = i, down[i] = 3000 - i;
    SortElements(up.data(), up.size(), sizeof(INT), compareIds);
    SortElements(down.data(), down.size(), sizeof(INT), compareIds);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_TRUE(std::is_sorted(down.begin(), down.end()));
}

// The restricted-control set.

TEST(RestrictedControls, TheSetGrowsInWholeStepsAndKeepsItsBits) {
    RestrictedControls set{};
    EXPECT_EQ(IsRestrictedControl(set, 300), 0) << "no set yet";
    EXPECT_TRUE(AddRestrictedControl(set, 300));
    // One step of 256 bytes holds 2048 bits, ids 0 to 2047.
    EXPECT_EQ(set.length, 256u);
    EXPECT_EQ(GlobalSize(set.block), 256u);
    EXPECT_EQ(IsRestrictedControl(set, 300), 1);
    EXPECT_EQ(IsRestrictedControl(set, 301), 0);
    // Its byte would be 4096 / 8 = 512, past the 256 bytes held.
    EXPECT_EQ(IsRestrictedControl(set, 4096), 0) << "beyond the set";
    EXPECT_TRUE(AddRestrictedControl(set, 4096));
    // 4096 / 2048 = 2, and one more step makes 3 * 256 = 768. The old bits are copied into the new
    // block, so 300 must still be found.
    EXPECT_EQ(set.length, 768u);
    EXPECT_EQ(IsRestrictedControl(set, 300), 1);
    EXPECT_EQ(IsRestrictedControl(set, 4096), 1);
    EXPECT_TRUE(AddRestrictedControl(set, 0));
    EXPECT_EQ(set.length, 768u) << "a shorter id does not shrink the set";
    EXPECT_EQ(IsRestrictedControl(set, 0), 1);
    FreeRestrictedControls(set);
    EXPECT_EQ(set.block, nullptr);
    EXPECT_EQ(set.length, 0u);
}

TEST(RestrictedControls, OnlyControlIdsEnter) {
    RestrictedControls set{};
    EXPECT_FALSE(AddRestrictedControl(set, -1));
    EXPECT_FALSE(AddRestrictedControl(set, 70000));
    EXPECT_EQ(set.block, nullptr) << "nothing allocated for a refused id";
    EXPECT_TRUE(AddRestrictedControl(set, 65535));
    // 65535 / 2048 = 31, so 32 steps are needed; the id's bit is the last one of byte 8191.
    EXPECT_EQ(set.length, 8192u);
    EXPECT_EQ(IsRestrictedControl(set, 65535), 1);
    EXPECT_FALSE(AddRestrictedControl(set, 65536));
    EXPECT_EQ(IsRestrictedControl(set, -1), 0);
    EXPECT_EQ(IsRestrictedControl(set, 70000), 0);
    // A multiple of eight, so its bit number would be an ordinary 0; the range check refuses it
    // before an index is formed.
    EXPECT_EQ(IsRestrictedControl(set, -8), 0);
    EXPECT_EQ(set.length, 8192u);
    FreeRestrictedControls(set);
}

}  // namespace
}  // namespace uic

/*
 * Tests the heap behind PoolAlloc and PoolFree from the outside: block sizes, how address space is
 * reserved and committed, merging, splitting, and the refusal of bad requests and pointers. The
 * fixture builds the heap before a test and releases it afterwards, so the expected counts start
 * from an empty heap. The tests compare the addresses PoolAlloc returns with the page states
 * VirtualQuery reports and with the block counts and soundness WalkPool finds.
 */
#include "controls/pool.h"

#include <win/memory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace uic {
namespace {

class Pool : public ::testing::Test {
protected:
    void SetUp() override { InitPool(); }
    void TearDown() override { ReleasePool(); }

    // The result covers the run of pages from the given address on that share one state, and
    // AllocationBase leads from a payload back to the start of its reservation. The check is an
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    static MEMORY_BASIC_INFORMATION query(const void* at) {
        MEMORY_BASIC_INFORMATION info{};
        EXPECT_EQ(VirtualQuery(at, &info, sizeof info), sizeof info);
        return info;
    }
    static void expectSound() {
        const PoolWalk walk = WalkPool();
        EXPECT_TRUE(walk.sound);
    }
};

TEST_F(Pool, BlockSizesAreMultiplesOfEightWithRoomForTwoLinks) {
    // The request is rounded up to a multiple of 8, 8 is added, and the result is at least 24: 1
    // gives 16 and so 24, 17 gives 24 + 8 = 32, 100 gives 104 + 8 = 112. A block of 0 means
    // refused. The all-ones request would wrap to a small number if it were rounded up before the
    // limit is tested.
    struct Case {
        SIZE_T request;
        DWORD block;
    } cases[] = {{0, 0}, {1, 24}, {7, 24}, {8, 24}, {9, 24}, {16, 24}, {17, 32}, {24, 32}, {25, 40}, {100, 112},
                 {0x7fff0000, 0x7fff0008}, {0x7fff0001, 0}, {~SIZE_T{0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(PoolBlockSizeFor(c.request), c.block);
        if (c.block == 0) {
            EXPECT_EQ(PoolAlloc(c.request), nullptr);
        }
    }
    for (SIZE_T size : {1, 7, 8, 9, 16, 17, 24, 25, 100}) {
        void* p = PoolAlloc(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<UINT_PTR>(p) % 8, 0u) << size;
        EXPECT_EQ(PoolBlockSizeOf(p), PoolBlockSizeFor(size)) << size;
    }
    expectSound();
}

TEST_F(Pool, TheFirstAllocationReservesFourMegabytesAndCommitsSixtyFourKilobytes) {
    BYTE* p = static_cast<BYTE*>(PoolAlloc(1));
    ASSERT_NE(p, nullptr);
    const MEMORY_BASIC_INFORMATION at = query(p);
    BYTE* base = static_cast<BYTE*>(at.AllocationBase);
    EXPECT_EQ(p, base + 8) << "start word, header, payload";
    const MEMORY_BASIC_INFORMATION committed = query(base);
    EXPECT_EQ(committed.State, MEM_COMMIT);
    EXPECT_EQ(committed.RegionSize, kPoolCommit);
    const MEMORY_BASIC_INFORMATION reserved = query(base + kPoolCommit);
    EXPECT_EQ(reserved.State, MEM_RESERVE);
    EXPECT_EQ(reserved.RegionSize, kPoolReservation - kPoolCommit);
    const PoolWalk walk = WalkPool();
    EXPECT_TRUE(walk.sound);
    EXPECT_EQ(walk.regions, 1);
    EXPECT_EQ(walk.committed, kPoolCommit);
    EXPECT_EQ(walk.usedBlocks, 1u);
    // 65536 less 8 for the region's two end words and 24 for the smallest block leaves 65504.
    EXPECT_EQ(walk.freeBytes, kPoolCommit - 8 - 24);
}

TEST_F(Pool, OneHundredThousandBytesCommitOneHundredAndTwentyEightKilobytes) {
    void* p = PoolAlloc(100000);
    ASSERT_NE(p, nullptr);
    const MEMORY_BASIC_INFORMATION committed = query(query(p).AllocationBase);
    EXPECT_EQ(committed.State, MEM_COMMIT);
    // The block takes 100008 bytes and the end words 8 more; 100016 rounds up to 131072, two
    // commit steps.
    EXPECT_EQ(committed.RegionSize, 2 * kPoolCommit);
    // Touching the whole payload would fault on a page that is reserved but not committed.
    std::memset(p, 0xab, 100000);
    expectSound();
}

TEST_F(Pool, GrowingExtendsTheRegionOverItsEndWord) {
    void* small = PoolAlloc(16);
    void* big = PoolAlloc(100000);  // more than the rest of the first commit
    ASSERT_TRUE(small && big);
    const PoolWalk walk = WalkPool();
    EXPECT_TRUE(walk.sound);
    EXPECT_EQ(walk.regions, 1);
    EXPECT_EQ(walk.committed, 3 * kPoolCommit) << "64 KB first, then 128 KB at the commit pointer";
    EXPECT_EQ(query(big).AllocationBase, query(small).AllocationBase);
}

TEST_F(Pool, ABlockNearASixtyFourKilobyteMultipleFitsItsNewRegion) {
    // Block size 65536: with the region's two end words the commit grows to 128 KB.
    void* p = PoolAlloc(65528);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PoolBlockSizeOf(p), 65536u);
    expectSound();
}

TEST_F(Pool, NeighboursMergeWhicheverIsFreedFirst) {
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        void* a = PoolAlloc(40);
        void* b = PoolAlloc(40);
        // Stays in use so that b cannot merge with the free rest of the region, which would hide
        // the block the pair adds to the count.
        void* fence = PoolAlloc(40);
        ASSERT_TRUE(a && b && fence);
        const SIZE_T before = WalkPool().freeBlocks;
        PoolFree(forward ? a : b);
        PoolFree(forward ? b : a);
        PoolWalk walk = WalkPool();
        EXPECT_TRUE(walk.sound);
        EXPECT_EQ(walk.freeBlocks, before + 1);
        // The merged block serves a request of both sizes at the first address.
        void* both = PoolAlloc(2 * 48 - 8);
        // The request is 88 bytes, so its block is 96, exactly the two merged blocks of 48.
        EXPECT_EQ(both, a);
        PoolFree(both);
        PoolFree(fence);
        EXPECT_TRUE(WalkPool().sound);
    }
}

TEST_F(Pool, ABlockBetweenTwoFreeBlocksMergesAllThree) {
    void* a = PoolAlloc(40);
    void* b = PoolAlloc(40);
    void* c = PoolAlloc(40);
    void* fence = PoolAlloc(40);
    ASSERT_TRUE(a && b && c && fence);
    PoolFree(a);
    PoolFree(c);
    // Three blocks are free here: a, c and the rest of the region. Freeing b joins a, b and c into
    // one, which leaves two.
    const SIZE_T freeBefore = WalkPool().freeBlocks;
    PoolFree(b);
    const PoolWalk walk = WalkPool();
    EXPECT_TRUE(walk.sound);
    EXPECT_EQ(walk.freeBlocks, freeBefore - 1);
    EXPECT_EQ(PoolAlloc(3 * 48 - 8), a);
}

TEST_F(Pool, ABlockFortyBytesLargerIsSplitOneTwentyFourLargerIsNot) {
    void* twentyFour = PoolAlloc(40);  // block 48 = 24 + 24
    void* fence1 = PoolAlloc(8);
    void* forty = PoolAlloc(56);  // block 64 = 24 + 40
    void* fence2 = PoolAlloc(8);
    ASSERT_TRUE(forty && fence1 && twentyFour && fence2);
    PoolFree(twentyFour);
    // Needs a block of 24. The 24 bytes left over stay attached, so the whole 48 is handed out;
    // this also uses the block up before the larger one is freed, and the next request cannot land
    // in it.
    void* whole = PoolAlloc(16);
    EXPECT_EQ(whole, twentyFour);
    EXPECT_EQ(PoolBlockSizeOf(whole), 48u);
    PoolFree(forty);
    // Here 64 - 24 leaves 40 bytes, enough to become a free block of their own.
    void* split = PoolAlloc(16);
    EXPECT_EQ(split, forty);
    EXPECT_EQ(PoolBlockSizeOf(split), 24u);
    expectSound();
}

TEST_F(Pool, AfterSixtyFourRegionsANewRegionIsRefused) {
    const SIZE_T regionSized = kPoolReservation - 64;  // each takes a reservation of its own
    // The block is 4 MB less 56 and the end words take 8, so a region holds one such block with 48
    // bytes to spare; those later serve the request for 16. The bound of 70 ends the loop even if
    // no request is refused.
    int made = 0;
    while (made < 70 && PoolAlloc(regionSized)) ++made;
    EXPECT_EQ(made, kPoolRegions);
    const PoolWalk walk = WalkPool();
    EXPECT_TRUE(walk.sound);
    EXPECT_LE(walk.regions, kPoolRegions);
    EXPECT_EQ(PoolAlloc(regionSized), nullptr);
    EXPECT_NE(PoolAlloc(16), nullptr) << "a block that fits committed memory is still served";
}

TEST_F(Pool, ReleaseGivesEveryReservationBack) {
    BYTE* p = static_cast<BYTE*>(PoolAlloc(1));
    ASSERT_NE(p, nullptr);
    BYTE* base = static_cast<BYTE*>(query(p).AllocationBase);
    ReleasePool();
    // VirtualQuery reports on the address without reading the memory there, so it can be asked
    // after the release.
    EXPECT_EQ(query(base).State, MEM_FREE);
    EXPECT_EQ(PoolAlloc(1), nullptr) << "no heap between release and init";
    InitPool();
    EXPECT_NE(PoolAlloc(1), nullptr);
}

TEST_F(Pool, BadPointersAreIgnored) {
    BYTE* p = static_cast<BYTE*>(PoolAlloc(32));
    void* fence = PoolAlloc(32);
    ASSERT_TRUE(p && fence);
    PoolFree(p);
    // The state after the one valid free is the reference; the calls below must leave all three
    // counts as they are.
    const PoolWalk once = WalkPool();
    PoolFree(p);  // freed twice
    int local = 0;
    PoolFree(&local);  // not from the heap
    PoolFree(p + 4);   // inside a block
    // Aligned to 8 like a real payload, so alignment alone cannot rule it out.
    PoolFree(p + 8);
    PoolFree(nullptr);
    const PoolWalk after = WalkPool();
    EXPECT_TRUE(after.sound);
    EXPECT_EQ(after.freeBlocks, once.freeBlocks);
    EXPECT_EQ(after.usedBlocks, once.usedBlocks);
    EXPECT_EQ(after.freeBytes, once.freeBytes);
}

// Random allocations and frees; every live block keeps the bytes written
// into it, and every thousandth step the walker finds the heap sound.
TEST_F(Pool, ARandomRunKeepsTheHeapSound) {
    // The fixed seed makes a failing step repeatable.
    std::mt19937 random(37);
    struct Live {
        BYTE* p;
        SIZE_T size;
        BYTE fill;
    };
    std::vector<Live> live;
    auto check = [](const Live& l) {
        for (SIZE_T i = 0; i < l.size; ++i)
            if (l.p[i] != l.fill) return false;
        return true;
    };
    for (int step = 1; step <= 100000; ++step) {
        // Below 2000 live blocks 55 steps in 100 allocate, so the heap tends to grow; at 2000 a
        // free is forced.
        const bool allocate = live.empty() || (live.size() < 2000 && random() % 100 < 55);
        if (allocate) {
            // One allocation in twenty may reach 20000 bytes, the others at most 300, which mixes
            // large holes with small ones.
            const SIZE_T size = random() % 20 == 0 ? 1 + random() % 20000 : 1 + random() % 300;
            BYTE* p = static_cast<BYTE*>(PoolAlloc(size));
            ASSERT_NE(p, nullptr) << step;
            ASSERT_EQ(reinterpret_cast<UINT_PTR>(p) % 8, 0u);
            const BYTE fill = static_cast<BYTE>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else {
            const size_t i = random() % live.size();
            ASSERT_TRUE(check(live[i])) << "block overwritten, step " << step;
            PoolFree(live[i].p);
            // The last entry fills the gap; order is of no matter because the victims are picked
            // at random.
            live[i] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0) {
            const PoolWalk walk = WalkPool();
            ASSERT_TRUE(walk.sound) << step;
            ASSERT_EQ(walk.usedBlocks, live.size()) << step;
        }
    }
    for (const Live& l : live) {
        EXPECT_TRUE(check(l));
        PoolFree(l.p);
    }
    const PoolWalk walk = WalkPool();
    EXPECT_TRUE(walk.sound);
    EXPECT_EQ(walk.usedBlocks, 0u);
    EXPECT_EQ(walk.freeBlocks, static_cast<SIZE_T>(walk.regions)) << "each region one free block again";
}

}  // namespace
}  // namespace uic

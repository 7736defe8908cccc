/*
 * Exercises the private heap through its public calls. Each fixture test gets its own heap,
 * initialised before the test and terminated after it, so no block carries over. The hand-written
 * cases allocate a few blocks in a set order and check sizes, merging and growth against that
 * layout, so reordering the calls changes what they prove. A randomised run compares block
 * contents with a copy kept outside the heap, and the last test uses the module-wide functions
 * instead of the fixture.
 */
#include "finishing/private_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

using finishing::PrivateHeap;

class PrivateHeapTest : public testing::Test {
protected:
    void SetUp() override { heap.init(); }
    void TearDown() override { heap.term(); }

    std::vector<DWORD> freeSizes() {
        std::vector<DWORD> sizes(64);
        DWORD n = heap.freeBlocks(sizes.data(), 64);
        // freeBlocks may count more blocks than the 64 slots it was given, so the count is capped
        // here.
        sizes.resize(n < 64 ? n : 64);
        return sizes;
    }

    PrivateHeap heap;
};

TEST_F(PrivateHeapTest, BlockSizesFollowTheRequest) {
    struct Case {
        SIZE_T request;
        // The expected block is the request plus 8 bytes, rounded up to 16: 8 gives 16, 9 gives 17
        // and so 32, 25 gives 33 and so 48. Here 0 means the request is refused.
        DWORD block;
    } cases[] = {{0, 0}, {1, 16}, {7, 16}, {8, 16}, {9, 32}, {24, 32}, {25, 48}, {0x7fffffff, 0}, {SIZE_T(-1), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PrivateHeap::blockSizeFor(c.request), c.block) << c.request;
        void* p = heap.alloc(c.request);
        if (c.block == 0) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<UINT_PTR>(p) % 8, 0u);
        EXPECT_EQ(PrivateHeap::blockSizeOf(p), c.block);
        std::memset(p, 0x5a, c.request);
    }
}

TEST_F(PrivateHeapTest, AdjacentFreesMergeIntoOneBlock) {
    void* a = heap.alloc(40);
    void* b = heap.alloc(40);
    // guard stays allocated so that a and b, once merged into 48 + 48 = 96 bytes, cannot also join
    // the free rest of the chunk.
    void* guard = heap.alloc(40);
    ASSERT_TRUE(a && b && guard);
    size_t before = freeSizes().size();
    heap.free(a);
    heap.free(b);
    std::vector<DWORD> sizes = freeSizes();
    EXPECT_EQ(sizes.size(), before + 1);
    EXPECT_EQ(sizes.front(), 2 * PrivateHeap::blockSizeFor(40));
    // Freeing the last allocated block gives back one block over the whole chunk.
    heap.free(guard);
    sizes = freeSizes();
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes.front(), PrivateHeap::kCommitUnit - 16);
}

TEST_F(PrivateHeapTest, LargeRequestsReserveWholeUnits) {
    void* big = heap.alloc(9u << 20);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, 9u << 20);
    EXPECT_EQ(heap.regionCount(), 1u);
    // A request that exactly fills a commit unit still fits its chunk.
    void* unit = heap.alloc(PrivateHeap::kCommitUnit);
    ASSERT_NE(unit, nullptr);
    std::memset(unit, 2, PrivateHeap::kCommitUnit);
}

TEST_F(PrivateHeapTest, ResizeInPlaceUsesTheFollowingFreeBlock) {
    void* a = heap.alloc(32);
    void* b = heap.alloc(256);
    // c bounds how far a can grow: its own 48-byte block and the 272 bytes of b make 320, enough
    // for 200 but not for 100000.
    void* c = heap.alloc(32);
    ASSERT_TRUE(a && b && c);
    heap.free(b);
    EXPECT_EQ(heap.resizeInPlace(a, 200), a);
    EXPECT_GE(PrivateHeap::blockSizeOf(a), PrivateHeap::blockSizeFor(200));
    EXPECT_EQ(heap.resizeInPlace(a, 100000), nullptr);  // c is in the way
    EXPECT_EQ(heap.resizeInPlace(a, 8), a);              // shrinking frees the tail
    EXPECT_EQ(PrivateHeap::blockSizeOf(a), 16u);
    // The last block before the commit end grows by committing more.
    EXPECT_EQ(heap.resizeInPlace(c, 200000), c);
    std::memset(c, 3, 200000);
}

TEST_F(PrivateHeapTest, ReallocKeepsContents) {
    EXPECT_EQ(heap.realloc(nullptr, 0), nullptr);
    char* p = static_cast<char*>(heap.realloc(nullptr, 10));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "0123456789", 10);
    void* blocker = heap.alloc(16);
    char* q = static_cast<char*>(heap.realloc(p, 5000));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::memcmp(q, "0123456789", 10), 0);
    // Backwards growth into a freed predecessor.
    void* before = heap.alloc(512);
    char* after = static_cast<char*>(heap.alloc(16));
    // fence keeps the block from growing forwards. The freed 528 bytes in front and its own 32 can
    // hold the 320-byte block that 300 needs, so the data moves down to the address of before.
    void* fence = heap.alloc(16);
    std::memcpy(after, "abcdefgh", 8);
    heap.free(before);
    char* grown = static_cast<char*>(heap.realloc(after, 300));
    EXPECT_EQ(static_cast<void*>(grown), before);
    EXPECT_EQ(std::memcmp(grown, "abcdefgh", 8), 0);
    EXPECT_EQ(heap.realloc(grown, 0), nullptr);
    heap.free(blocker);
    heap.free(fence);
    heap.free(q);
}

TEST_F(PrivateHeapTest, RandomisedAgainstAReference) {
    std::mt19937 random(12345);
    std::map<char*, std::vector<char>> live;
    auto fill = [&](char* p, size_t n) {
        std::vector<char> bytes(n);
        for (auto& b : bytes) b = static_cast<char>(random());
        std::memcpy(p, bytes.data(), n);
        live[p] = std::move(bytes);
    };
    for (int step = 0; step < 20000; ++step) {
        int op = static_cast<int>(random() % 10);
        // No size is 0, so a null from alloc or realloc below is a failure.
        size_t n = (random() % 8 == 0) ? 1 + random() % 70000 : 1 + random() % 300;
        // Of ten draws five allocate, three free and two reallocate. An empty map forces an
        // allocation, because the pick below takes a remainder by live.size().
        if (op < 5 || live.empty()) {
            char* p = static_cast<char*>(heap.alloc(n));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(live.count(p), 0u) << "a live block was handed out twice";
            fill(p, n);
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            char* p = it->first;
            ASSERT_EQ(std::memcmp(p, it->second.data(), it->second.size()), 0) << "contents changed at step " << step;
            if (op < 8) {
                heap.free(p);
                live.erase(it);
            } else {
                // The old bytes are moved out and the entry erased first, since realloc may return
                // another address and fill then records the block under that one.
                std::vector<char> old = std::move(it->second);
                live.erase(it);
                char* q = static_cast<char*>(heap.realloc(p, n));
                ASSERT_NE(q, nullptr);
                ASSERT_EQ(std::memcmp(q, old.data(), old.size() < n ? old.size() : n), 0);
                fill(q, n);
            }
        }
    }
    for (auto& [p, bytes] : live) ASSERT_EQ(std::memcmp(p, bytes.data(), bytes.size()), 0);
}

TEST(PrivateHeapModule, InitAndTermDropEverything) {
    jfHeapInit();
    void* p = jfHeapAlloc(100);
    ASSERT_NE(p, nullptr);
    p = jfHeapRealloc(p, 1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jfHeapResize(p, 900), p);
    jfHeapFree(p);
    jfHeapFree(nullptr);
    jfHeapTerm();
    EXPECT_EQ(jfHeapAlloc(10), nullptr);  // a torn-down heap serves nothing
}

}  // namespace

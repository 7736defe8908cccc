/*
 * Checks the global, local, heap and virtual memory calls through their Win32 entry points,
 * looking at results, contents and the last error. ASSERT guards values that later lines depend
 * on, while EXPECT lets a case go on and reach its cleanup. Blocks are filled with known bytes
 * before a resize or a second commit, so that kept, zeroed and overwritten memory can be told
 * apart. Where handles matter, dx::handleCount() is compared before and after to show that none is
 * left over.
 */
#include "win/memory.h"

#include "dx/handles.h"
#include "win/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

bool allZero(const void* p, SIZE_T n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    for (SIZE_T i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// For a fixed block the handle is the address itself, so locking changes nothing and unlocking
// succeeds without a matching count.
TEST(GlobalMemory, FixedAnswersItsOwnPointer) {
    HGLOBAL h = GlobalAlloc(GPTR, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(allZero(h, 100));
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// A moveable block has a handle separate from its memory. The case follows that handle through two
// locks, their release, the free, and use after the free.
TEST(GlobalMemory, MoveableAnswersAHandleAndCountsLocks) {
    DWORD before = dx::handleCount();
    HGLOBAL h = GlobalAlloc(GHND, 64);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dx::handleCount(), before + 1);
    // The value stays below 2^31, so it survives being stored in 32 bits, signed or unsigned.
    EXPECT_LT(reinterpret_cast<UINT_PTR>(h), 0x80000000u);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);
    EXPECT_TRUE(allZero(p, 64));
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalLock(h), p);
    // Two GlobalLock calls are outstanding here, and both gave the same address.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));
    // A marker value, so that the NO_ERROR seen below must have been written by GlobalUnlock.
    // FALSE alone is ambiguous: the count going from 1 to 0 answers FALSE with NO_ERROR, and one
    // unlock too many answers FALSE with ERROR_NOT_LOCKED.
    SetLastError(12345);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(dx::handleCount(), before);
    // The freed handle is now only a number that must be refused. GlobalFree reports failure by
    // answering its argument, and success by answering null.
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalFree(h), h);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroesGrowth) {
    // Both kinds must keep the 16 old bytes and zero the remaining 99984. Only the moveable kind
    // promises the same handle, so everything after the resize goes through h2.
    for (UINT kind : {GMEM_FIXED, GMEM_MOVEABLE}) {
        HGLOBAL h = GlobalAlloc(kind, 16);
        ASSERT_NE(h, nullptr);
        std::memset(GlobalLock(h), 0xab, 16);
        GlobalUnlock(h);
        HGLOBAL h2 = GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT);
        ASSERT_NE(h2, nullptr) << kind;
        if (kind == GMEM_MOVEABLE) {
            EXPECT_EQ(h2, h);
        }
        EXPECT_EQ(GlobalSize(h2), 100000u);
        BYTE* p = static_cast<BYTE*>(GlobalLock(h2));
        for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0xab);
        EXPECT_TRUE(allZero(p + 16, 100000 - 16));
        GlobalUnlock(h2);
        EXPECT_EQ(GlobalFree(h2), nullptr);
    }
}

// Flags of 0 forbid moving the block. Shrinking to 8 bytes still works, but growing to 1 MiB must
// fail and leave the size at 8.
TEST(GlobalMemory, FixedBlockMovesOnlyWhenAllowed) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalReAlloc(h, 8, 0), h);  // shrinking stays in place
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
    EXPECT_EQ(GlobalSize(h), 8u);  // a failed resize leaves the block as it was
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// A moveable block of zero bytes is a live handle without memory: it cannot be locked, yet a later
// resize gives it storage under the same handle.
TEST(GlobalMemory, ZeroBytesMoveableIsDiscarded) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDED, 0u);
    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    EXPECT_NE(GlobalLock(h), nullptr);
    GlobalUnlock(h);
    // Resizing to zero discards the contents again but keeps the handle, which still has to be
    // freed.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ModifyMakesAFixedBlockMoveable) {
    HGLOBAL p = GlobalAlloc(GMEM_FIXED, 8);
    std::memcpy(p, "abcdefg", 8);
    // With GMEM_MODIFY the size of 0 is not a resize: the attributes change and the seven letters
    // with their terminator stay.
    HGLOBAL h = GlobalReAlloc(p, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, p);
    // The storage did not move; it only gained a handle. From here h owns it, so h is what gets
    // freed, not p.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_STREQ(static_cast<char*>(p), "abcdefg");
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, UnknownPointersAreInvalidHandles) {
    // A stack address stands for a pointer that no allocation call ever handed out.
    int local = 0;
    EXPECT_EQ(GlobalSize(&local), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(&local), nullptr);
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    EXPECT_EQ(GlobalFree(&local), &local);
    // Freeing null counts as success, although the answer equals the argument as it does in a
    // failure.
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(LocalMemory, SharesTheGlobalRules) {
    HLOCAL h = LocalAlloc(LHND, 32);
    ASSERT_NE(h, nullptr);
    char* p = static_cast<char*>(LocalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, 32));
    std::strcpy(p, "local");
    LocalUnlock(h);
    // No zeroing is requested, so only the copied string is checked and nothing is assumed about
    // the added bytes.
    h = LocalReAlloc(h, 4096, LMEM_MOVEABLE);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<char*>(LocalLock(h)), "local");
    EXPECT_EQ(LocalSize(h), 4096u);
    LocalUnlock(h);
    EXPECT_EQ(LocalFree(h), nullptr);

    HLOCAL f = LocalAlloc(LPTR, 10);
    EXPECT_TRUE(allZero(f, 10));
    EXPECT_EQ(LocalHandle(f), f);
    EXPECT_EQ(LocalFree(f), nullptr);
}

TEST(Heap, AllocZeroReallocFree) {
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    BYTE* p = static_cast<BYTE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 50));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, 50));
    // Sevens differ from zero, so the checks after the resize can separate the 50 kept bytes from
    // the 4950 zeroed ones.
    std::memset(p, 7, 50);
    EXPECT_EQ(HeapSize(heap, 0, p), 50u);
    p = static_cast<BYTE*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 5000));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(p[i], 7);
    EXPECT_TRUE(allZero(p + 50, 4950));
    // The block may not move, so growth to 4 MiB is refused, and the old pointer and size stay
    // valid.
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 1 << 22), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, p), 5000u);
    EXPECT_TRUE(HeapFree(heap, 0, p));
    // The heap must recognise that p is no longer one of its blocks. HeapSize then reports failure
    // as -1, since 0 could be a real size.
    EXPECT_FALSE(HeapFree(heap, 0, p));
    EXPECT_EQ(HeapSize(heap, 0, p), static_cast<SIZE_T>(-1));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    HeapAlloc(heap, HEAP_NO_SERIALIZE, 10);  // freed with its heap
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_FALSE(HeapDestroy(heap));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A block belongs to the heap that made it. The refused free must leave it intact, as the second
// one has to succeed.
TEST(Heap, BlockOfAnotherHeapIsRefused) {
    HANDLE a = HeapCreate(0, 0, 0), b = HeapCreate(0, 0, 0);
    void* p = HeapAlloc(a, 0, 8);
    EXPECT_FALSE(HeapFree(b, 0, p));
    EXPECT_TRUE(HeapFree(a, 0, p));
    HeapDestroy(a);
    HeapDestroy(b);
}

// The limit counts requested bytes: 600 + 600 exceeds 1000 and fails, while 600 + 400 fits
// exactly. The failed request must not use up any of the limit.
TEST(Heap, MaximumSizeBoundsTheHeap) {
    HANDLE heap = HeapCreate(0, 0, 1000);
    void* p = HeapAlloc(heap, 0, 600);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
    EXPECT_NE(HeapAlloc(heap, 0, 400), nullptr);
    EXPECT_TRUE(HeapDestroy(heap));
}

TEST(Heap, ProcessHeapIsPermanent) {
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(GetProcessHeap(), heap);
    void* p = HeapAlloc(heap, 0, 10);
    EXPECT_TRUE(HeapFree(heap, 0, p));
    // The process heap is shared by the whole process, so destroying it is refused.
    EXPECT_FALSE(HeapDestroy(heap));
}

TEST(SystemInfo, AnswersPageAndGranularity) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwPageSize, 4096u);
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
}

TEST(VirtualMemory, ReserveCommitDecommitRelease) {
    constexpr SIZE_T kSize = 1 << 20;
    BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(base) % 65536, 0u);

    MEMORY_BASIC_INFORMATION info;
    // An address inside the region is enough; the answer describes the region from its start.
    ASSERT_EQ(VirtualQuery(base + 100, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, base);
    EXPECT_EQ(info.AllocationBase, base);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_RESERVE));
    EXPECT_EQ(info.RegionSize, kSize);

    // Committing part of the reservation rounds to pages and zeroes them.
    BYTE* page = static_cast<BYTE*>(VirtualAlloc(base + 8192 + 10, 100, MEM_COMMIT, PAGE_READWRITE));
    // The start 8202 rounds down to 8192 and the end 8302 rounds up to 12288, so exactly one page
    // is committed.
    ASSERT_EQ(page, base + 8192);
    EXPECT_TRUE(allZero(page, 4096));
    std::memset(page, 0x5a, 4096);
    ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_RESERVE));
    // The commit split the reservation: the two pages in front now form a region of their own.
    EXPECT_EQ(info.RegionSize, 8192u);
    // The last byte of the page still belongs to it, and the region ends there because the next
    // page is only reserved.
    ASSERT_EQ(VirtualQuery(page + 4095, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, page);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_EQ(info.RegionSize, 4096u);

    // Committing again keeps the contents.
    ASSERT_EQ(VirtualAlloc(page, 4096, MEM_COMMIT, PAGE_READWRITE), page);
    EXPECT_EQ(page[4095], 0x5a);

    // Decommitted pages come back as zeros.
    EXPECT_TRUE(VirtualFree(page, 4096, MEM_DECOMMIT));
    ASSERT_EQ(VirtualQuery(page, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_RESERVE));
    ASSERT_EQ(VirtualAlloc(page, 4096, MEM_COMMIT, PAGE_READWRITE), page);
    EXPECT_TRUE(allZero(page, 4096));

    EXPECT_FALSE(VirtualFree(page, 0, MEM_RELEASE));  // not the base
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(VirtualFree(base, kSize, MEM_RELEASE));  // release takes size zero
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    // The address may be free or used by something else by now, so the only claim is that the old
    // allocation is gone.
    ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
    EXPECT_NE(info.AllocationBase, base);
}

TEST(VirtualMemory, CommitOutsideAReservationFails) {
    BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(base, nullptr);
    // The range ends at 61440 + 8192 = 69632, one page beyond the 65536 reserved, so the whole
    // request is refused.
    EXPECT_EQ(VirtualAlloc(base + 61440, 8192, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(VirtualAlloc(base, 4096, MEM_RESERVE, PAGE_READWRITE), nullptr);  // already reserved
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(VirtualMemory, ReserveAndCommitAtOnce) {
    // With no address given, MEM_COMMIT alone must also reserve, so both flag values behave alike.
    for (DWORD type : {MEM_COMMIT, MEM_COMMIT | MEM_RESERVE}) {
        BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, 10000, type, PAGE_READWRITE));
        ASSERT_NE(p, nullptr);
        // 10000 bytes round up to three pages, 12288 bytes, which makes byte 12287 the last usable
        // one.
        EXPECT_TRUE(allZero(p, 12288));
        p[12287] = 1;
        // A size of 0 at the base decommits the whole allocation, yet the reservation survives and
        // can be committed again.
        EXPECT_TRUE(VirtualFree(p, 0, MEM_DECOMMIT));
        ASSERT_EQ(VirtualAlloc(p, 12288, MEM_COMMIT, PAGE_READWRITE), p);
        EXPECT_EQ(p[12287], 0);
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    }
}

TEST(VirtualMemory, ProtectAnswersTheOldProtection) {
    BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    DWORD old = 0;
    EXPECT_TRUE(VirtualProtect(p, 4096, PAGE_READONLY, &old));
    EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));
    MEMORY_BASIC_INFORMATION info;
    VirtualQuery(p, &info, sizeof info);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READONLY));
    // Changing one page of two splits the region, so the query stops at the page boundary.
    EXPECT_EQ(info.RegionSize, 4096u);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemory, BadArgumentsFail) {
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, 0x12345), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, 0, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    int local = 0;
    EXPECT_FALSE(VirtualFree(&local, 0, MEM_RELEASE));
    MEMORY_BASIC_INFORMATION info;
    // Memory that VirtualAlloc did not provide, here the stack, cannot be released but can still
    // be described.
    ASSERT_EQ(VirtualQuery(&local, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READWRITE));
}

TEST(BlockHelpers, CopyMoveFillZero) {
    char buffer[16] = "abcdefgh";
    // The ranges overlap, with the target two bytes further on. The source must be read as it was,
    // giving "ab" followed by "abcdef".
    MoveMemory(buffer + 2, buffer, 6);
    EXPECT_STREQ(buffer, "ababcdef");
    // The length comes before the value, the reverse of memset.
    FillMemory(buffer, 3, 'x');
    EXPECT_EQ(std::memcmp(buffer, "xxxb", 4), 0);
    char copy[16];
    CopyMemory(copy, buffer, sizeof buffer);
    EXPECT_STREQ(copy, buffer);
    ZeroMemory(copy, sizeof copy);
    EXPECT_TRUE(allZero(copy, sizeof copy));
    CopyMemory(nullptr, nullptr, 0);
}

TEST(MemoryThreads, ConcurrentCallsKeepEveryBlockIntact) {
    HANDLE heap = HeapCreate(0, 0, 0);
    // Taken after HeapCreate, so the heap itself cannot disturb the comparison at the end.
    DWORD handlesBefore = dx::handleCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([heap, t] {
            for (int i = 0; i < 500; ++i) {
                // Each thread has its own range of marks, 0 to 49 for the first and 150 to 199 for
                // the last, so a byte written by another thread shows up.
                BYTE mark = static_cast<BYTE>(t * 50 + i % 50);
                HGLOBAL g = GlobalAlloc(GHND, 64);
                BYTE* p = static_cast<BYTE*>(GlobalLock(g));
                std::memset(p, mark, 64);
                GlobalUnlock(g);
                g = GlobalReAlloc(g, 256, GMEM_MOVEABLE);
                BYTE* h = static_cast<BYTE*>(HeapAlloc(heap, 0, 32));
                std::memset(h, mark, 32);
                // The resize may have moved the memory, so the earlier pointer is stale and the
                // block is locked again.
                p = static_cast<BYTE*>(GlobalLock(g));
                bool intact = p[0] == mark && p[63] == mark && h[0] == mark && h[31] == mark;
                GlobalUnlock(g);
                GlobalFree(g);
                HeapFree(heap, 0, h);
                if (!intact) ADD_FAILURE() << "block overwritten";
            }
        });
    }
    // Joining first matters: a running thread could still hold a handle and upset the count.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(dx::handleCount(), handlesBefore);
    EXPECT_TRUE(HeapDestroy(heap));
}

}  // namespace

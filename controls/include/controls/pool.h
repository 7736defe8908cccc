// The core's private heap: address space reserved from the system in 4 MB
// reservations, committed 64 KB at a time, cut into blocks with boundary
// tags under one re-entrant lock. Every small allocation of the core comes
// from here. Payloads are 8-byte aligned and block sizes multiples of 8, so
// a block can hold pointers; a free block keeps its two ring links (pointers)
// at the start of its payload, so the smallest block is 24 bytes.
#pragma once

#include <win/types.h>

namespace uic {

inline constexpr SIZE_T kPoolReservation = 0x400000;  // 4 MB
inline constexpr SIZE_T kPoolCommit = 0x10000;        // 64 KB
inline constexpr int kPoolRegions = 64;
inline constexpr DWORD kPoolSmallestBlock = 24;      // header, two links, footer
inline constexpr DWORD kPoolSplitSlack = 32;         // a block this much larger is split

// Process attach and detach: the empty heap and its lock; every region
// released and the lock deleted.
void InitPool() noexcept;
void ReleasePool() noexcept;

// At least `size` bytes, 8-byte aligned, contents not cleared; null for size
// 0, a size past the block limit, or when no memory can be had.
void* PoolAlloc(SIZE_T size) noexcept;
// Returns a block. Null, a pointer outside the heap's committed memory and a
// block not in use (freed twice) are ignored.
void PoolFree(void* pointer) noexcept;

// The block size PoolAlloc(size) uses; 0 where it answers null.
DWORD PoolBlockSizeFor(SIZE_T size) noexcept;
// The size of the block an allocation lies in (0 for a pointer not in use).
DWORD PoolBlockSizeOf(const void* pointer) noexcept;

// What a walk over every block of every region found. `sound` is false when
// a tag pair disagrees, a size is not a multiple of 8 or below the smallest
// block, two free blocks touch, a region's end words are wrong, or the free
// ring does not hold exactly the free blocks.
struct PoolWalk {
    bool sound = true;
    int regions = 0;
    SIZE_T committed = 0;
    SIZE_T usedBlocks = 0, usedBytes = 0;
    SIZE_T freeBlocks = 0, freeBytes = 0;
    SIZE_T largestFree = 0;
};
PoolWalk WalkPool() noexcept;

}  // namespace uic

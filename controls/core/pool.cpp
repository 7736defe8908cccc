// The private heap. Blocks carry their size in a header and a footer word
// (bit 0 set while in use); a region starts with a word of value 1 (the
// footer of an in-use block before the first) and ends with one (the header
// of an in-use block after the last), so merging never leaves a region.
// Block starts lie 4 bytes past an 8-byte boundary, so every payload is
// 8-byte aligned. Free blocks form a ring through a sentinel of size 0,
// searched from a rover.
#include "controls/pool.h"

#include "section_guard.h"

#include <win/memory.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UIC_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UIC_POOL_ASAN 1
#endif
#if defined(UIC_POOL_ASAN)
#include <sanitizer/asan_interface.h>
// The heap's own words (tags and ring links) lie in memory kept poisoned
// while free: only these accessors touch them.
#define UIC_HEAP_WORDS __attribute__((no_sanitize_address))
#else
#define UIC_HEAP_WORDS
#endif

namespace uic {
namespace {

constexpr DWORD kInUse = 1;
constexpr DWORD kEndWord = 1;
constexpr SIZE_T kPage = 4096;
constexpr SIZE_T kRegionEnds = 8;               // the start and the end word
constexpr SIZE_T kLargestRequest = 0x7fff0000;  // block sizes stay in 31 bits

typedef DWORD __attribute__((may_alias)) Word;
typedef BYTE* __attribute__((may_alias)) Link;

UIC_HEAP_WORDS DWORD word(const BYTE* at) { return *reinterpret_cast<const Word*>(at); }
UIC_HEAP_WORDS void setWord(BYTE* at, DWORD v) { *reinterpret_cast<Word*>(at) = v; }
UIC_HEAP_WORDS BYTE* link(const BYTE* at) { return *reinterpret_cast<Link const*>(at); }
UIC_HEAP_WORDS void setLink(BYTE* at, BYTE* v) { *reinterpret_cast<Link*>(at) = v; }

// A block is named by its start, where the header lies.
DWORD sizeOf(const BYTE* block) { return word(block) & ~kInUse; }
bool inUse(const BYTE* block) { return (word(block) & kInUse) != 0; }
void setTags(BYTE* block, DWORD size, bool used) {
    const DWORD tag = size | (used ? kInUse : 0);
    setWord(block, tag);
    setWord(block + size - 4, tag);
}
BYTE* previousOf(const BYTE* block) { return link(block + 4); }
BYTE* nextOf(const BYTE* block) { return link(block + 12); }
void setPrevious(BYTE* block, BYTE* v) { setLink(block + 4, v); }
void setNext(BYTE* block, BYTE* v) { setLink(block + 12, v); }

void poisonPayload(BYTE* block, DWORD size) {
#if defined(UIC_POOL_ASAN)
    ASAN_POISON_MEMORY_REGION(block + 4, size - 8);
#else
    (void)block, (void)size;
#endif
}
void unpoison(BYTE* at, SIZE_T bytes) {
#if defined(UIC_POOL_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at, (void)bytes;
#endif
}

SIZE_T roundUp(SIZE_T v, SIZE_T unit) { return (v + unit - 1) / unit * unit; }

struct Region {
    BYTE* base;
    SIZE_T committed;
};

struct Heap {
    CRITICAL_SECTION lock;
    bool ready = false;
    Region regions[kPoolRegions];
    int regionCount = 0;
    // Every reservation, also one that extends a region it begins behind.
    BYTE* reservations[kPoolRegions];
    int reservationCount = 0;
    BYTE* commitPointer = nullptr;
    BYTE* reservationEnd = nullptr;
    alignas(8) BYTE sentinelWords[24] = {};  // a size-0 header at +4, links at +8 and +16
    BYTE* rover = nullptr;

    BYTE* sentinel() { return sentinelWords + 4; }
};

Heap heap;

// Holds the heap's lock for a scope.
struct Guard : SectionGuard {
    Guard() : SectionGuard(heap.lock) {}
};

void emptyRing() {
    BYTE* s = heap.sentinel();
    setPrevious(s, s);
    setNext(s, s);
    heap.rover = s;
}

void unlink(BYTE* block) {
    BYTE* before = previousOf(block);
    BYTE* after = nextOf(block);
    setNext(before, after);
    setPrevious(after, before);
    if (heap.rover == block) heap.rover = after;
}

void insertAfterSentinel(BYTE* block) {
    BYTE* s = heap.sentinel();
    BYTE* after = nextOf(s);
    setPrevious(block, s);
    setNext(block, after);
    setPrevious(after, block);
    setNext(s, block);
}

// `replacement` takes `block`'s place in the ring.
void replaceInRing(BYTE* block, BYTE* replacement) {
    BYTE* before = previousOf(block);
    BYTE* after = nextOf(block);
    setPrevious(replacement, before);
    setNext(replacement, after);
    setNext(before, replacement);
    setPrevious(after, replacement);
}

// One walk round the ring from the rover: the first block that fits with
// less than the split slack to spare, else the smallest larger one.
BYTE* findBlock(DWORD size) {
    BYTE* best = nullptr;
    DWORD bestSize = 0;
    BYTE* block = heap.rover;
    do {
        const DWORD s = sizeOf(block);
        if (s >= size) {
            if (s < size + kPoolSplitSlack) return block;
            if (!best || s < bestSize) best = block, bestSize = s;
        }
        block = nextOf(block);
    } while (block != heap.rover);
    return best;
}

// Hands out `size` bytes of a free block: the front part, the rest staying
// free in its place, or the whole block.
BYTE* take(BYTE* block, DWORD size) {
    const DWORD available = sizeOf(block);
    if (available >= size + kPoolSplitSlack) {
        BYTE* rest = block + size;
        setTags(rest, available - size, false);
        replaceInRing(block, rest);
        heap.rover = rest;
    } else {
        unlink(block);
        size = available;
    }
    setTags(block, size, true);
    unpoison(block + 4, size - 8);
    return block + 4;
}

const Region* regionHolding(const BYTE* payload) {
    for (int i = 0; i < heap.regionCount; ++i) {
        const Region& r = heap.regions[i];
        if (payload >= r.base + 8 && payload + (kPoolSmallestBlock - 4) <= r.base + r.committed) return &r;
    }
    return nullptr;
}

bool commitPages(BYTE* at, SIZE_T bytes) {
    for (SIZE_T done = 0; done < bytes; done += kPage) {
        if (!VirtualAlloc(at + done, kPage, MEM_COMMIT, PAGE_READWRITE)) {
            for (SIZE_T back = 0; back < done; back += kPage) VirtualFree(at + back, kPage, MEM_DECOMMIT);
            return false;
        }
    }
    return true;
}

void decommitPages(BYTE* at, SIZE_T bytes) {
    unpoison(at, bytes);
    for (SIZE_T done = 0; done < bytes; done += kPage) VirtualFree(at + done, kPage, MEM_DECOMMIT);
}

// Committed memory at `at` becomes one free block: it extends the region
// that ends there (its header over that region's end word), or starts a
// region of its own (start word, block, end word).
bool addFreeMemory(BYTE* at, SIZE_T length) {
    if (length < kRegionEnds + kPoolSmallestBlock) return false;
    length &= ~SIZE_T{7};
    BYTE* block = nullptr;
    SIZE_T size = 0;
    for (int i = 0; i < heap.regionCount && !block; ++i) {
        Region& r = heap.regions[i];
        if (r.base + r.committed != at) continue;
        r.committed += length;
        block = at - 4;
        size = length;
    }
    if (!block) {
        if (heap.regionCount == kPoolRegions) return false;
        heap.regions[heap.regionCount++] = {at, length};
        setWord(at, kEndWord);
        block = at + 4;
        size = length - kRegionEnds;
    }
    setTags(block, static_cast<DWORD>(size), true);
    setWord(block + size, kEndWord);
    PoolFree(block + 4);
    return true;
}

// Makes room for a block of `size` bytes (with the end words a new region
// needs): first the rest of the current reservation, then a new one.
bool grow(DWORD size) {
    const SIZE_T wanted = roundUp(size + kRegionEnds, kPoolCommit);
    SIZE_T committed = 0;
    if (heap.commitPointer < heap.reservationEnd) {
        const SIZE_T space = static_cast<SIZE_T>(heap.reservationEnd - heap.commitPointer);
        committed = space < wanted ? space : wanted;
        if (!commitPages(heap.commitPointer, committed)) return false;
        if (!addFreeMemory(heap.commitPointer, committed)) {
            decommitPages(heap.commitPointer, committed);
            return false;
        }
        heap.commitPointer += committed;
        if (committed == wanted) return true;
    }
    if (heap.reservationCount == kPoolRegions) return false;
    const SIZE_T reserved = roundUp(wanted, kPoolReservation);
    BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS));
    if (!base) return false;
    const SIZE_T length = base == heap.reservationEnd ? wanted - committed : wanted;
    if (!commitPages(base, length)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return false;
    }
    if (!addFreeMemory(base, length)) {
        decommitPages(base, length);
        VirtualFree(base, 0, MEM_RELEASE);
        return false;
    }
    heap.reservations[heap.reservationCount++] = base;
    heap.commitPointer = base + length;
    heap.reservationEnd = base + reserved;
    return true;
}

}  // namespace

DWORD PoolBlockSizeFor(SIZE_T size) noexcept {
    if (size == 0 || size > kLargestRequest) return 0;
    const SIZE_T payload = size < 16 ? 16 : roundUp(size, 8);
    return static_cast<DWORD>(payload + 8);
}

void InitPool() noexcept {
    if (heap.ready) return;
    InitializeCriticalSection(&heap.lock);
    heap.regionCount = 0;
    heap.reservationCount = 0;
    heap.commitPointer = heap.reservationEnd = nullptr;
    emptyRing();
    heap.ready = true;
}

void ReleasePool() noexcept {
    if (!heap.ready) return;
    {
        Guard guard;
        for (int i = heap.regionCount - 1; i >= 0; --i) decommitPages(heap.regions[i].base, heap.regions[i].committed);
        for (int i = heap.reservationCount - 1; i >= 0; --i) VirtualFree(heap.reservations[i], 0, MEM_RELEASE);
        heap.regionCount = 0;
        heap.reservationCount = 0;
        heap.commitPointer = heap.reservationEnd = nullptr;
        emptyRing();
    }
    DeleteCriticalSection(&heap.lock);
    heap.ready = false;
}

void* PoolAlloc(SIZE_T size) noexcept {
    const DWORD blockSize = PoolBlockSizeFor(size);
    if (blockSize == 0 || !heap.ready) return nullptr;
    Guard guard;
    BYTE* block = findBlock(blockSize);
    if (!block) {
        if (!grow(blockSize)) return nullptr;
        block = findBlock(blockSize);
        if (!block) return nullptr;
    }
    return take(block, blockSize);
}

void PoolFree(void* pointer) noexcept {
    if (!pointer || !heap.ready) return;
    BYTE* payload = static_cast<BYTE*>(pointer);
    Guard guard;
    const Region* region = (reinterpret_cast<UINT_PTR>(payload) & 7) == 0 ? regionHolding(payload) : nullptr;
    if (!region) return;
    BYTE* block = payload - 4;
    const DWORD tag = word(block);
    DWORD size = tag & ~kInUse;
    if (!(tag & kInUse) || size % 8 != 0 || size < kPoolSmallestBlock ||
        size > static_cast<SIZE_T>(region->base + region->committed - 4 - block) || word(block + size - 4) != tag)
        return;
    BYTE* following = block + size;
    bool joinedPrevious = false;
    const DWORD previousFooter = word(block - 4);
    if (!(previousFooter & kInUse)) {
        block -= previousFooter;
        size += previousFooter;
        joinedPrevious = true;
    }
    if (!inUse(following)) {
        unlink(following);
        size += sizeOf(following);
    }
    setTags(block, size, false);
    if (!joinedPrevious) insertAfterSentinel(block);
    poisonPayload(block, size);
}

DWORD PoolBlockSizeOf(const void* pointer) noexcept {
    if (!pointer || !heap.ready) return 0;
    const BYTE* payload = static_cast<const BYTE*>(pointer);
    Guard guard;
    if ((reinterpret_cast<UINT_PTR>(payload) & 7) != 0 || !regionHolding(payload)) return 0;
    return inUse(payload - 4) ? sizeOf(payload - 4) : 0;
}

PoolWalk WalkPool() noexcept {
    PoolWalk walk;
    if (!heap.ready) return walk;
    Guard guard;
    walk.regions = heap.regionCount;
    for (int i = 0; i < heap.regionCount; ++i) {
        const Region& r = heap.regions[i];
        walk.committed += r.committed;
        BYTE* end = r.base + r.committed - 4;
        if (word(r.base) != kEndWord || word(end) != kEndWord) walk.sound = false;
        bool previousFree = false;
        BYTE* block = r.base + 4;
        while (walk.sound && block < end) {
            const DWORD tag = word(block);
            const DWORD size = tag & ~kInUse;
            if (size % 8 != 0 || size < kPoolSmallestBlock || size > static_cast<SIZE_T>(end - block) ||
                word(block + size - 4) != tag) {
                walk.sound = false;
                break;
            }
            const bool used = (tag & kInUse) != 0;
            if (!used && previousFree) walk.sound = false;
            previousFree = !used;
            if (used) {
                ++walk.usedBlocks;
                walk.usedBytes += size;
            } else {
                ++walk.freeBlocks;
                walk.freeBytes += size;
                if (size > walk.largestFree) walk.largestFree = size;
            }
            block += size;
        }
        if (block != end) walk.sound = false;
    }
    // The ring holds exactly the free blocks, linked both ways.
    SIZE_T ringLength = 0;
    BYTE* s = heap.sentinel();
    bool roverSeen = heap.rover == s;
    for (BYTE* b = nextOf(s); walk.sound && b != s; b = nextOf(b)) {
        if (++ringLength > walk.freeBlocks || inUse(b) || previousOf(nextOf(b)) != b) walk.sound = false;
        if (b == heap.rover) roverSeen = true;
    }
    if (ringLength != walk.freeBlocks || !roverSeen) walk.sound = false;
    return walk;
}

}  // namespace uic

/*
 * Serves requests from one circular free list of tagged blocks, guarded by one critical section.
 * alloc searches the list and, when nothing fits, has grow commit more pages; addChunk dresses the
 * new memory as a used block and passes it to freeLocked, so fresh and returned memory join the
 * list by the same path. realloc tries resizeInPlace, then the free block in front, then a move. A
 * block pointer here is the address of the size word, 4 bytes before the user pointer. init must
 * run before anything can be allocated, and term ends all blocks at once.
 */
#include "finishing/private_heap.h"

#include <win/memory.h>

#include <cstring>

namespace finishing {
namespace {

constexpr DWORD kAllocated = 1;
constexpr DWORD kMarker = 1;
// Sizes are multiples of 16, so the smallest rest split off is 32 bytes; a rest of 16 goes to the
// caller with the block.
constexpr DWORD kMinSplitRemainder = 31;  // a taken block splits when more than this is left
constexpr DWORD kMinShrinkTail = 15;      // a resize keeps a tail block above this
constexpr SIZE_T kRegionOverhead = 16;    // start marker, end marker and the unused tail

DWORD readWord(const BYTE* at) {
    DWORD v;
    std::memcpy(&v, at, 4);
    return v;
}
void writeWord(BYTE* at, DWORD v) { std::memcpy(at, &v, 4); }

DWORD sizeOf(const BYTE* block) { return readWord(block) & ~kAllocated; }
bool isFree(const BYTE* block) { return (readWord(block) & kAllocated) == 0; }
// Both ends carry the word so that the block behind can find this one's start from its tail. The
// size must be a multiple of 16, which leaves bit 0 for the flag.
void setTags(BYTE* block, DWORD size, bool allocated) {
    DWORD word = size | (allocated ? kAllocated : 0);
    writeWord(block, word);
    writeWord(block + size - 4, word);
}

SIZE_T roundUp(SIZE_T v, SIZE_T unit) { return (v + unit - 1) / unit * unit; }

class Guard {
public:
    explicit Guard(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Guard() { LeaveCriticalSection(&cs_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

}  // namespace

DWORD PrivateHeap::blockSizeFor(SIZE_T bytes) {
    // Adds the 8 tag bytes and rounds up to 16: 100 bytes take (100 + 23) & ~15 = 112. The upper
    // limit keeps the sum within 31 bits.
    if (bytes == 0 || bytes > 0x7fffffffu - 23) return 0;
    if (bytes < 8) return 16;
    return static_cast<DWORD>((bytes + 23) & ~SIZE_T{15});
}

DWORD PrivateHeap::blockSizeOf(const void* pointer) { return sizeOf(static_cast<const BYTE*>(pointer) - 4); }

// Links.

BYTE* PrivateHeap::blockAt(Link link) const { return base_ + static_cast<LONGLONG>(link) * 16; }

// Blocks lie at whole multiples of 16 bytes from the base, so the division is exact: a block 64
// KiB above it gets link 4096. The lower bound also shuts out the sentinel's own value, which no
// block may have.
bool PrivateHeap::linkFor(const BYTE* block, Link& link) const {
    LONGLONG units = (block - base_) / 16;
    if (units <= static_cast<LONGLONG>(kSentinel) || units > 0x7fffffffLL) return false;
    link = static_cast<Link>(units);
    return true;
}

// The sentinel has no block behind it, so its links live in members. Going through these
// accessors, the list code needs no special case for an empty list or for either end.
PrivateHeap::Link PrivateHeap::next(Link link) const {
    return link == kSentinel ? sentinelNext_ : static_cast<Link>(readWord(blockAt(link) + 4));
}
PrivateHeap::Link PrivateHeap::prev(Link link) const {
    return link == kSentinel ? sentinelPrev_ : static_cast<Link>(readWord(blockAt(link) + 8));
}
void PrivateHeap::setNext(Link link, Link value) {
    if (link == kSentinel) sentinelNext_ = value;
    else writeWord(blockAt(link) + 4, static_cast<DWORD>(value));
}
void PrivateHeap::setPrev(Link link, Link value) {
    if (link == kSentinel) sentinelPrev_ = value;
    else writeWord(blockAt(link) + 8, static_cast<DWORD>(value));
}

void PrivateHeap::linkAfterSentinel(Link link) {
    Link first = sentinelNext_;
    setNext(link, first);
    setPrev(link, kSentinel);
    setPrev(first, link);
    sentinelNext_ = link;
}

void PrivateHeap::unlink(Link link) {
    Link n = next(link), p = prev(link);
    setNext(p, n);
    setPrev(n, p);
    // A rover left on a block outside the list would keep the search in takeFromFreeList from ever
    // coming back to its start.
    if (rover_ == link) rover_ = n;
}

void PrivateHeap::replaceInList(Link old, Link replacement) {
    Link n = next(old), p = prev(old);
    setNext(replacement, n);
    setPrev(replacement, p);
    setNext(p, replacement);
    setPrev(n, replacement);
    if (rover_ == old) rover_ = replacement;
}

// Life cycle.

void PrivateHeap::init() {
    InitializeCriticalSection(&lock_);
    initialised_ = true;
    regionCount_ = reservationCount_ = 0;
    commitEnd_ = reserveEnd_ = base_ = nullptr;
    sentinelNext_ = sentinelPrev_ = rover_ = kSentinel;
}

void PrivateHeap::term() {
    if (!initialised_) return;
    {
        Guard guard(lock_);
        // A region's start is the start of a reservation; reservations that merely continued a
        // region are listed in reservations_. Their pages belong to the regions, so every region
        // is decommitted before that second list is released.
        for (DWORD i = regionCount_; i-- > 0;) {
            decommitPages(regions_[i].start, regions_[i].committed);
            VirtualFree(regions_[i].start, 0, MEM_RELEASE);
        }
        for (DWORD i = 0; i < reservationCount_; ++i) VirtualFree(reservations_[i].start, 0, MEM_RELEASE);
        regionCount_ = reservationCount_ = 0;
        commitEnd_ = reserveEnd_ = base_ = nullptr;
        sentinelNext_ = sentinelPrev_ = rover_ = kSentinel;
    }
    // The guard's scope has closed by now: the lock must be left before it is deleted.
    DeleteCriticalSection(&lock_);
    initialised_ = false;
}

// Allocation.

void* PrivateHeap::alloc(SIZE_T bytes) {
    DWORD need = blockSizeFor(bytes);
    if (need == 0 || !initialised_) return nullptr;
    Guard guard(lock_);
    return allocLocked(need);
}

void* PrivateHeap::allocLocked(DWORD need) {
    BYTE* block = nullptr;
    if (!takeFromFreeList(need, block)) {
        // The overhead is added because a chunk that opens a new region loses 16 bytes to its
        // markers and tail. The second search then finds the new memory already listed.
        if (!grow(need + kRegionOverhead) || !takeFromFreeList(need, block)) return nullptr;
    }
    return block + 4;
}

// Best fit over one round of the free list from the rover, with an exact-fit short cut.
bool PrivateHeap::takeFromFreeList(DWORD need, BYTE*& taken) {
    Link best = kSentinel;
    DWORD bestSize = 0;
    // The round passes the sentinel, which is skipped, and ends back at the rover; an empty list
    // takes one pass. With 128 and 64 bytes free, a need of 48 picks the 64, and since only 16
    // would remain the whole block is used. Of equal sizes the first met wins.
    Link link = rover_;
    do {
        if (link != kSentinel) {
            DWORD size = sizeOf(blockAt(link));
            if (size == need) {
                best = link;
                bestSize = size;
                break;
            }
            if (size > need && (best == kSentinel || size < bestSize)) {
                best = link;
                bestSize = size;
            }
        }
        link = next(link);
    } while (link != rover_);
    if (best == kSentinel) return false;

    BYTE* block = blockAt(best);
    const Link rest = useFreeArea(block, bestSize, need, best, kMinSplitRemainder);
    if (rest != kSentinel) rover_ = rest;
    taken = block;
    return true;
}

// The first need bytes of an area of total bytes, whose free block is listed
// as entry, become one used block. A rest of more than keptRest bytes stays
// free in the entry's place (its link answered); a smaller one is used too
// (kSentinel).
PrivateHeap::Link PrivateHeap::useFreeArea(BYTE* block, DWORD total, DWORD need, Link entry, DWORD keptRest) {
    // Callers guarantee total >= need, as the subtraction is unsigned.
    if (total - need <= keptRest) {
        unlink(entry);
        setTags(block, total, true);
        return kSentinel;
    }
    BYTE* rest = block + need;
    setTags(rest, total - need, false);
    Link restLink;
    // Cannot fail: addChunk checked that both ends of the chunk are within reach of a link, and
    // the rest lies between them.
    linkFor(rest, restLink);
    replaceInList(entry, restLink);
    setTags(block, need, true);
    return restLink;
}

void PrivateHeap::free(void* pointer) {
    // The pointer must be a live one from this heap, as the block's size is read from the word in
    // front of it.
    if (!pointer || !initialised_) return;
    Guard guard(lock_);
    freeLocked(static_cast<BYTE*>(pointer) - 4);
}

// Immediate coalescing with both neighbours; a block that did not merge into
// its predecessor joins the list next to the sentinel.
void PrivateHeap::freeLocked(BYTE* block) {
    DWORD size = sizeOf(block);
    bool mergedIntoPrevious = false;
    // The word in front is the previous block's tail, and if free it is that block's plain size.
    // Markers read as used, so merging stops at a region's ends. Since no two free blocks ever
    // touch, one look each way is enough. Freeing 32 bytes between free blocks of 48 and 16 leaves
    // one of 96, which keeps the first one's place in the list because its address is unchanged.
    DWORD previousTail = readWord(block - 4);
    if ((previousTail & kAllocated) == 0) {
        block -= previousTail;
        size += previousTail;
        mergedIntoPrevious = true;
    }
    BYTE* following = block + size;
    if (isFree(following)) {
        Link followingLink;
        linkFor(following, followingLink);
        unlink(followingLink);
        size += sizeOf(following);
    }
    setTags(block, size, false);
    if (!mergedIntoPrevious) {
        Link link;
        linkFor(block, link);
        linkAfterSentinel(link);
    }
}

// Growth.

bool PrivateHeap::commitPages(BYTE* start, SIZE_T bytes) {
    // All or nothing: when a page fails, those committed before it are given back.
    for (SIZE_T done = 0; done < bytes; done += kPageSize) {
        if (!VirtualAlloc(start + done, kPageSize, MEM_COMMIT, PAGE_READWRITE)) {
            decommitPages(start, done);
            return false;
        }
    }
    return true;
}

void PrivateHeap::decommitPages(BYTE* start, SIZE_T bytes) {
    // One page per call, because a region may span several reservations and a single VirtualFree
    // may not.
    for (SIZE_T done = 0; done < bytes; done += kPageSize)
        if (!VirtualFree(start + done, kPageSize, MEM_DECOMMIT)) return;
}

// First uses up the commit window, then reserves a new range. Say 192 KiB are wanted and 64 KiB
// are left: if the new range follows directly, 128 KiB more complete one free block; if it lies
// elsewhere, all 192 KiB are committed there, since a block cannot cross the gap.
bool PrivateHeap::grow(SIZE_T bytes) {
    SIZE_T wanted = roundUp(bytes, kCommitUnit);
    SIZE_T covered = 0;
    if (commitEnd_ && commitEnd_ < reserveEnd_) {
        SIZE_T part = wanted < SIZE_T(reserveEnd_ - commitEnd_) ? wanted : SIZE_T(reserveEnd_ - commitEnd_);
        if (!commitPages(commitEnd_, part)) return false;
        if (!addChunk(commitEnd_, part, false)) return false;
        // This part now belongs to the heap and stays there as free memory even if the reservation
        // below fails.
        commitEnd_ += part;
        covered = part;
        if (covered == wanted) return true;
    }
    // A new reservation of the whole amount, asked for right after the last
    // one so that the newest region can simply continue.
    SIZE_T rangeSize = roundUp(wanted, kReservationUnit);
    BYTE* range = static_cast<BYTE*>(VirtualAlloc(reserveEnd_, rangeSize, MEM_RESERVE, PAGE_NOACCESS));
    if (!range && reserveEnd_) range = static_cast<BYTE*>(VirtualAlloc(nullptr, rangeSize, MEM_RESERVE, PAGE_NOACCESS));
    if (!range) return false;
    bool continues = reserveEnd_ && range == reserveEnd_ && commitEnd_ == reserveEnd_;
    SIZE_T commit = continues ? wanted - covered : wanted;
    if (!commitPages(range, commit)) {
        VirtualFree(range, 0, MEM_RELEASE);
        return false;
    }
    if (!addChunk(range, commit, true)) {
        decommitPages(range, commit);
        VirtualFree(range, 0, MEM_RELEASE);
        return false;
    }
    commitEnd_ = range + commit;
    reserveEnd_ = range + rangeSize;
    return true;
}

PrivateHeap::Region* PrivateHeap::regionEndingAt(const BYTE* end) {
    for (DWORD i = regionCount_; i-- > 0;)
        if (regions_[i].start + regions_[i].committed == end) return &regions_[i];
    return nullptr;
}

BYTE* PrivateHeap::newestRegionEndMarker() const {
    if (regionCount_ == 0) return nullptr;
    const Region& r = regions_[regionCount_ - 1];
    return r.start + r.committed - 12;
}

bool PrivateHeap::addChunk(BYTE* start, SIZE_T bytes, bool fromNewRange) {
    if (bytes < 2 * kRegionOverhead || bytes > 0x7fffffffu) return false;
    // A chunk that continues a region starts at the old end marker, 12 bytes before the new
    // memory, and ends 12 bytes before its end. It thus yields its full size, 65536 bytes for 64
    // KiB, where a new region yields 65520.
    Region* region = regionEndingAt(start);
    if (region && fromNewRange && reservationCount_ == kMaxReservations) region = nullptr;
    BYTE* block;
    DWORD size;
    if (region) {
        block = region->start + region->committed - 12;  // the old end marker
        size = static_cast<DWORD>(bytes);
        Link probe;
        // Tested before anything is written, so a refused chunk leaves the region as it was.
        if (!linkFor(block + size, probe)) return false;
        if (fromNewRange) reservations_[reservationCount_++] = {start};
        region->committed += bytes;
    } else {
        if (regionCount_ == kMaxRegions) return false;
        if (!base_) base_ = start + 4;
        Link probe;
        if (!linkFor(start + 4, probe) || !linkFor(start + bytes, probe)) return false;
        writeWord(start, kMarker);
        regions_[regionCount_++] = {start, bytes};
        block = start + 4;
        size = static_cast<DWORD>(bytes - kRegionOverhead);
    }
    // Marked as used only so that freeLocked can take it. Both neighbours' words must be in place
    // by then, as freeLocked reads them; a free block at the old region's end absorbs the chunk.
    setTags(block, size, true);
    writeWord(block + size, kMarker);  // the end marker
    freeLocked(block);
    return true;
}

// Resizing.

void* PrivateHeap::resizeInPlace(void* pointer, SIZE_T bytes) {
    // Null means the block could not be resized where it is; it stays valid with its contents.
    if (!pointer || !initialised_) return nullptr;
    DWORD need = blockSizeFor(bytes);
    if (need == 0) return nullptr;
    Guard guard(lock_);
    BYTE* block = static_cast<BYTE*>(pointer) - 4;
    DWORD size = sizeOf(block);
    if (need == size) return pointer;
    if (need < size) {
        if (size - need > kMinShrinkTail) {
            // The shortened block is tagged first, because freeLocked reads the word in front of
            // the tail and would otherwise find user data there. Going from 100 to 40 bytes turns
            // a block of 112 into 48 and frees 64.
            setTags(block, need, true);
            BYTE* tail = block + need;
            setTags(tail, size - need, true);
            freeLocked(tail);
        }
        return pointer;
    }
    BYTE* following = block + size;
    if (!isFree(following)) return nullptr;
    DWORD followingSize = sizeOf(following);
    if (size + followingSize < need) {
        // The last free block of the newest region can grow into the commit window.
        if (following + followingSize != newestRegionEndMarker() || commitEnd_ != regions_[regionCount_ - 1].start + regions_[regionCount_ - 1].committed)
            return nullptr;
        SIZE_T missing = roundUp(need - size - followingSize, kCommitUnit);
        if (missing > SIZE_T(reserveEnd_ - commitEnd_) || !commitPages(commitEnd_, missing)) return nullptr;
        if (!addChunk(commitEnd_, missing, false)) return nullptr;
        commitEnd_ += missing;
        // addChunk merged the new pages into this free block, so its size word has changed: 32
        // bytes and a 64 KiB chunk now read 65568.
        followingSize = sizeOf(following);
        if (size + followingSize < need) return nullptr;
    }
    Link followingLink;
    linkFor(following, followingLink);
    useFreeArea(block, size + followingSize, need, followingLink, kMinShrinkTail);
    return pointer;
}

void* PrivateHeap::realloc(void* pointer, SIZE_T bytes) {
    if (bytes == 0) {
        free(pointer);
        return nullptr;
    }
    if (!pointer) return alloc(bytes);
    // The lock is released after this attempt, so the sizes below are read afresh under the new
    // guard.
    if (void* same = resizeInPlace(pointer, bytes)) return same;
    DWORD need = blockSizeFor(bytes);
    if (need == 0) return nullptr;
    Guard guard(lock_);
    BYTE* block = static_cast<BYTE*>(pointer) - 4;
    DWORD size = sizeOf(block);
    DWORD userBytes = size - 8;
    // Grow backwards into a free previous block.
    DWORD previousTail = readWord(block - 4);
    if ((previousTail & kAllocated) == 0 && previousTail + size >= need) {
        BYTE* previous = block - previousTail;
        Link previousLink;
        linkFor(previous, previousLink);
        // Unlinked before the move, since the copied data overwrites the links in the block's
        // first user bytes. memmove is needed because source and target overlap when the free
        // block is smaller than the data.
        unlink(previousLink);
        std::memmove(previous + 4, pointer, userBytes);
        DWORD total = previousTail + size;
        if (total - need > kMinShrinkTail) {
            setTags(previous, need, true);
            BYTE* tail = previous + need;
            setTags(tail, total - need, true);
            freeLocked(tail);
        } else {
            setTags(previous, total, true);
        }
        return previous + 4;
    }
    // The old block is freed only after the copy; if no memory is found, it stays valid and
    // remains the caller's.
    void* moved = allocLocked(need);
    if (!moved) return nullptr;
    std::memcpy(moved, pointer, userBytes < bytes ? userBytes : bytes);
    freeLocked(block);
    return moved;
}

DWORD PrivateHeap::freeBlocks(DWORD* sizes, DWORD capacity) {
    Guard guard(lock_);
    DWORD n = 0;
    for (Link link = sentinelNext_; link != kSentinel; link = next(link)) {
        if (n < capacity) sizes[n] = sizeOf(blockAt(link));
        ++n;
    }
    // The full count, which may exceed capacity; only the first capacity sizes are written.
    return n;
}

}  // namespace finishing

namespace {
// Until jfHeapInit has run, allocations give null and frees do nothing. There is no destructor, so
// the memory is released only by jfHeapTerm.
finishing::PrivateHeap moduleHeap;
}

void jfHeapInit() { moduleHeap.init(); }
void* jfHeapAlloc(SIZE_T bytes) { return moduleHeap.alloc(bytes); }
void jfHeapFree(void* pointer) { moduleHeap.free(pointer); }
void* jfHeapResize(void* pointer, SIZE_T bytes) { return moduleHeap.resizeInPlace(pointer, bytes); }
void* jfHeapRealloc(void* pointer, SIZE_T bytes) { return moduleHeap.realloc(pointer, bytes); }
void jfHeapTerm() { moduleHeap.term(); }

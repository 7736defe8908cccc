// A process-wide heap built directly on reserved and committed virtual
// memory, for the many small per-job records of the generator and the
// recorder, all dropped at once when the module's driver is disabled.
//
// Layout. Blocks are multiples of 16 bytes and carry 8 bytes of boundary
// tags: the size word in the 4 bytes before the user pointer and a copy in
// the block's last 4 bytes; bit 0 of both is set while the block is
// allocated. A committed chunk of c bytes at A (c a multiple of 64 KiB) is
//     A+0      marker word 1 (reads as the tail tag of an allocated block)
//     A+4      blocks, c-16 bytes in all
//     A+c-12   end marker: size word 1 (reads as an allocated block)
//     A+c-8    8 bytes never written
// so that the tags of the first and last block, and the markers, lie
// inside committed memory. A chunk that continues a region's committed end
// starts where that region's end marker stood. User pointers are 8-byte
// aligned.
//
// A free block keeps its free-list links in its first 8 user bytes: two
// 32-bit offsets, in 16-byte units, of the next and previous block from the
// heap's base (the first region's first block), so the 16-byte smallest
// block holds them on a 64-bit machine too. A reservation out of reach of
// those offsets (32 GiB either side) is not used.
#pragma once

#include <win/sync.h>
#include <win/types.h>

namespace finishing {

class PrivateHeap {
public:
    static constexpr DWORD kMaxRegions = 1024;
    static constexpr DWORD kMaxReservations = 1024;
    static constexpr SIZE_T kReservationUnit = 8u << 20;
    static constexpr SIZE_T kCommitUnit = 64u << 10;
    static constexpr SIZE_T kPageSize = 4096;

    void init();
    void term();

    void* alloc(SIZE_T bytes);
    void free(void* pointer);
    void* resizeInPlace(void* pointer, SIZE_T bytes);
    void* realloc(void* pointer, SIZE_T bytes);

    // The block size a request takes, 0 when it cannot be served.
    static DWORD blockSizeFor(SIZE_T bytes);
    // The size of the block behind a user pointer, for tests.
    static DWORD blockSizeOf(const void* pointer);
    DWORD regionCount() const { return regionCount_; }
    DWORD reservationCount() const { return reservationCount_; }
    // The sizes of the free blocks, in list order from the sentinel; for tests.
    DWORD freeBlocks(DWORD* sizes, DWORD capacity);

private:
    struct Region {
        BYTE* start;
        SIZE_T committed;
    };
    struct Range {
        BYTE* start;
    };

    // Free-list positions are offsets from the base; the sentinel has its own value.
    using Link = LONG;
    static constexpr Link kSentinel = static_cast<Link>(0x80000000u);

    BYTE* blockAt(Link link) const;
    bool linkFor(const BYTE* block, Link& link) const;
    Link next(Link link) const;
    Link prev(Link link) const;
    void setNext(Link link, Link value);
    void setPrev(Link link, Link value);
    void linkAfterSentinel(Link link);
    void unlink(Link link);
    void replaceInList(Link old, Link replacement);

    void* allocLocked(DWORD need);
    bool takeFromFreeList(DWORD need, BYTE*& block);
    Link useFreeArea(BYTE* block, DWORD total, DWORD need, Link entry, DWORD keptRest);
    void freeLocked(BYTE* block);
    bool grow(SIZE_T bytes);
    bool commitPages(BYTE* start, SIZE_T bytes);
    void decommitPages(BYTE* start, SIZE_T bytes);
    bool addChunk(BYTE* start, SIZE_T bytes, bool fromNewRange);
    Region* regionEndingAt(const BYTE* end);
    BYTE* newestRegionEndMarker() const;

    CRITICAL_SECTION lock_{};
    bool initialised_ = false;
    Region regions_[kMaxRegions]{};
    DWORD regionCount_ = 0;
    Range reservations_[kMaxReservations]{};
    DWORD reservationCount_ = 0;
    BYTE* commitEnd_ = nullptr;   // the commit window: committed end of the newest range ...
    BYTE* reserveEnd_ = nullptr;  // ... and the end of its reservation
    BYTE* base_ = nullptr;
    Link sentinelNext_ = kSentinel;
    Link sentinelPrev_ = kSentinel;
    Link rover_ = kSentinel;
};

}  // namespace finishing

// The module's own heap, as the generator and the recorder use it.
void jfHeapInit();
void* jfHeapAlloc(SIZE_T bytes);
void jfHeapFree(void* pointer);
void* jfHeapResize(void* pointer, SIZE_T bytes);
void* jfHeapRealloc(void* pointer, SIZE_T bytes);
void jfHeapTerm();

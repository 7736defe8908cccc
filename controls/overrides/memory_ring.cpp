// The sheet's memory ring: every block the overrides take is linked into a
// circular list behind a sentinel, so that the sheet frees them all at once.
#include "controls/pool.h"
#include "controls/sheet_overrides.h"

#include <cstring>

namespace uic {
namespace {

// Sits directly in front of each payload. The caller holds the address just past it, and ringFree
// steps back by one header to find the links.
struct RingHeader {
    RingHeader* next;
    RingHeader* previous;
    SIZE_T size;
};
static_assert(sizeof(RingHeader) % 8 == 0, "payloads stay 8-byte aligned");

// Created on first use. If the pool has no room the pointer stays null, and the next allocation
// tries again.
RingHeader* sentinelOf(PageData* d) {
    if (d->ringSentinel == nullptr) {
        auto* s = static_cast<RingHeader*>(PoolAlloc(sizeof(RingHeader)));
        if (s == nullptr) return nullptr;
        // An empty ring is a sentinel linked to itself, so linking and unlinking need no null
        // checks.
        s->next = s->previous = s;
        s->size = 0;
        d->ringSentinel = s;
    }
    return static_cast<RingHeader*>(d->ringSentinel);
}

}  // namespace

void* ringAlloc(SIZE_T bytes, PageData* d) noexcept {
    // The payload size is limited before the header's size is added to it.
    if (d == nullptr || bytes > kPoolReservation) return nullptr;
    RingHeader* sentinel = sentinelOf(d);
    auto* block = sentinel ? static_cast<RingHeader*>(PoolAlloc(sizeof(RingHeader) + bytes)) : nullptr;
    if (block == nullptr) return nullptr;
    std::memset(block + 1, 0, bytes);
    block->size = bytes;
    // The new block goes in at the tail, between the last block and the sentinel.
    block->previous = sentinel->previous;
    block->next = sentinel;
    sentinel->previous->next = block;
    sentinel->previous = block;
    return block + 1;
}

// Takes only pointers returned by ringAlloc. The links alone are enough to take the block out, so
// no page data is needed.
void ringFree(void* payload) noexcept {
    if (payload == nullptr) return;
    RingHeader* block = static_cast<RingHeader*>(payload) - 1;
    block->previous->next = block->next;
    block->next->previous = block->previous;
    PoolFree(block);
}

void ringFreeAll(PageData* d) noexcept {
    if (d == nullptr || d->ringSentinel == nullptr) return;
    auto* sentinel = static_cast<RingHeader*>(d->ringSentinel);
    for (RingHeader* b = sentinel->next; b != sentinel;) {
        // The link has to be read before the block that holds it is freed.
        RingHeader* next = b->next;
        PoolFree(b);
        b = next;
    }
    PoolFree(sentinel);
    // Makes a second call do nothing and lets a later ringAlloc start a new ring.
    d->ringSentinel = nullptr;
}

}  // namespace uic

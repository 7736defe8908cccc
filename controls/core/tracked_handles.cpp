// The tracked-handle table: 17 buckets of entries, made on first use from
// the private heap. Entries come in blocks of ten, recycled through a free
// list. Lock order: this table's lock, then the heap's.
#include "controls/tracked_handles.h"

#include "section_guard.h"

#include "controls/pool.h"

#include <win/memory.h>
#include <win/modules.h>

namespace uic {
namespace {

constexpr int kEntriesPerBlock = 10;

struct Entry {
    Entry* next;
    // The bucket index, already reduced modulo the bucket count.
    UINT hash;
    HANDLE key;
    INT kind;
    HANDLE handle;
};

struct EntryBlock {
    EntryBlock* next;  // chains the blocks for their release
    Entry entries[kEntriesPerBlock];
};

// Apart from ready, which is tested before the lock is taken, the fields are used under the lock
// once the table is in use.
struct Table {
    CRITICAL_SECTION lock;
    bool ready = false;
    Entry** buckets = nullptr;
    Entry* freeEntries = nullptr;
    EntryBlock* blocks = nullptr;
};

Table table;

// Holds the table's lock for a scope.
struct Guard : SectionGuard {
    Guard() : SectionGuard(table.lock) {}
};

// Undoes one GlobalLock before freeing a memory block; for a library it drops a single reference.
// A kind other than global memory is treated as a library.
void freeByKind(INT kind, HANDLE handle) {
    if (kind == kTrackedGlobalMemory) {
        GlobalUnlock(handle);
        GlobalFree(handle);
    } else {
        FreeLibrary(static_cast<HMODULE>(handle));
    }
}

// Refills the free list ten entries at a time when it is empty. The entry comes back with stale
// fields, so the caller must fill in all of them.
Entry* newEntry() {
    if (!table.freeEntries) {
        auto* block = static_cast<EntryBlock*>(PoolAlloc(sizeof(EntryBlock)));
        if (!block) return nullptr;
        block->next = table.blocks;
        table.blocks = block;
        for (Entry& e : block->entries) {
            e.next = table.freeEntries;
            table.freeEntries = &e;
        }
    }
    Entry* e = table.freeEntries;
    table.freeEntries = e->next;
    return e;
}

void recycle(Entry* e) {
    e->next = table.freeEntries;
    table.freeEntries = e;
}

bool haveBuckets() {
    if (table.buckets) return true;
    table.buckets = static_cast<Entry**>(PoolAlloc(kTrackedBuckets * sizeof(Entry*)));
    if (!table.buckets) return false;
    // linkTo follows a chain until it meets null, so an empty bucket must hold null.
    for (int i = 0; i < kTrackedBuckets; ++i) table.buckets[i] = nullptr;
    return true;
}

// The link that points at the handle's entry, or null.
Entry** linkTo(HANDLE handle) {
    if (!table.buckets) return nullptr;
    for (Entry** at = &table.buckets[TrackedHandleBucket(handle)]; *at; at = &(*at)->next)
        if ((*at)->key == handle) return at;
    return nullptr;
}

}  // namespace

void InitTrackedHandles() noexcept {
    if (table.ready) return;
    InitializeCriticalSection(&table.lock);
    table.ready = true;
}

// Clears the pointers without freeing what they lead to, so FreeTrackedHandles has to run first.
void DeleteTrackedHandles() noexcept {
    if (!table.ready) return;
    DeleteCriticalSection(&table.lock);
    table = {};
}

INT TrackHandle(INT type, HANDLE handle) noexcept {
    if (!table.ready || !handle) return 0;
    Guard guard;
    if (linkTo(handle)) return 0;
    Entry* e = newEntry();
    if (!e) return 0;
    if (!haveBuckets()) {
        // The entry returns to the free list, ready for a later call.
        recycle(e);
        return 0;
    }
    const UINT bucket = TrackedHandleBucket(handle);
    *e = {table.buckets[bucket], bucket, handle, type == kTrackedGlobalMemory ? kTrackedGlobalMemory : kTrackedLibrary, handle};
    table.buckets[bucket] = e;
    return 1;
}

INT UntrackHandle(INT type, HANDLE handle, INT free) noexcept {
    (void)type;  // the entry keeps the kind it was entered with
    if (!table.ready || !handle) return 0;
    Guard guard;
    Entry** at = linkTo(handle);
    if (!at) return 0;
    Entry* e = *at;
    *at = e->next;
    // The entry is already unlinked, and its stored kind decides how the handle is freed.
    if (free) freeByKind(e->kind, e->handle);
    recycle(e);
    return 1;
}

// Entries live inside the blocks, so the chains are walked before the blocks go back to the pool.
// The lock stays valid, and a later TrackHandle builds the table anew.
void FreeTrackedHandles() noexcept {
    if (!table.ready) return;
    Guard guard;
    if (table.buckets) {
        for (int i = 0; i < kTrackedBuckets; ++i)
            for (Entry* e = table.buckets[i]; e; e = e->next) freeByKind(e->kind, e->handle);
        PoolFree(table.buckets);
        table.buckets = nullptr;
    }
    while (EntryBlock* block = table.blocks) {
        // The next link is read before the block that holds it is freed.
        table.blocks = block->next;
        PoolFree(block);
    }
    // The list pointed into the blocks just released; left as it was, newEntry would hand out
    // freed memory.
    table.freeEntries = nullptr;
}

}  // namespace uic

// Insertion, look-up and release of the object caches.
#include "job/object_caches.h"

#include "job/journal_output.h"

#include <finishing/private_heap.h>
#include <win/errors.h>

#include <cstring>
#include <new>

namespace jf {
namespace {

// Answers a reference to the state's own pointer, so that the non-const overload lets cacheInsert
// and freeTable replace it in place.
HashTable* const& tableOf(const JfJobState& state, CacheKind kind) {
    switch (kind) {
    case kCacheFontsByFace: return state.fontsByFace;
    case kCacheFontsByRecord: return state.fontsByRecord;
    case kCacheEscapeSupport: return state.escapeSupport;
    default: return state.clips;
    }
}
HashTable*& tableOf(JfJobState& state, CacheKind kind) {
    return const_cast<HashTable*&>(tableOf(static_cast<const JfJobState&>(state), kind));
}

// Only clips are matched by their data as well; the other kinds match by key alone and ignore any
// data passed.
bool compares(CacheKind kind) { return kind == kCacheClips; }

void freeTable(HashTable*& table) {
    if (table == nullptr) return;
    for (HashEntry*& bucket : table->buckets) {
        while (bucket != nullptr) {
            // Read before the entry is freed, as the link lies inside it.
            HashEntry* next = bucket->next;
            if (bucket->data != nullptr) jfHeapFree(bucket->data);
            jfHeapFree(bucket);
            bucket = next;
        }
    }
    jfHeapFree(table);
    table = nullptr;
}

}  // namespace

// Does not look for an existing entry: a repeated key gets a second one, which hides the older. A
// value of 0 could not be told from a miss in cacheFind.
bool cacheInsert(JfJobState& state, CacheKind kind, DWORD key, const void* data, DWORD dataBytes, DWORD value) noexcept {
    HashTable*& table = tableOf(state, kind);
    if (table == nullptr) {
        void* memory = jfHeapAlloc(sizeof(HashTable));
        if (memory == nullptr) return setStickyError(state, ERROR_OUTOFMEMORY), false;
        // The allocation is raw memory, so the table is constructed in it before its buckets are
        // read.
        table = new (memory) HashTable{};
    }
    void* memory = jfHeapAlloc(sizeof(HashEntry));
    if (memory == nullptr) return setStickyError(state, ERROR_OUTOFMEMORY), false;
    auto* entry = new (memory) HashEntry{};
    if (compares(kind) && data != nullptr && dataBytes != 0) {
        entry->data = static_cast<BYTE*>(jfHeapAlloc(dataBytes));
        if (entry->data == nullptr) {
            // The entry is not linked into a bucket yet, so freeing it alone is enough.
            jfHeapFree(entry);
            return setStickyError(state, ERROR_OUTOFMEMORY), false;
        }
        std::memcpy(entry->data, data, dataBytes);
        entry->dataBytes = dataBytes;
    }
    entry->key = key;
    entry->value = value;
    HashEntry*& bucket = table->buckets[key % kHashBuckets];
    // Inserted at the head, which makes a look-up meet the newest entry first.
    entry->next = bucket;
    bucket = entry;
    return true;
}

DWORD cacheFind(const JfJobState& state, CacheKind kind, DWORD key, const void* data, DWORD dataBytes) noexcept {
    const HashTable* table = tableOf(state, kind);
    if (table == nullptr) return 0;
    for (const HashEntry* e = table->buckets[key % kHashBuckets]; e != nullptr; e = e->next) {
        // Different keys can share a bucket, so the full key is compared too.
        if (e->key != key) continue;
        if (!compares(kind)) return e->value;
        const bool same = data != nullptr && e->dataBytes == dataBytes && std::memcmp(e->data, data, dataBytes) == 0;
        // The first entry with the key decides, even when its data differs; the search does not go
        // on to older ones.
        return same ? e->value : 0;
    }
    return 0;
}

void freeCaches(JfJobState& state) noexcept {
    for (CacheKind kind : {kCacheFontsByFace, kCacheFontsByRecord, kCacheEscapeSupport, kCacheClips})
        freeTable(tableOf(state, kind));
}

}  // namespace jf

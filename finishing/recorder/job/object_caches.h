// The job's four object caches: hash tables of 89 buckets, built at their
// first insertion, newest entry first in its bucket. They let a record refer
// to an object already written (a font, a clip) by its journal offset, and
// keep each escape's support answer.
#pragma once

#include "job/job_state.h"

#include <win/types.h>

namespace jf {

enum CacheKind : int {
    kCacheFontsByFace = 3,     // font object's unique id -> its font record's offset
    kCacheFontsByRecord = 4,   // a font record's offset, for fonts without unique id
    kCacheEscapeSupport = 5,   // escape number -> its support answer
    kCacheClips = 6,           // clip object's unique id -> its clip record's offset; compared
};

// The clip cache's compared data: the clip's bounding rectangle and its
// complexity byte must be equal for an entry to be found.
inline constexpr DWORD kClipCompareBytes = 17;

// Inserts at the head of the key's bucket, with a heap copy of data (the
// clips' compared bytes; other kinds keep none). False, with the sticky
// error ERROR_OUTOFMEMORY, when memory runs out.
bool cacheInsert(JfJobState& state, CacheKind kind, DWORD key, const void* data, DWORD dataBytes, DWORD value) noexcept;
// The value of the newest entry with the key, or 0. For the clips, 0 also
// when that entry's data differ (older entries with the key are not
// examined).
DWORD cacheFind(const JfJobState& state, CacheKind kind, DWORD key, const void* data, DWORD dataBytes) noexcept;
// Empties and frees all four tables (document end, PDEV disabled).
void freeCaches(JfJobState& state) noexcept;

}  // namespace jf

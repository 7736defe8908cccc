// The realised-object caches: five brushes, five pens and five fonts keep
// their GDI objects; the least recently used one loses its object when a
// sixth is realised.
#include "imposition/gdi_table.h"
#include "reader/object_tables.h"
#include "reader/player_context.h"

#include <algorithm>

namespace player {
namespace {

bool cachedKind(ObjectKind kind) { return kind >= kObjectBrush && kind <= kObjectFont; }

ObjectCache& cacheOf(PlayerContext& ctx, ObjectKind kind) { return ctx.objects.caches[kind - 1]; }

}  // namespace

int jpSelectRealised(PlayerContext& ctx, ObjectDef& def) {
    const HGDIOBJ previous = ctx.gdi->selectObject(ctx.printerDC, def.realised);
    if (!previous || previous == HGDI_ERROR) return ctx.fail();
    // Selected again before it was put back: the DC's first object stays the one to restore.
    if (!def.previous) def.previous = previous;
    return ctx.error();
}

int jpDeselectRealised(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    ObjectDef* def = jpObjectFind(ctx, kind, key);
    if (def && def->previous) {
        ctx.gdi->selectObject(ctx.printerDC, def->previous);
        def->previous = nullptr;
    }
    return ctx.error();
}

void jpDropRealised(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    ObjectDef* def = jpObjectFind(ctx, kind, key);
    if (!def || !def->realised) return;
    ctx.gdi->deleteObject(def->realised);
    def->realised = nullptr;
}

void jpDeleteDefinition(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    jpDropRealised(ctx, kind, key);
    jpObjectRemove(ctx, kind, key);
}

void jpCacheInit(PlayerContext& ctx) {
    for (ObjectCache& cache : ctx.objects.caches) cache = ObjectCache{};
}

void jpCacheInsert(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    if (!cachedKind(kind)) return;
    ObjectCache& cache = cacheOf(ctx, kind);
    // An object made again (for another angle, or after a failed attempt)
    // is listed already: one entry a key, so it is only touched.
    if (std::find(cache.keys.begin(), cache.keys.begin() + cache.count, key) != cache.keys.begin() + cache.count)
        return jpCacheTouch(ctx, kind, key);
    if (cache.count >= cache.capacity) jpCacheEvict(ctx, kind);
    std::copy_backward(cache.keys.begin(), cache.keys.begin() + cache.count, cache.keys.begin() + cache.count + 1);
    cache.keys[0] = key;
    ++cache.count;
}

void jpCacheTouch(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    if (!cachedKind(kind)) return;
    ObjectCache& cache = cacheOf(ctx, kind);
    const auto end = cache.keys.begin() + cache.count;
    const auto at = std::find(cache.keys.begin(), end, key);
    if (at != end) std::rotate(cache.keys.begin(), at, at + 1);
}

void jpCacheEvict(PlayerContext& ctx, ObjectKind kind) {
    if (!cachedKind(kind)) return;
    ObjectCache& cache = cacheOf(ctx, kind);
    if (cache.count < cache.capacity) return;
    const DWORD key = cache.keys[cache.count - 1];
    const ObjectDef* def = kind == kObjectBrush ? jpObjectFind(ctx, kind, key) : nullptr;
    // A pattern's data goes with its brush: it is read again on its next use.
    if (def && def->evictedWhole())
        jpDeleteDefinition(ctx, kind, key);
    else
        jpDropRealised(ctx, kind, key);
    --cache.count;
}

void jpCacheReleaseAll(PlayerContext& ctx) {
    for (ObjectKind kind : {kObjectBrush, kObjectPen, kObjectFont}) {
        ObjectCache& cache = cacheOf(ctx, kind);
        for (int i = 0; i < cache.count; ++i) jpDeleteDefinition(ctx, kind, cache.keys[i]);
        cache.count = 0;
    }
}

}  // namespace player

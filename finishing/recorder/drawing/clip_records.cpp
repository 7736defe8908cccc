// Clip references: the whole-surface test, the cache key, and the three
// kinds of clip record built whole before they are appended.
#include "drawing/clip_records.h"

#include "job/journal_output.h"
#include "job/object_caches.h"
#include "drawing/path_coder.h"

#include <journal/record_parts.h>
#include <win/errors.h>

#include <algorithm>

namespace jf {
namespace {

// Rectangles are taken from the engine this many at a time.
constexpr ULONG kBatchRects = 16;
struct RectBatch {
    ULONG count;
    RECTL rects[kBatchRects];
};

// The kind comes before the own offset in this record.
constexpr std::size_t kOwnOffsetAt = 1;

// The clip cache's compared bytes: the bounds, then the complexity.
struct ClipKey {
    BYTE bytes[kClipCompareBytes] = {};
    ClipKey(const RECTL& bounds, BYTE complexity) {
        journal::ByteWriter w(bytes);
        w(bounds.left), w(bounds.top), w(bounds.right), w(bounds.bottom), w(complexity);
    }
};

RECTL unite(const RECTL& a, const RECTL& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Visits every rectangle of the whole region, batch by batch.
template <class F>
void forEachRect(CLIPOBJ* clip, ULONG direction, F&& visit) {
    CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0);
    BOOL more = TRUE;
    while (more) {
        RectBatch batch{};
        more = CLIPOBJ_bEnum(clip, sizeof batch, &batch.count);
        for (ULONG i = 0; i < std::min(batch.count, kBatchRects); ++i) visit(batch.rects[i]);
    }
}

// A one-rectangle region that is the whole surface: no clip at all.
bool coversSurface(CLIPOBJ* clip, const SIZEL& surface) {
    if (clip->iFComplexity != FC_RECT) return false;
    RECTL last{};
    bool any = false;
    forEachRect(clip, CD_ANY, [&](const RECTL& rect) { last = rect, any = true; });
    return any && last.left == 0 && last.top == 0 && last.right == surface.cx && last.bottom == surface.cy;
}

bool enumeratedAsRects(const CLIPOBJ& clip) {
    return clip.iMode == TC_RECTANGLES && (clip.iFComplexity == FC_RECT || clip.iFComplexity == FC_RECT4);
}

// The bounds a clip's key holds: a rectangle clip's own, else the union of
// its rectangles.
RECTL keyBounds(CLIPOBJ* clip) {
    if (clip->iDComplexity == DC_RECT) return clip->rclBounds;
    RECTL bounds{};
    bool first = true;
    forEachRect(clip, CD_ANY, [&](const RECTL& rect) {
        bounds = first ? rect : unite(bounds, rect);
        first = false;
    });
    return bounds;
}

bool appendRect(MemoryStream& body, const RECTL& rect) {
    const journal::Rect stored{rect.left, rect.top, rect.right, rect.bottom};
    return body.write([&](journal::ByteWriter& w) { return journal::writeFixed(w, stored), w.ok(); });
}

// Kind 3: the rectangles in right-down order after their count.
bool buildRects(MemoryStream& body, CLIPOBJ* clip) {
    const std::size_t countAt = body.length();
    if (!body.append(std::array<BYTE, sizeof(DWORD)>{})) return false;
    DWORD count = 0;
    bool ok = true;
    forEachRect(clip, CD_RIGHTDOWN, [&](const RECTL& rect) { ok = ok && appendRect(body, rect), ++count; });
    if (ok) storeDword(body.content(), countAt, count);
    return ok;
}

// Kind 5: the region's outline as a path, deleted afterwards.
DWORD buildOutline(const Recording& r, MemoryStream& body, CLIPOBJ* clip) {
    PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
    if (outline == nullptr) return setStickyError(*r.state, ERROR_OUTOFMEMORY);
    const bool coded = codePath(body, outline);
    EngDeletePath(outline);
    if (coded) return 0;
    return body.failed() ? r.state->stickyError : ERROR_INVALID_PARAMETER;
}

// The record's body after its kind and own offset.
DWORD buildShape(const Recording& r, MemoryStream& body, CLIPOBJ* clip, BYTE kind) {
    bool built = true;
    switch (kind) {
    case journal::kClipRect: built = appendRect(body, clip->rclBounds); break;
    case journal::kClipRects: built = buildRects(body, clip); break;
    default: return buildOutline(r, body, clip);
    }
    return built ? 0 : r.state->stickyError;
}

BYTE kindOf(const CLIPOBJ& clip) {
    if (clip.iDComplexity == DC_RECT) return journal::kClipRect;
    return enumeratedAsRects(clip) ? journal::kClipRects : journal::kClipPath;
}

}  // namespace

DWORD clipReference(const Recording& r, CLIPOBJ* clip, DWORD& reference) noexcept {
    reference = 0;
    if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return 0;
    if (coversSurface(clip, r.surfaceSize)) return 0;

    const ClipKey key(keyBounds(clip), clip->iDComplexity);
    if (clip->iUniq != 0) {
        reference = cacheFind(*r.state, kCacheClips, clip->iUniq, key.bytes, sizeof key.bytes);
        if (reference != 0) return 0;
    }
    const BYTE kind = kindOf(*clip);
    MemoryStream body(*r.state);
    if (!body.append(std::array<BYTE, journal::fixedSize<journal::ClipHead>()>{kind})) return r.state->stickyError;
    if (DWORD error = buildShape(r, body, clip, kind)) return error;
    DWORD own = 0;
    if (DWORD error = appendObject(r, journal::kRecordClip, body.content(), kOwnOffsetAt, own)) return error;
    if (clip->iUniq != 0 && !cacheInsert(*r.state, kCacheClips, clip->iUniq, key.bytes, sizeof key.bytes, own))
        return r.state->stickyError;
    reference = own;
    return 0;
}

}  // namespace jf

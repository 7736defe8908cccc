// Clip records (type 41) and the clip selection of every drawing record.
// Rectangles are kept as one region in device units, built when their
// record is read and cut to the page's clip region when first selected.
#include "drawing/clip_selection.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "reader/object_tables.h"
#include "drawing/path_drawing.h"
#include "drawing/turning.h"

#include <journal/record_parts.h>

#include <algorithm>
#include <new>

namespace player {
namespace {

using journal::ClipHead;

bool skipBytes(PlayerContext& ctx, std::uint64_t count) {
    std::vector<BYTE> ignored;
    return jpReadBytes(ctx, count, ignored);
}

// The body of a clip whose region is already built.
int readPast(PlayerContext& ctx, BYTE kind) {
    switch (kind) {
    case journal::kClipRect: skipBytes(ctx, sizeof(RECT)); break;
    case journal::kClipRects: {
        DWORD count = 0;
        if (jpReadValue(ctx, count)) skipBytes(ctx, std::uint64_t{count} * sizeof(RECT));
        break;
    }
    case journal::kClipPath: {
        DWORD length = 0;
        if (jpReadValue(ctx, length)) skipBytes(ctx, length);
        break;
    }
    default: return ctx.fail();
    }
    return ctx.error();
}

// A rectangle in device units; on a page turned half round it shrinks by
// one unit on every side.
RECT deviceRect(PlayerContext& ctx, const RECT& r) {
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ctx.gdi->lPtoDP(ctx.printerDC, corners, 2);
    RECT d{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
           std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    if (ctx.playFlags & kPlayHalfTurn) ++d.left, ++d.top, --d.right, --d.bottom;
    return d;
}

int buildRegion(PlayerContext& ctx, DWORD key, DWORD count) {
    std::vector<RECT> rects;
    if (jpReadClipRects(ctx, count, rects) != 0) return ctx.error();
    for (RECT& r : rects) r = deviceRect(ctx, r);
    const PlayerGdi& gdi = *ctx.gdi;
    // The DC keeps its own copy of a selected region; what it holds now is
    // the page's clip alone, so that no record draws under a clip that is gone.
    gdi.selectClipRgn(ctx.printerDC, ctx.pageClip);
    ctx.drawing.selectedClip = 0;
    if (ctx.drawing.builtRegion) gdi.deleteObject(ctx.drawing.builtRegion);
    ctx.drawing.builtRegion = jpRectsToRegion(gdi, rects);
    ctx.drawing.builtRegionKey = ctx.drawing.builtRegion ? key : 0;
    return ctx.drawing.builtRegion ? ctx.error() : ctx.fail();
}

int selectClipPath(PlayerContext& ctx, DWORD key) {
    if (jpReadClipPath(ctx) != 0) return ctx.error();
    const PlayerGdi& gdi = *ctx.gdi;
    gdi.selectClipRgn(ctx.printerDC, ctx.pageClip);
    ctx.drawing.selectedClip = 0;
    const int mode = gdi.setPolyFillMode(ctx.printerDC, ALTERNATE);
    const BOOL selected = gdi.selectClipPath(ctx.printerDC, RGN_AND);
    gdi.setPolyFillMode(ctx.printerDC, mode);
    if (!selected) return ctx.fail();
    ctx.drawing.selectedClip = key;
    return ctx.error();
}

}  // namespace

int jpPlayClip(PlayerContext& ctx) {
    ClipHead head;
    if (!jpReadPart(ctx, head)) return ctx.fail();
    if (head.ownOffset != 0 && head.ownOffset == ctx.drawing.builtRegionKey) return readPast(ctx, head.kind);
    switch (head.kind) {
    case journal::kClipRect: return buildRegion(ctx, head.ownOffset, 1);
    case journal::kClipRects: {
        DWORD count = 0;
        if (!jpReadValue(ctx, count)) return ctx.fail();
        return buildRegion(ctx, head.ownOffset, count);
    }
    case journal::kClipPath: return selectClipPath(ctx, head.ownOffset);
    default: return ctx.fail();
    }
}

int jpSelectClip(PlayerContext& ctx, DWORD key) {
    DrawingState& d = ctx.drawing;
    const PlayerGdi& gdi = *ctx.gdi;
    if (key == d.selectedClip) return 0;
    if (key == 0) {
        if (gdi.selectClipRgn(ctx.printerDC, ctx.pageClip) == ERROR) return 1;
        d.selectedClip = 0;
        return 0;
    }
    if (key != d.builtRegionKey) {
        if (!jpLoadObject(ctx, key, kObjectClip) && ctx.error() != 0) return 1;
        if (d.selectedClip == key) return 0;  // a clip path, selected as it was read
        if (key != d.builtRegionKey || !d.builtRegion) return 1;  // the key named no clip
    }
    if (ctx.pageClip && gdi.combineRgn(d.builtRegion, d.builtRegion, ctx.pageClip, RGN_AND) == ERROR) return 1;
    if (gdi.selectClipRgn(ctx.printerDC, d.builtRegion) == ERROR) return 1;
    d.selectedClip = key;
    return 0;
}

void jpResetRecordClip(PlayerContext& ctx) {
    DrawingState& d = ctx.drawing;
    if (ctx.printerDC) ctx.gdi->selectClipRgn(ctx.printerDC, ctx.pageClip);
    if (d.builtRegion) ctx.gdi->deleteObject(d.builtRegion);
    d.builtRegion = nullptr;
    d.builtRegionKey = 0;
    d.selectedClip = 0;
}

int jpReadClipRects(PlayerContext& ctx, DWORD count, std::vector<RECT>& rects) {
    std::vector<BYTE> bytes;
    if (!jpReadBytes(ctx, std::uint64_t{count} * sizeof(RECT), bytes)) return ctx.error();
    try {
        rects.resize(count);
    } catch (const std::bad_alloc&) {
        return ctx.fail();
    }
    journal::ByteReader in(bytes);
    for (RECT& r : rects) {
        journal::Rect stored;
        journal::readFixed(in, stored);
        r = {stored.left, stored.top, stored.right, stored.bottom};
        if (jpPageTurned(ctx)) r = jpTurnRect(ctx, r);
    }
    return ctx.error();
}

HRGN jpRectsToRegion(const PlayerGdi& gdi, std::span<const RECT> rects) {
    const RECT none{};
    const HRGN region = gdi.createRectRgnIndirect(rects.empty() ? &none : &rects[0]);
    if (!region) return nullptr;
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const HRGN next = gdi.createRectRgnIndirect(&rects[i]);
        if (!next) break;
        const bool combined = gdi.combineRgn(region, region, next, RGN_OR) != ERROR;
        if (!gdi.deleteObject(next) || !combined) break;
    }
    return region;
}

}  // namespace player

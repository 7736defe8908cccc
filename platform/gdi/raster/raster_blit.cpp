// Blits and nearest stretching on engine bitmaps.
#include "raster_blit.h"

#include "raster_ops.h"

#include <algorithm>
#include <cstring>

namespace dx::gdi {

// Rectangles that are empty after the cut are dropped, so the result may be empty, and the drawing
// loops can rely on every width and height being positive.
std::vector<RECTL> clipRectangles(CLIPOBJ* clip, const RECTL& bounds) {
    std::vector<RECTL> out;
    auto add = [&](const RECTL& r) {
        RECTL c{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
                std::min(r.bottom, bounds.bottom)};
        if (c.left < c.right && c.top < c.bottom) out.push_back(c);
    };
    if (!clip || clip->iDComplexity == DC_TRIVIAL) {
        add(bounds);
    } else if (clip->iDComplexity == DC_RECT) {
        add(clip->rclBounds);
    } else {
        // A complex clip is read in batches of up to 32 rectangles. The enumeration has to be
        // started afresh here, since the clip object keeps the position between calls.
        CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
        struct {
            ULONG c;
            RECTL arcl[32];
        } chunk;
        BOOL more = TRUE;
        while (more) {
            // FALSE means this was the last batch, not that it is empty, so its rectangles are
            // added before the loop tests more.
            more = CLIPOBJ_bEnum(clip, sizeof(chunk), &chunk.c);
            for (ULONG i = 0; i < chunk.c && i < 32; ++i) add(chunk.arcl[i]);
            if (chunk.c == 0 && more) break;  // a clip that enumerates nothing but says more
        }
    }
    return out;
}

namespace {

// A copy of a source that shares the destination's bits, so that a blit
// between overlapping rectangles reads the pixels as they were.
struct SourceCopy {
    // view.scan0 points into bytes. Moving the struct keeps that buffer and the pointer good; a
    // plain copy would leave the view on the original's buffer.
    std::vector<BYTE> bytes;
    BitmapView view;
};

// Compares the whole address ranges of the two bitmaps, taking the lower and higher of the first
// and last rows so that bottom-up views work too. Two separate rectangles of one bitmap therefore
// count as shared, which costs a copy but not correctness.
bool sharesBits(const BitmapView& a, const BitmapView& b) {
    const BYTE* aFirst = std::min(a.row(0), a.row(a.height - 1));
    const BYTE* aLast = std::max(a.row(0), a.row(a.height - 1)) + std::abs(a.delta);
    const BYTE* bFirst = std::min(b.row(0), b.row(b.height - 1));
    const BYTE* bLast = std::max(b.row(0), b.row(b.height - 1)) + std::abs(b.delta);
    return aFirst < bLast && bFirst < aLast;
}

// The copy is always top-down, whatever the original's direction, hence the positive delta; size
// and format carry over, so the same coordinates address the same pixels.
SourceCopy copyRows(const BitmapView& v) {
    SourceCopy copy;
    LONG stride = std::abs(v.delta);
    copy.bytes.resize(static_cast<size_t>(stride) * v.height);
    for (LONG y = 0; y < v.height; ++y) std::memcpy(copy.bytes.data() + static_cast<size_t>(y) * stride, v.row(y), stride);
    copy.view = v;
    copy.view.scan0 = copy.bytes.data();
    copy.view.delta = stride;
    return copy;
}

// A row of the tiled pattern, one division for the row.
void patternRow(const BlitPattern& pattern, LONG x, LONG y, ULONG* out, LONG n) {
    if (pattern.width == 1 && pattern.height == 1) {
        std::fill(out, out + n, pattern.pixels[0]);
        return;
    }
    // The remainder takes the sign of the dividend, so pixels left of or above the origin need the
    // correction: with width 8, origin 3 and x 0, -3 % 8 is -3, which becomes column 5.
    LONG px = (x - pattern.origin.x) % pattern.width, py = (y - pattern.origin.y) % pattern.height;
    if (px < 0) px += pattern.width;
    if (py < 0) py += pattern.height;
    const ULONG* row = pattern.pixels.data() + static_cast<size_t>(py) * pattern.width;
    for (LONG i = 0; i < n; ++i) {
        out[i] = row[px];
        if (++px == pattern.width) px = 0;
    }
}

// Rows can go by memcpy only when source values are already destination values and each pixel
// starts on a byte, which rules out the 1 and 4-bit formats.
bool plainCopy(const BlitRequest& r) {
    return r.rop4 == 0xcccc && r.source && r.source->format == r.dest.format && r.dest.bits >= 8 &&
           (!r.xlate || r.xlate->identity());
}

// Copies 8-bit pixels through their table straight into 16, 24 or 32-bit rows.
bool tableCopy(const BlitRequest& r, const BitmapView& source, std::span<const RECTL> clips, LONG dx, LONG dy) {
    const std::vector<ULONG>* table = r.xlate ? r.xlate->table() : nullptr;
    if (r.rop4 != 0xcccc || source.bits != 8 || r.dest.bits < 16 || !table || table->size() != 256) return false;
    const ULONG* t = table->data();
    int bytes = r.dest.bits / 8;
    for (const RECTL& c : clips) {
        for (LONG y = c.top; y < c.bottom; ++y) {
            const BYTE* in = source.row(y + dy) + c.left + dx;
            BYTE* out = r.dest.row(y) + static_cast<size_t>(c.left) * bytes;
            LONG n = c.right - c.left;
            for (LONG i = 0; i < n; ++i, out += bytes) {
                ULONG v = t[in[i]];
                out[0] = static_cast<BYTE>(v), out[1] = static_cast<BYTE>(v >> 8);
                if (bytes >= 3) out[2] = static_cast<BYTE>(v >> 16);
                if (bytes == 4) out[3] = static_cast<BYTE>(v >> 24);
            }
        }
    }
    return true;
}

}  // namespace

// Tries the cheapest way first: a row memcpy, then the 8-bit table copy, then a general loop that
// unpacks every operand the ROPs need, combines them and packs the result. The clips must already
// lie inside the destination and, once offset, inside the source and mask.
void rasterBlit(const BlitRequest& request, std::span<const RECTL> clips) {
    BYTE fore = ropForeground(request.rop4), back = ropBackground(request.rop4);
    // When both ROP3s are the same the mask cannot change the result, so it is not read.
    bool masked = fore != back && request.mask;
    bool needS = ropNeedsSource(fore) || ropNeedsSource(back);
    bool needP = ropNeedsPattern(fore) || ropNeedsPattern(back);
    bool needD = ropNeedsDestination(fore) || ropNeedsDestination(back) || masked;

    SourceCopy copy;
    // A source that neither ROP uses is dropped, so from here on a non-null pointer means its
    // pixels are needed.
    const BitmapView* source = needS ? request.source : nullptr;
    if (source && sharesBits(*source, request.dest)) {
        copy = copyRows(*source);
        source = &copy.view;
    }
    // Offsets from destination to source coordinates: with rect.left 100 and sourceOrigin.x 20, dx
    // is -80, and a clip starting at 110 reads source column 30.
    const LONG dx = request.sourceOrigin.x - request.rect.left, dy = request.sourceOrigin.y - request.rect.top;
    const LONG mx = request.maskOrigin.x - request.rect.left, my = request.maskOrigin.y - request.rect.top;

    if (plainCopy(request)) {
        size_t bytes = static_cast<size_t>(request.dest.bits / 8);
        for (const RECTL& c : clips) {
            for (LONG y = c.top; y < c.bottom; ++y) {
                // memcpy needs ranges that do not overlap; a source sharing the destination's bits
                // was replaced by its copy above.
                std::memcpy(request.dest.row(y) + c.left * bytes, source->row(y + dy) + (c.left + dx) * bytes,
                            static_cast<size_t>(c.right - c.left) * bytes);
            }
        }
        return;
    }
    if (source && tableCopy(request, *source, clips, dx, dy)) return;

    std::vector<ULONG> s, p, d, d2, m;
    for (const RECTL& c : clips) {
        LONG n = c.right - c.left;
        s.resize(n), p.resize(n), d.resize(n), d2.resize(n), m.resize(n);
        for (LONG y = c.top; y < c.bottom; ++y) {
            if (needD) readPixels(request.dest, y, c.left, n, d.data());
            if (source) {
                readPixels(*source, y + dy, c.left + dx, n, s.data());
                // Translation comes before the ROP, which must combine source, pattern and
                // destination as values of the same format.
                if (request.xlate) request.xlate->row(s.data(), n);
            }
            if (needP) patternRow(*request.pattern, c.left, y, p.data(), n);
            const ULONG* ps = source ? s.data() : nullptr;
            const ULONG* pp = needP ? p.data() : nullptr;
            if (masked) {
                // rop3Row works in place on the destination values, so the second ROP needs its
                // own copy taken before the first one overwrites them.
                d2 = d;
                rop3Row(fore, pp, ps, d.data(), n);
                rop3Row(back, pp, ps, d2.data(), n);
                readPixels(*request.mask, y + my, c.left + mx, n, m.data());
                for (LONG i = 0; i < n; ++i) {
                    // A mask bit of 0 takes the high ROP3's result. With ROP4 0xaacc, pixels under
                    // a 1 become the source and those under a 0 keep the destination.
                    if (!m[i]) d[i] = d2[i];
                }
            } else {
                rop3Row(fore, pp, ps, d.data(), n);
            }
            writePixels(request.dest, y, c.left, n, d.data());
        }
    }
}

// Samples at pixel centres. Shrinking 5 to 2 gives {1, 3}, and enlarging 2 to 4 gives {0, 0, 1,
// 1}. The products are 64-bit because two large extents would overflow a LONG.
std::vector<LONG> nearestMap(LONG sourceExtent, LONG destExtent) {
    std::vector<LONG> map(destExtent);
    for (LONG x = 0; x < destExtent; ++x) {
        map[x] = static_cast<LONG>((2 * static_cast<LONGLONG>(x) + 1) * sourceExtent / (2 * static_cast<LONGLONG>(destExtent)));
    }
    return map;
}

std::vector<LONG> mergeGroups(LONG sourceExtent, LONG destExtent) {
    // The extra last entry stays at sourceExtent, so group x is always first[x] up to first[x +
    // 1].
    std::vector<LONG> first(destExtent + 1, sourceExtent);
    // Source index c belongs to destination floor((2c + 1) * dest / (2 * source)),
    // which grows with c; when shrinking every destination index gets one.
    for (LONG c = sourceExtent - 1; c >= 0; --c) {
        // Running c downwards leaves the smallest index of each group in place. For 5 to 2,
        // indexes 4, 3 and 2 go to 1, and 1 and 0 go to 0, giving {0, 2, 5}.
        LONG x = static_cast<LONG>((2 * static_cast<LONGLONG>(c) + 1) * destExtent / (2 * static_cast<LONGLONG>(sourceExtent)));
        first[x] = c;
    }
    return first;
}

void halftoneStretch(const StretchRequest& request, std::span<const RECTL> clips);

namespace {

// A source row range merged into one row of raw pixels: AND for
// BLACKONWHITE, OR for WHITEONBLACK.
void mergeRows(const StretchRequest& r, LONG firstRow, LONG endRow, std::vector<ULONG>& out, std::vector<ULONG>& scratch) {
    LONG w = r.sourceRect.right - r.sourceRect.left;
    out.resize(w);
    scratch.resize(w);
    readPixels(*r.source, firstRow, r.sourceRect.left, w, out.data());
    for (LONG y = firstRow + 1; y < endRow; ++y) {
        readPixels(*r.source, y, r.sourceRect.left, w, scratch.data());
        if (r.mode == BLACKONWHITE) {
            for (LONG i = 0; i < w; ++i) out[i] &= scratch[i];
        } else {
            for (LONG i = 0; i < w; ++i) out[i] |= scratch[i];
        }
    }
}

}  // namespace

// For each destination row, fetches or merges its source rows, picks or merges the columns,
// translates the result and writes it, through the mask if there is one.
void rasterStretch(const StretchRequest& r, std::span<const RECTL> clips) {
    LONG wD = r.destRect.right - r.destRect.left, hD = r.destRect.bottom - r.destRect.top;
    LONG wS = r.sourceRect.right - r.sourceRect.left, hS = r.sourceRect.bottom - r.sourceRect.top;
    // An empty extent has nothing to draw and would make the maps below divide by zero.
    if (wD <= 0 || hD <= 0 || wS <= 0 || hS <= 0) return;
    if (r.mode == HALFTONE) {
        halftoneStretch(r, clips);
        return;
    }
    bool merge = r.mode == BLACKONWHITE || r.mode == WHITEONBLACK;
    // Each axis merges only if it shrinks; an enlarged one uses the nearest map, since mergeGroups
    // gives every destination index a group only when shrinking.
    bool mergeX = merge && wS > wD, mergeY = merge && hS > hD;
    std::vector<LONG> mapX = nearestMap(wS, wD), mapY = nearestMap(hS, hD);
    std::vector<LONG> groupX = mergeX ? mergeGroups(wS, wD) : std::vector<LONG>{};
    std::vector<LONG> groupY = mergeY ? mergeGroups(hS, hD) : std::vector<LONG>{};

    std::vector<ULONG> rowPixels, scratch, maskRow, out;
    // The range of source rows now held in rowPixels; -1 matches no real row. Enlarging 2 rows to
    // 4 thus reads each source row once per clip rectangle and uses it twice.
    LONG haveFirst = -1, haveEnd = -1;
    for (const RECTL& c : clips) {
        LONG n = c.right - c.left;
        out.resize(n);
        for (LONG y = c.top; y < c.bottom; ++y) {
            LONG j = y - r.destRect.top;
            // Mirroring flips the destination index before the maps are consulted, so the maps
            // themselves stay unmirrored: with hD 4, row 0 looks up entry 3.
            if (r.mirrorY) j = hD - 1 - j;
            LONG first = mergeY ? groupY[j] : mapY[j], end = mergeY ? groupY[j + 1] : mapY[j] + 1;
            first += r.sourceRect.top, end += r.sourceRect.top;
            if (first != haveFirst || end != haveEnd) {
                mergeRows(r, first, end, rowPixels, scratch);
                if (r.mask) {
                    maskRow.resize(wS);
                    // The mask is sampled at the nearest row even when colours merge. It can be
                    // cached with the colour row because equal source ranges come from equal mapY
                    // entries.
                    readPixels(*r.mask, r.maskOrigin.y + mapY[j], r.maskOrigin.x, wS, maskRow.data());
                }
                haveFirst = first, haveEnd = end;
            }
            for (LONG x = c.left; x < c.right; ++x) {
                LONG i = x - r.destRect.left;
                if (r.mirrorX) i = wD - 1 - i;
                // When merging, the nearest column is itself a member of group i, so starting from
                // it and then combining the whole group counts it twice without changing an AND or
                // OR.
                ULONG v = rowPixels[mapX[i]];
                if (mergeX) {
                    for (LONG k = groupX[i]; k < groupX[i + 1]; ++k) v = r.mode == BLACKONWHITE ? v & rowPixels[k] : v | rowPixels[k];
                }
                out[x - c.left] = v;
            }
            // Translated only after merging, because the AND or OR applies to the source's raw
            // values.
            if (r.xlate) r.xlate->row(out.data(), n);
            if (!r.mask) {
                writePixels(r.dest, y, c.left, n, out.data());
                continue;
            }
            for (LONG x = c.left; x < c.right; ++x) {
                LONG i = x - r.destRect.left;
                if (r.mirrorX) i = wD - 1 - i;
                // Written one pixel at a time so that destination pixels under a 0 are not
                // touched. The mask column uses the same mirrored index as the colour.
                if (maskRow[mapX[i]]) writePixels(r.dest, y, x, 1, &out[x - c.left]);
            }
        }
    }
}

}  // namespace dx::gdi

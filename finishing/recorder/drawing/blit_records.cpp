// The blit hooks and the gradient fill: a blit record (type 28) holds its
// source cut to the part it uses and its mask whole; a gradient (type 32)
// its vertices and mesh.
#include "drawing/bitmap_writer.h"
#include "drawing/brush_records.h"
#include "drawing/clip_records.h"
#include "drawing/colour_tables.h"
#include "drawing/drawing_entries.h"
#include "job/journal_output.h"

#include <journal/record_parts.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace jf {
namespace {

// Records blits and gradient fills as journal records. The blit hooks each fill a Blit and hand it
// to recordBlit, which checks the surfaces, fixes the source box and resolves the colour table,
// brush and clip before it begins the record, because a reference may need a record of its own
// first. The record then takes its head, the colour adjustment, the source and the mask, in that
// order, and the head's flags tell which of them follow. The gradient hook works the same way:
// checks, clip reference, head, optional origin, vertices, mesh.
enum BlitCall : BYTE { kCallCopyBits = 1, kCallBitBlt = 2, kCallStretchBlt = 3 };

constexpr WORD kRopSourceCopy = 0xCCCC;
// CC copies the source and AA leaves the destination as it is; the mask chooses between the two
// for each pixel.
constexpr WORD kRopMaskedSourceCopy = 0xCCAA;
constexpr DWORD kEraseColour = 0xFFFFFFFFu;

// One blit call in a common form. Its pointers are borrowed from the hook's caller and used only
// during the call; the source rectangle is a copy, because two of the hooks compute it themselves.
struct Blit {
    BlitCall call;
    SURFOBJ* target;
    SURFOBJ* source;
    SURFOBJ* mask;
    CLIPOBJ* clip;
    XLATEOBJ* translation;
    const COLORADJUSTMENT* adjustment;
    RECTL* targetRect;
    RECTL sourceRect;
    const POINTL* maskPoint;
    BRUSHOBJ* brush;
    WORD rop4;
    ULONG mode;  // stretch mode, StretchBlt only
};

// The pattern matters to the ROP4: one of its ROP3s depends on it, or
// without a mask the two ROP3s differ.
bool usesPattern(WORD rop4, bool mask) {
    const BYTE low = static_cast<BYTE>(rop4), high = static_cast<BYTE>(rop4 >> 8);
    // In a ROP3 the high four bits are the results where the pattern bit is 1, the low four where
    // it is 0. Equal halves mean the pattern changes nothing: CC does not use it, while F0 and B8
    // do.
    return (low >> 4) != (low & 0x0F) || (high >> 4) != (high & 0x0F) || (low != high && !mask);
}

void setBox(LONG (&box)[4], LONG left, LONG top, LONG width, LONG height) {
    // Boxes hold a width and a height, not the right and bottom edges that a RECTL has.
    box[0] = left, box[1] = top, box[2] = width, box[3] = height;
}

// The pixels between the part's first byte and the wanted left edge: 13 gives 13 & 7 = 5 at 1 bit
// and 13 & 1 = 1 at 4 bits. It must match the way bitmapPart moves its left edge.
LONG remainderOf(const SURFOBJ& source, LONG left) {
    if (source.iBitmapFormat == BMF_1BPP) return left & 7;
    if (source.iBitmapFormat == BMF_4BPP) return left & 1;
    return 0;
}

// The source rectangle as the header holds it: from the part that is
// written, clipped to the surface, its left edge relative to the part.
// False when nothing of the source is left.
bool sourceBox(const Blit& b, LONG (&box)[4]) {
    const SURFOBJ& s = *b.source;
    if (isRunLengthCoded(s)) {
        // The whole surface is written in this case, so the box stays in surface coordinates and
        // is not clipped.
        setBox(box, b.sourceRect.left, b.sourceRect.top, b.sourceRect.right - b.sourceRect.left,
               b.sourceRect.bottom - b.sourceRect.top);
        return box[2] > 0 && box[3] > 0;
    }
    const BitmapPart part = bitmapPart(s, &b.sourceRect);
    const LONG left = std::max(b.sourceRect.left, LONG{0});
    // part.empty() alone is not enough: after the move to a byte boundary, a part can hold pixels
    // that all lie left of the wanted edge.
    if (part.empty() || part.right <= left) return false;
    // The part begins at the clipped top, so top is 0. A 1-bit source from 13 to 30 is written
    // from 8 with width 22, while the box is left 5, width 17.
    setBox(box, remainderOf(s, left), 0, part.right - left, part.height());
    return true;
}

void appendAdjustment(journal::ByteWriter& w, const COLORADJUSTMENT& a) {
    // Written field by field, in this order: twelve 16-bit values, 24 bytes.
    w(a.caSize), w(a.caFlags), w(a.caIlluminantIndex), w(a.caRedGamma), w(a.caGreenGamma), w(a.caBlueGamma),
        w(a.caReferenceBlack), w(a.caReferenceWhite), w(a.caContrast), w(a.caBrightness), w(a.caColorfulness),
        w(a.caRedGreenTint);
}

BOOL recordBlit(const Blit& b) {
    Recording r;
    if (!recordingOf(b.target, r) || b.targetRect == nullptr) return FALSE;
    // A device surface as source has nothing to record: its area turns white.
    if (b.source != nullptr && b.source->iType != STYPE_BITMAP)
        return EngEraseSurface(b.target, b.targetRect, kEraseColour);
    // Refused before anything is written, so a bad source or mask leaves no half-finished record.
    if ((b.source && !bitmapWritable(*b.source)) || (b.mask && !bitmapWritable(*b.mask))) return FALSE;

    journal::BlitHead head;
    head.rop4 = b.rop4;
    head.flags = static_cast<BYTE>(b.call | (b.source ? journal::kBlitSource : 0) | (b.mask ? journal::kBlitMask : 0) |
                                   (b.adjustment ? journal::kBlitColorAdjust : 0));
    // Three bits of the mode are kept, so that the shifted value stays within the flag byte.
    if (b.call == kCallStretchBlt) head.flags |= static_cast<BYTE>((b.mode & 7) << journal::kBlitStretchModeShift);
    // Nothing of the source is visible, so the call succeeds without a record.
    if (b.source && !sourceBox(b, head.source)) return TRUE;

    DWORD colourTable = 0;
    if (b.source && b.translation &&
        colourTableReference(r, b.translation, b.source->iBitmapFormat, colourTable) != 0)
        return FALSE;
    // A brush that cannot affect the result is not looked up, and the head's brush field keeps its
    // default.
    if (b.brush && usesPattern(b.rop4, b.mask != nullptr) && brushReference(r, b.brush, head.brush) != 0) return FALSE;
    const RECTL& t = *b.targetRect;
    setBox(head.destination, t.left, t.top, t.right - t.left, t.bottom - t.top);
    if (b.mask && b.maskPoint) head.maskOrigin[0] = b.maskPoint->x, head.maskOrigin[1] = b.maskPoint->y;
    if (clipReference(r, b.clip, head.clip) != 0) return FALSE;

    if (jfBeginRecord(r.pdev, journal::kRecordBlit) != 0 || appendFixed(r.pdev, head) != 0) return FALSE;
    if (b.adjustment) {
        std::array<BYTE, journal::kColorAdjustmentBytes> bytes{};
        journal::ByteWriter w(bytes);
        appendAdjustment(w, *b.adjustment);
        if (appendBytes(r, bytes.data(), bytes.size()) != 0) return FALSE;
    }
    // writeBitmap gets the unclipped rectangle and works out the same part that sourceBox
    // measured, so the box in the head fits the rows.
    if (b.source && writeBitmap(r, *b.source, b.translation, colourTable, nullptr, &b.sourceRect) != 0) return FALSE;
    // The mask is written whole, with no colour table, because maskOrigin is a point in the full
    // mask.
    if (b.mask && writeBitmap(r, *b.mask, nullptr, 0, nullptr, nullptr) != 0) return FALSE;
    return TRUE;
}

// Gives the source rectangle of a blit that does not scale: the target's size placed at the point,
// or at 0,0 without one. Point 13,0 with target 100,200,117,204 gives 13,0,30,4.
RECTL rectFrom(const POINTL* point, const RECTL& target) {
    const POINTL at = point ? *point : POINTL{0, 0};
    return {at.x, at.y, at.x + (target.right - target.left), at.y + (target.bottom - target.top)};
}

// ---- gradients ----------------------------------------------------------

constexpr std::size_t kVertexBytes = journal::fixedSize<journal::GradientVertex>();

DWORD appendVertices(const Recording& r, const TRIVERTEX* vertices, ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
        const TRIVERTEX& v = vertices[i];
        if (DWORD error = appendFixed(r.pdev, journal::GradientVertex{v.x, v.y, v.Red, v.Green, v.Blue, v.Alpha})) return error;
    }
    return 0;
}

DWORD appendMesh(const Recording& r, const void* mesh, std::size_t indices) {
    const auto* at = static_cast<const BYTE*>(mesh);
    for (std::size_t i = 0; i < indices; ++i) {
        ULONG index = 0;
        // Copied bytewise, so the mesh needs no alignment and rectangles and triangles can both be
        // read as a flat run of indices.
        std::memcpy(&index, at + i * sizeof index, sizeof index);
        if (DWORD error = appendScalar(r.pdev, DWORD{index})) return error;
    }
    return 0;
}

}  // namespace
}  // namespace jf

using jf::Blit;

extern "C" BOOL jfBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
                         RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL*,
                         ROP4 rop4) noexcept {
    // The target is tested here because its size is read before recordBlit gets to refuse a null
    // one.
    const RECTL sourceRect = targetRect ? jf::rectFrom(sourcePoint, *targetRect) : RECTL{};
    // The record has room for two ROP3s, so only the low 16 bits of the ROP4 are kept.
    return jf::recordBlit({jf::kCallBitBlt, target, source, mask, clip, translation, nullptr, targetRect, sourceRect,
                           maskPoint, brush, static_cast<WORD>(rop4), 0});
}

extern "C" BOOL jfCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                           POINTL* sourcePoint) noexcept {
    const RECTL sourceRect = targetRect ? jf::rectFrom(sourcePoint, *targetRect) : RECTL{};
    return jf::recordBlit({jf::kCallCopyBits, target, source, nullptr, clip, translation, nullptr, targetRect,
                           sourceRect, nullptr, nullptr, jf::kRopSourceCopy, 0});
}

extern "C" BOOL jfStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
                             COLORADJUSTMENT* adjustment, POINTL*, RECTL* targetRect, RECTL* sourceRect,
                             POINTL* maskPoint, ULONG mode) noexcept {
    // The rectangle is copied into the Blit below, so it must be checked here; recordBlit checks
    // the target's.
    if (sourceRect == nullptr) return FALSE;
    const WORD rop4 = mask ? jf::kRopMaskedSourceCopy : jf::kRopSourceCopy;
    return jf::recordBlit({jf::kCallStretchBlt, target, source, mask, clip, translation, adjustment, targetRect,
                           *sourceRect, maskPoint, nullptr, rop4, mode});
}

extern "C" BOOL jfStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
                                COLORADJUSTMENT* adjustment, POINTL*, RECTL* targetRect, RECTL* sourceRect,
                                POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) noexcept {
    if (sourceRect == nullptr) return FALSE;
    return jf::recordBlit({jf::kCallStretchBlt, target, source, mask, clip, translation, adjustment, targetRect,
                           *sourceRect, maskPoint, brush, static_cast<WORD>(rop4), mode});
}

extern "C" BOOL jfGradientFill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ*, TRIVERTEX* vertices, ULONG vertexCount,
                               PVOID mesh, ULONG meshCount, RECTL*, POINTL* ditherOrigin, ULONG mode) noexcept {
    jf::Recording r;
    if (!jf::recordingOf(target, r)) return FALSE;
    // The other mode bits are dropped; kinds above the triangle mode are refused.
    const ULONG kind = mode & GRADIENT_FILL_OP_FLAG;
    if (kind > journal::kGradientTriangles) return FALSE;
    const std::size_t perMesh = kind == journal::kGradientTriangles ? 3 : 2;
    // Counts the journal cannot hold, or parts that are not there.
    const std::uint64_t bytes = std::uint64_t{vertexCount} * jf::kVertexBytes + std::uint64_t{meshCount} * perMesh * 4;
    // A null pointer is fine while its count is 0. The sum is taken in 64 bits: 0x20000000
    // triangles of 12 bytes make 0x180000000, which is refused before any of the mesh is read.
    if (bytes > 0xFFFFFFFFu || (vertexCount && !vertices) || (meshCount && !mesh)) return FALSE;

    journal::GradientHead head{vertexCount, meshCount, kind, 0, 0};
    if (jf::clipReference(r, clip, head.clip) != 0) return FALSE;
    // A missing origin and one at 0,0 are recorded alike, as no origin.
    const bool origin = ditherOrigin && (ditherOrigin->x != 0 || ditherOrigin->y != 0);
    head.hasOrigin = origin ? 1 : 0;
    if (jf::jfBeginRecord(r.pdev, journal::kRecordGradient) != 0 || jf::appendFixed(r.pdev, head) != 0) return FALSE;
    if (origin) {
        if (jf::appendScalar(r.pdev, ditherOrigin->x) != 0 || jf::appendScalar(r.pdev, ditherOrigin->y) != 0) return FALSE;
    }
    if (jf::appendVertices(r, vertices, vertexCount) != 0) return FALSE;
    // meshCount counts shapes, so it is multiplied into indices: one triangle gives 3, one
    // rectangle 2.
    return jf::appendMesh(r, mesh, std::size_t{meshCount} * perMesh) == 0 ? TRUE : FALSE;
}

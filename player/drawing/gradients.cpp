// Gradient records (type 32): vertices and a mesh of rectangles or
// triangles, drawn with GradientFill. On a page drawn a quarter turn the
// vertices turn like every other coordinate, and a rectangle's gradient
// runs along the other axis.
#include "drawing/clip_selection.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "drawing/path_drawing.h"
#include "drawing/turning.h"

#include <journal/record_parts.h>

#include <new>

namespace player {
namespace {

using journal::GradientHead;

// Reads a gradient record in stored order (head, optional brush origin, vertices, index mesh) and
// draws it with one GradientFill call. Nothing reaches the printer DC until all parts are read and
// the clip is selected. A quarter turn changes both the vertices, as they are read, and the fill
// mode, when it is drawn. Bad record data ends in ctx.fail(), while a refused draw is only
// reported.
constexpr std::size_t kVertexBytes = 16;
constexpr std::size_t kTriangleBytes = 12, kRectangleBytes = 8;

bool readVertices(PlayerContext& ctx, DWORD count, std::vector<TRIVERTEX>& vertices) {
    std::vector<BYTE> bytes;
    // The count is widened first because a 32-bit product would wrap: 0x10000000 vertices times 16
    // gives 0. The vertices are allocated only once the record has supplied their bytes.
    if (!jpReadBytes(ctx, std::uint64_t{count} * kVertexBytes, bytes)) return false;
    try {
        vertices.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    journal::ByteReader in(bytes);
    for (TRIVERTEX& v : vertices) {
        journal::GradientVertex stored;
        journal::readFixed(in, stored);
        v = {stored.x, stored.y, stored.red, stored.green, stored.blue, stored.alpha};
        if (jpPageTurned(ctx)) {
            const POINT turned = jpTurnPoint(ctx, {v.x, v.y}, ctx.rotationPivot);
            v.x = turned.x, v.y = turned.y;
        }
    }
    return in.ok();
}

bool readMesh(PlayerContext& ctx, const GradientHead& head, std::vector<ULONG>& mesh) {
    const bool triangles = head.mode == journal::kGradientTriangles;
    std::vector<BYTE> bytes;
    if (!jpReadBytes(ctx, std::uint64_t{head.meshCount} * (triangles ? kTriangleBytes : kRectangleBytes), bytes))
        return false;
    try {
        // One ULONG per index: two rectangles are 16 bytes and give 4 indices, one triangle is 12
        // bytes and gives 3.
        mesh.resize(bytes.size() / 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    journal::ByteReader in(bytes);
    for (ULONG& index : mesh) {
        DWORD v = 0;
        in(v);
        index = v;
    }
    return in.ok();
}

// Triangle mode passes through unchanged, since turning its vertices already turns the shading.
ULONG modeOnThePage(const PlayerContext& ctx, DWORD mode) {
    if (!jpPageTurned(ctx)) return mode;
    if (mode == journal::kGradientHorizontal) return GRADIENT_FILL_RECT_V;
    if (mode == journal::kGradientVertical) return GRADIENT_FILL_RECT_H;
    return mode;
}

}  // namespace

int jpPlayGradient(PlayerContext& ctx) {
    GradientHead head;
    if (!jpReadPart(ctx, head)) return ctx.fail();
    LONG origin[2] = {0, 0};
    // The two origin values are in the stream only when the flag is set; reading them regardless
    // would eat the start of the vertices.
    if (head.hasOrigin && (!jpReadValue(ctx, origin[0]) || !jpReadValue(ctx, origin[1]))) return ctx.fail();
    std::vector<TRIVERTEX> vertices;
    std::vector<ULONG> mesh;
    if (!readVertices(ctx, head.vertexCount, vertices) || !readMesh(ctx, head, mesh)) return ctx.fail();
    if (jpSelectClip(ctx, head.clip) != 0) return ctx.fail();
    const PlayerGdi& gdi = *ctx.gdi;
    // Set even without a stored origin, so that 0, 0 replaces what an earlier record left on the
    // DC.
    gdi.setBrushOrgEx(ctx.printerDC, origin[0], origin[1], nullptr);
    // A gradient that cannot be drawn loses part of the picture, not the job.
    if (!gdi.gradientFill(ctx.printerDC, vertices.data(), head.vertexCount, mesh.data(), head.meshCount,
                          modeOnThePage(ctx, head.mode)))
        jpReportError(ctx, kPlayFailed);
    return ctx.error();
}

}  // namespace player

// Path records (type 30): the brush, mixes and clip around the path its
// point code builds, then the pen and the stroke or fill.
#include "drawing/brushes_pens.h"
#include "drawing/clip_selection.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "drawing/path_drawing.h"

#include <journal/record_parts.h>

#include <vector>

namespace player {

using journal::PathHead;

int jpReadPath(const PathHead* head, PlayerContext& ctx, const PathStyle& style) {
    if (!head) return jpReadClipPath(ctx);
    const PlayerGdi& gdi = *ctx.gdi;
    std::vector<BYTE> groups;
    if (!jpReadPathCode(ctx, groups)) return ctx.fail();
    if (!jpDecodePath(ctx, groups, style)) return ctx.fail();
    // Taken once the path is built, so the answer covers reading and decoding. jpPlayPath does not
    // use it and answers from ctx.error(), which also has later errors.
    int code = ctx.error();
    // The pen is selected only after the path is built, because it may bring a world transform
    // that would otherwise move the points as well.
    if (head->lineAttrs != 0) {
        if (jpSelectPen(ctx, head->lineAttrs) != 0) return ctx.error() != 0 ? ctx.error() : ctx.fail();
        if (FLOAT limit = 0; jpPenMiterLimit(ctx, head->lineAttrs, limit)) gdi.setMiterLimit(ctx.printerDC, limit, nullptr);
    } else {
        gdi.selectObject(ctx.printerDC, gdi.getStockObject(NULL_PEN));
    }
    const bool stroke = (head->flags & journal::kPathStroke) != 0, fill = (head->flags & journal::kPathFill) != 0;
    if (stroke && fill) gdi.strokeAndFillPath(ctx.printerDC);
    else if (stroke) gdi.strokePath(ctx.printerDC);
    else gdi.fillPath(ctx.printerDC);
    // A pen's own transform holds only for its path.
    const XFORM identity{1, 0, 0, 1, 0, 0};
    gdi.setWorldTransform(ctx.printerDC, &identity);
    // GDI goes back to compatible mode only when the world transform is the identity, so the reset
    // above has to come first.
    if (ctx.graphicsMode == kGraphicsModeAdvanced) {
        gdi.setGraphicsMode(ctx.printerDC, GM_COMPATIBLE);
        ctx.graphicsMode = kGraphicsModeCompatible;
    }
    if (head->lineAttrs != 0) jpPenDeselect(ctx, head->lineAttrs);
    return code;
}

int jpPlayPath(PlayerContext& ctx) {
    PathHead head;
    if (!jpReadPart(ctx, head)) return ctx.fail();
    const PlayerGdi& gdi = *ctx.gdi;
    // The low byte is the foreground mix, the high byte the background's: 0x0D0D is R2_COPYPEN for
    // both and gives OPAQUE, while 0x0B0D has R2_NOP behind it and gives TRANSPARENT.
    const int foreground = head.mix & 0xFF, background = head.mix >> 8;
    PathStyle style;
    // A PatBlt draws no outline and adds nothing to a path, so it can stand in only for a fill
    // with a brush, without a pen and outside an open path.
    style.rectangleAllowed = ctx.pathNesting == 0 && head.lineAttrs == 0 && head.brush != 0 &&
                             (head.flags & journal::kPathFill) != 0;
    style.rop2 = foreground;
    style.backgroundMode = foreground == background ? OPAQUE : TRANSPARENT;
    // The brush comes before the modes are changed, so returning on its failure leaves no mode to
    // put back.
    if (head.brush == 0) {
        gdi.selectObject(ctx.printerDC, gdi.getStockObject(NULL_BRUSH));
    } else if (jpSelectBrush(ctx, head.brush) != 0) {
        return ctx.error() != 0 ? ctx.error() : ctx.fail();
    }
    const bool fill = (head.flags & journal::kPathFill) != 0;
    const int fillMode = fill ? gdi.setPolyFillMode(ctx.printerDC, head.fillMode) : 0;
    const int rop2 = gdi.setROP2(ctx.printerDC, style.rop2);
    const int backgroundMode = gdi.setBkMode(ctx.printerDC, style.backgroundMode);
    // A failed clip is only noted here, so that the modes and the brush are still restored below.
    if (jpSelectClip(ctx, head.clip) != 0) ctx.fail();
    else jpReadPath(&head, ctx, style);
    gdi.setROP2(ctx.printerDC, rop2);
    gdi.setBkMode(ctx.printerDC, backgroundMode);
    if (fill) gdi.setPolyFillMode(ctx.printerDC, fillMode);
    if (head.brush != 0) jpBrushDeselect(ctx, head.brush);
    return ctx.error();
}

}  // namespace player

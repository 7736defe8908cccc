// The recorder's drawing entries: fills, strokes, blits, gradients and the
// brush realisation, each turning one engine call into journal records.
#pragma once

#include <win/engraster.h>
#include <win/types.h>
#include <win/winddi.h>

extern "C" {
// Called by the engine while a fill or stroke asks for its brush, so a brush record lands in front
// of the record that uses it. FALSE leaves the brush unrealised, and the drawing that wanted it
// fails too.
BOOL jfRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* translation,
                    ULONG hatch) noexcept;

BOOL jfStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                  POINTL* brushOrigin, LINEATTRS* line, MIX mix) noexcept;
// The low byte of mix applies to the brush's foreground and the high byte to its background;
// 0x0D0D copies the brush in both. The options choose the winding or the alternate fill rule.
BOOL jfFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                FLONG options) noexcept;
BOOL jfStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                         LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX fillMix, FLONG options) noexcept;

// The low byte of rop4 applies where the mask is set, the high byte where it is clear; 0xCCCC
// copies the source everywhere.
BOOL jfBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
              POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) noexcept;
BOOL jfCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                POINTL* sourcePoint) noexcept;
BOOL jfStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
                  COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                  POINTL* maskPoint, ULONG mode) noexcept;
BOOL jfStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
                     COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                     POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) noexcept;
// The mode decides whether mesh points to rectangles or triangles, and so how its meshCount
// elements index the vertices.
BOOL jfGradientFill(SURFOBJ* target, CLIPOBJ* clip, XLATEOBJ* translation, TRIVERTEX* vertices, ULONG vertexCount,
                    PVOID mesh, ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode) noexcept;
}

// The path hooks: a stroke, a fill or both become one path record (type 30)
// after the objects it refers to.
#include "drawing/brush_records.h"
#include "drawing/clip_records.h"
#include "drawing/drawing_entries.h"
#include "job/journal_output.h"
#include "drawing/line_attributes.h"
#include "drawing/path_coder.h"

#include <journal/record_parts.h>

namespace jf {
namespace {

// Both ROP2s R2_NOP: the path is drawn with nothing, so it needs no pen or brush.
constexpr MIX kMixNothing = 0x0B0B;

// What only a stroke needs. A null brush means there is no stroke, and the line and transform are
// then not looked at.
struct Stroke {
    BRUSHOBJ* brush = nullptr;
    const LINEATTRS* line = nullptr;
    XFORMOBJ* transform = nullptr;
};

// Winding is tested first and wins if both bits are set. Neither bit gives 0, which is also what a
// plain stroke records.
WORD fillModeOf(FLONG options) {
    if (options & FP_WINDINGMODE) return 2;
    if (options & FP_ALTERNATEMODE) return 1;
    return 0;
}

// Writes the referenced objects first, because the head holds their references, then codes the
// path in memory and only then begins the path record. A failure before that point leaves no path
// record, though objects already written may remain.
BOOL recordPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, const Stroke& stroke, BRUSHOBJ* fill, MIX mix,
                FLONG options) {
    Recording r;
    if (!recordingOf(surface, r)) return FALSE;
    journal::PathHead head;
    // The flags tell what was asked for, even when the mix draws nothing: a stroke and fill with
    // 0x0B0B keeps both flags while its pen and brush references stay 0.
    head.flags = static_cast<BYTE>((stroke.brush ? journal::kPathStroke : 0) | (fill ? journal::kPathFill : 0));
    head.mix = static_cast<WORD>(mix);
    if (mix != kMixNothing) {
        if (stroke.brush && lineAttributesReference(r, stroke.brush, stroke.line, stroke.transform, head.lineAttrs) != 0)
            return FALSE;
        if (fill && brushReference(r, fill, head.brush) != 0) return FALSE;
    }
    head.fillMode = fillModeOf(options);
    if (clipReference(r, clip, head.clip) != 0) return FALSE;
    MemoryStream code(*r.state);
    // Coded before the record is begun, so a path with incomplete segments fails without leaving a
    // head in the journal.
    if (path != nullptr && !codePath(code, path)) return FALSE;
    if (jfBeginRecord(r.pdev, journal::kRecordPath) != 0 || appendFixed(r.pdev, head) != 0) return FALSE;
    return code.appendTo(r) == 0 ? TRUE : FALSE;
}

}  // namespace
}  // namespace jf

// The brush origin is not recorded. No fill options apply, so the fill mode is 0.
extern "C" BOOL jfStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                             POINTL*, LINEATTRS* line, MIX mix) noexcept {
    return jf::recordPath(surface, path, clip, {brush, line, transform}, nullptr, mix, 0);
}

extern "C" BOOL jfFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL*, MIX mix,
                           FLONG options) noexcept {
    return jf::recordPath(surface, path, clip, {}, brush, mix, options);
}

// The record has room for one mix, so fillMix stands for the stroke as well.
extern "C" BOOL jfStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                                    BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL*, MIX fillMix,
                                    FLONG options) noexcept {
    return jf::recordPath(surface, path, clip, {stroke, line, transform}, fill, fillMix, options);
}

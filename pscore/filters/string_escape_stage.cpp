// Escaping for text inside PostScript string parentheses.
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kDrainAt = 4092;

// The named escapes; 0 when the byte has none.
char namedEscape(BYTE b) {
    switch (b) {
        case '\b': return 'b';
        case '\t': return 't';
        case '\n': return 'n';
        case '\f': return 'f';
        case '\r': return 'r';
        case '(': return '(';
        case ')': return ')';
        case '\\': return '\\';
        default: return 0;
    }
}

void putEscaped(StageBuffer& out, BYTE b) {
    if (char named = namedEscape(b)) {
        out.put('\\');
        out.put(static_cast<BYTE>(named));
    } else if (b < 0x20 || b > 0x7E) {
        out.put('\\');
        out.put(static_cast<BYTE>('0' + (b >> 6)));
        out.put(static_cast<BYTE>('0' + ((b >> 3) & 7)));
        out.put(static_cast<BYTE>('0' + (b & 7)));
    } else {
        out.put(b);
    }
}

BOOL escapeWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    StageBuffer& out = stateOf<StageBuffer>(stage);
    for (DWORD i = 0; i < count; ++i) {
        putEscaped(out, bytes[i]);
        if (out.used >= kDrainAt && !out.drain(pdev, stage)) return FALSE;
    }
    return out.drain(pdev, stage);
}

BOOL escapeClose(PdlPdev*, FilterStage* stage) noexcept {
    freeStageState<StageBuffer>(stage);
    return TRUE;
}

}  // namespace

BOOL constructStringEscape(PdlPdev*, FilterStage* stage, const void*) noexcept {
    stage->state = newStageState<StageBuffer>();
    if (!stage->state) return FALSE;
    stage->write = escapeWrite;
    stage->flush = flushPassDown;
    stage->close = escapeClose;
    return TRUE;
}

}  // namespace pscore

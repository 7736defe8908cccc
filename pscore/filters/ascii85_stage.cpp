// ASCII85 encoder: the ASCII85Decode format, lines of at most 255 characters.
#include <cstring>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

struct Ascii85State {
    BYTE pending[4];
    DWORD pendingCount;
    CHAR line[256];
    DWORD lineLength;
};

constexpr DWORD kLineBreakAt = 250;

BOOL writeLine(PdlPdev* pdev, FilterStage* stage, Ascii85State& s) {
    if (s.lineLength == 0) return TRUE;
    BOOL ok = filterWriteNext(pdev, stage, reinterpret_cast<const BYTE*>(s.line), s.lineLength);
    s.lineLength = 0;
    return ok;
}

BOOL putGroup(PdlPdev* pdev, FilterStage* stage, Ascii85State& s, const BYTE group[4]) {
    s.lineLength += pdlAscii85Group(group, s.line + s.lineLength, TRUE);
    if (s.lineLength < kLineBreakAt) return TRUE;
    s.line[s.lineLength++] = '\n';
    return writeLine(pdev, stage, s);
}

BOOL a85Write(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    Ascii85State& s = stateOf<Ascii85State>(stage);
    while (count > 0) {
        DWORD take = 4 - s.pendingCount < count ? 4 - s.pendingCount : count;
        std::memcpy(s.pending + s.pendingCount, bytes, take);
        s.pendingCount += take;
        bytes += take;
        count -= take;
        if (s.pendingCount < 4) break;
        s.pendingCount = 0;
        if (!putGroup(pdev, stage, s, s.pending)) return FALSE;
    }
    return TRUE;
}

BOOL a85Flush(PdlPdev* pdev, FilterStage* stage) noexcept {
    if (!writeLine(pdev, stage, stateOf<Ascii85State>(stage))) return FALSE;
    return filterFlushNext(pdev, stage);
}

BOOL a85Close(PdlPdev* pdev, FilterStage* stage) noexcept {
    Ascii85State& s = stateOf<Ascii85State>(stage);
    BOOL ok = writeLine(pdev, stage, s);
    CHAR tail[7];
    DWORD length = 0;
    if (s.pendingCount > 0) {
        BYTE group[4] = {};
        std::memcpy(group, s.pending, s.pendingCount);
        pdlAscii85Group(group, tail, FALSE);
        length = s.pendingCount + 1;
    }
    tail[length++] = '~';
    tail[length++] = '>';
    if (ok) ok = filterWriteNext(pdev, stage, reinterpret_cast<const BYTE*>(tail), length);
    freeStageState<Ascii85State>(stage);
    return ok;
}

}  // namespace

DWORD pdlAscii85Group(const BYTE group[4], CHAR* out, BOOL zeroShortcut) noexcept {
    DWORD value = (DWORD{group[0]} << 24) | (DWORD{group[1]} << 16) | (DWORD{group[2]} << 8) | group[3];
    if (value == 0 && zeroShortcut) {
        out[0] = 'z';
        return 1;
    }
    for (int i = 4; i >= 0; --i) {
        out[i] = static_cast<CHAR>(value % 85 + 33);
        value /= 85;
    }
    return 5;
}

BOOL constructAscii85(PdlPdev*, FilterStage* stage, const void*) noexcept {
    stage->state = newStageState<Ascii85State>();
    if (!stage->state) return FALSE;
    stage->write = a85Write;
    stage->flush = a85Flush;
    stage->close = a85Close;
    return TRUE;
}

}  // namespace pscore

// The LZW stage over the generator's own encoder.
#include <cstring>

#include "filters/lzw_encoder.h"
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

BOOL drainOutput(PdlPdev* pdev, FilterStage* stage, LzwState& s) {
    if (s.outputCount == 0) return TRUE;
    BOOL ok = filterWriteNext(pdev, stage, s.output, s.outputCount);
    s.outputCount = 0;
    return ok;
}

// Encodes and drains until the input buffer is empty.
BOOL encodeAll(PdlPdev* pdev, FilterStage* stage, LzwState& s) {
    do {
        pdlLzwEncode(s);
        if (!drainOutput(pdev, stage, s)) return FALSE;
    } while (s.inputCount > 0);
    return TRUE;
}

BOOL lzwWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    LzwState& s = stateOf<LzwState>(stage);
    while (count > 0) {
        DWORD room = LzwState::kBufferSize - s.inputCount;
        DWORD take = count < room ? count : room;
        std::memcpy(s.input + s.inputCount, bytes, take);
        s.inputCount += take;
        bytes += take;
        count -= take;
        pdlLzwEncode(s);
        if (!drainOutput(pdev, stage, s)) return FALSE;
    }
    return TRUE;
}

BOOL lzwFlush(PdlPdev* pdev, FilterStage* stage) noexcept {
    return encodeAll(pdev, stage, stateOf<LzwState>(stage)) && filterFlushNext(pdev, stage);
}

BOOL lzwClose(PdlPdev* pdev, FilterStage* stage) noexcept {
    LzwState& s = stateOf<LzwState>(stage);
    BOOL ok = encodeAll(pdev, stage, s);
    if (ok) {
        pdlLzwFinish(s);
        ok = drainOutput(pdev, stage, s);
    }
    freeStageState<LzwState>(stage);
    return ok;
}

}  // namespace

BOOL constructLzw(PdlPdev*, FilterStage* stage, const void*) noexcept {
    auto* s = newStageState<LzwState>();
    if (!s) return FALSE;
    pdlLzwReset(*s);
    stage->state = s;
    stage->write = lzwWrite;
    stage->flush = lzwFlush;
    stage->close = lzwClose;
    return TRUE;
}

}  // namespace pscore

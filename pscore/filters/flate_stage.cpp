// The Flate stage over zlib: the FlateDecode format (zlib stream).
#include <zlib.h>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kOutputSize = 8192;

struct FlateState {
    z_stream stream;
    BYTE output[kOutputSize];
};

voidpf heapAlloc(voidpf, uInt items, uInt size) {
    return jfHeapAlloc(static_cast<SIZE_T>(items) * size);
}
void heapFree(voidpf, voidpf address) { jfHeapFree(address); }

BOOL drainOutput(PdlPdev* pdev, FilterStage* stage, FlateState& s) {
    DWORD produced = kOutputSize - s.stream.avail_out;
    s.stream.next_out = s.output;
    s.stream.avail_out = kOutputSize;
    return produced == 0 || filterWriteNext(pdev, stage, s.output, produced);
}

BOOL flateWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    FlateState& s = stateOf<FlateState>(stage);
    s.stream.next_in = const_cast<Bytef*>(bytes);
    s.stream.avail_in = count;
    while (s.stream.avail_in > 0) {
        if (deflate(&s.stream, Z_NO_FLUSH) != Z_OK) return FALSE;
        if (s.stream.avail_out == 0 && !drainOutput(pdev, stage, s)) return FALSE;
    }
    return TRUE;
}

BOOL flateClose(PdlPdev* pdev, FilterStage* stage) noexcept {
    FlateState& s = stateOf<FlateState>(stage);
    BOOL ok = TRUE;
    s.stream.avail_in = 0;
    for (;;) {
        int result = deflate(&s.stream, Z_FINISH);
        if (!drainOutput(pdev, stage, s)) {
            ok = FALSE;
            break;
        }
        if (result != Z_OK) {
            ok = result == Z_STREAM_END;
            break;
        }
    }
    deflateEnd(&s.stream);
    freeStageState<FlateState>(stage);
    return ok;
}

}  // namespace

BOOL constructFlate(PdlPdev*, FilterStage* stage, const void* argument) noexcept {
    const auto* params = static_cast<const FlateParams*>(argument);
    int level = params && params->level >= 1 && params->level <= 9 ? params->level : Z_DEFAULT_COMPRESSION;
    auto* s = newStageState<FlateState>();
    if (!s) return FALSE;
    s->stream.zalloc = heapAlloc;
    s->stream.zfree = heapFree;
    s->stream.next_out = s->output;
    s->stream.avail_out = kOutputSize;
    if (deflateInit(&s->stream, level) != Z_OK) {
        jfHeapFree(s);
        return FALSE;
    }
    stage->state = s;
    stage->write = flateWrite;
    stage->flush = flushPassDown;
    stage->close = flateClose;
    return TRUE;
}

}  // namespace pscore

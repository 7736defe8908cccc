// The bottom of the stack: 4096-byte blocks to the spool writer.
#include "filters/stage_buffer.h"
#include "output/spool_stream.h"

namespace pscore {
namespace {

BOOL sinkWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    StageBuffer& block = stateOf<StageBuffer>(stage);
    if (block.used + count <= StageBuffer::kSize) {
        block.put(bytes, count);
        return TRUE;
    }
    DWORD fill = StageBuffer::kSize - block.used;
    block.put(bytes, fill);
    bytes += fill;
    count -= fill;
    BOOL ok = pdlDeviceWrite(pdev, block.data, block.used);
    block.used = 0;
    while (ok && count > StageBuffer::kSize) {
        ok = pdlDeviceWrite(pdev, bytes, StageBuffer::kSize);
        bytes += StageBuffer::kSize;
        count -= StageBuffer::kSize;
    }
    if (ok) block.put(bytes, count);
    return ok;
}

BOOL sinkFlush(PdlPdev* pdev, FilterStage* stage) noexcept {
    StageBuffer& block = stateOf<StageBuffer>(stage);
    BOOL ok = pdlDeviceWrite(pdev, block.data, block.used);
    block.used = 0;
    return ok;
}

BOOL sinkClose(PdlPdev* pdev, FilterStage* stage) noexcept {
    BOOL ok = sinkFlush(pdev, stage);
    freeStageState<StageBuffer>(stage);
    return ok;
}

}  // namespace

BOOL constructDeviceSink(PdlPdev*, FilterStage* stage, const void*) noexcept {
    stage->state = newStageState<StageBuffer>();
    if (!stage->state) return FALSE;
    stage->write = sinkWrite;
    stage->flush = sinkFlush;
    stage->close = sinkClose;
    return TRUE;
}

}  // namespace pscore

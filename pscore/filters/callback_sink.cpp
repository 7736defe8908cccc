// A sink that hands every write to a callback, for capturing output.
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

BOOL callbackWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    FilterCallback& pair = stateOf<FilterCallback>(stage);
    pair.callback(pair.user, pdev, bytes, count);
    return TRUE;
}

BOOL callbackFlush(PdlPdev*, FilterStage*) noexcept { return TRUE; }

BOOL callbackClose(PdlPdev*, FilterStage* stage) noexcept {
    freeStageState<FilterCallback>(stage);
    return TRUE;
}

}  // namespace

BOOL constructCallbackSink(PdlPdev*, FilterStage* stage, const void* argument) noexcept {
    const auto* given = static_cast<const FilterCallback*>(argument);
    if (!given || !given->callback) return FALSE;
    auto* pair = newStageState<FilterCallback>();
    if (!pair) return FALSE;
    *pair = *given;
    stage->state = pair;
    stage->write = callbackWrite;
    stage->flush = callbackFlush;
    stage->close = callbackClose;
    return TRUE;
}

}  // namespace pscore

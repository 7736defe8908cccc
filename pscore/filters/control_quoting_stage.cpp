// Control-character quoting of the Binary and Tagged Binary Communications
// Protocols: a quoted byte becomes 0x01 and the byte XOR 0x40.
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kDrainAt = 4095;

bool isQuoted(BYTE b) {
    switch (b) {
        case 0x01: case 0x03: case 0x04: case 0x05: case 0x11:
        case 0x13: case 0x14: case 0x1B: case 0x1C:
            return true;
        default:
            return false;
    }
}

BOOL quoteWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    StageBuffer& out = stateOf<StageBuffer>(stage);
    for (DWORD i = 0; i < count; ++i) {
        if (isQuoted(bytes[i])) {
            out.put(0x01);
            out.put(static_cast<BYTE>(bytes[i] ^ 0x40));
        } else {
            out.put(bytes[i]);
        }
        if (out.used >= kDrainAt && !out.drain(pdev, stage)) return FALSE;
    }
    return out.drain(pdev, stage);
}

BOOL quoteClose(PdlPdev*, FilterStage* stage) noexcept {
    freeStageState<StageBuffer>(stage);
    return TRUE;
}

}  // namespace

BOOL constructControlQuoting(PdlPdev*, FilterStage* stage, const void*) noexcept {
    stage->state = newStageState<StageBuffer>();
    if (!stage->state) return FALSE;
    stage->write = quoteWrite;
    stage->flush = flushPassDown;
    stage->close = quoteClose;
    return TRUE;
}

}  // namespace pscore

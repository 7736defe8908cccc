// ASCIIHex encoder: two upper-case digits a byte, lines of 250 characters.
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

struct AsciiHexState {
    WORD lineLength;
    StageBuffer out;
};

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr DWORD kLineLength = 250;
constexpr DWORD kDrainAt = 4094;

BOOL hexWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    AsciiHexState& s = stateOf<AsciiHexState>(stage);
    for (DWORD i = 0; i < count; ++i) {
        s.out.put(static_cast<BYTE>(kHexDigits[bytes[i] >> 4]));
        s.out.put(static_cast<BYTE>(kHexDigits[bytes[i] & 15]));
        s.lineLength = static_cast<WORD>(s.lineLength + 2);
        if (s.lineLength >= kLineLength) {
            s.out.put('\n');
            s.lineLength = 0;
            if (!s.out.drain(pdev, stage)) return FALSE;
        } else if (s.out.used >= kDrainAt) {
            if (!s.out.drain(pdev, stage)) return FALSE;
        }
    }
    return s.out.drain(pdev, stage);
}

BOOL hexClose(PdlPdev* pdev, FilterStage* stage) noexcept {
    const BYTE end = '>';
    BOOL ok = filterWriteNext(pdev, stage, &end, 1);
    freeStageState<AsciiHexState>(stage);
    return ok;
}

}  // namespace

BOOL constructAsciiHex(PdlPdev*, FilterStage* stage, const void*) noexcept {
    stage->state = newStageState<AsciiHexState>();
    if (!stage->state) return FALSE;
    stage->write = hexWrite;
    stage->flush = flushPassDown;
    stage->close = hexClose;
    return TRUE;
}

}  // namespace pscore

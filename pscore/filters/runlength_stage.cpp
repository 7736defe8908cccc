// RunLength encoder: the RunLengthDecode format.
#include <cstring>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kCollect = 4096;      // input collected before a piece is encoded
constexpr DWORD kEncodeAtOnce = 2048; // writes this large are encoded without copying
constexpr DWORD kMaxRecord = 128;
constexpr BYTE kEndOfData = 128;

struct RunLengthState {
    DWORD count;
    BYTE input[2 * kCollect];
    StageBuffer out;
};

BOOL putRecord(PdlPdev* pdev, FilterStage* stage, StageBuffer& out, BYTE lengthByte, const BYTE* bytes, DWORD n) {
    if (!out.reserve(pdev, stage, n + 1)) return FALSE;
    out.put(lengthByte);
    out.put(bytes, n);
    return TRUE;
}

BOOL putLiterals(PdlPdev* pdev, FilterStage* stage, StageBuffer& out, const BYTE* bytes, DWORD n) {
    while (n > 0) {
        DWORD take = n < kMaxRecord ? n : kMaxRecord;
        if (!putRecord(pdev, stage, out, static_cast<BYTE>(take - 1), bytes, take)) return FALSE;
        bytes += take;
        n -= take;
    }
    return TRUE;
}

DWORD runAt(const BYTE* bytes, DWORD i, DWORD n) {
    DWORD j = i + 1;
    while (j < n && bytes[j] == bytes[i]) ++j;
    return j - i;
}

BOOL encodePiece(PdlPdev* pdev, FilterStage* stage, StageBuffer& out, const BYTE* bytes, DWORD n) {
    DWORD literalStart = 0;
    DWORD i = 0;
    while (i < n) {
        DWORD run = runAt(bytes, i, n);
        if (run < 3) {
            i += run;
            continue;
        }
        if (!putLiterals(pdev, stage, out, bytes + literalStart, i - literalStart)) return FALSE;
        while (run >= 3) {
            DWORD take = run < kMaxRecord ? run : kMaxRecord;
            if (!putRecord(pdev, stage, out, static_cast<BYTE>(257 - take), bytes + i, 1)) return FALSE;
            i += take;
            run -= take;
        }
        literalStart = i;  // a short rest of the run goes back to the literals
        i += run;
    }
    return putLiterals(pdev, stage, out, bytes + literalStart, n - literalStart);
}

BOOL encodeBuffered(PdlPdev* pdev, FilterStage* stage, RunLengthState& s) {
    BOOL ok = encodePiece(pdev, stage, s.out, s.input, s.count);
    s.count = 0;
    return ok;
}

BOOL rleWrite(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    RunLengthState& s = stateOf<RunLengthState>(stage);
    if (count >= kEncodeAtOnce) {
        return encodeBuffered(pdev, stage, s) && encodePiece(pdev, stage, s.out, bytes, count);
    }
    if (s.count + count > kCollect && !encodeBuffered(pdev, stage, s)) return FALSE;
    std::memcpy(s.input + s.count, bytes, count);
    s.count += count;
    return TRUE;
}

BOOL rleFlush(PdlPdev* pdev, FilterStage* stage) noexcept {
    RunLengthState& s = stateOf<RunLengthState>(stage);
    return encodeBuffered(pdev, stage, s) && s.out.drain(pdev, stage) && filterFlushNext(pdev, stage);
}

BOOL rleClose(PdlPdev* pdev, FilterStage* stage) noexcept {
    RunLengthState& s = stateOf<RunLengthState>(stage);
    BOOL ok = encodeBuffered(pdev, stage, s) && s.out.reserve(pdev, stage, 1);
    if (ok) {
        s.out.put(kEndOfData);
        ok = s.out.drain(pdev, stage);
    }
    freeStageState<RunLengthState>(stage);
    return ok;
}

}  // namespace

BOOL constructRunLength(PdlPdev*, FilterStage* stage, const void*) noexcept {
    stage->state = newStageState<RunLengthState>();
    if (!stage->state) return FALSE;
    stage->write = rleWrite;
    stage->flush = rleFlush;
    stage->close = rleClose;
    return TRUE;
}

}  // namespace pscore

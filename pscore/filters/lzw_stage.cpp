// The LZW stage over the generator's own encoder.
#include <cstring>

#include "filters/lzw_encoder.h"
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

class LzwStage final : public Stage {
public:
    explicit LzwStage(FilterStage* next) noexcept : Stage(next) { pdlLzwReset(lzw_); }

    // Each pass starts with an empty output buffer, so pdlLzwEncode consumes at least one byte and
    // room is never zero. Input left over when the output fills stays in lzw_ for the next pass or
    // call.
    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        while (count > 0) {
            DWORD room = LzwState::kBufferSize - lzw_.inputCount;
            DWORD take = count < room ? count : room;
            std::memcpy(lzw_.input + lzw_.inputCount, bytes, take);
            lzw_.inputCount += take;
            bytes += take;
            count -= take;
            pdlLzwEncode(lzw_);
            if (!drainOutput(pdev)) return FALSE;
        }
        return TRUE;
    }

    // Keeps the code stream open: the pending prefix and up to 7 bits stay in lzw_.
    BOOL flush(PdlPdev* pdev) noexcept override { return encodeAll(pdev) && flushNext(pdev); }

    BOOL finish(PdlPdev* pdev) noexcept override {
        // pdlLzwFinish does not look at the input buffer, so all input has to be encoded first.
        if (!encodeAll(pdev)) return FALSE;
        pdlLzwFinish(lzw_);
        return drainOutput(pdev);
    }

private:
    BOOL drainOutput(PdlPdev* pdev) {
        if (lzw_.outputCount == 0) return TRUE;
        BOOL ok = writeNext(pdev, lzw_.output, lzw_.outputCount);
        // Reset on failure too, so the bytes that could not be written are dropped.
        lzw_.outputCount = 0;
        return ok;
    }

    // Encodes and drains until the input buffer is empty.
    BOOL encodeAll(PdlPdev* pdev) {
        do {
            pdlLzwEncode(lzw_);
            if (!drainOutput(pdev)) return FALSE;
        } while (lzw_.inputCount > 0);
        return TRUE;
    }

    // The braces zero inputCount and outputCount, which pdlLzwReset leaves alone.
    LzwState lzw_{};
};

}  // namespace

BOOL constructLzw(PdlPdev*, FilterStage* stage, const void*) noexcept { return installStage<LzwStage>(stage); }

}  // namespace pscore

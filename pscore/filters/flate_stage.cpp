// The Flate stage over zlib: the FlateDecode format (zlib stream).
#include <zlib.h>

#include <cstring>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kOutputSize = 8192;
// Page text arrives a few bytes a write; zlib is handed it in runs of this
// size at most. Without a flush, deflate's output does not depend on how
// its input is cut, so the stream is the same.
constexpr DWORD kInputSize = 4096;

voidpf heapAlloc(voidpf, uInt items, uInt size) {
    return jfHeapAlloc(static_cast<SIZE_T>(items) * size);
}
void heapFree(voidpf, voidpf address) { jfHeapFree(address); }

class FlateStage final : public Stage {
public:
    // The level of FlateParams; outside 1-9 (or no parameters) zlib's default.
    FlateStage(FilterStage* next, const FlateParams* params) noexcept : Stage(next) {
        const int level = params && params->level >= 1 && params->level <= 9 ? params->level : Z_DEFAULT_COMPRESSION;
        stream_.zalloc = heapAlloc;
        stream_.zfree = heapFree;
        stream_.next_out = output_;
        stream_.avail_out = kOutputSize;
        ready_ = deflateInit(&stream_, level) == Z_OK;
    }

    bool ready() const noexcept { return ready_; }

    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        if (count <= kInputSize - pending_) {
            std::memcpy(input_ + pending_, bytes, count);
            pending_ += count;
            return TRUE;
        }
        if (!deflatePending(pdev)) return FALSE;
        if (count <= kInputSize) {
            std::memcpy(input_, bytes, count);
            pending_ = count;
            return TRUE;
        }
        return compress(pdev, bytes, count);
    }

    BOOL finish(PdlPdev* pdev) noexcept override {
        BOOL ok = deflatePending(pdev);
        stream_.avail_in = 0;
        while (ok) {
            int result = deflate(&stream_, Z_FINISH);
            if (!drainOutput(pdev)) {
                ok = FALSE;
                break;
            }
            if (result != Z_OK) {
                ok = result == Z_STREAM_END;
                break;
            }
        }
        deflateEnd(&stream_);
        return ok;
    }

private:
    BOOL compress(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
        stream_.next_in = const_cast<Bytef*>(bytes);
        stream_.avail_in = count;
        while (stream_.avail_in > 0) {
            if (deflate(&stream_, Z_NO_FLUSH) != Z_OK) return FALSE;
            if (stream_.avail_out == 0 && !drainOutput(pdev)) return FALSE;
        }
        return TRUE;
    }

    BOOL deflatePending(PdlPdev* pdev) noexcept {
        const DWORD count = pending_;
        pending_ = 0;
        return count == 0 || compress(pdev, input_, count);
    }

    BOOL drainOutput(PdlPdev* pdev) {
        DWORD produced = kOutputSize - stream_.avail_out;
        stream_.next_out = output_;
        stream_.avail_out = kOutputSize;
        return produced == 0 || writeNext(pdev, output_, produced);
    }

    z_stream stream_{};
    BYTE output_[kOutputSize];
    BYTE input_[kInputSize];
    DWORD pending_ = 0;
    bool ready_ = false;
};

}  // namespace

BOOL constructFlate(PdlPdev*, FilterStage* stage, const void* argument) noexcept {
    return installStage<FlateStage>(stage, static_cast<const FlateParams*>(argument));
}

}  // namespace pscore

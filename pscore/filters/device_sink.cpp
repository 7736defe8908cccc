// The bottom of the stack: 4096-byte blocks to the spool writer.
#include "filters/stage_buffer.h"
#include "spool/spool_stream.h"

namespace pscore {
namespace {

class DeviceSink final : public Stage {
public:
    using Stage::Stage;

    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        // A write that fills the block exactly stays buffered; the block goes out only when more
        // bytes come or at a flush.
        if (block_.used + count <= StageBuffer::kSize) {
            block_.put(bytes, count);
            return TRUE;
        }
        DWORD fill = StageBuffer::kSize - block_.used;
        block_.put(bytes, fill);
        bytes += fill;
        count -= fill;
        BOOL ok = pdlDeviceWrite(pdev, block_.data, block_.used);
        block_.used = 0;
        // Whole blocks skip the buffer, and the last 1 to 4096 bytes are kept: with 4000 buffered,
        // 5000 new bytes send 4096 from the block, 4096 directly, and leave 808.
        while (ok && count > StageBuffer::kSize) {
            ok = pdlDeviceWrite(pdev, bytes, StageBuffer::kSize);
            bytes += StageBuffer::kSize;
            count -= StageBuffer::kSize;
        }
        if (ok) block_.put(bytes, count);
        return ok;
    }

    // Nothing lies below this stage, so the flush ends here and is not passed on.
    BOOL flush(PdlPdev* pdev) noexcept override {
        BOOL ok = pdlDeviceWrite(pdev, block_.data, block_.used);
        block_.used = 0;
        return ok;
    }

    BOOL finish(PdlPdev* pdev) noexcept override { return flush(pdev); }

private:
    StageBuffer block_;
};

}  // namespace

BOOL constructDeviceSink(PdlPdev*, FilterStage* stage, const void*) noexcept { return installStage<DeviceSink>(stage); }

}  // namespace pscore

// ASCII85 encoder: the ASCII85Decode format, lines of at most 255 characters.
#include <cstring>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kLineBreakAt = 250;

class Ascii85Stage final : public Stage {
public:
    using Stage::Stage;

    // The bytes left over from the last write complete a group first;
    // whole groups are then encoded where they lie.
    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        if (count == 0) return TRUE;
        if (pendingCount_ > 0) {
            const DWORD take = 4 - pendingCount_ < count ? 4 - pendingCount_ : count;
            std::memcpy(pending_ + pendingCount_, bytes, take);
            pendingCount_ += take;
            bytes += take;
            count -= take;
            if (pendingCount_ < 4) return TRUE;
            pendingCount_ = 0;
            if (!putGroup(pdev, pending_)) return FALSE;
        }
        for (; count >= 4; bytes += 4, count -= 4) {
            if (!putGroup(pdev, bytes)) return FALSE;
        }
        std::memcpy(pending_, bytes, count);
        pendingCount_ = count;
        return TRUE;
    }

    BOOL flush(PdlPdev* pdev) noexcept override { return writeLine(pdev) && flushNext(pdev); }

    BOOL finish(PdlPdev* pdev) noexcept override {
        BOOL ok = writeLine(pdev);
        CHAR tail[7];
        DWORD length = 0;
        if (pendingCount_ > 0) {
            BYTE group[4] = {};
            std::memcpy(group, pending_, pendingCount_);
            pdlAscii85Group(group, tail, FALSE);
            length = pendingCount_ + 1;
        }
        tail[length++] = '~';
        tail[length++] = '>';
        return ok && writeNext(pdev, reinterpret_cast<const BYTE*>(tail), length);
    }

private:
    BOOL writeLine(PdlPdev* pdev) {
        if (lineLength_ == 0) return TRUE;
        BOOL ok = writeNext(pdev, reinterpret_cast<const BYTE*>(line_), lineLength_);
        lineLength_ = 0;
        return ok;
    }

    BOOL putGroup(PdlPdev* pdev, const BYTE group[4]) {
        lineLength_ += pdlAscii85Group(group, line_ + lineLength_, TRUE);
        if (lineLength_ < kLineBreakAt) return TRUE;
        line_[lineLength_++] = '\n';
        return writeLine(pdev);
    }

    BYTE pending_[4] = {};
    DWORD pendingCount_ = 0;
    CHAR line_[256] = {};
    DWORD lineLength_ = 0;
};

}  // namespace

DWORD pdlAscii85Group(const BYTE group[4], CHAR* out, BOOL zeroShortcut) noexcept {
    DWORD value = (DWORD{group[0]} << 24) | (DWORD{group[1]} << 16) | (DWORD{group[2]} << 8) | group[3];
    if (value == 0 && zeroShortcut) {
        out[0] = 'z';
        return 1;
    }
    for (int i = 4; i >= 0; --i) {
        out[i] = static_cast<CHAR>(value % 85 + 33);
        value /= 85;
    }
    return 5;
}

BOOL constructAscii85(PdlPdev*, FilterStage* stage, const void*) noexcept { return installStage<Ascii85Stage>(stage); }

}  // namespace pscore

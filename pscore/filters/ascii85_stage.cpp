// ASCII85 encoder: the ASCII85Decode format, lines of at most 255 characters.
#include <cstring>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

// A line at 249 characters can still take a five-character group, reaching 254, and the line break
// makes 255, which fits the 256 of line_.
constexpr DWORD kLineBreakAt = 250;

class Ascii85Stage final : public Stage {
public:
    using Stage::Stage;

    // The bytes left over from the last write complete a group first;
    // whole groups are then encoded where they lie.
    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        if (count == 0) return TRUE;
        if (pendingCount_ > 0) {
            // With 3 bytes pending and 10 given, one completes the group, two whole groups follow
            // and 1 byte is left pending.
            const DWORD take = 4 - pendingCount_ < count ? 4 - pendingCount_ : count;
            std::memcpy(pending_ + pendingCount_, bytes, take);
            pendingCount_ += take;
            bytes += take;
            count -= take;
            if (pendingCount_ < 4) return TRUE;
            pendingCount_ = 0;
            if (!putGroup(pdev, pending_)) return FALSE;
        }
        // Whole groups straight into the line, the line written when full.
        while (count >= 4) {
            // lineLength_ is below kLineBreakAt here, since putGroup and this loop both break the
            // line on reaching it. That leaves room for at least one more group.
            CHAR* out = line_ + lineLength_;
            CHAR* const end = line_ + kLineBreakAt;
            for (; count >= 4 && out < end; bytes += 4, count -= 4) out += pdlAscii85Group(bytes, out, TRUE);
            lineLength_ = static_cast<DWORD>(out - line_);
            if (lineLength_ >= kLineBreakAt && !breakLine(pdev)) return FALSE;
        }
        // Fewer than four bytes are left and pendingCount_ is 0 by now, so nothing still pending
        // is overwritten.
        std::memcpy(pending_, bytes, count);
        pendingCount_ = count;
        return TRUE;
    }

    // Up to 3 pending bytes stay behind, because a short group may only be encoded at the end of
    // the data.
    BOOL flush(PdlPdev* pdev) noexcept override { return writeLine(pdev) && flushNext(pdev); }

    BOOL finish(PdlPdev* pdev) noexcept override {
        BOOL ok = writeLine(pdev);
        CHAR tail[7];
        DWORD length = 0;
        if (pendingCount_ > 0) {
            BYTE group[4] = {};
            std::memcpy(group, pending_, pendingCount_);
            // The group is padded with zeros and cut to one character more than its bytes. The z
            // form stands for four whole bytes, so it is off here: a single zero byte gives !!~>.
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
        // Cleared even when the write failed, so line_ is filled from its start again.
        lineLength_ = 0;
        return ok;
    }

    BOOL putGroup(PdlPdev* pdev, const BYTE group[4]) {
        lineLength_ += pdlAscii85Group(group, line_ + lineLength_, TRUE);
        return lineLength_ < kLineBreakAt || breakLine(pdev);
    }

    BOOL breakLine(PdlPdev* pdev) {
        line_[lineLength_++] = '\n';
        return writeLine(pdev);
    }

    BYTE pending_[4] = {};
    DWORD pendingCount_ = 0;
    CHAR line_[256] = {};
    DWORD lineLength_ = 0;
};

}  // namespace

namespace {

// The two characters of each value below 85 * 85.
struct DigitPairs {
    CHAR pair[85 * 85][2];
    constexpr DigitPairs() : pair{} {
        for (int v = 0; v < 85 * 85; ++v) {
            pair[v][0] = static_cast<CHAR>(v / 85 + 33);
            pair[v][1] = static_cast<CHAR>(v % 85 + 33);
        }
    }
};
constexpr DigitPairs kDigitPairs;

}  // namespace

DWORD pdlAscii85Group(const BYTE group[4], CHAR* out, BOOL zeroShortcut) noexcept {
    // Each byte is widened first, as 0x80 shifted left by 24 would not fit an int.
    const DWORD value = (DWORD{group[0]} << 24) | (DWORD{group[1]} << 16) | (DWORD{group[2]} << 8) | group[3];
    if (value == 0 && zeroShortcut) {
        out[0] = 'z';
        return 1;
    }
    // Base 85 in three steps: the first digit, then two pairs of digits.
    constexpr DWORD kPair = 85 * 85;
    // For 0xFFFFFFFF, high is 594459 and low 1020, then first is 82 and middle 2009, giving the
    // digits 82, 23, 54, 12, 0 and the text s8W-!.
    const DWORD high = value / kPair;
    const DWORD low = value - high * kPair;
    const DWORD first = high / kPair;
    const DWORD middle = high - first * kPair;
    out[0] = static_cast<CHAR>(first + 33);
    out[1] = kDigitPairs.pair[middle][0];
    out[2] = kDigitPairs.pair[middle][1];
    out[3] = kDigitPairs.pair[low][0];
    out[4] = kDigitPairs.pair[low][1];
    return 5;
}

BOOL constructAscii85(PdlPdev*, FilterStage* stage, const void*) noexcept { return installStage<Ascii85Stage>(stage); }

}  // namespace pscore

// RunLength encoder: the RunLengthDecode format.
#include <cstring>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kCollect = 4096;      // input collected before a piece is encoded
constexpr DWORD kEncodeAtOnce = 2048; // writes this large are encoded without copying
constexpr DWORD kMaxRecord = 128;
// No record can start with this value: literal records start with 0 to 127, runs of 3 to 128 with
// 254 down to 129.
constexpr BYTE kEndOfData = 128;

// Needs i < n; the result is at least 1.
DWORD runAt(const BYTE* bytes, DWORD i, DWORD n) {
    DWORD j = i + 1;
    while (j < n && bytes[j] == bytes[i]) ++j;
    return j - i;
}

class RunLengthStage final : public Stage {
public:
    using Stage::Stage;

    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        // The buffered bytes go first to keep the order. A run that crosses from the buffer into
        // this write becomes separate records.
        if (count >= kEncodeAtOnce) return encodeBuffered(pdev) && encodePiece(pdev, bytes, count);
        // A copied write is under 2048 bytes and count_ stays at or below 4096, so input_ cannot
        // overflow.
        if (count_ + count > kCollect && !encodeBuffered(pdev)) return FALSE;
        std::memcpy(input_ + count_, bytes, count);
        count_ += count;
        return TRUE;
    }

    BOOL flush(PdlPdev* pdev) noexcept override {
        // encodeBuffered only fills out_, so the drain has to come before the stage below is
        // flushed.
        return encodeBuffered(pdev) && out_.drain(pdev, *this) && flushNext(pdev);
    }

    BOOL finish(PdlPdev* pdev) noexcept override {
        if (!encodeBuffered(pdev) || !out_.reserve(pdev, *this, 1)) return FALSE;
        out_.put(kEndOfData);
        return out_.drain(pdev, *this);
    }

private:
    BOOL putRecord(PdlPdev* pdev, BYTE lengthByte, const BYTE* bytes, DWORD n) {
        // Room for the length byte and the data together, at most 129 bytes, keeps a record within
        // one block.
        if (!out_.reserve(pdev, *this, n + 1)) return FALSE;
        out_.put(lengthByte);
        out_.put(bytes, n);
        return TRUE;
    }

    BOOL putLiterals(PdlPdev* pdev, const BYTE* bytes, DWORD n) {
        // 300 literals become records of 128, 128 and 44 with length bytes 127, 127 and 43; zero
        // literals write nothing.
        while (n > 0) {
            DWORD take = n < kMaxRecord ? n : kMaxRecord;
            if (!putRecord(pdev, static_cast<BYTE>(take - 1), bytes, take)) return FALSE;
            bytes += take;
            n -= take;
        }
        return TRUE;
    }

    // Bytes from literalStart up to i are literals not yet written. For 1 5 5 5 5, the run of four
    // at index 1 first forces out the literal record 0 1, then becomes 253 5. Runs of one or two
    // stay among the literals, where they need no record of their own.
    BOOL encodePiece(PdlPdev* pdev, const BYTE* bytes, DWORD n) {
        DWORD literalStart = 0;
        DWORD i = 0;
        while (i < n) {
            DWORD run = runAt(bytes, i, n);
            if (run < 3) {
                i += run;
                continue;
            }
            if (!putLiterals(pdev, bytes + literalStart, i - literalStart)) return FALSE;
            while (run >= 3) {
                DWORD take = run < kMaxRecord ? run : kMaxRecord;
                if (!putRecord(pdev, static_cast<BYTE>(257 - take), bytes + i, 1)) return FALSE;
                i += take;
                run -= take;
            }
            literalStart = i;  // a short rest of the run goes back to the literals
            i += run;
        }
        return putLiterals(pdev, bytes + literalStart, n - literalStart);
    }

    BOOL encodeBuffered(PdlPdev* pdev) {
        BOOL ok = encodePiece(pdev, input_, count_);
        count_ = 0;
        return ok;
    }

    DWORD count_ = 0;
    BYTE input_[2 * kCollect];
    StageBuffer out_;
};

}  // namespace

BOOL constructRunLength(PdlPdev*, FilterStage* stage, const void*) noexcept {
    return installStage<RunLengthStage>(stage);
}

}  // namespace pscore

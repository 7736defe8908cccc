// ASCIIHex encoder: two upper-case digits a byte, lines of 250 characters.
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr DWORD kLineLength = 250;
constexpr DWORD kDrainAt = 4094;

class AsciiHexStage final : public Stage {
public:
    using Stage::Stage;

    // lineLength_ carries over between calls, so line breaks follow the stream and not the calls:
    // 100 bytes and then 25 more give one full line of 250 digits.
    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        for (DWORD i = 0; i < count; ++i) {
            out_.put(static_cast<BYTE>(kHexDigits[bytes[i] >> 4]));
            out_.put(static_cast<BYTE>(kHexDigits[bytes[i] & 15]));
            lineLength_ = static_cast<WORD>(lineLength_ + 2);
            if (lineLength_ >= kLineLength) {
                out_.put('\n');
                lineLength_ = 0;
                if (!out_.drain(pdev, *this)) return FALSE;
            } else if (out_.used >= kDrainAt) {
                if (!out_.drain(pdev, *this)) return FALSE;
            }
        }
        // Must empty out_ before returning: finish sends its end mark straight to the next stage,
        // and digits still held here would be missing before it.
        return out_.drain(pdev, *this);
    }

    BOOL finish(PdlPdev* pdev) noexcept override {
        const BYTE end = '>';
        return writeNext(pdev, &end, 1);
    }

private:
    WORD lineLength_ = 0;
    StageBuffer out_;
};

}  // namespace

BOOL constructAsciiHex(PdlPdev*, FilterStage* stage, const void*) noexcept { return installStage<AsciiHexStage>(stage); }

}  // namespace pscore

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

class ControlQuotingStage final : public Stage {
public:
    using Stage::Stage;

    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        for (DWORD i = 0; i < count; ++i) {
            if (isQuoted(bytes[i])) {
                out_.put(0x01);
                out_.put(static_cast<BYTE>(bytes[i] ^ 0x40));
            } else {
                out_.put(bytes[i]);
            }
            if (out_.used >= kDrainAt && !out_.drain(pdev, *this)) return FALSE;
        }
        return out_.drain(pdev, *this);
    }

private:
    StageBuffer out_;
};

}  // namespace

BOOL constructControlQuoting(PdlPdev*, FilterStage* stage, const void*) noexcept {
    return installStage<ControlQuotingStage>(stage);
}

}  // namespace pscore

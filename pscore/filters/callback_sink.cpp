// A sink that hands every write to a callback, for capturing output.
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

class CallbackSink final : public Stage {
public:
    CallbackSink(FilterStage* next, const FilterCallback& callback) noexcept : Stage(next), callback_(callback) {}

    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        callback_.callback(callback_.user, pdev, bytes, count);
        return TRUE;
    }
    // The callback has taken every byte already.
    BOOL flush(PdlPdev*) noexcept override { return TRUE; }

private:
    FilterCallback callback_;
};

}  // namespace

BOOL constructCallbackSink(PdlPdev*, FilterStage* stage, const void* argument) noexcept {
    const auto* given = static_cast<const FilterCallback*>(argument);
    if (!given || !given->callback) return FALSE;
    return installStage<CallbackSink>(stage, *given);
}

}  // namespace pscore

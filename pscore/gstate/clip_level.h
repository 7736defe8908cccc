// The clip level of one drawing call: opened by pdlSetClip for the call's
// bounds and closed with "gr" on every way out.
#pragma once

#include "gstate/graphics_state.h"

namespace pscore {

class ClipLevel {
public:
    ClipLevel(PdlPdev* pdev, CLIPOBJ* clip, const RECTL& bounds)
        : pdev_(pdev), state_(pdlSetClip(pdev, clip, nullptr, &bounds)) {}
    // Without the call's bounds: a rectangle clip is always set.
    ClipLevel(PdlPdev* pdev, CLIPOBJ* clip) : pdev_(pdev), state_(pdlSetClip(pdev, clip, nullptr, nullptr)) {}
    ~ClipLevel() { close(); }
    ClipLevel(const ClipLevel&) = delete;
    ClipLevel& operator=(const ClipLevel&) = delete;

    // A level was needed and could not be opened.
    bool failed() const { return state_ < 0; }
    bool close() {
        if (state_ != 1) return true;
        state_ = 0;
        return pdlRestoreState(pdev_, TRUE) != FALSE;
    }

private:
    PdlPdev* pdev_;
    LONG state_;
};

}  // namespace pscore

// What the end of a page needs of the job's settings copy, the blob the
// rendering half answers the settings escape with: the module's block and
// the page number. The blob comes from another module, so it is read only
// within itself.
#pragma once

#include <watermark/watermark_module.h>
#include <win/types.h>

namespace wm {

struct JobWatermark {
    WatermarkBlock block{};
    LONG page = 0;
};

// The copy's own header places its system block, once checked against its
// size and the base layout; the block at `blockOffset` is read only when
// the copy's DEVMODE part holds all of it. False, `job` untouched, otherwise.
bool wmReadJobWatermark(const BYTE* copy, DWORD size, DWORD blockOffset, JobWatermark& job) noexcept;

}  // namespace wm

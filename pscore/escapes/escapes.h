// The printer escapes of the generator: slot 18 answers DrvEscape, slot 19
// DrvDrawEscape. Applications pass PostScript through, place EPS and ask
// what the device is; the package's own modules steer the job page by page.
#pragma once

#include "pdev/pdl_pdev.h"
#include "filters/filter_stage.h"
#include <win/winddi.h>

namespace pscore {

// Slot 18.
extern "C" ULONG pdlEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize,
                           PVOID out) noexcept;
// Slot 19.
extern "C" ULONG pdlDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* bounds, ULONG inSize,
                               PVOID in) noexcept;

// A sink that keeps every write as one more injection of point 15 on page
// 0: text collected this way goes out with the document setup. Answers the
// mark to pop back to (pdlPopFilters); the push failed when the top is
// still the mark.
FilterStage* pdlPushInjectionSink(PdlPdev* pdev) noexcept;

}  // namespace pscore

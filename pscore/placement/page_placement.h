// Page placement: the page transform of each page, whether a page begins a
// new sheet, the pattern scales and the external-layout query.
#pragma once

#include "access/settings_by_id.h"
#include "pdev/pdl_pdev.h"
#include "placement/page_transform_plan.h"
#include "pdev/placement_state.h"

namespace pscore {

enum PageTransformMode : LONG {
    kTransformFillRecord = 1,
    kTransformWrite = 2,
    kTransformBoth = 3,
};

// The inputs of the transform from the PDEV's live settings and page state.
PlacementInputs placementInputs(PdlPdev* pdev, const PlacementState& state, bool flip) noexcept;

// Mode 2 writes the transform, mode 1 fills the record (3 both). False when
// the write failed or a record was asked for without one.
BOOL pdlPageTransform(PdlPdev* pdev, LONG mode, PlacementRecord* record, BOOL flip, const PlacementState& state) noexcept;
BOOL pdlWritePageTransform(PdlPdev* pdev, const PlacementState& state) noexcept;

// 1 when the page about to start begins a new physical sheet.
LONG pdlSheetStarts(PdlPdev* pdev, PlacementState& state) noexcept;

// "/patXScale %d 100 div def\n" and "/patYScale %d 100 div def\n".
std::string patternScaleText(PdlPdev* pdev) noexcept;
BOOL pdlWritePatternScale(PdlPdev* pdev) noexcept;

// The host's render query: (host, PDEV, live settings, 0, kind, in/out block); 1 when answered.
using RenderQueryFn = LONG (*)(ds::HostObject* host, void* pdev, BYTE* settings, LONG reserved, LONG kind,
                               void* block) noexcept;
inline constexpr LONG kRenderQueryExternalLayout = 4;

// Kind 4 with the block {1, 1}: its second word; 1 when no host answers.
LONG pdlQueryExternalLayout(ds::HostObject* host, PdlPdev* pdev, BYTE* settings) noexcept;

}  // namespace pscore

// The recording decision: from the job's settings and the model's
// FinishingModelTable, the JobFinishingConfig and whether the job is
// recorded at all.
#pragma once

#include <journal/job_finishing_config.h>
#include <settings/host_object.h>
#include <win/types.h>

namespace jf {

// The render query slot of the host object.
using RenderQueryFn = LONG (*)(ds::HostObject* host, void* pdev, BYTE* settings, LONG reserved, LONG kind,
                               void* block) noexcept;
// The block of the typed render queries: {12, kind in the low 16 bits, value}.
struct TypedQueryBlock {
    DWORD size;
    DWORD kind;
    DWORD value;
};
static_assert(sizeof(TypedQueryBlock) == 12);

// 1 when the host object answered the query.
LONG renderQuery(ds::HostObject* host, void* pdev, BYTE* settings, LONG kind, void* block) noexcept;

// A page change code kept to what the booklet and layout mode allow.
WORD validPageChange(WORD code, bool booklet, WORD layoutMode);

}  // namespace jf

// 1 when the job is to be recorded, with its configuration and embedding
// override; 0 otherwise. The live DEVMODE of a poster job becomes simplex.
extern "C" LONG jfBuildConfig(ds::HostObject* host, BYTE* settings, journal::JobFinishingConfig* config,
                              DWORD* embeddingOverride) noexcept;

// The rendering host's own callbacks in its host object: the render query
// (job-layout and character-substitution answers from a PDEV's live
// settings), the model action and the blit hook.
#pragma once

#include <render/private_escapes.h>
#include <settings/host_object.h>
#include <win/types.h>

#include <span>

namespace rk {


// The query over a block of known length: 1 when answered; a block too short
// for its kind answers 0 and is left alone.
LONG renderQuery(const ds::HostObject* host, void* pdev, BYTE* settings, LONG kind, std::span<BYTE> block) noexcept;

}  // namespace rk

// The host object's render-query slot: (host, PDEV, live settings, 0, kind,
// in/out block). In-process callers pass blocks of the kind's layout; the
// variable kinds are bounded by their own count fields.
extern "C" LONG hostRenderQuery(ds::HostObject* host, void* pdev, BYTE* settings, LONG reserved, LONG kind,
                                void* block) noexcept;
// Code 1000 with flag 0: user paper sizes in points for the PostScript page.
extern "C" void hostModelAction(const ds::HostObject* host, void* pdev, BYTE* settings, DWORD code, DWORD flag,
                                LONG extra) noexcept;
// Offered the generator's CopyBits and StretchBlt first; never handles them.
extern "C" LONG hostBlitHook(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* a8, void* a9,
                             void* a10, void* a11, void* a12) noexcept;
// Stores a value in a typed query record {u32 size 12, u16 kind, u16, u32 value}.
extern "C" BOOL hostSetQueryValue(BYTE* record, DWORD key, DWORD valueSize, const void* value) noexcept;

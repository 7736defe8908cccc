// The halftone state record of a PDEV. It holds what the life cycle reads
// and writes of it: a format byte, set to 2 when the surface is enabled, and
// the 1024-byte buffer that format 2 needs while the surface exists.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

inline constexpr BYTE kHalftoneFormatBuffered = 2;
inline constexpr DWORD kHalftoneBufferSize = 1024;

struct PdlHalftoneState {
    BYTE format;
    BYTE* buffer;  // kHalftoneBufferSize bytes of the private heap, or null
};

// A zeroed record from the private heap; false when there is no memory.
BOOL pdlHalftoneCreate(PdlPdev* pdev) noexcept;
// Back to the state of a new surface: the buffer freed, the format 2.
void pdlHalftoneReset(PdlPdev* pdev) noexcept;
// The buffer of a format-2 record; false when it cannot be allocated.
BOOL pdlHalftoneAllocBuffer(PdlPdev* pdev) noexcept;
void pdlHalftoneFreeBuffer(PdlPdev* pdev) noexcept;
// The buffer and the record.
void pdlHalftoneFree(PdlPdev* pdev) noexcept;

}  // namespace pscore

// The steps of a realised brush's fill: hatches, and patterns painted by the
// pattern procset.
#pragma once

#include "brushes/realized_brush.h"

namespace pscore {

inline constexpr COLORREF kMissingForeground = 0x000000;
inline constexpr COLORREF kMissingBackground = 0xFFFFFF;
inline constexpr BYTE kRopLeaveDestination = 0xAA;
inline constexpr BYTE kRopDestAndPattern = 0xA0;

// The tile's phase for a brush origin: device pixel (x, y) shows brush pixel
// ((x - ox) mod width, (y - oy) mod height), as the engine paints it.
LONG pdlPhase(LONG origin, LONG size) noexcept;

// A hatch over the current path (types 0-5).
BOOL pdlHatchFill(PdlPdev* pdev, FLONG fillOptions, const RealizedBrush& brush, const POINTL& origin, ULONG ropPair,
                  const RECTL& bounds, BOOL invert) noexcept;
// A pattern (type 7 and above) over the current path or the bounds.
BOOL pdlPatternFill(PdlPdev* pdev, FLONG fillOptions, const RealizedBrush& brush, const POINTL& origin,
                    ULONG ropPair, const RECTL& bounds, BOOL invert, BOOL pathFlag) noexcept;

enum class PatternWrite { Written, Unsupported, Failed };
// "<hex>{image procedure}" of a colour pattern from the phase.
PatternWrite pdlPatternImage(PdlPdev* pdev, const RealizedBrush& brush, LONG xPhase, LONG yPhase,
                             BOOL invert) noexcept;
// Test mode (emit FALSE): TRUE when brush is a 24-bit pattern of at most two
// colours, with the first colour seen from the phase and the first other
// one (the first again for one colour). Emit mode: the hexadecimal bits,
// 1 where a pixel is the first colour.
BOOL pdlTwoColourPattern(PdlPdev* pdev, BOOL emit, const RealizedBrush& brush, COLORREF* first, COLORREF* second,
                         LONG xPhase, LONG yPhase, BOOL invert) noexcept;

}  // namespace pscore

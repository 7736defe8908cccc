// The raster operations of recorded blits.
#pragma once

#include <win/types.h>

namespace player {

// The 32-bit raster operation of a ternary one: its index in the high word,
// its operation code in the low word.
DWORD jpRasterOperation(BYTE rop3);
// The raster operation a recorded ROP4 is drawn with; a ROP4 whose two
// bytes are equal gives that byte's.
DWORD jpBlitRasterOperation(WORD rop4);

}  // namespace player

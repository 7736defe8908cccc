// What the drawing records keep between records: the colour tables read so
// far, the clip the printer DC holds and the path split answer.
#pragma once

#include <win/regions.h>
#include <win/types.h>

#include <forward_list>
#include <vector>

namespace player {

// A colour table record as read: its entries are RGBQUADs (0x00RRGGBB words),
// or with bitfields the red, green and blue masks of a 16- or 32-bit bitmap.
struct ColorTableNode {
    DWORD key = 0;  // the journal offset of its record
    WORD count = 0;
    DWORD bitfields = 0;
    std::vector<DWORD> entries;
};

struct DrawingState {
    std::forward_list<ColorTableNode> colorTables;  // newest first
    // How paths reach the DC: 0 not asked yet, 1 as runs of lines and
    // Beziers, -1 through PolyDraw.
    int pathSplitAnswer = 0;
    DWORD selectedClip = 0;    // the clip record selected into the DC; 0: the page clip alone
    DWORD builtRegionKey = 0;  // the clip record the built region was made from
    HRGN builtRegion = nullptr;  // device units
};

}  // namespace player

// Palettes as applications see them: DEFAULT_PALETTE, the static colours a
// DC's palette holds, which DIB_PAL_COLORS indices name.
#pragma once

#include "gdi_object.h"

#include <vector>

namespace dx::gdi {

class LogicalPalette final : public GdiObject {
public:
    explicit LogicalPalette(std::vector<PALETTEENTRY> e) : GdiObject(OBJ_PAL), entries(std::move(e)) {}
    const std::vector<PALETTEENTRY> entries;
};

// The twenty static colours, in their order.
std::vector<PALETTEENTRY> defaultPaletteEntries();

// The colour of a palette index as a DC draws it: the default palette's
// entry, black for an index beyond it.
COLORREF defaultPaletteColor(ULONG index);

}  // namespace dx::gdi

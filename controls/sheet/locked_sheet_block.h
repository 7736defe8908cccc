// The sheet block of a sheet window, locked for as long as the lookup
// lives: the block is a moveable global block kept as the window's
// QX_PI_PS property.
#pragma once

#include "controls/page_data.h"

namespace uic {

class LockedSheetBlock {
public:
    // The block `holder` carries itself (with the right tag), or none.
    explicit LockedSheetBlock(HWND holder) noexcept;
    ~LockedSheetBlock();
    LockedSheetBlock(const LockedSheetBlock&) = delete;
    LockedSheetBlock& operator=(const LockedSheetBlock&) = delete;
    SheetBlock* get() const { return block_; }

private:
    HGLOBAL handle_ = nullptr;
    SheetBlock* block_ = nullptr;
};

// The first window from `window` up through GetParent that carries a sheet
// block; null when none does.
HWND sheetBlockHolder(HWND window) noexcept;

}  // namespace uic

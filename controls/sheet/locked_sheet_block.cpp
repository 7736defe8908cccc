/*
 * Finds a window's sheet block through its property and keeps it locked for the lookup's lifetime.
 * The walk up the parents builds one short-lived lookup per window.
 */
#include "sheet/locked_sheet_block.h"

#include <win/memory.h>
#include <win/user.h>

namespace uic {
namespace {

HGLOBAL blockHandleOn(HWND window) {
    return window ? static_cast<HGLOBAL>(GetPropW(window, reinterpret_cast<LPCWSTR>(kSheetBlockProperty))) : nullptr;
}

}  // namespace

LockedSheetBlock::LockedSheetBlock(HWND holder) noexcept : handle_(blockHandleOn(holder)) {
    block_ = handle_ ? static_cast<SheetBlock*>(GlobalLock(handle_)) : nullptr;
    // A block with another tag is unlocked here and block_ cleared, so the destructor does not
    // unlock it again.
    if (block_ && block_->tag != kSheetBlockTag) {
        GlobalUnlock(handle_);
        block_ = nullptr;
    }
}

LockedSheetBlock::~LockedSheetBlock() {
    if (block_) GlobalUnlock(handle_);
}

HWND sheetBlockHolder(HWND window) noexcept {
    for (; window != nullptr; window = GetParent(window))
        if (LockedSheetBlock(window).get() != nullptr) return window;
    return nullptr;
}

}  // namespace uic

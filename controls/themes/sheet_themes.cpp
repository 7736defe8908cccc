// The sheet's wrapper for the controls of its pages: the sheet window is a
// control's grandparent (control, page, sheet), and its block is locked for
// the length of each call.
#include "controls/page_data.h"
#include "controls/themes.h"

#include <win/memory.h>
#include <win/user.h>

namespace uic {
namespace {

// The sheet block of a control's grandparent, locked while it lives.
class LockedSheetBlock {
public:
    explicit LockedSheetBlock(HWND control) noexcept {
        HWND page = control ? GetParent(control) : nullptr;
        HWND sheet = page ? GetParent(page) : nullptr;
        handle_ = sheet ? static_cast<HGLOBAL>(GetPropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty))) : nullptr;
        block_ = handle_ ? static_cast<SheetBlock*>(GlobalLock(handle_)) : nullptr;
        if (block_ && block_->tag != kSheetBlockTag) {
            GlobalUnlock(handle_);
            block_ = nullptr;
        }
    }
    ~LockedSheetBlock() {
        if (block_) GlobalUnlock(handle_);
    }
    LockedSheetBlock(const LockedSheetBlock&) = delete;
    LockedSheetBlock& operator=(const LockedSheetBlock&) = delete;
    SheetBlock* get() const { return block_; }

private:
    HGLOBAL handle_ = nullptr;
    SheetBlock* block_ = nullptr;
};

}  // namespace

LONG SheetVisualStyleTest(HWND control) noexcept {
    LockedSheetBlock block(control);
    return block.get() ? VisualStyleTest(&block.get()->theme, control) : 0;
}

LONG SheetDrawParentBackground(HWND control, HDC dc, const RECT* rect) noexcept {
    LockedSheetBlock block(control);
    if (block.get() == nullptr || block.get()->theme == nullptr) return 0;
    WrapperDrawParentBackground(block.get()->theme, control, dc, rect);
    return 1;
}

LONG SheetSetWindowTheme(HWND control, LPCWSTR subAppName, LPCWSTR subIdList) noexcept {
    LockedSheetBlock block(control);
    if (block.get() == nullptr || block.get()->theme == nullptr) return 0;
    WrapperSetWindowTheme(block.get()->theme, control, subAppName, subIdList);
    return 1;
}

}  // namespace uic

extern "C" LONG uiThemePage(HWND control) noexcept { return uic::SheetVisualStyleTest(control); }

extern "C" LONG uiDrawThemeParentBackground(HWND control, HDC dc, const RECT* rect) noexcept {
    return uic::SheetDrawParentBackground(control, dc, rect);
}

// The sheet's wrapper for the controls of its pages: the sheet window is a
// control's grandparent (control, page, sheet), and its block is locked for
// the length of each call.
#include "controls/sheet_window.h"
#include "controls/themes.h"

#include <win/user.h>

namespace uic {
namespace {

// The block of a control's sheet window: control, page, sheet.
class ControlSheetBlock {
public:
    explicit ControlSheetBlock(HWND control) noexcept : sheet_(grandparent(control)), lock_(sheet_) {}
    SheetBlock* get() const { return sheet_ && lock_.holder() == sheet_ ? lock_.get() : nullptr; }

private:
    static HWND grandparent(HWND control) {
        HWND page = control ? GetParent(control) : nullptr;
        return page ? GetParent(page) : nullptr;
    }
    HWND sheet_;
    SheetBlockLock lock_;
};

}  // namespace

LONG SheetVisualStyleTest(HWND control) noexcept {
    ControlSheetBlock block(control);
    return block.get() ? VisualStyleTest(&block.get()->theme, control) : 0;
}

LONG SheetDrawParentBackground(HWND control, HDC dc, const RECT* rect) noexcept {
    ControlSheetBlock block(control);
    if (block.get() == nullptr || block.get()->theme == nullptr) return 0;
    WrapperDrawParentBackground(block.get()->theme, control, dc, rect);
    return 1;
}

LONG SheetSetWindowTheme(HWND control, LPCWSTR subAppName, LPCWSTR subIdList) noexcept {
    ControlSheetBlock block(control);
    if (block.get() == nullptr || block.get()->theme == nullptr) return 0;
    WrapperSetWindowTheme(block.get()->theme, control, subAppName, subIdList);
    return 1;
}

}  // namespace uic

extern "C" LONG uiThemePage(HWND control) noexcept { return uic::SheetVisualStyleTest(control); }

extern "C" LONG uiDrawThemeParentBackground(HWND control, HDC dc, const RECT* rect) noexcept {
    return uic::SheetDrawParentBackground(control, dc, rect);
}

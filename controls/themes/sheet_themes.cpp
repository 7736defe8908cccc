// The sheet's wrapper for the controls of its pages: the sheet window is a
// control's grandparent (control, page, sheet), and its block is locked for
// the length of each call.
#include "controls/page_data.h"
#include "controls/themes.h"
#include "sheet/locked_sheet_block.h"

#include <win/user.h>

namespace uic {
namespace {

// A control's sheet window: control, page, sheet.
HWND sheetOf(HWND control) {
    HWND page = control ? GetParent(control) : nullptr;
    return page ? GetParent(page) : nullptr;
}

}  // namespace

LONG SheetVisualStyleTest(HWND control) noexcept {
    LockedSheetBlock block(sheetOf(control));
    return block.get() ? VisualStyleTest(&block.get()->theme, control) : 0;
}

LONG SheetDrawParentBackground(HWND control, HDC dc, const RECT* rect) noexcept {
    LockedSheetBlock block(sheetOf(control));
    if (block.get() == nullptr || block.get()->theme == nullptr) return 0;
    WrapperDrawParentBackground(block.get()->theme, control, dc, rect);
    return 1;
}

LONG SheetSetWindowTheme(HWND control, LPCWSTR subAppName, LPCWSTR subIdList) noexcept {
    LockedSheetBlock block(sheetOf(control));
    if (block.get() == nullptr || block.get()->theme == nullptr) return 0;
    WrapperSetWindowTheme(block.get()->theme, control, subAppName, subIdList);
    return 1;
}

}  // namespace uic

extern "C" LONG uiThemePage(HWND control) noexcept { return uic::SheetVisualStyleTest(control); }

extern "C" LONG uiDrawThemeParentBackground(HWND control, HDC dc, const RECT* rect) noexcept {
    return uic::SheetDrawParentBackground(control, dc, rect);
}

// The sheet extras, in the order the page list's words come.
#include "sheet/sheet_extras.h"

#include "controls/module_frame.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"

#include <win/bitmaps.h>
#include <win/commctrl.h>
#include <win/gdi_drawing.h>
#include <win/prsht.h>
#include <win/user_dialogs.h>
#include <win/user_menus.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Reshapes a finished property sheet in place, measuring its windows as they stand at each step.
// applySheetExtras runs the steps in an order that matters: the tab row goes first, so that the
// bitmap is later placed against the moved OK button and the final client area. The Apply layout
// ends the sequence, leaving out the menu bar growth and the bitmap. Removing the tab, loading the
// menu and placing the bitmap also need a nonzero versionQuery.
constexpr int kCaptionLength = 256;

// Screen coordinates turned into the parent's client coordinates, the ones SetWindowPos expects
// for a child. Passing two points converts both corners of the rectangle at once.
RECT clientRectOf(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Positive distances move left and up. A null window is skipped, so callers can pass on a failed
// lookup.
void moveBy(HWND window, HWND parent, int dx, int dy) {
    if (window == nullptr) return;
    const RECT r = clientRectOf(window, parent);
    SetWindowPos(window, nullptr, r.left - dx, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void shrinkBy(HWND sheet, int dx, int dy) {
    RECT r{};
    GetWindowRect(sheet, &r);
    SetWindowPos(sheet, nullptr, 0, 0, r.right - r.left - dx, r.bottom - r.top - dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// One tab: it goes, the buttons and the tab's area move up and left by the
// tab row and the frame, and the sheet shrinks by as much.
void singlePage(HWND sheet) {
    auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Anything but exactly one tab leaves the sheet as it is.
    if (tab == nullptr || SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) != 1) return;
    ShowWindow(tab, SW_HIDE);
    // The hidden tab was the only place showing the page's name, so an empty caption takes it
    // over. The buffer has one character more than the length given to the control.
    if (GetWindowTextLengthW(sheet) == 0) {
        WCHAR text[kCaptionLength + 1] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = kCaptionLength;
        if (SendMessageW(tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) SetWindowTextW(sheet, text);
    }
    RECT row{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const int dx = GetSystemMetrics(SM_CXDLGFRAME);
    // With a tab 21 pixels high and a frame of 3, everything moves up by 24 and left by 3, and the
    // sheet loses the same amounts.
    const int dy = (row.bottom - row.top) + GetSystemMetrics(SM_CYDLGFRAME);
    moveBy(tab, sheet, dx, dy);
    HWND ok = GetDlgItem(sheet, IDOK);
    moveBy(ok, sheet, dx, dy);
    HWND next = ok;
    // Moves up to three siblings that follow OK in the z-order, stopping at the end of the chain.
    // moveBy leaves the z-order alone, which this walk depends on.
    for (int i = 0; i < 3 && next; ++i) moveBy(next = GetWindow(next, GW_HWNDNEXT), sheet, dx, dy);
    shrinkBy(sheet, dx, dy);
}

// Tries the second module only when the first is null or lacks the image. A size of 0 by 0 loads
// the image at its own size.
HANDLE loadImageFrom(HINSTANCE first, HINSTANCE second, LONG id, UINT type, int cx, int cy) {
    HANDLE image = first ? LoadImageW(first, MAKEINTRESOURCEW(id), type, cx, cy, 0) : nullptr;
    if (image == nullptr && second) image = LoadImageW(second, MAKEINTRESOURCEW(id), type, cx, cy, 0);
    return image;
}

// The module that supplies the large icon is also asked for the small one, so the two never come
// from different modules. If there is no small one, the large icon serves for both; without a
// large one the sheet keeps its icons.
void sheetIcons(HWND sheet, PageData* d, LONG iconId) {
    HINSTANCE from = d->resourceInstance;
    HANDLE big = from ? LoadImageW(from, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 32, 32, 0) : nullptr;
    if (big == nullptr) {
        from = d->moduleInstance;
        big = from ? LoadImageW(from, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 32, 32, 0) : nullptr;
    }
    if (big == nullptr) return;
    HANDLE small = LoadImageW(from, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, 0);
    SendMessageW(sheet, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(sheet, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small ? small : big));
}

void applyCaptionLayout(HWND sheet) {
    HWND ok = GetDlgItem(sheet, IDOK);
    if (ok == nullptr) return;
    RECT button{}, frame{};
    GetWindowRect(ok, &button);
    GetWindowRect(sheet, &frame);
    // The new outer height ends one frame below the top of OK, which cuts off the button row. With
    // the sheet at 100, OK at 400 and a frame of 3 it is 303.
    const int height = button.top - frame.top + GetSystemMetrics(SM_CYDLGFRAME);
    // Applied only when it makes the sheet lower, so a sheet never grows here.
    if (height > 0 && height < frame.bottom - frame.top)
        SetWindowPos(sheet, nullptr, 0, 0, frame.right - frame.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The second sibling after OK in the z-order gets the text; if the chain ends sooner, nothing
    // is changed.
    HWND second = GetWindow(GetWindow(ok, GW_HWNDNEXT), GW_HWNDNEXT);
    if (second) SetWindowTextW(second, u"[Apply]");
}

// A menu bar takes its height from the client area, so the outer height grows by one menu line to
// give it back.
void growByMenuBar(HWND sheet) {
    RECT r{};
    GetWindowRect(sheet, &r);
    SetWindowPos(sheet, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + GetSystemMetrics(SM_CYMENU),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// In the area left of the button, from its top to the sheet's bottom:
// centred across, centred down when shorter, else on the bottom.
void placeBitmap(HWND sheet, PageData* d, LONG bitmapId) {
    // A control with this id means the bitmap is already in place, so a second call adds nothing.
    if (GetDlgItem(sheet, kSheetBitmapControl) != nullptr) return;
    HWND button = GetDlgItem(sheet, IDOK);
    if (button == nullptr) button = GetDlgItem(sheet, kSheetBitmapFallbackControl);
    if (button == nullptr) return;
    auto bitmap = static_cast<HBITMAP>(
        loadImageFrom(d->resourceInstance, d->moduleInstance, bitmapId, IMAGE_BITMAP, 0, 0));
    if (bitmap == nullptr) return;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    const RECT at = clientRectOf(button, sheet);
    RECT client{};
    GetClientRect(sheet, &client);
    const int areaWidth = at.left, areaHeight = client.bottom - at.top;
    const int x = (areaWidth - info.bmWidth) / 2;
    // With the button at 300 and the client bottom at 340 the area is 40 high: a bitmap of 20
    // starts at 310, while one of 60 starts at 280 and reaches above the button.
    const int y = info.bmHeight < areaHeight ? at.top + (areaHeight - info.bmHeight) / 2 : client.bottom - info.bmHeight;
    HWND control = CreateWindowExW(0, u"Static", nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, x, y, info.bmWidth,
                                   info.bmHeight, sheet, reinterpret_cast<HMENU>(UINT_PTR{kSheetBitmapControl}),
                                   d->moduleInstance, nullptr);
    if (control == nullptr) {
        // No control took the bitmap, so it is deleted here.
        DeleteObject(bitmap);
        return;
    }
    SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

}  // namespace

void applySheetExtras(HWND sheet, SheetBlock* block, PageData* d, const PageRecord*) noexcept {
    const ds::PageList* pages = pageList(d);
    if (pages == nullptr) return;
    const bool query = Module().versionQuery != 0;
    if (pages->singlePage && query) singlePage(sheet);
    if (pages->sheetIconId) sheetIcons(sheet, d, pages->sheetIconId);
    if (pages->menuId && query) {
        // The block records the menu only once the sheet has accepted it.
        if (HMENU menu = LoadMenuW(d->resourceInstance, MAKEINTRESOURCEW(pages->menuId)); menu && SetMenu(sheet, menu))
            block->menu = menu;
    }
    if (pages->applyCaption) {
        applyCaptionLayout(sheet);
        return;
    }
    // Asks the window rather than the page list, so a menu the sheet had before counts as well.
    if (GetMenu(sheet) != nullptr) growByMenuBar(sheet);
    if (query && pages->bitmapId) placeBitmap(sheet, d, pages->bitmapId);
}

}  // namespace uic

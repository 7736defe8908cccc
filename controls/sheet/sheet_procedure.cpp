// The sheet window's subclass: help requests of the common dialogs go to the
// page or dialog in front, the menu lines under a menu bar, the listeners
// hear of moves, the system menu's options toggle, Shift+F10 asks the focus
// window for its popup, and WM_USER+1000 and +1001 serve the items.
#include "controls/item_engine.h"
#include "controls/legacy_look.h"
#include "controls/module_frame.h"
#include "controls/sheet_window.h"

#include <win/gdi_drawing.h>
#include <win/user_input.h>
#include <win/user_menus.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// A sheet window's messages pass through here: some are answered on the spot, and the rest go to
// the procedure that was in place before. Two stores carry the state. The sheet block, reached
// through SheetBlockLock, holds the previous procedure, the option bits and the listeners, while
// the PageData, found through a window property, names the page or dialog in front. Either may be
// absent, so the helpers check for it first and do nothing or fall back. Locks are held just long
// enough to read or change the block, and are released before messages go to other windows.
constexpr UINT kOptionItems[3] = {301, 302, 303};
// Runs parallel to kOptionItems: toggleOption uses one index for both, so command 302 flips
// kOptionBits[1].
constexpr DWORD kOptionBits[3] = {kOptionTips, kOptionMessages, kOptionRemember};

// The holder check matters because a lock can succeed with a block held by another window, whose
// previous procedure would not be this sheet's.
WNDPROC previousOf(HWND sheet) {
    SheetBlockLock block(sheet);
    return block && block.holder() == sheet ? block->previousProc : nullptr;
}

LRESULT passOn(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = previousOf(sheet);
    return previous ? CallWindowProcW(previous, sheet, message, wParam, lParam)
                    : DefWindowProcW(sheet, message, wParam, lParam);
}

// The tag is compared before the pointer is used, so a property value that is not a PageData of
// this layout counts as none.
PageData* dataOf(HWND sheet) {
    auto* d = static_cast<PageData*>(GetPropW(sheet, reinterpret_cast<LPCWSTR>(kPageDataProperty)));
    return d && d->tag == kPageDataTag ? d : nullptr;
}

void drawMenuLines(HWND sheet) {
    if (GetMenu(sheet) == nullptr) return;
    HDC dc = GetDC(sheet);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(sheet, &client);
    RECT shadow{0, 0, client.right, 1}, light{0, 1, client.right, 2};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    ReleaseDC(sheet, dc);
}

// The handles are copied under the lock and messaged after it is released, since SendMessageW runs
// the listener's code, which may itself register or unregister.
void tellListeners(HWND sheet, WPARAM after, LPARAM position) {
    HWND listeners[kSheetListeners] = {};
    {
        SheetBlockLock block(sheet);
        if (!block) return;
        for (int i = 0; i < kSheetListeners; ++i) listeners[i] = block->listeners[i];
    }
    for (HWND listener : listeners)
        if (listener) SendMessageW(listener, kSheetMovingMessage, after, position);
}

LRESULT registerListener(HWND sheet, WPARAM add, HWND listener) {
    SheetBlockLock block(sheet);
    if (!block) return 0;
    for (HWND& place : block->listeners) {
        // Adding skips taken places, removing skips places with another handle. A null listener
        // matches nothing on removal, or a free place would count as one removed.
        if (add ? place != nullptr : place != listener || listener == nullptr) continue;
        place = add ? listener : nullptr;
        return 1;
    }
    return 0;
}

bool toggleOption(HWND sheet, UINT command) {
    for (int i = 0; i < 3; ++i) {
        if (command != kOptionItems[i]) continue;
        SheetBlockLock block(sheet);
        if (!block) return false;
        block->options ^= kOptionBits[i];
        CheckMenuItem(GetSystemMenu(sheet, FALSE), command,
                      MF_BYCOMMAND | ((block->options & kOptionBits[i]) ? MF_CHECKED : MF_UNCHECKED));
        return true;
    }
    return false;
}

// Returns true once the keys match, even with no target window, so systemCommand swallows the key
// instead of opening the menu.
bool postPopup(HWND sheet) {
    const UINT popup = Module().popupMessage;
    if (popup == 0 || (GetKeyState(VK_SHIFT) & 0x8000) == 0 || (GetKeyState(VK_F10) & 0x8000) == 0) return false;
    HWND target = GetFocus();
    if (target == nullptr) {
        PageData* d = dataOf(sheet);
        target = d ? d->currentWindow : nullptr;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    if (target) PostMessageW(target, popup, 0, cursor.x);
    return true;
}

LRESULT systemCommand(HWND sheet, WPARAM wParam, LPARAM lParam) {
    if (toggleOption(sheet, static_cast<UINT>(wParam))) return 0;
    // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, hence the mask before
    // comparing.
    if ((wParam & 0xFFF0) == SC_KEYMENU && postPopup(sheet)) return 0;
    const LRESULT result = passOn(sheet, WM_SYSCOMMAND, wParam, lParam);
    if (Module().versionQuery == 0) SendMessageW(sheet, WM_NCPAINT, 1, 0);
    return result;
}

// With both a page and its PageData, that page is prepared. Otherwise the window in front is
// updated, and wParam 0 or not becomes the last argument of updateItems.
LRESULT prepareOrUpdate(HWND sheet, WPARAM wParam, LPARAM lParam) {
    auto page = reinterpret_cast<HWND>(wParam);
    auto* given = reinterpret_cast<PageData*>(lParam);
    if (page && given) {
        const PageDescription* description = windowDescription(page);
        expandHashText(page, given);
        updateChangedItems(page, given, description);
        refreshItems(page, given, description, page);
        return 1;
    }
    PageData* d = dataOf(sheet);
    if (d && d->currentWindow) updateItems(d->currentWindow, d, windowDescription(d->currentWindow), wParam == 0);
    return 1;
}

}  // namespace

LRESULT CALLBACK sheetWindowProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // The id is known at run time, so it cannot be a case label. The test for 0 keeps WM_NULL from
    // matching while helpMessage is unset.
    if (message != 0 && message == Module().helpMessage) {
        PageData* d = dataOf(sheet);
        return d && d->currentWindow ? SendMessageW(d->currentWindow, message, wParam, lParam) : 0;
    }
    switch (message) {
    case WM_PAINT: {
        // The previous procedure paints first, or it would paint over the two lines.
        const LRESULT result = passOn(sheet, message, wParam, lParam);
        drawMenuLines(sheet);
        return result;
    }
    case WM_SYSCOLORCHANGE:
        if (Module().legacyLook) BuildLegacyColours(Module().instance);
        return passOn(sheet, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        tellListeners(sheet, message == WM_WINDOWPOSCHANGED ? 1 : 0, lParam);
        return passOn(sheet, message, wParam, lParam);
    case WM_SYSCOMMAND: return systemCommand(sheet, wParam, lParam);
    case kPreparePageMessage: return prepareOrUpdate(sheet, wParam, lParam);
    case kListenerMessage: return registerListener(sheet, wParam, reinterpret_cast<HWND>(lParam));
    default: return passOn(sheet, message, wParam, lParam);
    }
}

}  // namespace uic

// The tooltip polls instead of following mouse messages, so static texts,
// group boxes and disabled controls get their tips too. A tip shows only
// while the pointer rests (moves less than the double-click area between
// two ticks), the user neither drags nor types, the tips are switched on
// and the sheet is the active window.
#include "controls/item_engine.h"
#include "controls/item_types.h"
#include "controls/pool.h"
#include "controls/sheet_overrides.h"
#include "controls/sheet_window.h"
#include "controls/tooltip.h"
#include "tooltip/tooltip_tick.h"

#include <win/gdi.h>
#include <win/strings.h>
#include <win/user.h>

#include <algorithm>
#include <cstdlib>

namespace uic {
namespace {

constexpr int kKeyStates = 256;

BYTE keyStateAtCreate[kKeyStates] = {};  // shared by every tooltip of the process

bool down(BYTE state) { return (state & 0x80) != 0; }

// A button held, or a key down that was not down when the tooltip was made.
bool busy() {
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000)) return true;
    BYTE now[kKeyStates] = {};
    if (!GetKeyboardState(now)) return false;
    for (int key = 0; key < kKeyStates; ++key)
        if (down(now[key]) && !down(keyStateAtCreate[key])) return true;
    return false;
}

// The sheet's tooltip switch; a page of a sheet that is not the core's has
// tips.
bool tipsSwitchedOn(HWND page) {
    if (page == nullptr) return true;
    SheetBlockLock block(page);
    return !block || (block->options & kOptionTips) != 0;
}

// The items of the current window: the open triggered dialog's, else the
// active page's (with the sheet's overrides), then its shown child sets'.
ItemSpan currentItems(HWND window, PageData* d) {
    const void* table = d->dialogItems ? d->dialogItems : d->pageItems;
    return passItems(window, d, descriptionOfWord(static_cast<const LONG*>(table)));
}

bool strictlyInside(const RECT& inner, const RECT& outer) {
    return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right && inner.bottom < outer.bottom;
}

// The item whose visible control contains the pointer; of nested ones the
// innermost. Its control id goes to `id`.
const ItemDescription* itemUnderPointer(HWND page, ItemSpan items, POINT pt, INT& id) {
    const ItemDescription* best = nullptr;
    RECT bestRect{};
    for (DWORD i = 0; i < items.count; ++i) {
        HWND control = GetDlgItem(page, items.items[i].controlId);
        RECT r;
        if (!control || !IsWindowVisible(control) || !GetWindowRect(control, &r) || !PtInRect(&r, pt)) continue;
        if (best && !strictlyInside(r, bestRect)) continue;
        best = &items.items[i];
        bestRect = r;
    }
    if (best) id = best->controlId;
    return best;
}

const ItemDescription* firstOwner(PageData* d, ItemSpan items, INT id) {
    for (DWORD i = 0; i < items.count; ++i)
        if (itemOwnsControl(&items.items[i], d, id)) return &items.items[i];
    return nullptr;
}

bool topChildIsTopmost(HWND page) {
    HWND top = GetTopWindow(page);
    return top && (GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

WCHAR* heapCopy(LPCWSTR text) {
    const int length = lstrlenW(text);
    auto* copy = static_cast<WCHAR*>(PoolAlloc((static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
    if (copy) lstrcpynW(copy, text, length + 1);
    return copy;
}

// Beside the pointer, below and right of the cursor's hot spot, kept on
// the screen: a text too large for it is cut to the screen's size.
RECT placement(HWND tooltip, HFONT font, LPCWSTR text, POINT pt) {
    HDC dc = GetDC(tooltip);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT measured{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_CENTER | DT_EXTERNALLEADING);
    if (old) SelectObject(dc, old);
    const LONG screenWidth = GetDeviceCaps(dc, HORZRES), screenHeight = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(tooltip, dc);
    const LONG width = std::min(measured.right - measured.left + 6, screenWidth);
    const LONG height = std::min(measured.bottom - measured.top + 5, screenHeight);
    LONG x = std::max(LONG{0}, static_cast<LONG>(pt.x + GetSystemMetrics(SM_CXCURSOR) / 2 - 4));
    LONG y = std::max(LONG{0}, static_cast<LONG>(pt.y + GetSystemMetrics(SM_CYCURSOR) / 2 - 1));
    if (x + width > screenWidth) x = screenWidth - width;
    if (y + height > screenHeight) y = screenHeight - height;
    return {x, y, x + width, y + height};
}

// Steps after the rest: the control under the pointer, its item, its text,
// the tip shown. false: nothing to show.
bool showTip(HWND tooltip, PageData* d, POINT pt) {
    HWND under = WindowFromPoint(pt);
    HWND sheet = d->owner;
    if (!under || !sheet || GetActiveWindow() != sheet || (under != sheet && !IsChild(sheet, under))) return false;
    HWND page = d->currentWindow;
    const ItemSpan items = page ? currentItems(page, d) : ItemSpan{};
    INT id = GetWindowLongW(under, GWL_ID);
    const ItemDescription* item = id == 0 && page ? itemUnderPointer(page, items, pt, id) : nullptr;
    if (!page || topChildIsTopmost(page)) return false;
    PoolFree(d->tipText);
    d->tipText = nullptr;
    if (!item) item = firstOwner(d, items, id);
    if (!item) return false;
    LPCWSTR text = itemGetTipText(page, item, d, id, pt);
    if (!text || !text[0]) return false;
    d->tipText = heapCopy(text);
    if (!d->tipText) return false;
    const RECT at = placement(tooltip, d->tipFont, d->tipText, pt);
    SetWindowPos(tooltip, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    InvalidateRect(tooltip, nullptr, TRUE);  // the text may change at an unchanged size
    return true;
}

}  // namespace

void TakeKeyStateAtCreate() noexcept { GetKeyboardState(keyStateAtCreate); }

void TooltipTick(HWND tooltip, PageData* d) noexcept {
    const bool typing = busy();
    const bool allowed = !typing && tipsSwitchedOn(d->currentWindow);
    POINT pt{};
    GetCursorPos(&pt);
    const bool rested = std::abs(pt.x - d->lastX) < GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(pt.y - d->lastY) < GetSystemMetrics(SM_CYDOUBLECLK);
    if (!allowed || !rested) {
        if (!typing) {
            d->lastX = pt.x;
            d->lastY = pt.y;
        }
        HideTooltip(tooltip);
        return;
    }
    if (!showTip(tooltip, d, pt)) HideTooltip(tooltip);
}

}  // namespace uic

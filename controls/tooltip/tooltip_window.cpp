// The tooltip's window class (registered through item type 37), its
// creation, its messages and its painting.
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/pool.h"
#include "controls/rtl_layout.h"
#include "controls/tooltip.h"
#include "items/builtin_types.h"
#include "tooltip/tooltip_tick.h"

#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/user.h>

#include <algorithm>
#include <iterator>

namespace uic {
namespace {

// Written when the class is registered or unregistered; creation reads it.
WCHAR className[kClassPrefixLength + std::size(kTooltipClassSuffix)] = {};

// The copy stops at kClassPrefixLength - 1 characters plus the terminator. A longer prefix is
// therefore cut, and the suffix with its own terminator still fits in className.
void writeClassName(LPCWSTR prefix) {
    lstrcpynW(className, prefix ? prefix : u"", kClassPrefixLength);
    lstrcatW(className, kTooltipClassSuffix);
}

// Null for a window created without a PageData, and for messages that arrive before WM_CREATE has
// filled the slot, so callers test it.
PageData* tooltipData(HWND tooltip) { return reinterpret_cast<PageData*>(GetWindowLongPtrW(tooltip, 0)); }

// A negative height asks for the character height without internal leading. Points are 1/72 inch:
// 9 points at 96 dots per inch give -12. The caller owns the font; onDestroy deletes it.
HFONT makeTipFont(HWND tooltip, const PageData* d) {
    HDC dc = GetDC(tooltip);
    const int height = -MulDiv(d->fontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(tooltip, dc);
    return CreateFontW(height, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, d->fontFace);
}

LRESULT onCreate(HWND tooltip, const CREATESTRUCTW* create) {
    // The parameter is the address of CreateTooltip's local variable, valid only during the
    // CreateWindowExW call, so the pointer behind it is stored in the window now.
    const auto* handle = static_cast<PageData* const*>(create->lpCreateParams);
    PageData* d = handle ? *handle : nullptr;
    SetWindowLongPtrW(tooltip, 0, reinterpret_cast<LONG_PTR>(d));
    if (d == nullptr) return 0;  // a window that never shows anything
    SetTimer(tooltip, kTooltipTimer, kTooltipTickMs, nullptr);
    d->tipFont = makeTipFont(tooltip, d);
    TakeKeyStateAtCreate();
    MarkTooltipRtl(RtlLookup(d->owner).state(), tooltip);
    return 0;
}

// Frees what the tooltip hung on the PageData, not the PageData itself. The fields are cleared so
// that a later tooltip on the same data does not free them again.
void onDestroy(HWND tooltip) {
    PageData* d = tooltipData(tooltip);
    if (d == nullptr) return;
    PoolFree(d->tipText);
    d->tipText = nullptr;
    if (d->tipFont) DeleteObject(d->tipFont);
    d->tipFont = nullptr;
    KillTimer(tooltip, kTooltipTimer);
}

// Before the version query the info colours were not there.
void paint(HWND tooltip) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tooltip, &ps);
    const PageData* d = tooltipData(tooltip);
    const bool infoColours = Module().versionQuery != 0;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HBRUSH brush = CreateSolidBrush(infoColours ? GetSysColor(COLOR_INFOBK) : RGB(255, 255, 128));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldFont = d && d->tipFont ? SelectObject(dc, d->tipFont) : nullptr;
    RECT client;
    GetClientRect(tooltip, &client);
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    SetTextColor(dc, GetSysColor(infoColours ? COLOR_INFOTEXT : COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);
    // placement added 5 pixels to the measured height: 2 go above the text and 3 stay below it.
    // DrawTextW must keep the centring and leading flags used for measuring, or the text no longer
    // matches the window's size.
    client.top += 2;
    if (d && d->tipText) DrawTextW(dc, d->tipText, -1, &client, DT_CENTER | DT_EXTERNALLEADING);
    // The old objects go back first, because a brush or pen must not be deleted while a device
    // context still has it selected.
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    EndPaint(tooltip, &ps);
}

LRESULT tooltipProcedure(HWND tooltip, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
    case WM_CREATE: return onCreate(tooltip, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY: onDestroy(tooltip); return 0;
    case WM_SETFOCUS: return 1;
    case WM_PAINT: paint(tooltip); return 0;
    // Sent on showing and on hiding. Setting a timer with the same id restarts it, so the next
    // tick comes a full interval after the change.
    case WM_SHOWWINDOW: SetTimer(tooltip, kTooltipTimer, kTooltipTickMs, nullptr); return 0;
    // Lets the hit test fall through to the window of the same thread beneath the tip.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_TIMER:
        if (PageData* d = tooltipData(tooltip)) TooltipTick(tooltip, d);
        return 0;
    default: return DefWindowProcW(tooltip, message, wParam, lParam);
    }
}

}  // namespace

// Empty until the class is registered or unregistered for the first time; the pointer is to the
// shared buffer, which either call rewrites.
LPCWSTR TooltipClassName() noexcept { return className; }

// The name is written even if the class already exists, since CreateTooltip reads it from
// className. A repeated call registers nothing and still succeeds.
BOOL tooltipRegisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept {
    writeClassName(classPrefix);
    WNDCLASSW existing{};
    if (BOOL found = GetClassInfoW(module, className, &existing)) return found;
    WNDCLASSW c{};
    c.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = &tooltipProcedure;
    c.cbWndExtra = sizeof(LONG_PTR);  // the PageData
    c.hInstance = module;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour given as a brush is its index plus one; COLOR_SCROLLBAR is 0 and would
    // otherwise read as no brush.
    c.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_SCROLLBAR + 1));
    c.lpszClassName = className;
    return RegisterClassW(&c);
}

BOOL tooltipUnregisterClass(HINSTANCE module, LPCWSTR classPrefix) noexcept {
    writeClassName(classPrefix);
    WNDCLASSW existing{};
    return GetClassInfoW(module, className, &existing) ? UnregisterClassW(className, module) : FALSE;
}

// Needs the class registered first. WM_CREATE runs inside CreateWindowExW, so the address of the
// local handle is still good when onCreate reads it. The window starts hidden and without size;
// showTip places and shows it.
HWND CreateTooltip(PageData* d, HWND owner) noexcept {
    PageData* handle = d;
    HWND tooltip = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, nullptr, WS_POPUP | WS_DISABLED, 0, 0, 0,
                                   0, owner, nullptr, Module().instance, &handle);
    if (d != nullptr) d->tooltip = tooltip;
    return tooltip;
}

void HideTooltip(HWND tooltip) noexcept {
    if (tooltip && IsWindow(tooltip) && IsWindowVisible(tooltip)) ShowWindow(tooltip, SW_HIDE);
}

}  // namespace uic

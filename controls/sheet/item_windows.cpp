// Window helpers of the item types: showing through the refresh pass's
// deferred positioning, list entries by their data, and the message pump of
// systems without the extended version query.
#include "controls/module_frame.h"
#include "controls/page_data.h"

#include <win/user.h>

namespace uic {
namespace {

constexpr UINT kQueuedShowFlags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;

bool queued(int show) { return show == SW_HIDE || show == SW_SHOWNORMAL; }

}  // namespace

void showItemWindow(HWND window, int show, PageData* d) noexcept {
    if (d && d->deferred && queued(show)) {
        const UINT flags = kQueuedShowFlags | (show == SW_HIDE ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
        d->deferred = DeferWindowPos(d->deferred, window, nullptr, 0, 0, 0, 0, flags);
        return;
    }
    ShowWindow(window, show);
}

void enableItemWindow(HWND window, BOOL enable) noexcept { EnableWindow(window, enable ? TRUE : FALSE); }

LONG isWindowShown(HWND window) noexcept { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) ? 1 : 0; }

LONG findListEntryByData(LONG listFlag, HWND window, LONG value) noexcept {
    const UINT count = listFlag ? LB_GETCOUNT : CB_GETCOUNT;
    const UINT data = listFlag ? LB_GETITEMDATA : CB_GETITEMDATA;
    const LONG entries = static_cast<LONG>(SendMessageW(window, count, 0, 0));
    const SHORT wanted = static_cast<SHORT>(value);
    for (LONG i = 0; i < entries; ++i) {
        const auto entry = static_cast<SHORT>(SendMessageW(window, data, static_cast<WPARAM>(i), 0));
        if (entry == wanted) return i;
        if (entry > wanted) return i + 1 - 32768;
    }
    return -1;
}

// A WM_QUIT taken here belongs to the caller's loop: it is posted again.
void pumpMessages(HWND window) noexcept {
    if (Module().versionQuery) return;
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace uic

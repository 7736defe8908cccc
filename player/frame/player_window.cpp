// The player's one window: hidden or a minimised button that never opens.
// Closing it stops the worker before the shutdown frees what it uses.
#include "frame/player_frame.h"

#include <win/sync.h>

namespace player {
namespace {

constexpr int kIconLarge = 700;
constexpr int kIconSmall = 702;

// The worker has left its loop when this returns.
void stopWorker(PlayerContext& ctx) {
    ctx.stopFlag = 1;
    if (ctx.worker) WaitForSingleObject(ctx.worker, INFINITE);
}

}  // namespace

bool jpRegisterWindowClass(PlayerContext& ctx) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = jpWndProc;
    wc.cbWndExtra = 4;
    wc.hInstance = ctx.instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_APPWORKSPACE + 1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = ctx.language ? LoadIconW(ctx.language, MAKEINTRESOURCEW(kIconLarge)) : nullptr;
    if (wc.hIcon)
        wc.hIconSm = static_cast<HICON>(LoadImageW(ctx.language, MAKEINTRESOURCEW(kIconSmall), IMAGE_ICON, 16, 16, 0));
    else
        wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = jpLoadClassName(ctx);
    ctx.journal = INVALID_HANDLE_VALUE;
    return wc.lpszClassName && RegisterClassExW(&wc) != 0;
}

LRESULT jpWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PlayerContext* ctx = jpProcessPlayer();
    switch (message) {
    case WM_QUERYOPEN: return 0;
    case WM_CLOSE:
        if (ctx) {
            stopWorker(*ctx);
            jpShutdownPlayer(*ctx, true);
        }
        DestroyWindow(window);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace player

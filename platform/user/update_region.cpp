// ExcludeUpdateRgn: drawing outside WM_PAINT that leaves alone what the
// window is still to paint.
#include "window_state.h"

#include "win/errors.h"
#include "win/gdi.h"
#include "win/regions.h"

using namespace dx::user;

DX_API int ExcludeUpdateRgn(HDC hDC, HWND hWnd) noexcept {
    RECT update{};
    POINT origin{};
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window || !hDC) {
            if (window) SetLastError(ERROR_INVALID_HANDLE);
            return ERROR;
        }
        update = window->update;
        // A window DC's clipping is in its surface's pixels: the top-level
        // window's, from its top left corner.
        auto root = rootOf(window);
        RECT screen = screenRectOf(*window);
        origin = POINT{screen.left + window->client.left - root->rect.left, screen.top + window->client.top - root->rect.top};
    }
    OffsetRect(&update, origin.x, origin.y);
    HRGN region = CreateRectRgnIndirect(&update);
    if (!region) return ERROR;
    int kind = ExtSelectClipRgn(hDC, region, RGN_DIFF);
    DeleteObject(region);
    return kind;
}

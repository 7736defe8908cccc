// A window's picture: its pending paints run, its pixels taken from its
// top-level window's surface, copied into a DC (PrintWindow) or written as
// a PNG file. The PNG of a top-level window also shows the pop-ups it owns
// (a message box, a dropped list, an open menu) where they lie over it or
// beside it, on the desktop's colour, as a screen shot would.
#include "paint_tools.h"
#include "png_writer.h"
#include "window_surface.h"

#include "dx/atomic_file.h"
#include "dx/window_system.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace dx::user {
namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;  // 32-bit, top-down, as the surface holds them
};

// The window's pixels (its client area alone with clientOnly), within its surface.
std::optional<Picture> pictureOf(HWND hwnd, bool clientOnly) {
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window) return std::nullopt;
    auto surface = surfaceOf(window);
    auto root = rootOf(window);
    if (!surface || !root) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
    RECT r = screenRectOf(*window);
    if (clientOnly) r = RECT{r.left + window->client.left, r.top + window->client.top, r.left + window->client.right, r.top + window->client.bottom};
    OffsetRect(&r, -root->rect.left, -root->rect.top);
    RECT bounds{0, 0, surface->width, surface->height};
    if (!IntersectRect(&r, &r, &bounds)) {
        SetLastError(ERROR_INVALID_PARAMETER);  // nothing of the window lies on its surface
        return std::nullopt;
    }
    Picture out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    size_t stride = static_cast<size_t>(surface->width) * 4, row = static_cast<size_t>(out.width) * 4;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + row * static_cast<size_t>(y),
                    surface->bits + stride * static_cast<size_t>(r.top + y) + static_cast<size_t>(r.left) * 4, row);
    return out;
}

// The visible windows a top-level window owns, directly or through others,
// that lie above it: bottom of the z-order first; lock held.
std::vector<HWND> ownedPopupsAbove(const Window& root) {
    std::vector<HWND> out;
    const auto& order = state().topLevel;  // top first
    auto at = std::find(order.begin(), order.end(), root.handle);
    for (auto it = std::make_reverse_iterator(at); it != order.rend(); ++it) {
        auto window = windowOf(*it);
        if (!window || !(window->style & WS_VISIBLE)) continue;
        for (auto owner = windowOf(window->owner); owner; owner = windowOf(owner->owner))
            if (owner->handle == root.handle) {
                out.push_back(window->handle);
                break;
            }
    }
    return out;
}

// The surface's pixels copied into the picture at the window's place.
void drawLayer(Picture& picture, POINT origin, const Window& window, const Surface& surface) {
    RECT r = screenRectOf(window);
    int left = r.left - origin.x, top = r.top - origin.y;
    int width = std::min(surface.width, static_cast<int>(r.right - r.left));
    int height = std::min(surface.height, static_cast<int>(r.bottom - r.top));
    for (int y = 0; y < height; ++y) {
        int py = top + y;
        if (py < 0 || py >= picture.height) continue;
        for (int x = 0; x < width; ++x) {
            int px = left + x;
            if (px < 0 || px >= picture.width) continue;
            std::memcpy(picture.pixels.data() + (static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px)) * 4,
                        surface.bits + (static_cast<size_t>(y) * static_cast<size_t>(surface.width) + static_cast<size_t>(x)) * 4, 4);
        }
    }
}

// A top-level window with the pop-ups it owns over it, within the union of
// their rectangles; what none covers is the desktop.
std::optional<Picture> pictureWithPopups(HWND hwnd) {
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window) return std::nullopt;
    std::vector<std::shared_ptr<Window>> layers{window};
    for (HWND popup : ownedPopupsAbove(*window)) layers.push_back(windowOf(popup));
    RECT bounds = screenRectOf(*window);
    for (const auto& layer : layers) {
        RECT r = screenRectOf(*layer);
        UnionRect(&bounds, &bounds, &r);
    }
    Picture out;
    out.width = bounds.right - bounds.left;
    out.height = bounds.bottom - bounds.top;
    if (out.width <= 0 || out.height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
    // COLORREF is 0x00BBGGRR; the surface holds 0x00RRGGBB.
    DWORD fill = ((desktop & 0xFF) << 16) | (desktop & 0xFF00) | ((desktop >> 16) & 0xFF);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (size_t i = 0; i < out.pixels.size(); i += 4) std::memcpy(out.pixels.data() + i, &fill, 4);
    for (const auto& layer : layers) {
        auto surface = surfaceOf(layer);
        if (!surface) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return std::nullopt;
        }
        drawLayer(out, POINT{bounds.left, bounds.top}, *layer, *surface);
    }
    return out;
}

// The pop-ups whose pixels join the window's picture; lock not held.
std::vector<HWND> popupsOf(HWND hwnd) {
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    return window && !isChildWindow(*window) ? ownedPopupsAbove(*window) : std::vector<HWND>{};
}

HWND rootHandle(HWND hwnd) {
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    auto root = window ? rootOf(window) : nullptr;
    return root ? root->handle : nullptr;
}

}  // namespace
}  // namespace dx::user

namespace dx {

bool saveWindowPng(HWND window, const std::string& hostPath) noexcept {
    try {
        HWND root = user::rootHandle(window);
        if (!root) return false;
        user::paintWindowTree(root, true);
        std::optional<user::Picture> picture;
        if (root == window) {
            for (HWND popup : user::popupsOf(window)) user::paintWindowTree(popup, true);
            picture = user::pictureWithPopups(window);
        } else {
            picture = user::pictureOf(window, false);
        }
        if (!picture) return false;
        auto png = user::encodePng(picture->pixels.data(), static_cast<size_t>(picture->width) * 4, picture->width, picture->height);
        if (!png) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        return replaceFileContents(hostPath, *png);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

bool saveBitmapPng(HBITMAP bitmap, const std::string& hostPath) noexcept {
    try {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bool ok = GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) != 0 && info.bmiHeader.biWidth > 0;
        int width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
        std::vector<BYTE> pixels;
        if (ok) {
            info = user::topDownDib32(width, height);
            pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            ok = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) == height;
        }
        DeleteDC(dc);
        if (!ok) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        auto png = user::encodePng(pixels.data(), static_cast<size_t>(width) * 4, width, height);
        if (!png) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        return replaceFileContents(hostPath, *png);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

}  // namespace dx

using namespace dx::user;

DX_API BOOL PrintWindow(HWND hwnd, HDC hdcBlt, UINT nFlags) noexcept {
    if (!hdcBlt) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        HWND root = rootHandle(hwnd);
        if (!root) return FALSE;
        // The window draws itself whole, frame and children, as WM_PRINT would have it.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        paintWindowTree(root, true);
        auto picture = pictureOf(hwnd, (nFlags & PW_CLIENTONLY) != 0);
        if (!picture) return FALSE;
        BITMAPINFO info = topDownDib32(picture->width, picture->height);
        int rows = StretchDIBits(hdcBlt, 0, 0, picture->width, picture->height, 0, 0, picture->width, picture->height,
                                 picture->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        return rows == picture->height ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// Painting: update areas, WM_PAINT through BeginPaint/EndPaint, and device
// contexts on a window. Each top-level window draws into its own 32-bpp DIB
// section; a window's DC is a memory DC on it, its origin at the window's
// client area (the whole window for GetWindowDC) and clipped to it.
#include "paint_tools.h"
#include "window_surface.h"

#include "dx/window_dc.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/regions.h"

#include <algorithm>
#include <map>
#include <vector>

namespace dx::user {
namespace {

// An open DC's share in the surface keeps its bitmap alive even if the top-level window is resized
// and gets a new one. The bitmap first selected in the DC is kept so that closeDC can put it back.
struct WindowDC {
    HWND hwnd;
    std::shared_ptr<Surface> surface;
    HGDIOBJ oldBitmap;
};

// The map is not destroyed at exit, so it can still be used while static objects are torn down. It
// is read and changed under the state lock.
std::map<HDC, WindowDC>& windowDCs() {
    static auto* dcs = new std::map<HDC, WindowDC>;
    return *dcs;
}

// A window of no width or height still gets a bitmap of at least 1 by 1. Returns null when the DIB
// section cannot be made.
std::shared_ptr<Surface> makeSurface(int width, int height) {
    BITMAPINFO info = topDownDib32(std::max(width, 1), std::max(height, 1));
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto surface = std::make_shared<Surface>();
    surface->bitmap = bitmap;
    surface->bits = static_cast<BYTE*>(bits);
    surface->width = std::max(width, 1);
    surface->height = std::max(height, 1);
    return surface;
}

// Where a window's DC may draw, in its top-level window's pixels: its own
// area within each ancestor's client area, less the shown children of a
// WS_CLIPCHILDREN window and the shown siblings above a WS_CLIPSIBLINGS one.
struct DrawableArea {
    RECT area{};
    std::vector<RECT> excluded;
};

// Turns each shown window's screen rectangle into surface pixels by taking off the root's corner.
// The caller holds the state lock.
void excludeShown(const std::vector<HWND>& windows, POINT rootOrigin, DrawableArea& out) {
    for (HWND hwnd : windows) {
        auto other = windowOf(hwnd);
        if (!other || !(other->style & WS_VISIBLE)) continue;
        RECT r = screenRectOf(*other);
        OffsetRect(&r, -rootOrigin.x, -rootOrigin.y);
        out.excluded.push_back(r);
    }
}

// Works in screen coordinates and shifts to the root's corner at the end. With the root at
// (100,50) and its client area at (104,76)-(296,246), a child client area at (250,200)-(350,300)
// is cut to (250,200)-(296,246) and becomes (150,150)-(196,196).
DrawableArea drawableArea(const Window& window, const Window& root, bool wholeWindow) {
    POINT rootOrigin{root.rect.left, root.rect.top};
    DrawableArea out;
    RECT own = screenRectOf(window);
    if (!wholeWindow) own = RECT{own.left + window.client.left, own.top + window.client.top, own.left + window.client.right, own.top + window.client.bottom};
    out.area = own;
    for (auto up = windowOf(window.parent); up; up = windowOf(up->parent)) {
        POINT origin = clientOrigin(*up);
        RECT client{origin.x, origin.y, origin.x + up->client.right - up->client.left, origin.y + up->client.bottom - up->client.top};
        IntersectRect(&out.area, &out.area, &client);
    }
    OffsetRect(&out.area, -rootOrigin.x, -rootOrigin.y);
    if (window.style & WS_CLIPCHILDREN) excludeShown(window.children, rootOrigin, out);
    if ((window.style & WS_CLIPSIBLINGS) && isChildWindow(window)) {
        const std::vector<HWND>& siblings = siblingsOf(window);
        auto self = std::find(siblings.begin(), siblings.end(), window.handle);
        // Siblings are listed from the top down, so those before this window lie above it.
        // Top-level windows need no such step, as each draws into a surface of its own.
        excludeShown(std::vector<HWND>(siblings.begin(), self), rootOrigin, out);
    }
    return out;
}

void clipTo(HDC dc, const DrawableArea& drawable, POINT offset) {
    // IntersectClipRect takes logical units, and the viewport origin is already at offset, so
    // offset comes off first: with an offset of 4, a surface x of 150 is passed as 146. The
    // regions below are in device units and need no shift.
    IntersectClipRect(dc, drawable.area.left - offset.x, drawable.area.top - offset.y, drawable.area.right - offset.x,
                      drawable.area.bottom - offset.y);
    for (const RECT& r : drawable.excluded) {
        HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);  // device units: the surface's pixels
        if (!region) continue;
        ExtSelectClipRgn(dc, region, RGN_DIFF);
        DeleteObject(region);
    }
}

// Gathers the geometry under the lock, builds the DC without it, then takes the lock again to
// record the DC. The local shared_ptr keeps the surface alive in between.
HDC openDC(HWND hwnd, bool wholeWindow) {
    std::shared_ptr<Surface> surface;
    POINT offset;
    DrawableArea drawable;
    SIZE size{};
    bool mirrored = false;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hwnd);
        if (!window) return nullptr;
        surface = surfaceOf(window);
        if (!surface) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        auto root = rootOf(window);
        POINT origin = clientOrigin(*window);
        // Steps back from the client corner to the window's own corner.
        if (wholeWindow) origin = POINT{origin.x - window->client.left, origin.y - window->client.top};
        offset = POINT{origin.x - root->rect.left, origin.y - root->rect.top};
        drawable = drawableArea(*window, *root, wholeWindow);
        // The frame is laid out left to right whatever the window's layout.
        mirrored = isMirrored(*window) && !wholeWindow;
        size = wholeWindow ? SIZE{window->rect.right - window->rect.left, window->rect.bottom - window->rect.top}
                           : SIZE{window->client.right - window->client.left, window->client.bottom - window->client.top};
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    HGDIOBJ old = SelectObject(dc, surface->bitmap);
    // The origin must be set before clipTo, which allows for it. The right-to-left layout is set
    // after clipping, because the clip rectangle is worked out with x running from the left.
    SetViewportOrgEx(dc, offset.x, offset.y, nullptr);
    clipTo(dc, drawable, offset);
    // A WS_EX_LAYOUTRTL window's DC is mirrored about its client area: its
    // x runs from the right edge, as its children's do.
    if (size.cx > 0 && size.cy > 0) setWindowDcArea(dc, RECT{offset.x, offset.y, offset.x + size.cx, offset.y + size.cy});
    if (mirrored) SetLayout(dc, LAYOUT_RTL);
    Lock lock(state().mutex);
    windowDCs()[dc] = WindowDC{hwnd, surface, old};
    return dc;
}

// The old bitmap goes back in before the DC is deleted. Erasing the entry comes last, as it may
// drop the last hold on the surface and so delete its bitmap. The iterator is invalid afterwards,
// and the caller holds the state lock.
void closeDC(std::map<HDC, WindowDC>::iterator it) {
    SelectObject(it->first, it->second.oldBitmap);
    DeleteDC(it->first);
    windowDCs().erase(it);
}

RECT clientBounds(const Window& window) {
    return RECT{0, 0, window.client.right - window.client.left, window.client.bottom - window.client.top};
}

}  // namespace

Surface::~Surface() {
    if (bitmap) DeleteObject(bitmap);
}

// A window has a frame when its client area is not exactly the whole window: a 200 by 200 window
// with client (4,26)-(196,196) has one, with client (0,0)-(200,200) it has none.
bool hasFrame(const Window& window) {
    return window.client.left != 0 || window.client.top != 0 || window.client.right != window.rect.right - window.rect.left ||
           window.client.bottom != window.rect.bottom - window.rect.top;
}

// Paints a window, then its children, reading the state under the lock and sending messages
// without it. With evenHidden the window's own visibility is not tested, though children must
// still have WS_VISIBLE.
void paintWindowTree(HWND hwnd, bool evenHidden) {
    std::vector<HWND> children;
    bool pending, frame;
    {
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        if (!window) return;
        if (!evenHidden && !isVisible(*window)) return;
        pending = !IsRectEmpty(&window->update);
        frame = window->frameDirty && hasFrame(*window);
        children = window->children;
    }
    if (pending) SendMessageW(hwnd, WM_PAINT, 0, 0);
    if (frame) {
        // A procedure that painted without BeginPaint left the frame to draw.
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        // Read again because BeginPaint draws the frame itself and clears the flag; without this
        // the frame would be drawn twice.
        frame = window && window->frameDirty;
        if (window) window->frameDirty = false;
    }
    if (frame) SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    // Backwards through the list, so the lowest sibling paints first and the topmost last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        bool shown = false;
        if (evenHidden) {
            Lock lock(state().mutex);
            auto child = windowOf(*it);
            shown = child && (child->style & WS_VISIBLE);
        }
        if (!evenHidden || shown) paintWindowTree(*it, evenHidden);
    }
}

std::shared_ptr<Surface> surfaceOf(const std::shared_ptr<Window>& window) {
    auto root = rootOf(window);
    if (!root) return nullptr;
    int width = root->rect.right - root->rect.left, height = root->rect.bottom - root->rect.top;
    // The surface belongs to the root and is made on first use or when the root's size has
    // changed; old pixels are not carried over. The size is compared after the same clamping to 1
    // as makeSurface does, or an empty window would get a new surface on each call.
    if (!root->surface || root->surface->width != std::max(width, 1) || root->surface->height != std::max(height, 1))
        root->surface = makeSurface(width, height);
    return root->surface;
}

// Takes rect in client coordinates, null meaning the whole client area, and cuts it to the client
// area. The caller holds the state lock.
void invalidateWindow(Window& window, const RECT* rect, bool erase, bool children) {
    RECT bounds = clientBounds(window);
    RECT area = bounds;
    if (rect && !IntersectRect(&area, rect, &bounds)) return;
    if (IsRectEmpty(&area)) return;
    if (EqualRect(&area, &bounds)) window.frameDirty = true;  // the whole window is drawn afresh
    // The update area is one bounding rectangle: adding (50,50)-(60,60) to (0,0)-(10,10) gives
    // (0,0)-(60,60).
    UnionRect(&window.update, &window.update, &area);
    window.erase = window.erase || erase;
    if (!children || (window.style & WS_CLIPCHILDREN)) return;
    for (HWND hwnd : window.children) {
        auto child = windowOf(hwnd);
        if (!child) continue;
        RECT inChild = area;
        const RECT place = inClientPixels(window, child->rect);
        // Moves the area into the child's client coordinates. For (0,0)-(100,100) and a child at
        // (30,40) with client offset (2,2) it becomes (-32,-42)-(68,58), which the recursive call
        // cuts to the child's bounds.
        OffsetRect(&inChild, -(place.left + child->client.left), -(place.top + child->client.top));
        invalidateWindow(*child, &inChild, erase, true);
    }
    for (auto& [value, queue] : state().queues)
        if (queue->thread == window.thread) queue->wake.notify_all();
}

// Expects the state lock to be held. DCs still open on the window are closed here, so a later
// ReleaseDC on one of them finds nothing and returns 0.
void dropSurfaceDCs(HWND hwnd) {
    auto& dcs = windowDCs();
    for (auto it = dcs.begin(); it != dcs.end();) {
        // Taken before closeDC, which erases the entry that it points to.
        auto next = std::next(it);
        if (it->second.hwnd == hwnd) closeDC(it);
        it = next;
    }
    if (auto window = windowOf(hwnd)) window->surface.reset();
}

}  // namespace dx::user

using namespace dx::user;

DX_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) noexcept {
    Lock lock(state().mutex);
    if (!hWnd) {
        // A null window stands for every top-level window, each with its children.
        for (HWND top : state().topLevel)
            if (auto window = windowOf(top)) invalidateWindow(*window, nullptr, bErase != 0, true);
        return TRUE;
    }
    auto window = checkedWindow(hWnd);
    if (!window) return FALSE;
    invalidateWindow(*window, lpRect, bErase != 0, true);
    return TRUE;
}

DX_API BOOL ValidateRect(HWND hWnd, const RECT* lpRect) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return FALSE;
    // The update area is one rectangle: a part validated inside it leaves it whole.
    RECT covered = lpRect ? *lpRect : clientBounds(*window);
    RECT both;
    // With an update area of (0,0)-(60,60), validating (0,0)-(30,60) changes nothing, while
    // (0,0)-(100,100) covers it and clears it.
    if (!lpRect || (IntersectRect(&both, &window->update, &covered) && EqualRect(&both, &window->update))) {
        SetRectEmpty(&window->update);
        window->erase = false;
    }
    return TRUE;
}

DX_API BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) noexcept {
    RECT update;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        update = window->update;
    }
    // A copy: asking for the update area does not validate it.
    if (lpRect) *lpRect = update;
    if (bErase && !IsRectEmpty(&update)) {
        HDC dc = GetDC(hWnd);
        bool erased = false;
        {
            Lock lock(state().mutex);
            // The flag is read again after GetDC, without which a background already erased could
            // be erased twice. It is cleared below just when the procedure answers that it did the
            // erasing.
            if (auto window = windowOf(hWnd)) erased = !window->erase;
        }
        if (!erased && SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) {
            Lock lock(state().mutex);
            if (auto window = windowOf(hWnd)) window->erase = false;
        }
        ReleaseDC(hWnd, dc);
    }
    return IsRectEmpty(&update) ? FALSE : TRUE;
}

DX_API BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) noexcept {
    (void)hrgnUpdate;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(window->style & WS_CLIPCHILDREN));
        if (flags & RDW_INVALIDATE) invalidateWindow(*window, lprcUpdate, (flags & RDW_ERASE) != 0, children);
        // RDW_FRAME counts only together with RDW_INVALIDATE. It marks the frame even when the
        // rectangle covers just part of the client area.
        if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME)) window->frameDirty = true;
        if (flags & RDW_VALIDATE) {
            SetRectEmpty(&window->update);
            window->erase = false;
        }
    }
    // After the lock is released, because this sends messages to the window procedures.
    if (flags & RDW_UPDATENOW) UpdateWindow(hWnd);
    return TRUE;
}

DX_API BOOL UpdateWindow(HWND hWnd) noexcept {
    {
        Lock lock(state().mutex);
        if (!checkedWindow(hWnd)) return FALSE;
    }
    // Paints before returning, not through the message queue; windows that are not visible are
    // passed over.
    paintWindowTree(hWnd, false);
    return TRUE;
}

DX_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) noexcept {
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT update;
    bool erase, frame;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return nullptr;
        update = window->update;
        erase = window->erase;
        frame = window->frameDirty && hasFrame(*window);
        // Cleared before any message goes out, so that an area invalidated by a handler during
        // this painting is kept for the next WM_PAINT and not wiped.
        SetRectEmpty(&window->update);
        window->erase = false;
        window->frameDirty = false;
    }
    if (frame) SendMessageW(hWnd, WM_NCPAINT, 1, 0);
    HDC dc = openDC(hWnd, false);
    if (!dc) return nullptr;
    // The update area is in client coordinates, as the DC is. When it is empty, nothing can be
    // drawn through this DC.
    IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = dc;
    lpPaint->rcPaint = update;
    // TRUE tells the painter that the background is still to be erased: erasing was due, and the
    // procedure answered WM_ERASEBKGND with 0.
    lpPaint->fErase = erase && !IsRectEmpty(&update) ? !SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
    return dc;
}

DX_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) noexcept {
    if (!lpPaint) return FALSE;
    // Just the DC is left to give back; BeginPaint has already emptied the update area.
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

DX_API HDC GetDC(HWND hWnd) noexcept {
    if (!hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // there is no screen to draw on
        return nullptr;
    }
    return openDC(hWnd, false);
}

DX_API HDC GetWindowDC(HWND hWnd) noexcept {
    if (!hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return openDC(hWnd, true);
}

DX_API int ReleaseDC(HWND hWnd, HDC hDC) noexcept {
    (void)hWnd;
    // Declared before the lock and so destroyed after it: if this is the last hold, the bitmap is
    // deleted with the lock released.
    std::shared_ptr<Surface> keep;
    Lock lock(state().mutex);
    auto it = windowDCs().find(hDC);
    // A DC that was not opened on a window, or was released before, gives 0.
    if (it == windowDCs().end()) return 0;
    keep = it->second.surface;  // the surface goes after its DC
    closeDC(it);
    return 1;
}

DX_API HWND WindowFromDC(HDC hDC) noexcept {
    Lock lock(state().mutex);
    auto it = windowDCs().find(hDC);
    return it == windowDCs().end() ? nullptr : it->second.hwnd;
}

DX_API int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) noexcept {
    if (!hDC || !lprc) return 0;
    // Small values are not handles but a system colour index plus one: COLOR_WINDOW + 1 is 6 and
    // gives the brush for index 5.
    if (reinterpret_cast<UINT_PTR>(hbr) <= 31 && hbr) hbr = GetSysColorBrush(static_cast<int>(reinterpret_cast<UINT_PTR>(hbr)) - 1);
    HGDIOBJ old = SelectObject(hDC, hbr);
    if (!old) return 0;
    BOOL ok = PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, PATCOPY);
    SelectObject(hDC, old);
    return ok ? 1 : 0;
}

DX_API BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) noexcept {
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

DX_API BOOL SetRectEmpty(LPRECT lprc) noexcept { return SetRect(lprc, 0, 0, 0, 0); }

DX_API BOOL IsRectEmpty(const RECT* lprc) noexcept {
    // Null counts as empty, and so does a rectangle whose edges have crossed.
    return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top ? TRUE : FALSE;
}

DX_API BOOL PtInRect(const RECT* lprc, POINT pt) noexcept {
    // Right and bottom lie outside: (0,0)-(10,10) holds (9,9) but not (10,10).
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom ? TRUE : FALSE;
}

DX_API BOOL OffsetRect(LPRECT lprc, int dx, int dy) noexcept {
    if (!lprc) return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

// Negative amounts shrink. Too large a shrink crosses the edges: a width from 0 to 10 with dx of
// -6 gives left 6 and right 4, which IsRectEmpty takes as empty.
DX_API BOOL InflateRect(LPRECT lprc, int dx, int dy) noexcept {
    if (!lprc) return FALSE;
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

DX_API BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) noexcept {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    // Worked out in a local first, so the destination may be one of the sources, as callers here
    // rely on. Rectangles that merely touch have an empty intersection.
    RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
           std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
    if (IsRectEmpty(lprcSrc1) || IsRectEmpty(lprcSrc2) || IsRectEmpty(&r)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

DX_API BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) noexcept {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    // An empty rectangle adds nothing, wherever it lies. A cleared update area joined with
    // (50,50)-(60,60) thus gives just that, and is not stretched to (0,0).
    bool empty1 = IsRectEmpty(lprcSrc1), empty2 = IsRectEmpty(lprcSrc2);
    if (empty1 && empty2) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    if (empty1) *lprcDst = *lprcSrc2;
    else if (empty2) *lprcDst = *lprcSrc1;
    else
        *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                        std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
    return TRUE;
}

// Compares edges exactly, so two empty rectangles at different places are not equal; nor are two
// null pointers.
DX_API BOOL EqualRect(const RECT* lprc1, const RECT* lprc2) noexcept {
    return lprc1 && lprc2 && lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
                   lprc1->bottom == lprc2->bottom
               ? TRUE
               : FALSE;
}

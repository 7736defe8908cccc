// The page preview control: the paper and its letter, painted in integer
// steps on a memory bitmap and copied in one blit so that a change of the
// settings never flickers.
#include "controls/control_frame.h"
#include "controls/page_preview.h"

#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/memory.h>
#include <win/regions.h>
#include <win/strings.h>
#include <win/user_windows.h>

#include <utility>

namespace uic {
namespace {

// The corners of a letter F. Its shape has no symmetry, so each quarter turn and its mirror image
// look different. An array handed to pagePreviewOutline must have room for this many points.
constexpr int kVertices = 10;
// Keeps the letter 3 pixels inside the paper, clear of its black border, unless the settings ask
// for edge to edge.
constexpr int kClipInset = 3;

// Null before WM_NCCREATE has stored the block and again after WM_NCDESTROY has cleared it, so
// callers test the result.
PagePreviewData* dataOf(HWND window) {
    return reinterpret_cast<PagePreviewData*>(GetWindowLongPtrW(window, 0));
}

// Insets of the letter box by rotation and orientation: left/right, top/bottom.
SIZE letterInset(LONG rotation, BOOL landscape) {
    const bool sideways = rotation == 1 || rotation == 3;
    if (!sideways) return landscape ? SIZE{5, 5} : SIZE{10, 5};
    return landscape ? SIZE{0, 15} : SIZE{15, 0};
}

// A box of w x h centred in a client area as the paper is.
RECT centred(int width, int height, int w, int h) {
    const int left = (width - w) >> 1, top = (height - h) >> 1;
    return RECT{left, top, left + w, top + h};
}

// 10..190 at 50 percent has size 90 about centre 100 and becomes 55..145. The size is taken before
// low is overwritten, and high follows from the new low, so an odd size is kept exactly.
void scaleAboutCentre(LONG& low, LONG& high, LONG scale) {
    const LONG size = MulDiv(high - low, scale, 100);
    low = ((low + high) >> 1) - (size >> 1);
    high = low + size;
}

// If the memory DC or bitmap cannot be made, it returns with the target untouched. The old bitmap
// and brush are kept to be selected back, because a bitmap still selected into a DC cannot be
// deleted properly.
void paint(HWND window, HDC target, const PagePreviewData& p) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(target, width, height) : nullptr;
    if (bitmap == nullptr) {
        if (dc) DeleteDC(dc);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    drawControlFrame(window, dc, client, (p.style & kPreviewRaised) != 0,
                     (p.style & (kPreviewRaised | kPreviewSunken)) != 0);
    const RECT paper = pagePreviewPaper(width, height, p.landscape);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(p.negative ? GRAY_BRUSH : WHITE_BRUSH));
    Rectangle(dc, paper.left, paper.top, paper.right, paper.bottom);
    const int inset = p.edgeToEdge ? 0 : kClipInset;
    HRGN clip = CreateRectRgn(paper.left + inset, paper.top + inset, paper.right - inset, paper.bottom - inset);
    // SelectClipRgn works with a copy of the region, so this handle remains the function's own to
    // delete at the end.
    SelectClipRgn(dc, clip);
    const int pw = paper.right - paper.left, ph = paper.bottom - paper.top;
    const bool sideways = p.rotation == 1 || p.rotation == 3;
    // A quarter turn swaps the paper's sides. In a 200 x 250 client area the paper is 150 x 187 at
    // (25, 31), and the sideways box is 187 x 150 at (6, 50). That box reaches past the paper,
    // which is why the clip is needed.
    const RECT box = sideways ? centred(width, height, ph, pw) : centred(width, height, pw, ph);
    SelectObject(dc, GetStockObject(p.negative ? WHITE_BRUSH : GRAY_BRUSH));
    // True when exactly one of the two is set: the mirror setting and a mirrored window cancel
    // each other.
    const BOOL mirrored = (p.mirror != 0) != (controlMirrored(window) != 0);
    POINT outline[kVertices];
    if (pagePreviewOutline(box, p.landscape, mirrored, p.rotation, p.scale, outline)) Polygon(dc, outline, kVertices);
    SelectClipRgn(dc, nullptr);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(clip);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Answers 1 when there is nothing to copy or nowhere to put it, else 0. The fields are copied one
// by one because the block also holds the window's style, which the settings do not carry. A zero
// wParam stores them without a repaint.
LRESULT setSettings(HWND window, PagePreviewData* p, WPARAM repaint, const PagePreviewSettings* s) {
    if (s == nullptr || p == nullptr) return 1;
    p->landscape = s->landscape;
    p->mirror = s->mirror;
    p->negative = s->negative;
    p->edgeToEdge = s->edgeToEdge;
    p->scale = s->scale;
    p->rotation = s->rotation;
    if (repaint) InvalidateRect(window, nullptr, FALSE);
    return 0;
}

}  // namespace

// Fits a portrait sheet first: three quarters of the width, or of the height if the sheet would be
// too tall. 100 x 100 gives 75 x 93; 300 x 100 gives 60 x 75. Landscape then swaps the sides,
// which still fits because the portrait height is at most about 15/16 of the width.
RECT pagePreviewPaper(int width, int height, BOOL landscape) noexcept {
    int pw = (3 * width) >> 2, ph = 0;
    if (MulDiv(pw, 50, 40) < height) {
        ph = pw * 50 / 40;
    } else {
        ph = (3 * height) >> 2;
        pw = ph * 40 / 50;
    }
    if (landscape) std::swap(pw, ph);
    return centred(width, height, pw, ph);
}

// Writes ten points to v and returns true, or returns false with v untouched. The steps are inset,
// scale, a base shape for upright or sideways, then reflection inside the scaled box.
bool pagePreviewOutline(RECT box, BOOL landscape, BOOL mirrored, LONG rotation, LONG scale, POINT* v) noexcept {
    // A rotation a DEVMODE may carry outside the four quarter turns names no
    // outline: the paper shows without a letter.
    if (rotation < 0 || rotation > 3 || v == nullptr) return false;
    const SIZE inset = letterInset(rotation, landscape);
    LONG L = box.left + inset.cx, R = box.right - inset.cx, T = box.top + inset.cy, B = box.bottom - inset.cy;
    if (scale != 100) {
        scaleAboutCentre(L, R, scale);
        scaleAboutCentre(T, B, scale);
    }
    const LONG w5 = (R - L) / 5, h5 = (B - T) / 5, w2 = (R - L) >> 1, h2 = (B - T) >> 1;
    const bool sideways = rotation == 1 || rotation == 3;
    // The middle bar is measured from both ends, so it takes up what the division by five leaves
    // over. For T 5 and B 245 the fifth is 48 and the bar runs from 101 to 149.
    const POINT upright[kVertices] = {{L, T},           {R, T},           {R, T + h5},      {L + w5, T + h5},
                                      {L + w5, T + 2 * h5}, {L + w2, T + 2 * h5}, {L + w2, B - 2 * h5},
                                      {L + w5, B - 2 * h5}, {L + w5, B},      {L, B}};
    const POINT onSide[kVertices] = {{L, B},           {L, T},           {L + w5, T},      {L + w5, B - h5},
                                     {L + 2 * w5, B - h5}, {L + 2 * w5, B - h2}, {R - 2 * w5, B - h2},
                                     {R - 2 * w5, B - h5}, {R, B - h5},      {R, B}};
    // Reflections by rotation, plain and mirrored: left-right, top-bottom.
    static constexpr bool kFlipX[4][2] = {{false, true}, {false, false}, {true, false}, {true, true}};
    // Both flips together make a half turn, so rotation 2 is the upright shape turned round and 3
    // the sideways one. Mirroring toggles the left-right flip for 0 and 2, and the top-bottom flip
    // for 1 and 3.
    static constexpr bool kFlipY[4][2] = {{false, false}, {false, true}, {true, true}, {true, false}};
    const bool flipX = kFlipX[rotation][mirrored ? 1 : 0], flipY = kFlipY[rotation][mirrored ? 1 : 0];
    for (int i = 0; i < kVertices; ++i) {
        const POINT q = sideways ? onSide[i] : upright[i];
        // Reflects within the scaled box, so L and R change places and no point leaves it: with 10
        // and 190, x 46 becomes 154.
        v[i] = POINT{flipX ? L + R - q.x : q.x, flipY ? T + B - q.y : q.y};
    }
    return true;
}

LRESULT pagePreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    PagePreviewData* p = dataOf(window);
    switch (message) {
    case WM_NCCREATE: {
        auto* block = static_cast<PagePreviewData*>(LocalAlloc(LPTR, sizeof(PagePreviewData)));
        // Answering 0 here makes the window's creation fail, so no window is left running without
        // its block.
        if (block == nullptr) return 0;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(block));
        return 1;
    }
    case WM_CREATE:
        if (p) {
            *p = PagePreviewData{};
            // The scale needs its own start value, since the zero of a cleared block would shrink
            // the letter to nothing before any settings arrive.
            p->style = reinterpret_cast<const CREATESTRUCTW*>(lParam)->style;
            p->scale = 100;
        }
        return 1;
    case PGM_SETSETTINGS:
        return setSettings(window, p, wParam, reinterpret_cast<const PagePreviewSettings*>(lParam));
    case WM_ENABLE:
    case WM_SETREDRAW:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SHOWWINDOW:
        return 0;
    // Reports the background as erased without painting it, because the blit in WM_PAINT covers
    // the whole client area.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        // BeginPaint and EndPaint run even without a block; an update region left standing would
        // bring WM_PAINT back again and again.
        if (dc && p) paint(window, dc, *p);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        if (p) LocalFree(p);
        SetWindowLongPtrW(window, 0, 0);
        return 0;
    default:
        if (message > WM_USER && message <= 32767) return 1;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace uic

// The system's own bitmaps (LoadBitmapW with no module, OBM_ ids): the
// glyphs of scroll bars, captions, menus and check boxes, drawn in the
// fixed look by the frame controls.
#include "images.h"
#include "paint_tools.h"

#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"

#include <vector>

namespace dx::user {
namespace {

struct SystemBitmap {
    WORD id;
    UINT type;   // DFC_*
    UINT state;  // DFCS_*
    int width, height;
};

constexpr SystemBitmap kBitmaps[] = {
    {OBM_UPARROW, DFC_SCROLL, DFCS_SCROLLUP, 16, 16},
    {OBM_DNARROW, DFC_SCROLL, DFCS_SCROLLDOWN, 16, 16},
    {OBM_RGARROW, DFC_SCROLL, DFCS_SCROLLRIGHT, 16, 16},
    {OBM_LFARROW, DFC_SCROLL, DFCS_SCROLLLEFT, 16, 16},
    {OBM_REDUCE, DFC_CAPTION, DFCS_CAPTIONMIN, 16, 14},
    {OBM_ZOOM, DFC_CAPTION, DFCS_CAPTIONMAX, 16, 14},
    {OBM_RESTORE, DFC_CAPTION, DFCS_CAPTIONRESTORE, 16, 14},
    {OBM_REDUCED, DFC_CAPTION, DFCS_CAPTIONMIN | DFCS_PUSHED, 16, 14},
    {OBM_ZOOMD, DFC_CAPTION, DFCS_CAPTIONMAX | DFCS_PUSHED, 16, 14},
    {OBM_RESTORED, DFC_CAPTION, DFCS_CAPTIONRESTORE | DFCS_PUSHED, 16, 14},
    {OBM_UPARROWD, DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED, 16, 16},
    {OBM_DNARROWD, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED, 16, 16},
    {OBM_RGARROWD, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_PUSHED, 16, 16},
    {OBM_LFARROWD, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_PUSHED, 16, 16},
    {OBM_MNARROW, DFC_MENU, DFCS_MENUARROW, 16, 16},
    {OBM_COMBO, DFC_SCROLL, DFCS_SCROLLCOMBOBOX, 16, 16},
    {OBM_UPARROWI, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE, 16, 16},
    {OBM_DNARROWI, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE, 16, 16},
    {OBM_RGARROWI, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE, 16, 16},
    {OBM_LFARROWI, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE, 16, 16},
    {OBM_SIZE, DFC_SCROLL, DFCS_SCROLLSIZEGRIP, 16, 16},
    {OBM_BTSIZE, DFC_SCROLL, DFCS_SCROLLSIZEGRIP, 16, 16},
    {OBM_CHECK, DFC_MENU, DFCS_MENUCHECK, 16, 16},
};

// The check boxes' strip: four states (unchecked, checked, pushed, pushed
// and checked) across, check box, radio button and three-state box down.
constexpr int kBoxSize = 13;
void drawCheckBoxes(HDC dc) {
    const UINT kinds[] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
    const UINT states[] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            RECT r{column * kBoxSize, row * kBoxSize, (column + 1) * kBoxSize, (row + 1) * kBoxSize};
            DrawFrameControl(dc, &r, DFC_BUTTON, kinds[row] | states[column]);
        }
}

// The corners of the old look's rounded push button: an 8 x 8 frame whose
// four quadrants are its corners, in the window frame colour with the
// corner pixel itself left out.
constexpr int kCornersSize = 8;
void drawButtonCorners(HDC dc) {
    const int last = kCornersSize - 1;
    for (int i = 1; i < last; ++i) {
        fillSysColour(dc, RECT{i, 0, i + 1, 1}, COLOR_WINDOWFRAME);
        fillSysColour(dc, RECT{i, last, i + 1, last + 1}, COLOR_WINDOWFRAME);
        fillSysColour(dc, RECT{0, i, 1, i + 1}, COLOR_WINDOWFRAME);
        fillSysColour(dc, RECT{last, i, last + 1, i + 1}, COLOR_WINDOWFRAME);
    }
}

// The control-menu boxes of the old caption, side by side: the left half is
// a top-level window's (a long bar), the right half a document window's (a
// short one). Old-look captions copy the half they need, so the pair must
// stay two equal cells; it is not the close button's cross.
constexpr int kMenuBoxWidth = 16, kMenuBoxHeight = 14;
void drawMenuBar(HDC dc, int left, int right) {
    const int top = 5, bottom = 9;
    fillSysColour(dc, RECT{left + 1, bottom, right + 1, bottom + 1}, COLOR_BTNSHADOW);
    fillSysColour(dc, RECT{right, top + 1, right + 1, bottom + 1}, COLOR_BTNSHADOW);
    fillSysColour(dc, RECT{left, top, right, bottom}, COLOR_WINDOWFRAME);
    fillSysColour(dc, RECT{left + 1, top + 1, right - 1, bottom - 1}, COLOR_BTNHIGHLIGHT);
}
void drawMenuBoxes(HDC dc) {
    drawMenuBar(dc, 2, kMenuBoxWidth - 3);
    drawMenuBar(dc, kMenuBoxWidth + 4, 2 * kMenuBoxWidth - 5);
}

// A bitmap of the size drawn on the face colour by `draw`.
template <class Draw>
HBITMAP drawn(int width, int height, Draw draw) {
    BITMAPINFO info = topDownDib32(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!bitmap || !dc) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    fillSysColour(dc, RECT{0, 0, width, height}, COLOR_BTNFACE);
    draw(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

}  // namespace

HBITMAP systemBitmap(LPCWSTR name) {
    if (IS_INTRESOURCE(name) && LOWORD(name) == OBM_CHECKBOXES) return drawn(4 * kBoxSize, 3 * kBoxSize, drawCheckBoxes);
    if (IS_INTRESOURCE(name) && LOWORD(name) == OBM_CLOSE) return drawn(2 * kMenuBoxWidth, kMenuBoxHeight, drawMenuBoxes);
    if (IS_INTRESOURCE(name) && LOWORD(name) == OBM_BTNCORNERS) return drawn(kCornersSize, kCornersSize, drawButtonCorners);
    for (const SystemBitmap& b : kBitmaps) {
        if (!IS_INTRESOURCE(name) || LOWORD(name) != b.id) continue;
        return drawn(b.width, b.height, [&](HDC dc) {
            RECT r{0, 0, b.width, b.height};
            DrawFrameControl(dc, &r, b.type, b.state);
        });
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

}  // namespace dx::user

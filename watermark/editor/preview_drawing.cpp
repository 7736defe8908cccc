// Painting the preview pane: the background and frame, the paper at the
// model's scale with its shadow and border, and the edited watermark drawn
// by the renderer in model units, all into a memory bitmap copied to the
// pane in one blit so that dragging does not flicker.
#include "editor/editor_state.h"

#include "params/model_params.h"
#include "render/layout_from_record.h"
#include "render/text_drawing.h"
#include "store/record_text.h"

#include <win/bitmaps.h>
#include <win/gdi_blits.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/regions.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace wm {
namespace {

// Paints the preview off screen and copies it over in one step. wmRedrawPreview, or the pane's own
// WM_PAINT, supplies a DC to wmDrawPreview, which draws the background and frame in pixels, then
// switches the memory DC to model units for the shadow, the paper and the watermark, in that
// order. The mapping must be back in pixels before the final copy. The state supplies colours,
// styles and the edited text and is not changed by the drawing functions here.
void fillLine(HDC dc, COLORREF colour, const RECT& r) {
    SetBkColor(dc, colour);
    // Opaque text output with no characters fills the rectangle with the background colour, so no
    // brush has to be created and deleted.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// One one-pixel line around `r`: top and left in one colour, right and
// bottom in the other.
void edgeLine(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    fillLine(dc, topLeft, RECT{r.left, r.top, r.right, r.top + 1});
    fillLine(dc, topLeft, RECT{r.left, r.top, r.left + 1, r.bottom});
    // Drawn after the other two, so the top right and bottom left corner pixels take the second
    // colour.
    fillLine(dc, bottomRight, RECT{r.left, r.bottom - 1, r.right, r.bottom});
    fillLine(dc, bottomRight, RECT{r.right - 1, r.top, r.right, r.bottom});
}

// Two nested one-pixel lines make the relief: style 1 looks sunken and style 2 raised, with light
// and dark swapped. Other styles draw nothing here; the black line of style 3 comes from the pen
// in drawBackground.
void drawFrame(HDC dc, const RECT& client, LONG style) {
    const COLORREF black = RGB(0, 0, 0);
    const RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    if (style == 1) {
        edgeLine(dc, client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE));
        edgeLine(dc, inner, black, GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (style == 2) {
        edgeLine(dc, client, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
        edgeLine(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), black);
    }
}

// A rectangle in a solid brush and pen of their own, deleted after.
void solidRectangle(HDC dc, const RECT& r, COLORREF brushColour, COLORREF penColour) {
    HBRUSH brush = CreateSolidBrush(brushColour);
    HPEN pen = CreatePen(PS_SOLID, 1, penColour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back first, because GDI does not delete a pen or brush properly while a
    // DC still has it selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void drawBackground(HDC memory, HWND pane, const RECT& client, WatermarkEditorState* state) {
    const ds::HostObject* host = hostOfState(state);
    // The two theme slots take the window first and the HostObject second.
    const auto* table = host ? static_cast<const ds::DriverServicesTable*>(host->pServicesTable) : nullptr;
    using ThemeFn = UINT_PTR (*)(UINT_PTR, const ds::HostObject*);
    using DrawFn = UINT_PTR (*)(UINT_PTR, const ds::HostObject*, UINT_PTR, UINT_PTR);
    auto themed = table ? reinterpret_cast<ThemeFn>(table->at(ds::ServicesSlot::piThemeAddOn)) : nullptr;
    auto draw = table ? reinterpret_cast<DrawFn>(table->at(ds::ServicesSlot::piDrawAddOnThemeBackground)) : nullptr;
    // Both slots must be filled and the host must report a theme; otherwise the plain fill below
    // is used. A themed background returns early, so the black outline of style 3 is not drawn
    // then.
    if (themed && draw && themed(asWord(pane), host) != 0) {
        draw(asWord(pane), host, asWord(memory), asWord(&client));
        return;
    }
    // The state's own colour counts only with a nonzero frame style and fSystemBackground off.
    const COLORREF fill = state->iFrameStyle == 0 || state->fSystemBackground ? GetSysColor(COLOR_BTNFACE)
                                                                                : state->crBackground;
    solidRectangle(memory, client, fill, state->iFrameStyle == 3 ? RGB(0, 0, 0) : fill);
}

void drawWatermark(HDC pane, HDC memory, const RECT& page, SIZE paper, WatermarkEditorState* state) {
    const ds::HostObject* host = hostOfState(state);
    BYTE* settings = wmFindModuleBlocks(nullptr, state, nullptr, nullptr, nullptr);
    const WatermarkBlock* block = wmBlockOf(state);
    // A copy, so that the default block can stand in when the state has none.
    const WatermarkBlock style = block ? *block : kDefaultWatermarkBlock;
    WatermarkLayout layout{};
    // The layout is worked out with the pane's DC, which this code leaves unmapped, while the
    // drawing below goes to the mapped memory DC.
    wmLayoutFromRecord(pane, settings, wmRecordOfEditor(state->edit), layout, style, host);
    const LONG in = state->fHasBorder ? 1 : 0;
    // Clip regions are in device pixels whatever the mapping, so the page rectangle is used and
    // not the paper size. With a border it shrinks by one pixel a side, 10..110 becoming 11..109,
    // which keeps the text off the line.
    HRGN clip = CreateRectRgn(page.left + in, page.top + in, page.right - in, page.bottom - in);
    SelectClipRgn(memory, clip);
    const LONG units = host && host->pModelRecord ? host->pModelRecord->iUnitsPerInch : 300;
    wmDrawRecord(memory, paper.cx, paper.cy, units, units, layout, 0, nullptr, wmGetPreviewMethod(host, settings));
    // The DC holds a copy of the region, so the handle can be deleted. Removing the clip lets
    // later drawing reach the whole bitmap.
    SelectClipRgn(memory, nullptr);
    DeleteObject(clip);
}

}  // namespace

void wmDrawPreview(HDC dc, HWND pane, WatermarkEditorState* state) noexcept {
    if (dc == nullptr || pane == nullptr || state == nullptr) return;
    RECT client{};
    GetClientRect(pane, &client);
    RECT page{};
    SIZE canvas{}, paper{};
    wmGetPreviewGeometry(state, &client, &page, &canvas, &paper, nullptr);
    // The shadow's offset in model units, a fortieth of the canvas: 100 for a side of 4000. It is
    // tied to the canvas, so it stays the same when the paper changes.
    const LONG m = canvas.cx / 40;
    HDC memory = CreateCompatibleDC(dc);
    // Made from the target DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    if (memory == nullptr || bitmap == nullptr) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    drawBackground(memory, pane, client, state);
    drawFrame(memory, client, state->iFrameStyle);
    // The mode comes first, since extents are ignored in MM_TEXT. From here one logical unit is
    // one model unit: a paper 2550 wide on a page of 255 pixels gives ten units to a pixel.
    const int oldMode = SetMapMode(memory, MM_ANISOTROPIC);
    SetWindowExtEx(memory, paper.cx, paper.cy, nullptr);
    SetWindowOrgEx(memory, 0, 0, nullptr);
    SetViewportExtEx(memory, page.right - page.left, page.bottom - page.top, nullptr);
    SetViewportOrgEx(memory, page.left, page.top, nullptr);
    // An empty paper cannot serve as a window extent, so only background and frame are shown then.
    if (paper.cx > 0 && paper.cy > 0) {
        // Drawn before the paper, which covers all of it but the strip at the right and bottom.
        if (state->fHasShadow)
            solidRectangle(memory, RECT{m, m, m + paper.cx, m + paper.cy}, state->crShadow, state->crShadow);
        const COLORREF white = RGB(255, 255, 255);
        solidRectangle(memory, RECT{0, 0, paper.cx, paper.cy}, white, state->fHasBorder ? state->crBorder : white);
        if (state->edit.szText[0] != 0) drawWatermark(dc, memory, page, paper, state);
    }
    // MM_TEXT keeps the origins: the blit copies from the bitmap's corner.
    SetMapMode(memory, MM_TEXT);
    SetViewportOrgEx(memory, 0, 0, nullptr);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SetMapMode(memory, oldMode);
    // The bitmap has to leave the DC before it is deleted.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

// Paints at once instead of invalidating the pane, so a drag shows each move without waiting for
// WM_PAINT.
void wmRedrawPreview(HWND page, WatermarkEditorState* state) noexcept {
    HWND pane = GetDlgItem(page, kPane);
    if (pane == nullptr) return;
    HDC dc = GetDC(pane);
    if (dc == nullptr) return;
    wmDrawPreview(dc, pane, state);
    ReleaseDC(pane, dc);
}

}  // namespace wm

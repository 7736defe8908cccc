// Drawing one watermark text into a DC: the font at the device's size, the
// box turned about its centre on the page, the page's own turn, the
// watermark-mode escape around the drawing.
#pragma once

#include <watermark/watermark_module.h>

#include <win/types.h>

namespace wm {

// The four corners of the text box: top-left, top-right, bottom-right and
// bottom-left of the box turned counter-clockwise by `degrees` about its
// centre, which lies at the page centre plus the layout's offsets (in
// `unitsPerInch`, turned into device units at `resolution`). The box is
// the text extent less half the font's external leading, as the preview
// shows it (the print-time path takes the whole leading).
void wmPlaceTextBox(HDC dc, LONG unitsPerInch, LONG resolution, const WatermarkLayout& layout, SIZE page, SIZE text,
                    LONG degrees, POINT corners[4]) noexcept;

// The page's turn given to the layout's angle and offsets and to the page
// extent.
void wmAdjustForPage(WatermarkLayout& layout, SIZE& page, const WatermarkPageInfo& info) noexcept;
// A corner on a page turned by 90 or 270 degrees; others stay.
POINT wmMapPagePoint(POINT p, const WatermarkPageInfo& info) noexcept;

// Whether a bold request needs an outline pen: the face has no upright
// style heavier than 500 to draw it with.
bool wmNeedsBoldPen(HDC dc, const LOGFONTW& font) noexcept;

// PDLESC_WATERMARKMODE with {method, 0 or the pen, 13 or 9} by the style,
// or {0, 0, 0} for method 0; answers the escape's result.
int wmWatermarkModeEscape(LONG method, HDC dc, const WatermarkLayout& layout) noexcept;

// The whole drawing. The layout's lfHeight becomes the device size, and
// the page adjustments stay in it, as the caller's copy is meant to show.
// `deviceFlag` 0 is the preview: texts below 20 points draw as a box.
// Answers false when nothing could be drawn.
bool wmDrawText(HDC dc, LONG width, LONG height, LONG unitsPerInch, LONG resolution, WatermarkLayout& layout,
                LONG deviceFlag, const WatermarkPageInfo* page, LONG method) noexcept;
inline bool wmDrawRecord(HDC dc, LONG width, LONG height, LONG unitsPerInch, LONG resolution, WatermarkLayout& layout,
                         LONG deviceFlag, const WatermarkPageInfo* page, LONG method) noexcept {
    return wmDrawText(dc, width, height, unitsPerInch, resolution, layout, deviceFlag, page, method);
}

}  // namespace wm

// wmDrawText and the geometry around it: the text box, the page's turn,
// the bold pen and the watermark-mode escape.
#include "render/text_drawing.h"

#include "render/watermark_math.h"
#include "render/watermark_renderer.h"

#include <pscore/private_escapes.h>

#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/regions.h>
#include <win/strings.h>

#include <memory>
#include <new>

namespace wm {
namespace {

LONG magnitude(LONG v) { return v < 0 ? -v : v; }

// An angle in tenths folded into -1800..1800, as a LOGFONT takes it.
LONG foldAngle(LONG tenths) {
    // The remainder keeps the sign of its operand, so it lies in -3599..3599 and one correction is
    // enough: 3150 becomes -450 and -2700 becomes 900.
    LONG a = tenths % 3600;
    if (a > 1800) a -= 3600;
    if (a < -1800) a += 3600;
    return a;
}

// Each sum is made in 64 bits, because two LONG angles can overflow 32, and is reduced before it
// is narrowed again. With `tenths` 0 this only folds the angles already in the font.
void turnFont(LOGFONTW& font, LONG tenths) {
    font.lfEscapement = foldAngle(static_cast<LONG>((static_cast<LONGLONG>(font.lfEscapement) + tenths) % 3600));
    font.lfOrientation = foldAngle(static_cast<LONG>((static_cast<LONGLONG>(font.lfOrientation) + tenths) % 3600));
}

bool outlineStyle(LONG style) { return style == kStyleOpaqueOutline || style == kStyleTransparentOutline; }
bool transparentStyle(LONG style) { return style == kStyleTransparentFilled || style == kStyleTransparentOutline; }

// A text read to its terminator, at most 99 characters.
int textLength(const WatermarkLayout& layout) {
    // The bound is tested before the character is read, so a text without a terminator stops at
    // index 98.
    int n = 0;
    while (n < 99 && layout.szText[n]) ++n;
    return n;
}

// Enumeration callback of wmNeedsBoldPen; `found` carries the address of its bool. Returning 0
// ends the enumeration at the first match, 1 asks for the next style.
int boldStyleFound(const LOGFONTW* style, const TEXTMETRICW*, DWORD, LPARAM found) {
    if (style->lfWeight > 500 && !style->lfItalic) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }
    return 1;
}

// The caller's clip region, put back after the drawing.
class SavedClip {
public:
    explicit SavedClip(HDC dc) : dc_(dc), region_(CreateRectRgn(0, 0, 0, 0)) {
        // GetClipRgn answers 1 only when the DC has a clip region; otherwise the destructor
        // selects null, which leaves the DC unclipped.
        had_ = region_ && GetClipRgn(dc, region_) == 1;
    }
    ~SavedClip() {
        SelectClipRgn(dc_, had_ ? region_ : nullptr);
        // SelectClipRgn works on a copy, so the region is still ours to delete.
        if (region_) DeleteObject(region_);
    }
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;

private:
    HDC dc_;
    HRGN region_;
    bool had_ = false;
};

// Greeking: the turned box filled in the text colour.
void fillBox(HDC dc, COLORREF colour, const POINT corners[4]) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    // The null pen keeps a border from being stroked around the filled box.
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int oldFill = SetPolyFillMode(dc, WINDING), oldRop = SetROP2(dc, R2_COPYPEN);
    Polygon(dc, corners, 4);
    if (oldRop) SetROP2(dc, oldRop);
    if (oldFill) SetPolyFillMode(dc, oldFill);
    SelectObject(dc, oldPen);
    // The brush has to leave the DC before it is deleted.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

}  // namespace

void wmPlaceTextBox(HDC dc, LONG unitsPerInch, LONG resolution, const WatermarkLayout& layout, SIZE page, SIZE text,
                    LONG degrees, POINT corners[4]) noexcept {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Half extents, so the box can be turned about its centre; half the external leading comes off
    // each half of the height.
    const LONG hw = magnitude(text.cx) / 2, hh = magnitude(text.cy) / 2 - magnitude(metrics.tmExternalLeading) / 2;
    const LONG a = static_cast<LONG>((static_cast<LONGLONG>(degrees) * 10) % 3600);
    const LONGLONG c = wmCosTenths(a), s = wmSinTenths(a);
    const LONG left = MulDiv(layout.x, resolution, unitsPerInch) + page.cx / 2 - hw;
    const LONG top = MulDiv(layout.y, resolution, unitsPerInch) + page.cy / 2 - hh;
    // Each pair points from a corner to the centre, with v counted upwards. The loop turns it and
    // subtracts it from the centre. For a 200 by 40 text without leading, turned 90 degrees,
    // corner 0 has (100, 20): cx = 100 - 20 = 80 and cy = 20 + 100 = 120, measured from the
    // unturned box's top-left.
    const LONG u[4] = {hw, -hw, -hw, hw}, v[4] = {hh, hh, -hh, -hh};
    for (int i = 0; i < 4; ++i) {
        const LONG cx = hw - static_cast<LONG>((u[i] * c + v[i] * s) / 10000);
        const LONG cy = hh - static_cast<LONG>((-u[i] * s + v[i] * c) / 10000);
        corners[i] = POINT{left + cx, top + cy};
    }
}

void wmAdjustForPage(WatermarkLayout& layout, SIZE& page, const WatermarkPageInfo& info) noexcept {
    if (info.iKind == 0 && info.iRotation == 180) {
        // Half a turn also carries the offset to the opposite side of the page centre, hence both
        // signs change.
        turnFont(layout.lf, 1800);
        layout.x = -layout.x;
        layout.y = -layout.y;
    }
    if (info.iKind == 1 && info.fOrientationApplies == 1) {
        turnFont(layout.lf, (LONG{info.iOrientation} + info.iRotation) * 10);
        // At a quarter turn width and height change places, so wmPlaceTextBox centres the box on
        // the turned page: 800 by 600 becomes 600 by 800.
        if (info.iOrientation == 90 || info.iOrientation == 270) page = SIZE{page.cy, page.cx};
    }
}

POINT wmMapPagePoint(POINT p, const WatermarkPageInfo& info) noexcept {
    // With a page height of 800, the point (100, 30) maps to (30, 700) here and to (770, 100) for
    // 270.
    if (info.iOrientation == 90) return POINT{p.y, info.iPageHeight - p.x};
    if (info.iOrientation == 270) return POINT{info.iPageHeight - p.y, p.x};
    return p;
}

bool wmNeedsBoldPen(HDC dc, const LOGFONTW& font) noexcept {
    if (font.lfWeight <= 500) return false;
    LOGFONTW request = font;
    bool found = false;
    EnumFontFamiliesExW(dc, &request, &boldStyleFound, reinterpret_cast<LPARAM>(&found), 0);
    // A face for which nothing is enumerated also counts as having no bold.
    return !found;
}

int wmWatermarkModeEscape(LONG method, HDC dc, const WatermarkLayout& layout) noexcept {
    // Zeroed first, so method 0 sends the all-zero record that ends the mode.
    pscore::WatermarkModeData mode{};
    if (method) {
        mode.on = static_cast<DWORD>(method);
        mode.penWidth = outlineStyle(layout.iStyle) ? layout.iPenWidth : 0;
        mode.rop2 = transparentStyle(layout.iStyle) ? R2_MASKPEN : R2_COPYPEN;
    }
    const auto bytes = journal::fixedBytes(mode);
    return ExtEscape(dc, pscore::PDLESC_WATERMARKMODE, static_cast<int>(bytes.size()), reinterpret_cast<const char*>(bytes.data()), 0,
                     nullptr);
}

// Scales and folds the layout's font, applies the page, measures the text with that font, places
// the box, then either fills it or hands corner 0 to wmRendererDraw between two mode escapes. A
// null DC answers false with the layout untouched; a font that cannot be created answers false
// after the layout has been changed.
bool wmDrawText(HDC dc, LONG width, LONG height, LONG unitsPerInch, LONG resolution, WatermarkLayout& layout,
                LONG deviceFlag, const WatermarkPageInfo* page, LONG method) noexcept {
    std::unique_ptr<WatermarkRenderer> renderer(new (std::nothrow) WatermarkRenderer);
    if (!renderer || !dc) return false;
    WatermarkRenderer& r = *renderer;
    // Judged while lfHeight is still in points: at 96 dots per inch 19 points become 25, which
    // would no longer count as small.
    const bool greek = deviceFlag == 0 && layout.lf.lfHeight < 20;
    const bool boldPen = wmNeedsBoldPen(dc, layout.lf);
    // The weight alone doubles the pen, even when the face has its own bold; whether a filled
    // style is stroked at all depends on `boldPen`.
    r.penWidth = layout.lf.lfWeight > 500 ? 2 * layout.iPenWidth : layout.iPenWidth;
    r.deviceFlag = deviceFlag != 0;
    // An unknown method falls back to characters.
    r.method = method == kMethodGlyphOutlines || method == kMethodTextPath ? method : kMethodText;
    // A positive height, the cell's, as the preview has always measured
    // it; the print-time path asks the em height (a negative one) instead,
    // so the two differ by the face's internal leading on purpose.
    layout.lf.lfHeight = MulDiv(layout.lf.lfHeight, resolution, 72);
    // A caller's record may hold any angle: folded, it is the same turn,
    // and the page's rotation can no longer overflow it.
    turnFont(layout.lf, 0);
    // Read before wmAdjustForPage, so the box turns by the layout's own angle; on kind 1 pages
    // wmMapPagePoint brings in the orientation afterwards.
    const LONG degrees = layout.lf.lfEscapement / 10;
    SIZE extent{width, height};
    if (page) wmAdjustForPage(layout, extent, *page);

    // Taken before the font is made, so the early return below restores the clip as well.
    SavedClip clip(dc);
    HFONT font = CreateFontIndirectW(&layout.lf);
    if (!font) return false;
    // Selected before measuring, since both the text extent and the leading read in wmPlaceTextBox
    // come from the DC's current font.
    HGDIOBJ oldFont = SelectObject(dc, font);
    r.font = layout.lf;
    r.colour = layout.crColour;
    r.fill = !outlineStyle(layout.iStyle);
    r.outline = outlineStyle(layout.iStyle) || boldPen;
    r.transparent = transparentStyle(layout.iStyle);

    const int length = textLength(layout);
    SIZE text{};
    GetTextExtentPoint32W(dc, layout.szText, length, &text);
    const int oldMode = SetGraphicsMode(dc, GM_COMPATIBLE);
    POINT corners[4];
    wmPlaceTextBox(dc, unitsPerInch, resolution, layout, extent, text, degrees, corners);
    // Alignment 0 is left and top, which makes corner 0 the reference point of the text.
    const UINT oldAlign = SetTextAlign(dc, 0);
    const int oldBackground = SetBkMode(dc, TRANSPARENT);
    wmWatermarkModeEscape(r.method, dc, layout);
    if (page && page->iKind == 1 && page->fOrientationApplies == 1) {
        for (POINT& corner : corners) corner = wmMapPagePoint(corner, *page);
    }
    // The page's own rotation is the device's to make; the text is turned
    // by the rest. Characters (method 10) keep the font's escapement.
    const LONG angle = layout.lf.lfEscapement - 10 * (page ? page->iRotation : 0);
    // The GDI font already exists with the full angle, so this changes only the records, not the
    // font selected in the DC.
    if (r.method != kMethodText) {
        layout.lf.lfEscapement = angle;
        r.font.lfEscapement = angle;
    }
    r.angle = angle;
    if (greek) {
        fillBox(dc, layout.crColour, corners);
    } else {
        wmRendererDraw(r, dc, layout.szText, length, corners[0]);
    }
    // Ends the mode begun above, for the greeked box as well as for letters.
    wmWatermarkModeEscape(0, dc, layout);
    if (oldMode) SetGraphicsMode(dc, oldMode);
    SelectObject(dc, oldFont);
    SetTextAlign(dc, oldAlign);
    if (oldBackground) SetBkMode(dc, oldBackground);
    DeleteObject(font);
    return true;
}

}  // namespace wm

// wmRendererDraw: colour, pen and brush for the text, then the text by one
// of three methods: characters, glyph outlines or a path.
#include "render/watermark_renderer.h"

#include "render/mono_pattern.h"
#include "render/path_replay.h"
#include "render/watermark_math.h"

#include <win/bitmaps.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>

#include <new>

namespace wm {

// The DC can be null when the call fails; wmDrawTextPath then draws nothing and the destructor has
// nothing to delete.
WatermarkRenderer::WatermarkRenderer() noexcept : info(CreateICW(u"DISPLAY", nullptr, nullptr, nullptr)) {}

WatermarkRenderer::~WatermarkRenderer() {
    if (info) DeleteDC(info);
}

// y is negated because it grows downwards while a positive angle raises the text. At 300 tenths a
// width of 100 gives (86, -50). Each call truncates by itself, so five such steps move 430 across,
// not 433.
POINT wmTurnAdvance(const WatermarkRenderer& renderer, LONG w) noexcept {
    const double c = wmCosTenths(renderer.angle) / 10000.0, s = wmSinTenths(renderer.angle) / 10000.0;
    return POINT{static_cast<LONG>(w * c), static_cast<LONG>(-w * s)};
}

// The direction at right angles to the baseline: at angle 0 a distance of 100 gives (0, 100), at
// 900 tenths (100, 0).
POINT wmTurnDown(const WatermarkRenderer& renderer, LONG a) noexcept {
    const double c = wmCosTenths(renderer.angle) / 10000.0, s = wmSinTenths(renderer.angle) / 10000.0;
    return POINT{static_cast<LONG>(a * s), static_cast<LONG>(a * c)};
}

namespace {

// A character's advance along the baseline: the placement's with glyph
// indices, else the extent of the character alone.
LONG advanceOf(const WatermarkRenderer& renderer, HDC dc, WCHAR c, LONG advance) {
    if (renderer.glyphs) return advance;
    SIZE size{};
    // Measured in the font selected in the DC. If that fails the advance is 0 and the next
    // character lands on the same point.
    return GetTextExtentPoint32W(dc, &c, 1, &size) ? size.cx : 0;
}

// Glyph indices and advances of a text that needs shaping.
struct Placement {
    std::vector<WCHAR> glyphs;
    std::vector<int> advances;
};

// False sends the whole text down the plain route, character by character, so a failure here costs
// the shaping and not the watermark.
bool placeGlyphs(HDC dc, const WCHAR* text, int length, Placement& out) {
    const DWORD language = GetFontLanguageInfo(dc);
    if (language == GCP_ERROR || !(language & GCP_GLYPHSHAPE) || length <= 0) return false;
    try {
        out.glyphs.assign(static_cast<size_t>(length), 0);
        out.advances.assign(static_cast<size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The count passed in is the room in both arrays; the call replaces it with the number of
    // glyphs it made.
    GCP_RESULTSW results{sizeof results, nullptr, nullptr, out.advances.data(), nullptr, nullptr, out.glyphs.data(),
                         static_cast<UINT>(length), 0};
    // The drawing loop pairs text[i] with glyph i, so a ligature that makes fewer glyphs than
    // characters has to be turned down.
    return GetCharacterPlacementW(dc, text, length, 0, &results, language & FLI_MASK) != 0 &&
           results.nGlyphs == static_cast<UINT>(length);
}

// The colour, pen and brush the text is drawn in, and what they replaced.
class DrawingTools {
public:
    // Lives for one wmRendererDraw call. If a brush or pattern cannot be made, its handle stays
    // null and the stock null objects below take its place.
    DrawingTools(const WatermarkRenderer& renderer, HDC dc) : dc_(dc) {
        oldText_ = GetTextColor(dc);
        oldBack_ = GetBkColor(dc);
        if (renderer.deviceFlag && GetDeviceCaps(dc, NUMCOLORS) == 2) {
            // Two colours: the text's grey as a halftone of black and white.
            const MonoPattern bits = wmMonoPattern(wmGreyOf(renderer.colour));
            pattern_ = CreateBitmap(8, 8, 1, 1, bits.data());
            brush_ = pattern_ ? CreatePatternBrush(pattern_) : nullptr;
            // A one-bit pattern has no colours of its own: its 0 bits take the DC's text colour
            // and its 1 bits the background colour.
            SetBkColor(dc, RGB(255, 255, 255));
            SetTextColor(dc, RGB(0, 0, 0));
        } else {
            SetTextColor(dc, renderer.colour);
            brush_ = CreateSolidBrush(renderer.colour);
        }
        // The halftone needs a geometric pen, since only that kind can be made from a brush; a
        // plain colour does with CreatePen.
        if (renderer.outline && brush_) {
            LOGBRUSH look{};
            if (pattern_ && GetObjectW(brush_, sizeof look, &look) == sizeof look) {
                pen_ = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(renderer.penWidth), &look, 0, nullptr);
            } else if (!pattern_) {
                pen_ = CreatePen(PS_SOLID, renderer.penWidth, renderer.colour);
            }
        }
        // Null objects are selected for what is not wanted, so that the pen or brush the caller
        // left in the DC cannot show up in the text.
        oldPen_ = SelectObject(dc, pen_ ? pen_ : GetStockObject(NULL_PEN));
        oldBrush_ = SelectObject(dc, renderer.fill && brush_ ? brush_ : GetStockObject(NULL_BRUSH));
        // R2_MASKPEN ands the colour with what is on the page: white takes the text's colour and
        // black stays black. R2_COPYPEN covers it.
        oldRop_ = SetROP2(dc, renderer.transparent ? R2_MASKPEN : R2_COPYPEN);
        // With WINDING, overlapping contours that run the same way stay filled; the alternate mode
        // would leave holes where they cross.
        oldFill_ = SetPolyFillMode(dc, WINDING);
    }
    ~DrawingTools() {
        // The old objects go back before the deletions, because GDI does not delete a pen or brush
        // still selected in a DC. A zero means there was nothing to restore.
        if (oldFill_) SetPolyFillMode(dc_, oldFill_);
        if (oldRop_) SetROP2(dc_, oldRop_);
        if (oldBrush_) SelectObject(dc_, oldBrush_);
        if (oldPen_) SelectObject(dc_, oldPen_);
        SetBkColor(dc_, oldBack_);
        SetTextColor(dc_, oldText_);
        if (brush_) DeleteObject(brush_);
        if (pen_) DeleteObject(pen_);
        if (pattern_) DeleteObject(pattern_);
    }
    DrawingTools(const DrawingTools&) = delete;
    DrawingTools& operator=(const DrawingTools&) = delete;

private:
    HDC dc_;
    HBITMAP pattern_ = nullptr;
    HBRUSH brush_ = nullptr;
    HPEN pen_ = nullptr;
    HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
    COLORREF oldText_ = 0, oldBack_ = 0;
    int oldRop_ = 0, oldFill_ = 0;
};

// The path's fill and stroke as the renderer's flags ask.
void finishPath(const WatermarkRenderer& renderer, HDC dc) {
    // Both have to happen in one call: stroking or filling uses the path up, so a second call
    // would find none.
    if (renderer.fill && renderer.outline) {
        StrokeAndFillPath(dc);
    } else if (renderer.outline) {
        StrokePath(dc);
    } else if (renderer.fill) {
        FillPath(dc);
    } else {
        AbortPath(dc);
    }
}

}  // namespace

POINT wmDrawCharText(WatermarkRenderer& renderer, HDC dc, POINT at, WCHAR c, WORD glyph, LONG advance) noexcept {
    // The background must stay unpainted: on a two-colour device it is set to white, and each
    // character's cell would blot out what lies under it.
    SetBkMode(dc, TRANSPARENT);
    const WCHAR shown = renderer.glyphs ? static_cast<WCHAR>(glyph) : c;
    // With glyph indices the one "character" passed is the glyph's number, and the flag keeps the
    // font from mapping it again.
    ExtTextOutW(dc, at.x, at.y, renderer.glyphs ? ETO_GLYPH_INDEX : 0u, nullptr, &shown, 1, nullptr);
    return wmTurnAdvance(renderer, advanceOf(renderer, dc, c, advance));
}

// Needs a path bracket open in `dc`, which wmRendererDraw begins before the call and ends after
// it. On failure nothing is added, and the bracket is still the caller's to close.
void wmDrawTextPath(WatermarkRenderer& renderer, HDC dc, const WCHAR* text, int length, POINT start) noexcept {
    if (!renderer.info) return;
    HFONT font = CreateFontIndirectW(&renderer.font);
    if (!font) return;
    HGDIOBJ oldFont = SelectObject(renderer.info, font);
    SetBkMode(renderer.info, TRANSPARENT);
    const bool built = BeginPath(renderer.info) &&
                       ExtTextOutW(renderer.info, start.x, start.y, 0, nullptr, text, static_cast<UINT>(length), nullptr) &&
                       EndPath(renderer.info);
    // Without buffers GetPath only answers the number of points; the second call must then deliver
    // exactly that many. -1 and 0 both skip the replay.
    const int count = built ? GetPath(renderer.info, nullptr, nullptr, 0) : -1;
    if (count > 0) {
        // The function is noexcept, so a failed allocation that left it would end the process.
        try {
            std::vector<POINT> points(static_cast<size_t>(count));
            std::vector<BYTE> types(static_cast<size_t>(count));
            if (GetPath(renderer.info, points.data(), types.data(), count) == count) {
                wmReplayPath(dc, points.data(), types.data(), count);
            }
        } catch (const std::bad_alloc&) {
            // No room for the path: the text is left out.
        }
    }
    // Runs on each way out once the font is selected: it drops a bracket left open when the text
    // call failed, so the next text starts a fresh path. The font is deselected before it is
    // deleted.
    AbortPath(renderer.info);
    SelectObject(renderer.info, oldFont);
    DeleteObject(font);
}

void wmRendererDraw(WatermarkRenderer& renderer, HDC dc, const WCHAR* text, int length, POINT start) noexcept {
    if (!text || length <= 0) return;
    Placement placement;
    // Set anew for each text, since both the choice of ETO_GLYPH_INDEX and the source of the
    // advances hang on it.
    renderer.glyphs = placeGlyphs(dc, text, length, placement);
    DrawingTools tools(renderer, dc);
    if (renderer.method == kMethodTextPath) {
        // The tools are selected already, so the fill and stroke at the end of the bracket use
        // them.
        if (BeginPath(dc)) {
            wmDrawTextPath(renderer, dc, text, length, start);
            if (EndPath(dc)) {
                finishPath(renderer, dc);
            } else {
                AbortPath(dc);
            }
        }
        return;
    }
    POINT pen = start;
    // The pen walks the turned baseline: at 900 tenths, from (50, 200) with advances 10 and 12,
    // the second character stands at (50, 190) and the pen ends at (50, 178).
    for (int i = 0; i < length; ++i) {
        const WORD glyph = renderer.glyphs ? placement.glyphs[size_t(i)] : 0;
        const LONG advance = renderer.glyphs ? static_cast<LONG>(placement.advances[size_t(i)] & 0xffff) : 0;
        // A method that is neither outlines nor path is drawn as plain characters.
        const POINT step = renderer.method == kMethodGlyphOutlines
                               ? wmDrawCharOutline(renderer, dc, pen, text[i], glyph, advance)
                               : wmDrawCharText(renderer, dc, pen, text[i], glyph, advance);
        pen.x += step.x;
        pen.y += step.y;
    }
}

}  // namespace wm

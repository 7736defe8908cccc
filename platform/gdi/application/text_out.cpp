// ExtTextOutW and TextOutW: the run laid out in device space, handed to
// the driver's DrvTextOut with its opaque box and its underline and
// strike-out rectangles.
#include "text_out.h"

#include "brush_realization.h"
#include "clip_state.h"
#include "engine/breakdown.h"
#include "engine/graphics_driver.h"
#include "engine/text_object.h"
#include "font_object.h"
#include "shape_paths.h"
#include "text_layout.h"
#include "win/errors.h"

#include <algorithm>
#include <cmath>

namespace dx::gdi {
namespace {

// The text's ink and background are drawn with R2_COPYPEN.
constexpr MIX kTextMix = 0x0D0D;

LONG roundL(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }

RECTL boundsOf(std::initializer_list<PointD> points) {
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (PointD p : points) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    return RECTL{roundL(l), roundL(t), roundL(r), roundL(b)};
}

RECTL unite(const RECTL& a, const RECTL& b) {
    return RECTL{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECTL grow(const RECTL& r, LONG by) { return RECTL{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

bool inDeviceRange(PointD p) { return std::abs(p.x) < kDeviceLimit / 16 && std::abs(p.y) < kDeviceLimit / 16; }

// A band along the baseline (an underline or a strike-out): from the run's
// start to its end, `offset` logical units below the baseline, `thickness` thick.
struct Band {
    PointD corner[4];
};

// A run's glyph data from its realised font.
class RunGlyphs final : public GlyphSource {
public:
    explicit RunGlyphs(FontRealization& font) : font_(font) {}
    ULONG mode = FO_HGLYPHS;
    bool define(HGLYPH g, bool make, GLYPHDEF& out) override {
        std::lock_guard guard(font_.lock);
        CachedGlyph* glyph = nullptr;
        if (!make) {
            glyph = font_.cachedGlyph(g, mode);
        } else {
            glyph = font_.face().device() ? font_.deviceGlyph(g, mode) : font_.glyph(g, mode);
        }
        if (!glyph) return false;
        out = glyph->def;
        return true;
    }

private:
    FontRealization& font_;
};

class TextCall {
public:
    TextCall(DeviceContext& dc, FontRealization& font, const DrawingTarget& target)
        : dc_(dc), font_(font), target_(target), glyphs_(font) {}

    bool run(int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const INT* dx);

private:
    PointD down(double logical) const {
        const Matrix& b = font_.baselineToDevice;
        return PointD{b.m21 * logical, b.m22 * logical};
    }
    PointD along(double logical) const {
        const Matrix& b = font_.baselineToDevice;
        return PointD{b.m11 * logical, b.m12 * logical};
    }
    bool layout(PointD reference, const WCHAR* text, UINT count, const INT* dx, UINT options);
    bool attachGlyphs();
    void bands();
    bool draw(const RECTL* opaque, const DcClip& clip);
    bool drawRun(UINT options, const RECT* rect);
    bool addToPath(PathObject& path);
    bool addGlyph(PathObject& path, const GLYPHPOS& at);
    bool fillBand(const Band& band, ClipRegion& region, BrushObject& brush);

    DeviceContext& dc_;
    FontRealization& font_;
    const DrawingTarget& target_;
    RunGlyphs glyphs_;
    TextObject text_;
    PointD start_{}, end_{};  // the baseline's ends in device pixels
    std::vector<Band> bands_;
    bool horizontal_ = false;
    UINT align_ = 0;  // the DC's TA_* as the device sees them
    RECTL extra_[3] = {};
    bool haveExtra_ = false;
};

bool TextCall::layout(PointD reference, const WCHAR* text, UINT count, const INT* dx, UINT options) {
    const bool glyphIndices = options & ETO_GLYPH_INDEX;
    std::vector<HGLYPH> glyphs = glyphsOf(font_, text, count, glyphIndices);
    std::vector<LONG> advances;
    // With ETO_PDY each advance is a pair: along the baseline, then up from it.
    const bool pairs = dx && (options & ETO_PDY);
    std::vector<LONG> rises(pairs ? count : 0);
    if (dx) {
        for (UINT i = 0; i < count; ++i) advances.push_back(dx[pairs ? 2 * i : i] * 16);
        for (UINT i = 0; pairs && i < count; ++i) rises[i] = dx[2 * i + 1] * 16;
    } else {
        advances = logicalAdvances(dc_, font_, text, count, glyphIndices);
    }
    const Matrix& b = font_.baselineToDevice;
    horizontal_ = std::abs(b.m12) < 1e-9 && std::abs(b.m21) < 1e-9;
    bool vertical = std::abs(b.m11) < 1e-9 && std::abs(b.m22) < 1e-9;
    FLONG accel = horizontal_ ? SO_HORIZONTAL | (b.m11 < 0 ? SO_REVERSED : 0u) : 0u;
    if (vertical) accel = SO_VERTICAL | (b.m12 < 0 ? SO_REVERSED : 0u);
    const DcState& state = dc_.state;
    bool defaultPlacement = !dx && state.charExtra == 0 && state.breakExtra == 0;
    if (defaultPlacement) accel |= SO_FLAG_DEFAULT_PLACEMENT;
    if (glyphIndices) accel |= SO_GLYPHINDEX_TEXTOUT;
    if (pairs) accel |= SO_DXDY;
    // Fixed pitch upright text steps by whole pixels, so that the step is ulCharInc.
    bool equalSteps = !advances.empty() && std::all_of(advances.begin(), advances.end(), [&](LONG a) { return a == advances[0]; });
    ULONG charInc = 0;
    if (font_.face().fixedPitch && defaultPlacement && horizontal_ && !(accel & SO_REVERSED) && equalSteps) {
        charInc = static_cast<ULONG>(std::max<LONG>(0, roundL(along(advances[0] / 16.0).x)));
    }
    // Each glyph's distance along the baseline from the first, then the
    // whole run's advance and where its first glyph's origin goes. Glyphs
    // are placed from those distances, each rounded once, so that no
    // rounding gathers along a long or turned line.
    std::vector<PointD> offsets(count);
    double distance = 0, rise = 0;
    PointD offset{};
    for (UINT i = 0; i < count; ++i) {
        offsets[i] = offset;
        distance += charInc ? 0.0 : advances[i] / 16.0;
        offset = charInc ? PointD{static_cast<double>(charInc) * (i + 1), 0} : along(distance);
        // ETO_PDY's second values move the glyphs up from the baseline as they add up.
        if (pairs) {
            rise += rises[i] / 16.0;
            PointD up = down(-rise);
            offset = PointD{offset.x + up.x, offset.y + up.y};
        }
    }
    const double totalX = offset.x, totalY = offset.y;
    UINT align = align_;
    PointD origin = reference;
    if ((align & TA_CENTER) == TA_CENTER) {
        origin = PointD{origin.x - totalX / 2, origin.y - totalY / 2};
    } else if (align & TA_RIGHT) {
        origin = PointD{origin.x - totalX, origin.y - totalY};
    }
    UINT vertical2 = align & TA_BASELINE;
    if (vertical2 == TA_TOP) {
        PointD d = down(font_.metrics.tmAscent);
        origin = PointD{origin.x + d.x, origin.y + d.y};
    } else if (vertical2 == TA_BOTTOM) {
        PointD d = down(font_.metrics.tmDescent);
        origin = PointD{origin.x - d.x, origin.y - d.y};
    }
    if (!inDeviceRange(origin) || std::abs(totalX) > kDeviceLimit / 16 || std::abs(totalY) > kDeviceLimit / 16) return false;
    start_ = origin;
    end_ = PointD{origin.x + totalX, origin.y + totalY};
    text_.positions.resize(count);
    for (UINT i = 0; i < count; ++i) {
        GLYPHPOS& p = text_.positions[i];
        p.hg = glyphs[i];
        p.ptl = POINTL{roundL(origin.x + offsets[i].x), roundL(origin.y + offsets[i].y)};
    }
    if (!glyphIndices) text_.text.assign(text, text + count);
    STROBJ& so = text_.so;
    so.flAccel = accel;
    so.ulCharInc = charInc;
    PointD up = down(-font_.metrics.tmAscent), low = down(font_.metrics.tmDescent);
    so.rclBkGround = boundsOf({{start_.x + up.x, start_.y + up.y}, {end_.x + up.x, end_.y + up.y},
                               {start_.x + low.x, start_.y + low.y}, {end_.x + low.x, end_.y + low.y}});
    return true;
}

// The run's glyphs in the mode the driver asked for; made only when the
// driver asks for them, and kept by the realised font.
bool TextCall::attachGlyphs() {
    glyphs_.mode = font_.glyphMode();
    if (glyphs_.mode == FO_GLYPHBITS || glyphs_.mode == FO_PATHOBJ) text_.glyphs = &glyphs_;
    return true;
}

// The underline and strike-out the font asks for.
void TextCall::bands() {
    const FaceMetrics& m = font_.face().metrics;
    double perUnit = font_.emHeight / m.unitsPerEm;
    auto band = [&](double offset, double thickness) {
        thickness = std::max(thickness, 1.0 / std::max(std::hypot(font_.baselineToDevice.m21, font_.baselineToDevice.m22), 1e-9));
        PointD top = down(offset), bottom = down(offset + thickness);
        bands_.push_back(Band{{{start_.x + top.x, start_.y + top.y},
                               {end_.x + top.x, end_.y + top.y},
                               {end_.x + bottom.x, end_.y + bottom.y},
                               {start_.x + bottom.x, start_.y + bottom.y}}});
    };
    if (font_.logical.lfUnderline) band(-m.underlinePosition * perUnit, m.underlineSize * perUnit);
    if (font_.logical.lfStrikeOut) band(-m.strikeoutPosition * perUnit, m.strikeoutSize * perUnit);
    if (!horizontal_) return;
    // Upright (or upside-down) text hands its bands over as rectangles.
    for (size_t i = 0; i < bands_.size(); ++i) {
        const Band& b = bands_[i];
        extra_[i] = boundsOf({b.corner[0], b.corner[1], b.corner[2], b.corner[3]});
        if (extra_[i].bottom == extra_[i].top) ++extra_[i].bottom;
    }
    haveExtra_ = !bands_.empty();
    bands_.clear();
}

bool TextCall::fillBand(const Band& band, ClipRegion& region, BrushObject& brush) {
    PathObject path;
    for (size_t i = 0; i < 4; ++i) {
        POINTFIX p{};
        if (!fixOf(band.corner[i], p)) return false;
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.closeFigure();
    path.finish();
    FallbackCall call{target_.surface, target_.driver, target_.hooks, &region, &brush.bo,
                      POINTL{dc_.state.brushOrigin.x, dc_.state.brushOrigin.y}, kTextMix};
    return fillPath(call, path, FP_WINDINGMODE);
}

bool TextCall::draw(const RECTL* opaque, const DcClip& clip) {
    RECTL surface = dc_.surfaceBounds();
    RECTL reach = grow(text_.so.rclBkGround, static_cast<LONG>(std::min<ULONG>(font_.fo.cxMax, 1u << 20)) + 1);
    if (opaque) reach = unite(reach, *opaque);
    for (const RECTL& r : extra_) reach = unite(reach, r);
    ClipRegion region = clipForCall(clip, surface, &reach);
    if (region.drawsNothing()) return true;
    BrushObject fore, back;
    brushForCall(fore, brushCreate(LOGBRUSH{BS_SOLID, dc_.state.textColor, 0}), dc_.state.bkColor, target_);
    brushForCall(back, brushCreate(LOGBRUSH{BS_SOLID, dc_.state.bkColor, 0}), dc_.state.bkColor, target_);
    POINTL origin{dc_.state.brushOrigin.x, dc_.state.brushOrigin.y};
    RECTL opaqueCopy = opaque ? *opaque : RECTL{};
    text_.publish();
    bool drawn = false;
    PFN_DrvTextOut fn = (target_.hooks & HOOK_TEXTOUT) && target_.driver ? target_.driver->function<PFN_DrvTextOut>(INDEX_DrvTextOut)
                                                                          : nullptr;
    if (fn) {
        drawn = fn(target_.surface, &text_.so, &font_.fo, &region.co, haveExtra_ ? extra_ : nullptr, opaque ? &opaqueCopy : nullptr,
                   &fore.bo, &back.bo, &origin, kTextMix);
    }
    if (!drawn && target_.surface->iType == STYPE_BITMAP && target_.surface->pvBits) {
        text_.publish();
        drawn = EngTextOut(target_.surface, &text_.so, &font_.fo, &region.co, haveExtra_ ? extra_ : nullptr,
                           opaque ? &opaqueCopy : nullptr, &fore.bo, &back.bo, &origin, kTextMix);
    }
    if (!drawn) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    for (const Band& band : bands_) {
        if (!fillBand(band, region, fore)) return false;
    }
    return true;
}

// A glyph's outline (28.4 from its origin) as closed figures at its place.
bool TextCall::addGlyph(PathObject& path, const GLYPHPOS& at) {
    std::lock_guard guard(font_.lock);
    CachedGlyph* glyph = font_.face().device() ? font_.deviceGlyph(at.hg, FO_PATHOBJ) : font_.glyph(at.hg, FO_PATHOBJ);
    if (!glyph || !glyph->path) return false;
    PathBuilder b(path, Matrix{1, 0, 0, 1, static_cast<double>(at.ptl.x), static_cast<double>(at.ptl.y)});
    auto point = [](const POINTFIX& p) { return PointD{p.x / 16.0, p.y / 16.0}; };
    for (const PathRecord& record : glyph->path->records) {
        size_t i = 0;
        if ((record.flags & PD_BEGINSUBPATH) && !record.points.empty()) b.moveTo(point(record.points[i++]));
        for (; i < record.points.size(); ++i) {
            if (!(record.flags & PD_BEZIERS)) {
                b.lineTo(point(record.points[i]));
            } else if (i + 2 < record.points.size()) {
                b.bezierTo(point(record.points[i]), point(record.points[i + 1]), point(record.points[i + 2]));
                i += 2;
            }
        }
        if (record.flags & PD_ENDSUBPATH) b.closeFigure();
    }
    return b.ok();
}

// Inside a path bracket the run draws nothing: its glyphs' outlines and
// its underline and strike-out go into the DC's path as closed figures, at
// the pixels TextOut would draw them, so that the path fills as the text
// does. The background box is no part of the path.
bool TextCall::addToPath(PathObject& path) {
    if (text_.positions.empty()) return true;
    PathMark mark(path);
    auto undo = [&] {
        mark.restore(path);
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    };
    for (const GLYPHPOS& at : text_.positions) {
        if (!addGlyph(path, at)) return undo();
    }
    PathBuilder b(path, Matrix{});
    auto figure = [&](PointD a, PointD c, PointD d, PointD e) {
        b.moveTo(a);
        b.lineTo(c);
        b.lineTo(d);
        b.lineTo(e);
        b.closeFigure();
    };
    for (const Band& band : bands_) figure(band.corner[0], band.corner[1], band.corner[2], band.corner[3]);
    for (size_t i = 0; haveExtra_ && i < std::size(extra_) && extra_[i].right > extra_[i].left; ++i) {
        const RECTL& r = extra_[i];
        double l = r.left, t = r.top, rt = r.right, bm = r.bottom;
        figure({l, t}, {rt, t}, {rt, bm}, {l, bm});
    }
    return b.ok() || undo();
}

bool TextCall::run(int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const INT* dx) {
    DcState& state = dc_.state;
    // A text's reference point is an edge of its box. In a right-to-left
    // layout the glyphs stay as they are and run on from the mirrored
    // point the other way: left and right alignment change places.
    Matrix toDevice = state.edgesToDevice();
    align_ = state.textAlign;
    if (state.mirrored() && (align_ & TA_CENTER) != TA_CENTER) align_ ^= TA_RIGHT;
    bool updateCp = state.textAlign & TA_UPDATECP;
    POINT ref = updateCp ? state.currentPosition : POINT{x, y};
    PointD reference = apply(toDevice, PointD{static_cast<double>(ref.x), static_cast<double>(ref.y)});
    if (!layout(reference, text, count, dx, options) || !attachGlyphs()) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    bands();
    if (DcPath& bracket = state.path; bracket.state == DcPath::State::Open) {
        if (!addToPath(bracket.figures)) return false;
        bracket.figureOpen = false;
    } else if (!drawRun(options, rect)) {
        return false;
    }
    if (updateCp) {
        Matrix back;
        if (invert(toDevice, back)) {
            // The reference point moves along the baseline by the run's
            // advance, keeping its place above or below the baseline.
            PointD advance{end_.x - start_.x, end_.y - start_.y};
            UINT horizontal = align_ & TA_CENTER;
            double by = horizontal == TA_CENTER ? 0.0 : horizontal == TA_RIGHT ? -1.0 : 1.0;
            PointD logical = apply(back, PointD{reference.x + by * advance.x, reference.y + by * advance.y});
            state.currentPosition = POINT{roundL(logical.x), roundL(logical.y)};
        }
    }
    return true;
}

// The run drawn with its opaque box and clipped as the options ask.
bool TextCall::drawRun(UINT options, const RECT* rect) {
    DcState& state = dc_.state;
    Matrix toDevice = state.edgesToDevice();
    RECTL box{};
    bool haveBox = false;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        auto corner = [&](LONG cx, LONG cy) { return apply(toDevice, PointD{static_cast<double>(cx), static_cast<double>(cy)}); };
        box = boundsOf({corner(rect->left, rect->top), corner(rect->right, rect->top), corner(rect->left, rect->bottom),
                        corner(rect->right, rect->bottom)});
        haveBox = true;
    }
    DcClip clip = state.clip;
    if (haveBox && (options & ETO_CLIPPED) && clip.intersectRectangle(box, dc_.surfaceBounds()) == RegionShape::Error) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const RECTL* opaque = nullptr;
    if (haveBox && (options & ETO_OPAQUE)) {
        opaque = &box;
    } else if (state.bkMode == OPAQUE && !text_.positions.empty()) {
        opaque = &text_.so.rclBkGround;
    }
    const bool empty = text_.positions.empty();
    if (empty && !opaque) return true;
    if (empty) text_.so.rclBkGround = *opaque;
    return draw(opaque, clip);
}

}  // namespace

bool textOut(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const INT* dx) {
    DrawingTarget target = dc.drawingTarget();
    // A path bracket takes the outlines even where nothing can be drawn.
    if (!target.surface && dc.state.path.state != DcPath::State::Open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto font = realizeSelectedFont(dc);
    if (!font) return false;
    SetLastError(ERROR_SUCCESS);
    TextCall call(dc, *font, target);
    return call.run(x, y, options, rect, text, count, dx);
}

}  // namespace dx::gdi

using namespace dx::gdi;

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) noexcept {
    if (c > 0 && !lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    try {
        return textOut(*dc, x, y, options, lprect, lpString, c, lpDx) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) noexcept {
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

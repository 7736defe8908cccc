// Realising a logical font: its size and transforms, unhinted metrics,
// advances, and glyph bitmaps and outlines through FreeType.
#include "font_realization.h"

#include "engine/graphics_driver.h"
#include "win/winddi_glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

namespace dx::gdi {
namespace {

// Fits a chosen face to one size, transform and device, then serves its metrics, advances and
// glyphs. The constructor derives the matrices from the logical font, fills the FONTOBJ and the
// text metrics, and sets valid_ only at its end, after every early return. glyph() builds a bitmap
// or a path on first demand, has fillData add the advance and ink box, and caches the result by
// mode. Realisations with a driver are also kept in a process-wide list, through which
// fontsReleasePdev detaches them from a PDEV.
std::atomic<ULONG> g_nextUniq{1};

// The realisations holding a driver, by the PDEV they were made for.
std::mutex& driverFontsLock() {
    // Local to the function, so that it exists at its first use whatever the order of static
    // initialisation.
    static std::mutex lock;
    return lock;
}
std::vector<FontRealization*>& driverFonts() {
    // Plain pointers, not owners: the constructor adds them, and the destructor or
    // fontsReleasePdev removes them, under driverFontsLock.
    static std::vector<FontRealization*> list;
    return list;
}

// The italic simulation's slant: x moves by this much of the height above the baseline.
constexpr double kItalicShear = 0.375;
// The bold simulation widens glyphs by this share of the em.
constexpr double kBoldShare = 1.0 / 32;
// Glyph bitmaps keep parts thinner than a pixel below this many device
// pixels to the em.
constexpr double kThinPartsBelowEm = 32;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
LONG roundL(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }

// Without the translation, the glyph and baseline matrices turn and scale about the glyph origin
// only.
Matrix linear(const Matrix& m) { return Matrix{m.m11, m.m12, m.m21, m.m22, 0, 0}; }

Matrix multiply(const Matrix& a, const Matrix& b) { return linear(compose(a, b)); }

// Rows: where one unit along the baseline and one unit down from it go, for
// a baseline turned `degrees` counterclockwise; flipY for a logical space
// whose y runs up the page.
Matrix frame(double degrees, bool flipY) {
    double r = degrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
    // The cosine of 90 degrees computes as about 6e-17; snapping it to zero keeps quarter turns
    // exactly on the axes. With flipY false, 90 degrees gives {0, -1, 1, 0}: the baseline runs up
    // the device.
    if (std::abs(c) < 1e-12) c = 0;
    if (std::abs(s) < 1e-12) s = 0;
    double sigma = flipY ? -1 : 1;
    return Matrix{c, -sigma * s, s, sigma * c, 0, 0};
}

// The em in logical units a height asks for: negative an em, positive a
// cell (ascent plus descent); 0 is 12 points of the device.
double emOfHeight(const LOGFONTW& lf, const FaceMetrics& m, double deviceToLogicalY, SIZE logPixels) {
    // With an em of 2048 and a cell of 2560 units, height 40 gives an em of 32, and height -40 one
    // of 40. Height 0 at 600 dpi starts from a cell of 100 device pixels.
    double cell = m.winAscent + m.winDescent;
    if (lf.lfHeight < 0) return -static_cast<double>(lf.lfHeight);
    if (lf.lfHeight > 0) return lf.lfHeight * m.unitsPerEm / cell;
    return 12.0 * logPixels.cy / 72.0 * deviceToLogicalY * m.unitsPerEm / cell;
}

FT_Face ftFace(const FontFace& f) { return f.ft(); }

}  // namespace

FontRealization* realizationFromObject(FONTOBJ* pfo) {
    // The cast needs the FONTOBJ to sit at the start of FontRealization; the tag is checked before
    // it, and anything else gives null.
    return liveIs(pfo, kFontTag) ? reinterpret_cast<FontRealization*>(pfo) : nullptr;
}

FontRealization::FontRealization(const LOGFONTW& lf, const FontChoice& c, const RealizationKey& k, DeviceFontDriver d)
    : logical(lf), choice(c), key(k), device(d) {
    // Listed before any early return, so that a realisation that proves unusable is still detached
    // when its PDEV goes.
    if (device.driver) {
        std::lock_guard guard(driverFontsLock());
        driverFonts().push_back(this);
    }
    const FaceMetrics& m = face().metrics;
    const Matrix& t = key.toDevice;
    // Device pixels per logical unit along each logical axis, whatever the page's rotation.
    double sx = std::hypot(t.m11, t.m12), sy = std::hypot(t.m21, t.m22);
    if (!usable(t) || sx == 0 || sy == 0) return;
    bool advanced = key.graphicsMode == GM_ADVANCED;
    emHeight = emOfHeight(lf, m, 1 / sy, key.logPixels);
    if (lf.lfWidth != 0) {
        // lfWidth asks for an average character width: 10 on a face averaging 1024 units of a 2048
        // em gives an em 20 wide. The sign is ignored.
        emWidth = std::abs(static_cast<double>(lf.lfWidth)) * m.unitsPerEm / m.avgCharWidth;
    } else {
        // Outside advanced mode glyphs keep their proportions on the device: with sx 2 and sy 4
        // the logical em is twice as wide as high, and both sides come to the same number of
        // pixels.
        emWidth = advanced ? emHeight : emHeight * sy / sx;
    }
    escapement = lf.lfEscapement / 10.0;
    // Angles are in tenths of a degree. Outside advanced mode lfOrientation is ignored and glyphs
    // turn with the baseline.
    double orientation = advanced ? lf.lfOrientation / 10.0 : escapement;
    double upem = m.unitsPerEm;
    Matrix scale{emWidth / upem, 0, 0, emHeight / upem, 0, 0};
    if (advanced) {
        // Font units become logical units, are turned, and then go through the whole page
        // transform, its rotation and mirroring included; the other branch takes only its axis
        // lengths.
        glyphToDevice = multiply(multiply(scale, frame(orientation, key.pageFlipsY)), t);
        baselineToDevice = multiply(frame(escapement, key.pageFlipsY), t);
    } else {
        // The device's own upright frame, scaled as the page scales each axis.
        Matrix deviceScale{sx, 0, 0, sy, 0, 0};
        glyphToDevice = multiply(multiply(scale, deviceScale), frame(orientation, false));
        baselineToDevice = multiply(deviceScale, frame(escapement, false));
    }
    outlineToDevice = glyphToDevice;
    // The shear comes first, in font units with y down, so the slant follows a turned baseline: a
    // point 1000 units above it has y -1000 and moves 375 along. glyphToDevice stays unslanted for
    // advances and metrics.
    if (italic()) outlineToDevice = multiply(Matrix{1, 0, -kItalicShear, 1, 0, 0}, glyphToDevice);
    // In font units, 64 for an em of 2048; whole, because emboldening casts it to FreeType's
    // integer position type.
    if (bold()) boldStrength = std::round(upem * kBoldShare);
    double det = determinant(glyphToDevice);
    // Collapsed, non-finite or oversized transforms leave before iUniq is given out, so the driver
    // is never asked to destroy a font for them.
    if (!std::isfinite(det) || std::abs(det) < 1e-18 || std::abs(emHeight * sy) > kMaxFontHeight) return;
    xform_.matrix = XFORML{static_cast<FLOATL>(glyphToDevice.m11), static_cast<FLOATL>(glyphToDevice.m12),
                           static_cast<FLOATL>(glyphToDevice.m21), static_cast<FLOATL>(glyphToDevice.m22), 0, 0};
    fo.iUniq = g_nextUniq++;
    // Zero is skipped when the counter wraps, because releaseDriver reads it as a font that was
    // never set up.
    if (fo.iUniq == 0) fo.iUniq = g_nextUniq++;
    if (face().device()) {
        fo.iFace = face().deviceIndex;
        fo.flFontType = FO_TYPE_DEVICE;
    } else {
        fo.iFace = static_cast<ULONG>(face().index + 1);
        fo.iFile = face().file->id;
        fo.iTTUniq = face().ttUniq;
        fo.flFontType = FO_TYPE_TRUETYPE;
    }
    fo.flFontType |= choice.simulations | FO_NOHINTS;
    fo.sizLogResPpi = key.logPixels;
    // The em in points: 100 device pixels at 600 dpi are 12. Both maxima keep the division and the
    // result at 1 or more.
    fo.ulStyleSize = static_cast<ULONG>(std::max<LONG>(1, roundL(emHeight * sy * 72 / std::max<LONG>(1, key.logPixels.cy))));
    computeMetrics();
    fo.cxMax = static_cast<ULONG>(std::max<LONG>(1, roundL(m.maxAdvance * std::hypot(glyphToDevice.m11, glyphToDevice.m12) +
                                                      boldStrength * std::hypot(glyphToDevice.m11, glyphToDevice.m12))));
    // Last, because the query passes `fo` to the driver and its answer replaces values set just
    // above.
    if (face().device()) askDeviceExtents(sx, sy);
    valid_ = true;
}

FontRealization::~FontRealization() {
    // Taken before `device` is read, since fontsReleasePdev may be clearing it on another thread.
    std::lock_guard guard(driverFontsLock());
    if (!device.driver) return;
    std::erase(driverFonts(), this);
    releaseDriver();
}

// The caller holds driverFontsLock. That mutex is not recursive, so nothing the driver's destroy
// call reaches may delete a realisation.
void FontRealization::releaseDriver() {
    if (fo.iUniq) {
        if (auto destroy = device.driver->function<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont)) destroy(&fo);
    }
    // Clearing the driver keeps the destructor from releasing it a second time after
    // fontsReleasePdev.
    device = DeviceFontDriver{};
}

void fontsReleasePdev(DHPDEV dhpdev) {
    std::lock_guard guard(driverFontsLock());
    std::erase_if(driverFonts(), [dhpdev](FontRealization* font) {
        if (font->device.dhpdev != dhpdev) return false;
        font->releaseDriver();
        // The object stays with its owner; it is only marked unusable and dropped from the list.
        font->valid_ = false;
        return true;
    });
}

// Text metrics are in logical units, so they are scaled by the em sizes and not by glyphToDevice.
void FontRealization::computeMetrics() {
    const FaceMetrics& m = face().metrics;
    double y = emHeight / m.unitsPerEm, x = emWidth / m.unitsPerEm;
    TEXTMETRICW& tm = metrics;
    tm.tmAscent = roundL(m.winAscent * y);
    tm.tmDescent = roundL(m.winDescent * y);
    // The sum of the rounded parts, not the rounded sum, so that ascent and descent always add up
    // to the height.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - roundL(emHeight));
    // What the win cell already takes beyond the hhea cell comes off the line gap: a gap of 100, a
    // win cell of 2300 and an hhea cell of 1900 - (-350) = 2250 leave 50.
    int gap = m.hheaLineGap - ((m.winAscent + m.winDescent) - (m.hheaAscender - m.hheaDescender));
    tm.tmExternalLeading = std::max<LONG>(0, roundL(gap * y));
    tm.tmAveCharWidth = roundL((m.avgCharWidth + boldStrength) * x);
    tm.tmMaxCharWidth = roundL((m.maxAdvance + boldStrength) * x);
    // A simulated bold reports the weight asked for, at least FW_BOLD; otherwise the face's own
    // weight is reported, whatever was asked.
    tm.tmWeight = bold() ? std::max(requestedWeight(logical), FW_BOLD) : face().weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = key.logPixels.cx;
    tm.tmDigitizedAspectY = key.logPixels.cy;
    tm.tmFirstChar = m.firstChar;
    tm.tmLastChar = m.lastChar;
    tm.tmDefaultChar = m.defaultChar;
    tm.tmBreakChar = m.breakChar;
    tm.tmItalic = (face().italic || italic()) ? 1 : 0;
    tm.tmUnderlined = logical.lfUnderline ? 1 : 0;
    tm.tmStruckOut = logical.lfStrikeOut ? 1 : 0;
    BYTE family = face().pitchAndFamily & 0xf0;
    // TMPF_FIXED_PITCH means the opposite of its name: it is set for variable pitch.
    tm.tmPitchAndFamily = static_cast<BYTE>(family | (face().fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                            (face().device() ? TMPF_DEVICE : TMPF_TRUETYPE));
    tm.tmCharSet = choice.charset;
}

void FontRealization::askDeviceExtents(double sx, double sy) {
    auto query = device.driver ? device.driver->function<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData) : nullptr;
    if (!query) return;
    FD_DEVICEMETRICS d{};
    const LONG answer = query(device.dhpdev, &fo, QFD_MAXEXTENTS, HGLYPH_INVALID, nullptr, &d, sizeof d);
    // A refusal or an implausible answer leaves the values of computeMetrics standing.
    if (answer == static_cast<LONG>(FD_ERROR) || answer <= 0) return;
    // An answer outside any size a font may have is not taken.
    const double limit = static_cast<double>(kMaxFontHeight) * 16;
    if (d.cxMax == 0 || d.cxMax > kMaxFontHeight || d.fxMaxAscender < 0 || d.fxMaxDescender < 0 ||
        d.fxMaxAscender > limit || d.fxMaxDescender > limit) {
        return;
    }
    fo.cxMax = d.cxMax;
    TEXTMETRICW& tm = metrics;
    // From 28.4 device pixels to logical units: 1600 is 100 pixels, which at sy 2 is 50.
    tm.tmAscent = roundL(d.fxMaxAscender / 16.0 / sy);
    tm.tmDescent = roundL(d.fxMaxDescender / 16.0 / sy);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - roundL(emHeight));
    tm.tmMaxCharWidth = roundL(d.cxMax / sx);
}

ULONG FontRealization::glyphMode() {
    std::lock_guard guard(lock);
    // The driver is asked once and its answer kept; without a driver or the function, bitmaps are
    // assumed.
    if (!glyphMode_) {
        auto ask = device.driver ? device.driver->function<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode) : nullptr;
        glyphMode_ = ask ? ask(device.dhpdev, &fo) : FO_GLYPHBITS;
    }
    return *glyphMode_;
}

HGLYPH FontRealization::glyphOf(WCHAR c) const {
    if (face().device()) {
        auto it = face().deviceGlyphs.find(c);
        // Glyph 0 stands for a character the driver's set lacks, as it does for FreeType's lookup
        // below.
        return it != face().deviceGlyphs.end() ? it->second : 0;
    }
    std::lock_guard guard(freetypeLock());
    FT_Face f = ftFace(face());
    FT_ULong code = c;
    // Symbol faces hold their characters from U+F000, so 0x41 is looked up as 0xF041; codes from
    // 0x100 up are taken as they are.
    if (face().symbol && c < 0x100) code |= 0xF000;
    return FT_Get_Char_Index(f, code);
}

// Gives the unhinted advance in font units for both kinds of face, so that callers can apply
// glyphToDevice alike.
double FontRealization::advanceUnits(HGLYPH g) {
    if (face().device()) {
        std::lock_guard guard(advanceLock_);
        if (auto it = deviceAdvances_.find(g); it != deviceAdvances_.end()) return it->second;
        double units = face().metrics.avgCharWidth;
        auto query = device.driver ? device.driver->function<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths) : nullptr;
        USHORT width = 0;
        HGLYPH handle = g;
        if (query && query(device.dhpdev, &fo, QAW_GETWIDTHS, &handle, &width, 1)) {
            // The driver answers in 28.4 device pixels along the baseline.
            double perUnit = std::hypot(glyphToDevice.m11, glyphToDevice.m12);
            // A width of 320 is 20 pixels; at 0.02 pixels to the unit that is 1000 units. Without
            // an answer the average width stands.
            if (perUnit > 0) units = width / 16.0 / perUnit;
        }
        // The average is cached as well, so a driver that declines is not asked again for this
        // glyph.
        deviceAdvances_[g] = units;
        return units;
    }
    FT_Fixed advance = 0;
    {
        std::lock_guard guard(freetypeLock());
        if (g >= face().glyphCount || FT_Get_Advance(ftFace(face()), g, FT_LOAD_NO_SCALE, &advance)) advance = 0;
    }
    // An index outside the face or a FreeType error counts as a zero advance, but the emboldening
    // is still added. Device widths above are returned without it.
    return static_cast<double>(advance) + boldStrength;
}

bool glyphOutline(const FontFace& face, HGLYPH g, double boldStrength, OutlineSink& sink) {
    FT_Face f = face.ft();
    if (!f || g >= face.glyphCount) return false;
    std::lock_guard guard(freetypeLock());
    if (FT_Load_Glyph(f, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
    if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline* outline = &f->glyph->outline;
    // Changes the outline in FreeType's glyph slot; the glyph is loaded anew on each call, so the
    // strength does not add up.
    if (boldStrength > 0 && FT_Outline_Embolden(outline, static_cast<FT_Pos>(boldStrength))) return false;
    struct Context {
        OutlineSink& sink;
        bool open = false;
    } context{sink};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* c = static_cast<Context*>(user);
        // FreeType announces no end of a contour, so each move closes the one before it, and the
        // last is closed after the walk.
        if (c->open) c->sink.close();
        c->sink.move(static_cast<double>(to->x), static_cast<double>(to->y));
        c->open = true;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<Context*>(user)->sink.line(static_cast<double>(to->x), static_cast<double>(to->y));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        static_cast<Context*>(user)->sink.conic(static_cast<double>(control->x), static_cast<double>(control->y),
                                                static_cast<double>(to->x), static_cast<double>(to->y));
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        static_cast<Context*>(user)->sink.cubic(static_cast<double>(c1->x), static_cast<double>(c1->y),
                                                static_cast<double>(c2->x), static_cast<double>(c2->y),
                                                static_cast<double>(to->x), static_cast<double>(to->y));
        return 0;
    };
    if (FT_Outline_Decompose(outline, &funcs, &context)) return false;
    if (context.open) sink.close();
    return true;
}

namespace {

// Builds a device path (28.4 from the glyph origin) from font-unit outlines.
class PathSink final : public OutlineSink {
public:
    PathSink(PathObject& path, const Matrix& toDevice) : path_(path), m_(toDevice) {}
    bool ok = true;
    void move(double x, double y) override {
        current_ = {x, y};
        path_.moveTo(fix(x, y));
    }
    void line(double x, double y) override {
        current_ = {x, y};
        path_.lineTo(fix(x, y));
    }
    void conic(double cx, double cy, double x, double y) override {
        // Raises the quadratic curve to a cubic, whose control points lie two thirds of the way
        // from each end to the single one: from 0 by 30 to 60 gives 20 and 40. current_ must still
        // be the curve's start here; cubic() then moves it on.
        cubic(current_.x + 2.0 / 3 * (cx - current_.x), current_.y + 2.0 / 3 * (cy - current_.y), x + 2.0 / 3 * (cx - x),
              y + 2.0 / 3 * (cy - y), x, y);
    }
    void cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) override {
        current_ = {x, y};
        POINTFIX p[3] = {fix(c1x, c1y), fix(c2x, c2y), fix(x, y)};
        path_.bezierTo(p);
    }
    void close() override { path_.closeFigure(); }

private:
    POINTFIX fix(double x, double y) {
        // Outlines have y up and the matrix takes y down, hence the sign.
        PointD d = apply(m_, PointD{x, -y});
        POINTFIX out{};
        // A point that does not fit 28.4 does not stop the walk; makePath reports the failure at
        // the end through `ok`.
        if (!fixOf(d, out)) ok = false;
        return out;
    }
    PathObject& path_;
    Matrix m_;
    PointD current_;
};

}  // namespace

bool FontRealization::makePath(HGLYPH g, CachedGlyph& out) {
    out.path = std::make_unique<PathObject>();
    PathSink sink(*out.path, outlineToDevice);
    // A device face has no outline to walk and gets an empty, finished path, which counts as
    // success.
    if (!face().device() && !glyphOutline(face(), g, boldStrength, sink)) return false;
    out.path->finish();
    // Points into the PathObject that `out` owns, so it is valid as long as the cached glyph.
    out.def.ppo = &out.path->po;
    return sink.ok;
}

bool FontRealization::makeBits(HGLYPH g, CachedGlyph& out) {
    // A glyph without ink, such as a space, still gets a bitmap: one clear pixel.
    auto blank = [&] {
        out.bits.assign(sizeof(GLYPHBITS), 0);
        auto* gb = reinterpret_cast<GLYPHBITS*>(out.bits.data());
        gb->sizlBitmap = SIZEL{1, 1};
        return true;
    };
    if (face().device()) return blank();
    FT_Face f = ftFace(face());
    if (g >= face().glyphCount) return false;
    std::lock_guard guard(freetypeLock());
    if (FT_Load_Glyph(f, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
    if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline* outline = &f->glyph->outline;
    if (boldStrength > 0 && FT_Outline_Embolden(outline, static_cast<FT_Pos>(boldStrength))) return false;
    if (outline->n_points == 0) return blank();
    // Into 26.6 device pixels, y up as FreeType renders.
    for (int i = 0; i < outline->n_points; ++i) {
        FT_Vector& v = outline->points[i];
        // y is negated going in, as the matrix takes y down, and again when stored, as FreeType
        // renders y up.
        PointD d = apply(outlineToDevice, PointD{static_cast<double>(v.x), -static_cast<double>(v.y)});
        // Checked before the scaling by 64, so that a far-off point refuses the glyph and is never
        // converted.
        if (std::abs(d.x) > kDeviceLimit / 4 || std::abs(d.y) > kDeviceLimit / 4) return false;
        v.x = static_cast<FT_Pos>(std::lround(d.x * 64));
        v.y = static_cast<FT_Pos>(std::lround(-d.y * 64));
    }
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    // Rounded outwards to whole pixels: 70 to 200 in 26.6 becomes pixels 1 to 4, a width of 3.
    long x0 = static_cast<long>(std::floor(box.xMin / 64.0)), x1 = static_cast<long>(std::ceil(box.xMax / 64.0));
    long y0 = static_cast<long>(std::floor(box.yMin / 64.0)), y1 = static_cast<long>(std::ceil(box.yMax / 64.0));
    if (x1 <= x0 || y1 <= y0) return blank();
    size_t width = static_cast<size_t>(x1 - x0), height = static_cast<size_t>(y1 - y0);
    // One bit a pixel, rows padded to whole bytes: 9 pixels take 2.
    size_t pitch = (width + 7) / 8;
    // Width and height are limited before they are multiplied, so the product cannot wrap.
    if (width > kMaxGlyphBits * 8 || height > kMaxGlyphBits || pitch * height > kMaxGlyphBits) return false;
    out.bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(pitch * height, 1), 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(out.bits.data());
    // The top left corner from the glyph origin, y down: ink reaching 10 pixels above the baseline
    // gives -10.
    gb->ptlOrigin = POINTL{static_cast<LONG>(x0), static_cast<LONG>(-y1)};
    gb->sizlBitmap = SIZEL{static_cast<LONG>(width), static_cast<LONG>(height)};
    // Moves the box's corner to the bitmap's origin; by whole pixels, so the shape's place within
    // the pixel grid is unchanged.
    FT_Outline_Translate(outline, -x0 * 64, -y0 * 64);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(height);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.pitch = static_cast<int>(pitch);
    // FreeType draws straight into the GLYPHBITS, whose bytes were zeroed above; the positive
    // pitch puts the top row first.
    bitmap.buffer = gb->aj;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    // Thin parts narrower than a pixel (the short bars of "]" at 8 points)
    // are kept: without the stubs rule the rasteriser drops them whole.
    // Only a small em has such parts (a hairline is about a thirtieth of
    // it); on a larger one the rule only adds stray pixels at slanted ends.
    const double deviceEm = face().metrics.unitsPerEm * std::sqrt(std::abs(determinant(glyphToDevice)));
    if (deviceEm < kThinPartsBelowEm) outline->flags |= FT_OUTLINE_INCLUDE_STUBS;
    return FT_Outline_Get_Bitmap(f->glyph->library, outline, &bitmap) == 0;
}

void FontRealization::fillData(HGLYPH g, CachedGlyph& out) {
    GLYPHDATA& d = out.data;
    // A copy, so the bitmap or path pointer in `def` must be set before this is called.
    d.gdf = out.def;
    d.hg = g;
    double units = advanceUnits(g);
    PointD advance = apply(glyphToDevice, PointD{units, 0});
    // The advance's length along the baseline in 28.4, whatever its direction; ptqD keeps the two
    // components.
    d.fxD = roundL(std::hypot(advance.x, advance.y) * 16);
    // 28.36: the high words are the advance in 28.4 device units.
    d.ptqD.x.QuadPart = static_cast<LONGLONG>(std::llround(advance.x * 16 * 4294967296.0));
    d.ptqD.y.QuadPart = static_cast<LONGLONG>(std::llround(advance.y * 16 * 4294967296.0));
    if (!out.bits.empty()) {
        auto* gb = reinterpret_cast<GLYPHBITS*>(out.bits.data());
        d.rclInk = RECTL{gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + gb->sizlBitmap.cx, gb->ptlOrigin.y + gb->sizlBitmap.cy};
        d.fxA = d.rclInk.left * 16;
        d.fxAB = d.rclInk.right * 16;
        // Ink top and bottom count upwards from the baseline, so the signs turn: a top row of -10
        // gives 160 in 28.4.
        d.fxInkTop = -d.rclInk.top * 16;
        d.fxInkBottom = -d.rclInk.bottom * 16;
    } else if (out.path) {
        RECTFX box{};
        PATHOBJ_vGetBounds(&out.path->po, &box);
        // Rounded outwards to whole pixels: 17 to 33 in 28.4 becomes 1 to 3. The fx fields keep
        // the unrounded bounds.
        d.rclInk = RECTL{box.xLeft >> 4, box.yTop >> 4, (box.xRight + 15) >> 4, (box.yBottom + 15) >> 4};
        d.fxA = box.xLeft;
        d.fxAB = box.xRight;
        d.fxInkTop = -box.yTop;
        d.fxInkBottom = -box.yBottom;
    }
}

// Only looks, never builds: null means not built yet as well as a mode that is not cached.
CachedGlyph* FontRealization::cachedGlyph(HGLYPH g, ULONG mode) {
    if (mode != FO_GLYPHBITS && mode != FO_PATHOBJ) return nullptr;
    auto& cache = mode == FO_GLYPHBITS ? bitsCache_ : pathCache_;
    auto it = cache.find(g);
    return it != cache.end() ? it->second.get() : nullptr;
}

// Frees the glyphs themselves, so pointers got from glyph() or cachedGlyph() must no longer be in
// use.
void FontRealization::dropGlyphs() {
    bitsCache_.clear();
    pathCache_.clear();
}

// The cache owns the result; its address holds while other glyphs are added, as each is allocated
// on its own. No lock is taken around the caches here, so callers have to take turns.
CachedGlyph* FontRealization::glyph(HGLYPH g, ULONG mode) {
    if (mode != FO_GLYPHBITS && mode != FO_PATHOBJ) return nullptr;
    auto& cache = mode == FO_GLYPHBITS ? bitsCache_ : pathCache_;
    if (auto it = cache.find(g); it != cache.end()) return it->second.get();
    auto made = std::make_unique<CachedGlyph>();
    bool ok = mode == FO_GLYPHBITS ? makeBits(g, *made) : makePath(g, *made);
    // Failures are not cached: the next request for the glyph tries again.
    if (!ok) return nullptr;
    // Set only now that makeBits has given the buffer its final size; resizing it later would
    // leave this pointer stale.
    if (mode == FO_GLYPHBITS) made->def.pgb = reinterpret_cast<GLYPHBITS*>(made->bits.data());
    fillData(g, *made);
    CachedGlyph* raw = made.get();
    cache[g] = std::move(made);
    return raw;
}

}  // namespace dx::gdi

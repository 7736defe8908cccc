// A glyph outline as a Type 1 charstring: the 28.4 device path mapped back
// into font units through the inverse of the font transform, y up.
#include <cmath>

#include "download/font_programs.h"
#include "download/outline_limits.h"
#include "download/type1_encoding.h"
#include <win/errors.h>

namespace pscore {
namespace {

// Positions within 2^29 keep every difference of two inside LONG.
constexpr double kLimit = 1 << 29;
constexpr double kHighWord = 4294967296.0;

// Device 28.4 to charstring units: font units x 16, y up; then divided by 16
// as (v + 7) >> 4 when the font's numbers are. Positions are rounded as
// absolute points, so that rounding never accumulates along a path.
class OutlineMapping {
public:
    OutlineMapping(const XFORML& m, bool divide) : divide_(divide) {
        const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
        singular_ = !(std::isfinite(det) && det != 0);
        if (singular_) return;
        a_ = m.eM22 / det;
        b_ = -m.eM21 / det;
        c_ = -m.eM12 / det;
        d_ = m.eM11 / det;
        singular_ = !(std::isfinite(a_) && std::isfinite(b_) && std::isfinite(c_) && std::isfinite(d_));
    }
    bool singular() const { return singular_; }

    // False when the point leaves the charstring's range.
    bool map(double x, double y, LONG& outX, LONG& outY) const {
        const double fx = a_ * x + b_ * y;
        const double fy = -(c_ * x + d_ * y);
        if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > kLimit || std::fabs(fy) > kLimit) return false;
        outX = scaled(roundedAway(fx));
        outY = scaled(roundedAway(fy));
        return true;
    }

private:
    // std::lround for |v| within the limit, without its call: the truncation
    // and the exact remainder, halves away from zero.
    static long roundedAway(double v) {
        long whole = static_cast<long>(v);
        const double rest = v - static_cast<double>(whole);
        if (rest >= 0.5) ++whole;
        else if (rest <= -0.5) --whole;
        return whole;
    }
    LONG scaled(long v) const { return divide_ ? static_cast<LONG>((v + 7) >> 4) : static_cast<LONG>(v); }

    bool divide_;
    bool singular_ = true;
    double a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

// The charstring commands of one path, relative to the current point.
class CharstringPath {
public:
    CharstringPath(PdlPdev* pdev, const OutlineMapping& mapping, LONG x, LONG y) : pdev_(pdev), mapping_(mapping), x_(x), y_(y) {}

    bool move(const POINTFIX& p) {
        LONG dx, dy;
        if (!step(p, dx, dy)) return false;
        if (dy == 0) return pdlCharstringOp(pdev_, FALSE, kCsHmoveto, 1, dx);
        if (dx == 0) return pdlCharstringOp(pdev_, FALSE, kCsVmoveto, 1, dy);
        return pdlCharstringOp(pdev_, FALSE, kCsRmoveto, 2, dx, dy);
    }
    bool line(const POINTFIX& p) {
        LONG dx, dy;
        if (!step(p, dx, dy)) return false;
        if (dy == 0) return pdlCharstringOp(pdev_, FALSE, kCsHlineto, 1, dx);
        if (dx == 0) return pdlCharstringOp(pdev_, FALSE, kCsVlineto, 1, dy);
        return pdlCharstringOp(pdev_, FALSE, kCsRlineto, 2, dx, dy);
    }
    bool curve(const POINTFIX* p) {
        LONG d[6];
        if (!step(p[0], d[0], d[1]) || !step(p[1], d[2], d[3]) || !step(p[2], d[4], d[5])) return false;
        if (d[1] == 0 && d[4] == 0) return pdlCharstringOp(pdev_, FALSE, kCsHvcurveto, 4, d[0], d[2], d[3], d[5]);
        if (d[0] == 0 && d[5] == 0) return pdlCharstringOp(pdev_, FALSE, kCsVhcurveto, 4, d[1], d[2], d[3], d[4]);
        return pdlCharstringOp(pdev_, FALSE, kCsRrcurveto, 6, d[0], d[1], d[2], d[3], d[4], d[5]);
    }
    bool close() { return pdlCharstringOp(pdev_, FALSE, kCsClosepath, 0); }

private:
    bool step(const POINTFIX& p, LONG& dx, LONG& dy) {
        LONG x, y;
        if (!mapping_.map(p.x, p.y, x, y)) return false;
        dx = x - x_;
        dy = y - y_;
        x_ = x;
        y_ = y;
        return true;
    }

    PdlPdev* pdev_;
    const OutlineMapping& mapping_;
    LONG x_, y_;
};

bool writeRecord(CharstringPath& path, const PATHDATA& record) {
    ULONG at = 0;
    if (record.flags & PD_BEGINSUBPATH) {
        if (record.count == 0 || !path.move(record.pptfx[0])) return false;
        at = 1;
    }
    if (record.flags & PD_BEZIERS) {
        if ((record.count - at) % 3 != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        for (; at < record.count; at += 3) {
            if (!path.curve(record.pptfx + at)) return false;
        }
    } else {
        for (; at < record.count; ++at) {
            if (!path.line(record.pptfx[at])) return false;
        }
    }
    return !(record.flags & PD_ENDSUBPATH) || path.close();
}

}  // namespace

bool pdlBuildType1Charstring(const FontProgram& font, const GLYPHDATA& glyph) noexcept {
    PdlPdev* pdev = font.pdev;
    XFORML m{};
    if (!font.xo || XFORMOBJ_iGetXform(font.xo, &m) == DDI_ERROR_XFORM) return false;
    const OutlineMapping mapping(m, font.ifi->fwdUnitsPerEm >= pdlOutlineLimits(pdev).precisionLimit);
    if (mapping.singular()) {
        // A font without extent: zero side bearing and width, no outline.
        return pdlCharstringOp(pdev, FALSE, kCsHsbw, 2, LONG{0}, LONG{0}) && pdlCharstringOp(pdev, FALSE, kCsEndchar, 0);
    }
    // The side bearing: fxA along the advance; the width: the advance itself,
    // at the full precision the engine gives it. Cut to whole 28.4 units
    // first, a small glyph's width would lose up to a unit of its font and
    // a turned font's widths would gain a vertical part, both adding up
    // along a line.
    const double ax = static_cast<double>(glyph.ptqD.x.QuadPart) / kHighWord;
    const double ay = static_cast<double>(glyph.ptqD.y.QuadPart) / kHighWord;
    const double length = std::hypot(ax, ay);
    double sbx = 0, sby = 0;
    if (length > 0) {
        sbx = glyph.fxA * ax / length;
        sby = glyph.fxA * ay / length;
    }
    LONG sb[2], width[2];
    if (!mapping.map(sbx, sby, sb[0], sb[1]) ||
        !mapping.map(ax, ay, width[0], width[1])) {
        return false;
    }
    const bool sbwNeeded = sb[1] != 0 || width[1] != 0;
    if (!(sbwNeeded ? pdlCharstringOp(pdev, FALSE, kCsSbw, 4, sb[0], sb[1], width[0], width[1])
                    : pdlCharstringOp(pdev, FALSE, kCsHsbw, 2, sb[0], width[0]))) {
        return false;
    }
    PATHOBJ* po = glyph.gdf.ppo;
    if (po) {
        CharstringPath path(pdev, mapping, sb[0], sb[1]);
        PATHOBJ_vEnumStart(po);
        BOOL more;
        do {
            PATHDATA record{};
            more = PATHOBJ_bEnum(po, &record);
            if (record.count > 0 && (!record.pptfx || !writeRecord(path, record))) return false;
        } while (more);
    }
    return pdlCharstringOp(pdev, FALSE, kCsEndchar, 0);
}

}  // namespace pscore

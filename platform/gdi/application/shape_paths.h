// Figures of the shape calls as path records: each point goes through the
// call's transform to a 28.4 device point; rectangles, ellipses, rounded
// rectangles and arcs as the project's rules draw them.
#pragma once

#include "engine/coordinate_rules.h"
#include "engine/path_object.h"

namespace dx::gdi {

// Adds figures to a path; a point beyond the device limit makes the
// builder fail and the caller undoes what it added (PathMark).
class PathBuilder {
public:
    PathBuilder(PathObject& path, const Matrix& toDevice) : path_(path), toDevice_(toDevice) {}

    void moveTo(PointD p);
    void lineTo(PointD p);
    void bezierTo(PointD c1, PointD c2, PointD end);
    void closeFigure() { path_.closeFigure(); }
    bool ok() const { return ok_; }
    const Matrix& toDevice() const { return toDevice_; }

private:
    bool device(PointD p, POINTFIX& out);
    PathObject& path_;
    Matrix toDevice_;
    bool ok_ = true;
};

// Where a path stood, so that a failed call leaves it as it was.
class PathMark {
public:
    explicit PathMark(const PathObject& path);
    void restore(PathObject& path) const;

private:
    PATHOBJ po_;
    size_t records_;
    size_t lastPoints_;
    FLONG lastFlags_;
};

// The box shapes turn counter-clockwise as the page shows them, or
// clockwise when asked: the same figure mirrored left to right.
// The closed figure (r, t), (l, t), (l, b), (r, b); clockwise (l, t), (r, t),
// (r, b), (l, b).
void addRectangle(PathBuilder& b, double l, double t, double r, double bottom, bool clockwise);
// Four Béziers from the right-most point (the left-most when clockwise).
void addEllipse(PathBuilder& b, double l, double t, double r, double bottom, bool clockwise);
// Corners are quarter ellipses of the given width and height.
void addRoundRect(PathBuilder& b, double l, double t, double r, double bottom, double width, double height, bool clockwise);

enum class ArcClosing { Open, Chord, Pie };
// The arc of the box's ellipse from the radial through `start` to the one
// through `end` (both measured from the centre), in segments of at most 90
// degrees; clockwise as the page shows it when asked. An open arc starts a
// figure (moveTo), Chord closes it, Pie closes it through the centre.
void addArc(PathBuilder& b, double l, double t, double r, double bottom, PointD start, PointD end, bool clockwise,
            ArcClosing closing);

// The control distance of a quarter ellipse, as a fraction of the radius.
inline constexpr double kKappa = 0.5522847;

}  // namespace dx::gdi

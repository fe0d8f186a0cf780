/*
 * Geometry of the pie chart, with no state. sliceArcs turns values into arcs, and pieFrame sizes
 * and places the pie's ellipse for an area and a view. sliceAt maps a point back to a slice
 * through those arcs, that frame and the explodeShift each slice is drawn with.
 */
#include "piegeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace chart {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

double normalAngle(double angle) {
    if (!std::isfinite(angle))
        return 0;
    // fmod keeps the sign of its first argument, so -30 stays -30 here and becomes 330 below.
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, so it is folded to 0.
    return a >= 360.0 ? 0.0 : a;
}

QList<SliceArc> sliceArcs(const QList<double>& values, double rotation) {
    double total = 0;
    for (double v : values)
        if (std::isfinite(v) && v > 0)
            total += v;
    QList<SliceArc> arcs;
    // With no positive finite total there are no arcs and no division by zero.
    if (!(total > 0) || !std::isfinite(total))
        return arcs;
    double start = normalAngle(rotation);
    for (int i = 0; i < values.size(); ++i) {
        const double v = values.at(i);
        if (!std::isfinite(v) || v <= 0)
            continue;
        // Values {1, 0, 3} at rotation 90 give a total of 4 and the arcs (0, 90, 90) and (2, 180,
        // 270); later starts may pass 360.
        const double span = 360.0 * (v / total);
        arcs.append({i, start, span});
        start += span;
    }
    return arcs;
}

QPointF PieFrame::rimPoint(double angle, double factor) const {
    const double a = radians(angle);
    return {centre.x() + rx * factor * std::cos(a), centre.y() - ry * factor * std::sin(a)};
}

QPointF PieFrame::explodeShift(double midAngle, double percent) const {
    if (percent <= 0)
        return {};
    const double a = radians(midAngle);
    const double r = percent / 100.0;
    return {rx * r * std::cos(a), -ry * r * std::sin(a)};
}

PieFrame pieFrame(const QRectF& area, const PieView& view, double maxExplodePercent) {
    const double tilt =
        view.view3D
            ? radians(std::clamp(view.elevation, kMinElevation, kMaxElevation) - kMinElevation)
            : 0.0;
    const double squash = std::cos(tilt);
    const double thickness = view.view3D ? std::clamp(view.depthPercent, 0, 100) / 100.0 : 0.0;
    const double wall = thickness * std::sin(tilt);  // per unit of radius
    const double grow = 1.0 + std::max(0.0, maxExplodePercent) / 100.0;
    // Width 2R·grow; height 2R·squash·grow plus the wall.
    const double byWidth = area.width() / (2 * grow);
    // For an area 400 by 300 in 2-D with no pull-out, byWidth is 200, height 2, byHeight 150 and
    // the radius 150. At 50 % pull-out grow is 1.5, byWidth 133 and byHeight 100, so the radius is
    // 100.
    const double height = 2 * squash * grow + wall;
    const double byHeight = height > 0 ? area.height() / height : byWidth;
    const double radius =
        std::max(0.0, std::min(byWidth, byHeight)) * std::max(1, view.zoomPercent) / 100.0;
    PieFrame frame;
    frame.rx = radius;
    frame.ry = radius * squash;
    frame.depth = radius * wall;
    frame.centre = area.center() + view.offset - QPointF(0, frame.depth / 2);
    return frame;
}

int sliceAt(const QList<SliceArc>& arcs, const PieFrame& frame, const QList<double>& explodePercent,
            const QPointF& point) {
    if (frame.rx <= 0 || frame.ry <= 0)
        return -1;
    for (const SliceArc& arc : arcs) {
        const double explode = explodePercent.value(arc.slice, 0.0);
        // The point is moved back by the slice's own pull-out and scaled so that the top face
        // becomes the unit circle.
        const QPointF p = point - frame.centre - frame.explodeShift(arc.mid(), explode);
        const double x = p.x() / frame.rx;
        const double y = -p.y() / frame.ry;
        if (x * x + y * y > 1.0)
            continue;
        const double angle = normalAngle(std::atan2(y, x) * 180.0 / std::numbers::pi);
        const double from = normalAngle(arc.start);
        const double into = normalAngle(angle - from);
        // A single slice spans 360 and holds every angle; otherwise the first arc that matches
        // wins.
        if (into <= arc.span || arc.span >= 360.0)
            return arc.slice;
    }
    return -1;
}

}  // namespace chart

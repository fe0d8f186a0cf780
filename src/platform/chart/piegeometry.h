#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace chart {

// Angles are in degrees, counter-clockwise from three o'clock, as the pie is seen from above.

// One slice's share of the circle.
struct SliceArc {
    int slice = 0;  // index of the slice among those given
    double start = 0;
    double span = 0;
    double mid() const { return start + span / 2; }
    bool operator==(const SliceArc&) const = default;
};

// The slices' shares in the order given, the first starting at `rotation`. A value that is not
// above zero, or not a finite number, gets no share; when no value is above zero there are none.
QList<SliceArc> sliceArcs(const QList<double>& values, double rotation);

// How the pie is looked at.
struct PieView {
    double rotation = 0;
    // 270 looks straight down on the pie, 360 at its edge; in between the pie is tilted by
    // (elevation - 270) degrees. Drawn without perspective.
    double elevation = 315;
    int depthPercent = 30;  // the pie's thickness, per cent of its radius
    int zoomPercent = 100;
    QPointF offset{};  // pixels the pie is moved by from the middle of its area
    bool view3D = true;
    bool operator==(const PieView&) const = default;
};

inline constexpr double kMinElevation = 270;
inline constexpr double kMaxElevation = 360;

// Where the pie lies on screen. The top face is the ellipse round `centre` with the radii rx
// and ry; the side wall hangs `depth` pixels below it. 2-D: a circle with no wall.
struct PieFrame {
    QPointF centre{};
    double rx = 0;
    double ry = 0;
    double depth = 0;
    // The point of the top face's rim at `angle`, `factor` times the radius out.
    QPointF rimPoint(double angle, double factor = 1) const;
    // How far a slice pulled out by `percent` of the radius moves, along its middle angle.
    QPointF explodeShift(double midAngle, double percent) const;
    QRectF topRect() const { return {centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry}; }
};

// The largest pie that fits `area` at zoom 100, slices pulled out by up to `maxExplodePercent`
// included, zoomed and moved as the view says. The figure (top face and wall) is centred.
PieFrame pieFrame(const QRectF& area, const PieView& view, double maxExplodePercent);

// The slice whose top face holds `point`, or -1. explodePercent: per slice index, may be short.
int sliceAt(const QList<SliceArc>& arcs, const PieFrame& frame, const QList<double>& explodePercent,
            const QPointF& point);

// The angle brought into [0, 360).
double normalAngle(double angle);

}  // namespace chart

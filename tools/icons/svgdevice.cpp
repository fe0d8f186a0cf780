/*
 * Records what a QPainter draws as SVG text instead of pixels. SvgDevice owns one SvgEngine and
 * hands it to QPainter through paintEngine. Each drawPath or drawPolygon call maps the path
 * through the painter's current transform into device coordinates and appends one path element to
 * m_body. Gradients that a brush refers to go into m_defs as definitions. Anything the engine
 * cannot express clears m_complete, and document() then returns an empty string, so a caller never
 * gets a partial picture.
 */
#include "svgdevice.h"

#include <QBrush>
#include <QGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <climits>
#include <cmath>

namespace icons {

namespace {

// Six significant digits keep the coordinates short: 1.0/3 prints as 0.333333, and 256 prints as
// 256.
QString number(qreal value) {
    return QString::number(value, 'g', 6);
}

// Gives #rrggbb with the alpha dropped; opacity() carries the alpha as a separate attribute.
QString colour(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Empty for a fully opaque colour, so most elements get no opacity attribute; alpha 128 gives a
// value of 0.501961.
QString opacity(const char* attribute, const QColor& c) {
    return c.alpha() == 255
               ? QString()
               : QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute), number(c.alphaF()));
}

// Writes absolute SVG commands. Qt stores a cubic curve as a CurveToElement holding the first
// control point, followed by two CurveToDataElements for the second control point and the end
// point, so the curve case reads ahead and skips both with i += 2.
QString pathData(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                d += QStringLiteral("M%1 %2").arg(number(e.x), number(e.y));
                break;
            case QPainterPath::LineToElement:
                d += QStringLiteral("L%1 %2").arg(number(e.x), number(e.y));
                break;
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                         .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x),
                              number(end.y));
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    return d;
}

}  // namespace

// Claiming every feature lets QPainter hand over paths, brushes and transforms as drawn, so the
// engine sees the gradients itself.
class SvgEngine : public QPaintEngine {
public:
    SvgEngine() : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // State changes are not tracked here; emitPath reads the pen, brush and transform from
    // painter() at each draw call instead.
    void updateState(const QPaintEngineState&) override {}

    void drawPath(const QPainterPath& path) override { emitPath(path, true); }
    // Builds a path from the points; PolylineMode stays open and unfilled, and OddEvenMode carries
    // its fill rule through to the fill-rule attribute in emitPath.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPainterPath path;
        if (count == 0)
            return;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i) path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        if (mode == OddEvenMode)
            path.setFillRule(Qt::OddEvenFill);
        else
            path.setFillRule(Qt::WindingFill);
        emitPath(path, mode != PolylineMode);
    }
    // Pixmaps and text have no SVG form here, so drawing them only marks the document incomplete.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { m_complete = false; }
    void drawTextItem(const QPointF&, const QTextItem&) override { m_complete = false; }

    // Kept public so that SvgDevice::document can read the gradient definitions, the path elements
    // (one per line) and whether everything painted could be written.
    QString m_defs;
    QString m_body;
    bool m_complete = true;

private:
    // The paint of a brush: a colour, or a reference to a gradient written to the definitions.
    QString paint(const QBrush& brush, const QTransform& transform, const char* attribute) {
        // Only no brush, a solid colour or a gradient in logical coordinate mode produce paint;
        // any other style or gradient mode returns an empty attribute and marks the document
        // incomplete.
        switch (brush.style()) {
            case Qt::NoBrush:
                return QStringLiteral(" %1=\"none\"").arg(QLatin1String(attribute));
            case Qt::SolidPattern:
                return QStringLiteral(" %1=\"%2\"")
                           .arg(QLatin1String(attribute), colour(brush.color())) +
                       opacity(qstrcmp(attribute, "fill") == 0 ? "fill-opacity" : "stroke-opacity",
                               brush.color());
            case Qt::LinearGradientPattern:
            case Qt::RadialGradientPattern:
                if (brush.gradient()->coordinateMode() == QGradient::LogicalMode)
                    break;
                m_complete = false;
                return QString();
            default:
                m_complete = false;
                return QString();
        }
        // Each call makes a new id (g1, g2, ...), even for a repeated brush, so a path filled and
        // stroked with gradients writes two definitions.
        const QGradient* gradient = brush.gradient();
        const QString id = QStringLiteral("g%1").arg(++m_gradients);
        // The gradient's points are in the painter's user space, while the path is already mapped
        // to device space, so the painter's transform is attached instead; a scale of 2 gives
        // matrix(2 0 0 2 0 0).
        const QString matrix =
            transform.isIdentity()
                ? QString()
                : QStringLiteral(" gradientTransform=\"matrix(%1 %2 %3 %4 %5 %6)\"")
                      .arg(number(transform.m11()), number(transform.m12()),
                           number(transform.m21()), number(transform.m22()), number(transform.dx()),
                           number(transform.dy()));
        if (gradient->type() == QGradient::LinearGradient) {
            const auto* linear = static_cast<const QLinearGradient*>(gradient);
            m_defs +=
                QStringLiteral(
                    "<linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"%2\" "
                    "y1=\"%3\" "
                    "x2=\"%4\" y2=\"%5\"%6>")
                    .arg(id, number(linear->start().x()), number(linear->start().y()),
                         number(linear->finalStop().x()), number(linear->finalStop().y()), matrix);
        } else {
            // Only linear and radial patterns get here, so a gradient that is not linear is
            // radial.
            const auto* radial = static_cast<const QRadialGradient*>(gradient);
            m_defs += QStringLiteral(
                          "<radialGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" cx=\"%2\" "
                          "cy=\"%3\" "
                          "r=\"%4\" fx=\"%5\" fy=\"%6\"%7>")
                          .arg(id, number(radial->center().x()), number(radial->center().y()),
                               number(radial->radius()), number(radial->focalPoint().x()),
                               number(radial->focalPoint().y()), matrix);
        }
        // The stops keep their order, and each gets its own colour and opacity.
        for (const QGradientStop& stop : gradient->stops())
            m_defs += QStringLiteral("<stop offset=\"%1\" stop-color=\"%2\"%3/>")
                          .arg(number(stop.first), colour(stop.second),
                               opacity("stop-opacity", stop.second));
        m_defs += gradient->type() == QGradient::LinearGradient
                      ? QStringLiteral("</linearGradient>")
                      : QStringLiteral("</radialGradient>");
        return QStringLiteral(" %1=\"url(#%2)\"").arg(QLatin1String(attribute), id);
    }

    // The path is already transformed, so the element needs no transform. A pen's width scales by
    // the square root of the determinant: width 2 under a uniform scale of 3 has a determinant of
    // 9 and becomes 6.
    void emitPath(const QPainterPath& path, bool filled) {
        const QPainter* p = painter();
        const QTransform transform = p->transform();
        const QPen pen = p->pen();
        QString element = QStringLiteral("<path d=\"%1\"").arg(pathData(transform.map(path)));
        // An unfilled polyline gets fill none whatever the brush is.
        element += filled ? paint(p->brush(), transform, "fill") : QStringLiteral(" fill=\"none\"");
        if (path.fillRule() == Qt::OddEvenFill)
            element += QStringLiteral(" fill-rule=\"evenodd\"");
        if (pen.style() == Qt::NoPen) {
            element += QStringLiteral(" stroke=\"none\"");
        } else {
            // Dash patterns are not written, so any pen style other than a solid line leaves the
            // document incomplete.
            if (pen.style() != Qt::SolidLine)
                m_complete = false;
            // A cosmetic pen is one pixel wide whatever the scale.
            const qreal width = pen.isCosmetic()
                                    ? qMax<qreal>(1, pen.widthF())
                                    : pen.widthF() * std::sqrt(qAbs(transform.determinant()));
            element += paint(pen.brush(), transform, "stroke");
            element += QStringLiteral(" stroke-width=\"%1\"").arg(number(width));
            // Flat caps and miter joins add nothing, because butt caps and miter joins are what
            // SVG draws by default.
            element += pen.capStyle() == Qt::RoundCap ? QStringLiteral(" stroke-linecap=\"round\"")
                       : pen.capStyle() == Qt::SquareCap
                           ? QStringLiteral(" stroke-linecap=\"square\"")
                           : QString();
            element +=
                pen.joinStyle() == Qt::RoundJoin   ? QStringLiteral(" stroke-linejoin=\"round\"")
                : pen.joinStyle() == Qt::BevelJoin ? QStringLiteral(" stroke-linejoin=\"bevel\"")
                                                   : QString();
        }
        m_body += element + QStringLiteral("/>\n");
    }

    // Incremented before use, so the first id is g1.
    int m_gradients = 0;
};

// The device is a square of size by size pixels, and it owns its engine.
SvgDevice::SvgDevice(int size) : m_size(size), m_engine(std::make_unique<SvgEngine>()) {}

SvgDevice::~SvgDevice() = default;

// Every painter gets the same engine, so what successive painters draw collects in one document.
QPaintEngine* SvgDevice::paintEngine() const {
    return m_engine.get();
}

// The size serves as width, height and viewBox, so one user unit is one pixel.
QString SvgDevice::document() const {
    if (!m_engine->m_complete)
        return QString();
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 "
               "%1 %1\">\n"
               "<defs>%2</defs>\n%3</svg>\n")
        .arg(m_size)
        .arg(m_engine->m_defs, m_engine->m_body);
}

// Reports a square 96 dpi device: 256 pixels give 256 * 25.4 / 96 = 67.7, which rounds to 68 mm.
int SvgDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return m_size;
        case PdmWidthMM:
        case PdmHeightMM:
            return qRound(m_size * 25.4 / 96);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
    }
}

}  // namespace icons

/*
 * Checks the SVG painting device against plain raster painting. The app icon is painted once into
 * the device and once into an image. The device's document is then parsed by a small reader that
 * understands only gradients, stops and absolute M/L/C paths, and the two images must differ on
 * under a thousandth of their pixels. The reader keeps gradients by id in the order it meets them,
 * so a path can only use a gradient defined earlier in the document. A second case paints a pixmap
 * and expects the device to give an empty document.
 */
#include "app/artwork/artwork.h"
#include "svgdevice.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Reads back the part of SVG the device writes and paints it with QPainter, so that the document
// can be compared with the same picture painted directly.
class SvgReader {
public:
    explicit SvgReader(const QString& document) : m_xml(document) {}

    // Walks the document in a single pass and paints each path as it is read. The reader is
    // consumed, so a second call paints nothing and returns a transparent image.
    QImage render(int size) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing);
        // Points at the last gradient read, so each stop element goes into the gradient just
        // before it. Stops that come before any gradient are ignored.
        QGradient* gradient = nullptr;
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = m_xml.attributes();
            const auto n = [&](const char* name) {
                return a.value(QLatin1String(name)).toDouble();
            };
            const QString id = a.value(QLatin1String("id")).toString();
            if (m_xml.name() == QLatin1String("linearGradient")) {
                // The gradient is stored first and the pointer is taken to the stored copy, so
                // later stops change the value that a url() brush will look up.
                gradient = &(m_gradients[id] = QLinearGradient(n("x1"), n("y1"), n("x2"), n("y2")));
            } else if (m_xml.name() == QLatin1String("radialGradient")) {
                gradient = &(m_gradients[id] = QRadialGradient(QPointF(n("cx"), n("cy")), n("r"),
                                                               QPointF(n("fx"), n("fy"))));
            } else if (m_xml.name() == QLatin1String("stop") && gradient) {
                // When stop-opacity is present it replaces the alpha of the stop-color.
                QColor c(a.value(QLatin1String("stop-color")).toString());
                if (a.hasAttribute(QLatin1String("stop-opacity")))
                    c.setAlphaF(n("stop-opacity"));
                gradient->setColorAt(n("offset"), c);
            } else if (m_xml.name() == QLatin1String("path")) {
                QPainterPath path = parsePath(a.value(QLatin1String("d")).toString());
                if (a.value(QLatin1String("fill-rule")) == QLatin1String("evenodd"))
                    path.setFillRule(Qt::OddEvenFill);
                // A path without a stroke, or with stroke none, gets no pen, so only its fill
                // shows.
                QPen pen(Qt::NoPen);
                const QBrush stroke = brush(a, "stroke", "stroke-opacity");
                if (stroke.style() != Qt::NoBrush) {
                    pen = QPen(stroke, n("stroke-width"));
                    const auto cap = a.value(QLatin1String("stroke-linecap"));
                    // Any other cap, a missing attribute included, becomes a flat cap.
                    pen.setCapStyle(cap == QLatin1String("round")    ? Qt::RoundCap
                                    : cap == QLatin1String("square") ? Qt::SquareCap
                                                                     : Qt::FlatCap);
                    const auto join = a.value(QLatin1String("stroke-linejoin"));
                    // In the same way, a missing or unknown join becomes a miter join.
                    pen.setJoinStyle(join == QLatin1String("round")   ? Qt::RoundJoin
                                     : join == QLatin1String("bevel") ? Qt::BevelJoin
                                                                      : Qt::MiterJoin);
                }
                p.setPen(pen);
                p.setBrush(brush(a, "fill", "fill-opacity"));
                p.drawPath(path);
            }
        }
        // A malformed document gives a null image, which the test checks before comparing.
        return m_xml.hasError() ? QImage() : image;
    }

private:
    // Empty or none gives no brush. url(#id) looks up a gradient read earlier. Any other value is
    // parsed as a colour, with the named opacity attribute as its alpha.
    QBrush brush(const QXmlStreamAttributes& a, const char* name, const char* opacityName) {
        const QString value = a.value(QLatin1String(name)).toString();
        if (value.isEmpty() || value == QLatin1String("none"))
            return Qt::NoBrush;
        if (value.startsWith(QLatin1String("url(#")))
            return QBrush(m_gradients.value(value.mid(5).chopped(1)));
        QColor c(value);
        if (a.hasAttribute(QLatin1String(opacityName)))
            c.setAlphaF(a.value(QLatin1String(opacityName)).toDouble());
        return c;
    }

    // Each match is a command letter and everything up to the next letter, split on spaces. For
    // example, M 1 2 L 3 4 gives moveTo(1,2) then lineTo(3,4). A number missing from a command
    // reads as 0 through QList::value.
    static QPainterPath parsePath(const QString& d) {
        QPainterPath path;
        static const QRegularExpression command(QStringLiteral("([MLC])([^MLC]*)"));
        for (const QRegularExpressionMatch& m : command.globalMatch(d)) {
            QList<qreal> v;
            for (const QString& token : m.captured(2).split(u' ', Qt::SkipEmptyParts))
                v << token.toDouble();
            const QChar c = m.captured(1).at(0);
            if (c == u'M')
                path.moveTo(v.value(0), v.value(1));
            else if (c == u'L')
                path.lineTo(v.value(0), v.value(1));
            else
                path.cubicTo(v.value(0), v.value(1), v.value(2), v.value(3), v.value(4),
                             v.value(5));
        }
        return path;
    }

    QXmlStreamReader m_xml;
    QHash<QString, QGradient> m_gradients;
};

// The share of pixels where any channel differs by more than a trace of antialiasing.
double differingShare(const QImage& a, const QImage& b) {
    // Both images are taken to be the same size. A pixel counts when any channel differs by more
    // than 24 of 255, so slightly different edge antialiasing does not count.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int diff =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (diff > 24)
                ++differing;
        }
    // For example, 60 differing pixels in a 256 by 256 image give about 0.00092.
    return double(differing) / (a.width() * a.height());
}

}  // namespace

class TestSvgDevice : public QObject {
    Q_OBJECT

private slots:
    // The scalable icon is the icon: read back and painted, it matches the one painted directly.
    void iconReadsBackAsPainted() {
        // The device, the direct image and the rendered read-back are all 256 pixels square, so
        // their pixels line up one to one.
        icons::SvgDevice device(256);
        QPainter painter(&device);
        artwork::paintAppIcon(painter, 256);
        // Painting must end before the document is read.
        painter.end();
        const QString document = device.document();
        QVERIFY(document.startsWith(QLatin1String("<?xml")));

        QImage direct(256, 256, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        QPainter p(&direct);
        artwork::paintAppIcon(p, 256);
        p.end();

        const QImage readBack = SvgReader(document).render(256);
        QVERIFY(!readBack.isNull());
        const double share = differingShare(direct, readBack);
        // Below 0.001 allows at most 65 of the 65536 pixels to differ. The share is printed when
        // the check fails.
        QVERIFY2(share < 0.001, qPrintable(QString::number(share)));
    }

    // What an SVG of paths cannot hold gives no document rather than a wrong one.
    void refusesWhatItCannotHold() {
        // The red rectangle alone could be written as a path, but the pixmap drawn after it
        // cannot. The whole document must then come out empty, not just lacking the pixmap.
        icons::SvgDevice device(16);
        QPainter painter(&device);
        painter.fillRect(QRectF(0, 0, 8, 8), Qt::red);
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::blue);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        QCOMPARE(device.document(), QString());
    }
};

QTEST_MAIN(TestSvgDevice)
#include "tst_svgdevice.moc"

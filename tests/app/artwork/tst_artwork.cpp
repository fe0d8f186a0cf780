#include "app/artwork/artwork.h"

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

using artwork::NavigatorButton;

Q_DECLARE_METATYPE(std::function<QPixmap()>)

namespace {

QImage argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

double luminance(QRgb c) {
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// How much the tile changes across the boundary before line `at` (a column for Vertical, a row
// for Horizontal), the tile repeating on both sides. Pairs of lines are averaged so that the
// weave, which alternates from line to line, does not hide a change of shade.
double stepBefore(const QImage& image, int at, Qt::Orientation along) {
    const int lines = along == Qt::Vertical ? image.width() : image.height();
    const int length = along == Qt::Vertical ? image.height() : image.width();
    auto shade = [&](int line, int i) {
        line = (line + lines) % lines;
        return luminance(along == Qt::Vertical ? image.pixel(line, i) : image.pixel(i, line));
    };
    double sum = 0;
    for (int i = 0; i < length; ++i)
        sum += std::abs(shade(at - 2, i) + shade(at - 1, i) - shade(at, i) - shade(at + 1, i)) / 2;
    return sum / length;
}

// Ink: how opaque the glyph is, summed over one half of it.
double ink(const QImage& image, bool rightHalf) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            sum += qAlpha(image.pixel(rightHalf ? image.width() - 1 - x : x, y));
    return sum;
}

// The share of pixels whose opacity differs by more than a rounding step.
double mismatch(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 8;
    return double(differing) / (a.width() * a.height());
}

QImage glyph(NavigatorButton which, int size = 16) {
    return argb(artwork::navigatorGlyph(which).pixmap(size, size));
}

}  // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void picturesHaveTheirSizeAndContent_data() {
        QTest::addColumn<std::function<QPixmap()>>("draw");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("colours");  // at least
        QTest::newRow("splash") << std::function(artwork::splashPicture) << QSize(600, 394) << 1000;
        QTest::newRow("banner") << std::function(artwork::bannerPicture) << QSize(471, 65) << 200;
        QTest::newRow("tile") << std::function(artwork::backgroundTile) << QSize(64, 64) << 16;
    }

    void picturesHaveTheirSizeAndContent() {
        QFETCH(std::function<QPixmap()>, draw);
        QFETCH(QSize, size);
        QFETCH(int, colours);
        const QImage image = argb(draw());
        QCOMPARE(image.size(), size);
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
        QVERIFY2(seen.size() >= colours, qPrintable(QString::number(seen.size())));
        // The centre is painted, and the picture is the same every time.
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
        QCOMPARE(argb(draw()), image);
    }

    void bannerLetsTheBackgroundShowAtItsCorners() {
        const QImage banner = argb(artwork::bannerPicture());
        for (const QPoint corner : {QPoint(0, 0), QPoint(470, 0), QPoint(0, 64), QPoint(470, 64)})
            QCOMPARE(qAlpha(banner.pixel(corner)), 0);
    }

    // Dark text must read well everywhere on the tile, and the tile must show no edge where
    // one copy meets the next: the change of shade from the last columns to the first is no
    // larger than anywhere inside the tile, and likewise for rows.
    void tileIsLightAndSeamless() {
        const QImage tile = argb(artwork::backgroundTile());
        double darkest = 255;
        double lightest = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x) {
                darkest = std::min(darkest, luminance(tile.pixel(x, y)));
                lightest = std::max(lightest, luminance(tile.pixel(x, y)));
            }
        QVERIFY2(darkest >= 200, qPrintable(QString::number(darkest)));
        QVERIFY2(lightest - darkest <= 40, qPrintable(QString::number(lightest - darkest)));

        for (const Qt::Orientation along : {Qt::Vertical, Qt::Horizontal}) {
            const int lines = along == Qt::Vertical ? tile.width() : tile.height();
            double inside = 0;
            for (int at = 2; at < lines - 1; ++at)
                inside = std::max(inside, stepBefore(tile, at, along));
            const double seam = std::max(stepBefore(tile, 0, along), stepBefore(tile, 1, along));
            QVERIFY2(
                seam <= inside,
                qPrintable(QStringLiteral("seam %1, inside at most %2").arg(seam).arg(inside)));
        }
    }

    void navigatorGlyphsPointTheirWay() {
        const NavigatorButton all[] = {NavigatorButton::First, NavigatorButton::Prior,
                                       NavigatorButton::Next, NavigatorButton::Last,
                                       NavigatorButton::Locate};
        for (const NavigatorButton which : all) {
            const QList<QSize> sizes = artwork::navigatorGlyph(which).availableSizes();
            QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));
            for (const NavigatorButton other : all)
                if (other != which)
                    QVERIFY2(
                        mismatch(glyph(which), glyph(other)) > 0.05,
                        qPrintable(
                            QStringLiteral("%1 looks like %2").arg(int(which)).arg(int(other))));
        }
        // Prior points left: its broad base is on the right. Next and Last are mirror images
        // of Prior and First.
        QVERIFY(ink(glyph(NavigatorButton::Prior), true) >
                ink(glyph(NavigatorButton::Prior), false));
        QVERIFY(mismatch(glyph(NavigatorButton::Next),
                         glyph(NavigatorButton::Prior).mirrored(true, false)) < 0.02);
        QVERIFY(mismatch(glyph(NavigatorButton::Last),
                         glyph(NavigatorButton::First).mirrored(true, false)) < 0.02);
    }

    void appIconCoversTheUsualSizes() {
        const QIcon icon = artwork::appIcon();
        for (const int size : {16, 32, 48, 256}) {
            QVERIFY(icon.availableSizes().contains(QSize(size, size)));
            const QImage image = argb(icon.pixmap(size, size));
            QCOMPARE(image.size(), QSize(size, size));
            QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        }
    }
};

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"

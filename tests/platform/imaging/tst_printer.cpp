#include "platform/imaging/printer.h"

#include <QtTest>

using imaging::PrintArea;
using imaging::PrintSize;

// The printed rectangle of each size mode, on a printable area of 8 × 10 inches at 600 dots per
// inch, all in device pixels from the area's top-left corner.
class TestPrinter : public QObject {
    Q_OBJECT

private slots:
    void printRect_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("pictureDpi");
        QTest::addColumn<double>("widthInches");
        QTest::addColumn<double>("heightInches");
        QTest::addColumn<QSizeF>("expected");

        // Original size: 300 pixels at 100 dpi are 3 inches.
        QTest::newRow("original") << 0 << QSize(300, 200) << 100 << 5.0 << 3.0
                                  << QSizeF(1800, 1200);
        // 2000 × 500 at 100 dpi would be 20 × 5 inches: scaled evenly to the 8-inch width.
        QTest::newRow("original too wide")
            << 0 << QSize(2000, 500) << 100 << 5.0 << 3.0 << QSizeF(4800, 1200);
        QTest::newRow("original too high")
            << 0 << QSize(100, 3000) << 100 << 5.0 << 3.0 << QSizeF(200, 6000);
        // No resolution: counted at 96 dpi.
        QTest::newRow("original without resolution")
            << 0 << QSize(96, 192) << 0 << 5.0 << 3.0 << QSizeF(600, 1200);
        // Full page: the width fills; a tall picture fills the height instead.
        QTest::newRow("full page wide")
            << 1 << QSize(400, 200) << 0 << 5.0 << 3.0 << QSizeF(4800, 2400);
        QTest::newRow("full page tall")
            << 1 << QSize(100, 400) << 0 << 5.0 << 3.0 << QSizeF(1500, 6000);
        // Exactly the page's proportions: the height is not less than the page's, so it rules.
        QTest::newRow("full page same proportions")
            << 1 << QSize(800, 1000) << 0 << 5.0 << 3.0 << QSizeF(4800, 6000);
        QTest::newRow("width") << 2 << QSize(300, 200) << 0 << 5.0 << 3.0 << QSizeF(3000, 2000);
        // Width and height beyond the page are printed as asked.
        QTest::newRow("width beyond page")
            << 2 << QSize(100, 100) << 0 << 30.0 << 3.0 << QSizeF(18000, 18000);
        QTest::newRow("height") << 3 << QSize(300, 200) << 0 << 5.0 << 3.0 << QSizeF(2700, 1800);
        QTest::newRow("width and height")
            << 4 << QSize(300, 200) << 0 << 5.0 << 3.0 << QSizeF(3000, 1800);
        QTest::newRow("fractional inches")
            << 4 << QSize(10, 10) << 0 << 2.5 << 0.5 << QSizeF(1500, 300);
        QTest::newRow("stretch") << 5 << QSize(30, 700) << 0 << 5.0 << 3.0 << QSizeF(4800, 6000);
        QTest::newRow("zero width prints nothing")
            << 2 << QSize(300, 200) << 0 << 0.0 << 3.0 << QSizeF(0, 0);
        QTest::newRow("negative height prints nothing")
            << 4 << QSize(300, 200) << 0 << 5.0 << -2.0 << QSizeF(3000, 0);
    }
    void printRect() {
        QFETCH(int, mode);
        QFETCH(QSize, picture);
        QFETCH(int, pictureDpi);
        QFETCH(double, widthInches);
        QFETCH(double, heightInches);
        QFETCH(QSizeF, expected);
        const PrintArea area{4800, 6000, 600, 600};
        const QRectF r =
            imaging::printRect(PrintSize(mode), picture.width(), picture.height(), pictureDpi,
                               pictureDpi, widthInches, heightInches, area);
        QCOMPARE(r.topLeft(), QPointF(0, 0));
        QVERIFY2(
            qAbs(r.width() - expected.width()) < 0.5 && qAbs(r.height() - expected.height()) < 0.5,
            qPrintable(QStringLiteral("%1 × %2").arg(r.width()).arg(r.height())));
    }

    // Proportions are kept on paper when the printer's resolutions differ across and down.
    void proportionsOnPaperWithUnequalResolutions() {
        const PrintArea area{4800, 3000, 600, 300};  // 8 × 10 inches
        const QRectF r = imaging::printRect(PrintSize::Width, 200, 100, 0, 0, 4.0, 0.0, area);
        QCOMPARE(r.size(), QSizeF(2400, 600));  // 4 × 2 inches
    }
};

QTEST_GUILESS_MAIN(TestPrinter)
#include "tst_printer.moc"

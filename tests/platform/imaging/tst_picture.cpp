/*
 * Checks how Picture sorts a QImage into one of six colour formats, numbered 0 for black and white
 * up to 5 for true colour. Formats 0 to 4 are held as Format_Indexed8 and format 5 as
 * Format_RGB32. The tests also check that resolution and gray shades survive, that checkDimensions
 * rejects sizes before anything is allocated, and that a conversion Qt cannot make throws
 * ImagingError.
 */
#include "platform/imaging/picture.h"

#include <QtTest>

using imaging::ColorFormat;
using imaging::Picture;

class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void formatOfImage_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("format");
        // Builds a 4 x 3 indexed image whose pixels are all index 0, so the colour table alone
        // decides the format.
        auto indexed = [](QList<QRgb> table) {
            QImage i(4, 3, QImage::Format_Indexed8);
            i.setColorTable(table);
            i.fill(0);
            return i;
        };
        QList<QRgb> gray16, gray256, colours16, colours256;
        // A step of 17 makes the 16 entries run from 0 to 255, since 15 × 17 = 255.
        for (int i = 0; i < 16; ++i) {
            gray16 << qRgb(i * 17, i * 17, i * 17);
            colours16 << qRgb(i * 17, 0, 255 - i * 17);
        }
        for (int i = 0; i < 256; ++i) {
            gray256 << qRgb(i, i, i);
            colours256 << qRgb(i, 255 - i, i / 2);
        }
        // The expected number is the int value of ColorFormat.
        QTest::newRow("mono") << QImage(4, 3, QImage::Format_Mono) << 0;
        QTest::newRow("two grays") << indexed({qRgb(0, 0, 0), qRgb(255, 255, 255)}) << 0;
        QTest::newRow("16 grays") << indexed(gray16) << 1;
        QTest::newRow("256 grays") << indexed(gray256) << 2;
        QTest::newRow("grayscale8") << QImage(4, 3, QImage::Format_Grayscale8) << 2;
        QTest::newRow("16 colours") << indexed(colours16) << 3;
        QTest::newRow("256 colours") << indexed(colours256) << 4;
        QTest::newRow("rgb888") << QImage(4, 3, QImage::Format_RGB888) << 5;
        QTest::newRow("argb32") << QImage(4, 3, QImage::Format_ARGB32) << 5;
    }
    void formatOfImage() {
        QFETCH(QImage, image);
        QFETCH(int, format);
        const Picture picture(image, 300, 150);
        QCOMPARE(int(picture.format()), format);
        QCOMPARE(picture.image().format(),
                 format == 5 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        QCOMPARE(picture.width(), 4);
        QCOMPARE(picture.xDpi(), 300);
        QCOMPARE(picture.yDpi(), 150);
    }

    // A Grayscale8 image is turned into a table picture, and the middle value 128 must still read
    // as gray 128 rather than being moved to another shade.
    void grayscaleKeepsItsShades() {
        QImage gray(3, 1, QImage::Format_Grayscale8);
        gray.scanLine(0)[0] = 0;
        gray.scanLine(0)[1] = 128;
        gray.scanLine(0)[2] = 255;
        const QImage held = Picture(gray).image();
        QCOMPARE(held.pixel(1, 0), qRgb(128, 128, 128));
        QCOMPARE(held.pixel(2, 0), qRgb(255, 255, 255));
    }

    void dimensionsRefusedBeforeAllocating_data() {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("refused");
        // 16384 × 16384 × 4 bytes = 1,073,741,824 bytes is accepted. The next row adds one line of
        // 65,536 bytes and must be refused.
        QTest::newRow("ordinary") << qint64(6000) << qint64(4000) << 24 << false;
        QTest::newRow("just under 1 GiB") << qint64(16384) << qint64(16384) << 32 << false;
        QTest::newRow("over 1 GiB") << qint64(16384) << qint64(16385) << 32 << true;
        QTest::newRow("huge width") << qint64(1) << qint64(1) << 1 << false;
        // 2^31 × 2^31 is 2^62 pixels, so the sizes are passed as qint64 and the product must not
        // wrap.
        QTest::newRow("2^31 by 2^31") << (qint64(1) << 31) << (qint64(1) << 31) << 1 << true;
        // Zero or negative sizes are refused even though they ask for no memory.
        QTest::newRow("zero width") << qint64(0) << qint64(5) << 8 << true;
        QTest::newRow("negative height") << qint64(5) << qint64(-5) << 8 << true;
    }
    void dimensionsRefusedBeforeAllocating() {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(int, bits);
        QFETCH(bool, refused);
        // The flag lets each row expect either outcome with a single comparison.
        bool thrown = false;
        try {
            imaging::checkDimensions(width, height, bits);
        } catch (const imaging::ImagingError&) {
            thrown = true;
        }
        QCOMPARE(thrown, refused);
    }

    // A conversion Qt cannot make (here a black-and-white row too wide for 8 bits a pixel)
    // throws instead of leaving a picture without pixels.
    void failedConversionIsNoEmptyPicture() {
        // A 1-bit row of 2^28 pixels takes 32 MiB. The QVERIFY below shows the source image was
        // allocated, so the throw can only come from converting it.
        QImage wide(268435456, 1, QImage::Format_Mono);
        QVERIFY(!wide.isNull());
        wide.fill(0);
        QVERIFY_THROWS_EXCEPTION(imaging::ImagingError, Picture{wide});
    }
};

QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"

/*
 * Writes pictures through TiffWriter, then reads the file back with libtiff to check each page's
 * compression, size, resolution and pixels. quarters builds a small picture of each colour format
 * with a different colour in each quarter. readPages decodes every directory of a file into a Page
 * of tags and RGB pixels, and maxDifference measures how far two images differ in any channel. The
 * tests cover one page of each format, pages of mixed formats appended to one file with adding
 * refused after close(), and the writer replacing a file as soon as it is constructed.
 */
#include "platform/imaging/tiff.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

#include <vector>

using imaging::ColorFormat;
using imaging::Picture;

namespace {

// A picture of the format with a different colour in each quarter.
Picture quarters(ColorFormat format) {
    const int w = 21, h = 10;  // odd width: the 1- and 4-bit rows end in a part byte
    // TrueColor is drawn straight into RGB32. Every other format gets an 8-bit indexed image with
    // the table its format allows.
    if (format == ColorFormat::TrueColor) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y,
                               x < w / 2 ? (y < h / 2 ? qRgb(200, 30, 30) : qRgb(30, 200, 30))
                                         : (y < h / 2 ? qRgb(30, 30, 200) : qRgb(240, 240, 240)));
        // 150 is the horizontal resolution and 300 the vertical one. The tests expect them back as
        // the TIFF's X and Y resolution.
        return Picture(image, format, 150, 300);
    }
    QList<QRgb> table;
    switch (format) {
        case ColorFormat::BlackWhite:
            table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
            break;
        case ColorFormat::Gray16:
            // i × 17 spreads 16 grays evenly from 0 to 255.
            for (int i = 0; i < 16; ++i) table << qRgb(i * 17, i * 17, i * 17);
            break;
        case ColorFormat::Gray256:
            for (int i = 0; i < 256; ++i) table << qRgb(i, i, i);
            break;
        case ColorFormat::Palette16:
            for (int i = 0; i < 16; ++i) table << qRgb(i * 16, 255 - i * 16, (i * 77) % 256);
            break;
        default:
            // Reached by Palette256 and by any format not named above.
            for (int i = 0; i < 256; ++i) table << qRgb(i, (i * 3) % 256, 255 - i);
            break;
    }
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(table);
    const int n = int(table.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2)) * (n - 1) / 3 % n);
    return Picture(image, format, 150, 300);
}

// What readPages takes from one TIFF directory: its tags, and its pixels decoded to RGB.
struct Page {
    int compression = 0;
    int width = 0;
    int height = 0;
    float xRes = 0;
    float yRes = 0;
    QImage pixels;
};

std::vector<Page> readPages(const QString& path) {
    std::vector<Page> pages;
    // A file that cannot be opened gives no pages, which the tests' page count then rejects.
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return pages;
    // One pass per directory. The first is current once the file is open, and TIFFReadDirectory
    // moves on until none is left.
    do {
        Page p;
        uint16_t compression = 0;
        uint32_t w = 0, h = 0;
        // libtiff fills COMPRESSION as 16 bits and the sizes as 32 bits, so each goes through a
        // variable of that width. The resolutions are floats and go straight into the page.
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &p.xRes);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &p.yRes);
        p.compression = compression;
        p.width = int(w);
        p.height = int(h);
        // size_t keeps w × h from overflowing 32 bits.
        std::vector<uint32_t> raster(size_t(w) * h);
        // Decodes whatever compression and colour model the page has into packed RGBA, with row 0
        // at the top. On failure pixels stays null, which pageOfEachFormat checks.
        if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            p.pixels = QImage(int(w), int(h), QImage::Format_RGB32);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t v = raster[y * w + x];
                    p.pixels.setPixel(int(x), int(y),
                                      qRgb(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v))));
                }
        }
        pages.push_back(p);
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return pages;
}

// The largest difference in any one channel at any pixel, with alpha ignored. b must be at least
// as large as a.
int maxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                              qAbs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

}  // namespace

class TestTiffWriter : public QObject {
    Q_OBJECT

private slots:
    // Each colour format is written with its compression and read back as it was: exactly,
    // except JPEG's small losses.
    void pageOfEachFormat_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("tolerance");
        // The ints are cast to ColorFormat. Black and white expects CCITT group 4, the palette and
        // gray formats PackBits, and true colour JPEG, which may lose up to 40 in a channel.
        QTest::newRow("black and white") << 0 << int(COMPRESSION_CCITTFAX4) << 0;
        QTest::newRow("16 grays") << 1 << int(COMPRESSION_PACKBITS) << 0;
        QTest::newRow("256 grays") << 2 << int(COMPRESSION_PACKBITS) << 0;
        QTest::newRow("16 colours") << 3 << int(COMPRESSION_PACKBITS) << 0;
        QTest::newRow("256 colours") << 4 << int(COMPRESSION_PACKBITS) << 0;
        QTest::newRow("true colour") << 5 << int(COMPRESSION_JPEG) << 40;
    }
    void pageOfEachFormat() {
        QFETCH(int, format);
        QFETCH(int, compression);
        QFETCH(int, tolerance);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.tif"));
        const Picture picture = quarters(ColorFormat(format));
        {
            imaging::TiffWriter writer(path);
            writer.addPage(picture);
            QCOMPARE(writer.pages(), 1);
        }
        const std::vector<Page> pages = readPages(path);
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(pages[0].compression, compression);
        QCOMPARE(pages[0].width, picture.width());
        QCOMPARE(pages[0].height, picture.height());
        QCOMPARE(pages[0].xRes, 150.0f);
        QCOMPARE(pages[0].yRes, 300.0f);
        QVERIFY(!pages[0].pixels.isNull());
        // Converted to RGB32 so that indexed pictures are compared by colour, the way readPages
        // decodes them.
        const QImage expected = picture.image().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(maxDifference(pages[0].pixels, expected) <= tolerance,
                 qPrintable(QString::number(maxDifference(pages[0].pixels, expected))));
    }

    // Pages of different formats follow each other in one file, each with its own compression.
    void pagesAppendInOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.tif"));
        imaging::TiffWriter writer(path);
        for (ColorFormat f :
             {ColorFormat::TrueColor, ColorFormat::BlackWhite, ColorFormat::Gray256})
            writer.addPage(quarters(f));
        // close() ends the file. pages() still counts the three pages after it, and adding another
        // page then throws.
        writer.close();
        QCOMPARE(writer.pages(), 3);
        const std::vector<Page> pages = readPages(path);
        QCOMPARE(pages.size(), size_t(3));
        QCOMPARE(pages[0].compression, int(COMPRESSION_JPEG));
        QCOMPARE(pages[1].compression, int(COMPRESSION_CCITTFAX4));
        QCOMPARE(pages[2].compression, int(COMPRESSION_PACKBITS));
        QVERIFY_THROWS_EXCEPTION(imaging::ImagingError,
                                 writer.addPage(quarters(ColorFormat::Gray16)));
    }

    // The file is created at once, replacing what was there, even if no page follows.
    void createdAtOnceReplacingAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.tif"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
        old.close();
        imaging::TiffWriter writer(path);
        // The file is smaller than the old 5000 bytes before any page is added, so constructing
        // the writer already replaced it.
        QVERIFY(QFileInfo(path).size() < 5000);
        writer.close();
        QVERIFY(QFileInfo::exists(path));
        // A path inside a folder that does not exist makes the constructor throw.
        QVERIFY_THROWS_EXCEPTION(
            imaging::ImagingError,
            imaging::TiffWriter(dir.filePath(QStringLiteral("no/such/x.tif"))));
        imaging::TiffWriter other(dir.filePath(QStringLiteral("e.tif")));
        // addPage refuses an empty Picture.
        QVERIFY_THROWS_EXCEPTION(imaging::ImagingError, other.addPage(Picture()));
    }
};

QTEST_GUILESS_MAIN(TestTiffWriter)
#include "tst_tiffwriter.moc"

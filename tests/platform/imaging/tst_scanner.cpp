// The picture made of what a scanner sent, with the line layout it announced: honest layouts
// (padded lines, every depth and frame form) and layouts whose lines cannot hold their pixels,
// which must be refused before a byte past the frames is read; then the same through SANE, from
// a backend that lies about its scans.

#include "platform/imaging/scanner.h"

#include <QTemporaryDir>
#include <QtTest>

using imaging::ScanFrames;
using Format = ScanFrames::Format;

// Registers ScanFrames with Qt's meta-type system, so it can be a column of picture_data and be
// read back by QFETCH.
Q_DECLARE_METATYPE(ScanFrames)

namespace {

// The exact text picture() expects for a layout whose lines cannot hold their pixels. device()
// only needs an error's text to start with it.
const QString kUnreadable =
    QStringLiteral("The scanner delivers a picture this program cannot read.");
// Expected instead of kUnreadable when the layout is sound but the frames hold less than one whole
// line, or when a colour frame sent apart is empty.
const QString kEmpty = QStringLiteral("The scanner delivered an empty picture.");

// Builds one frame whose bytes all go in gray. Interleaved Rgb rows use it too, so gray carries
// whatever single frame was sent.
ScanFrames frames(Format format, int pixelsPerLine, int bytesPerLine, int depth,
                  const QByteArray& bytes) {
    ScanFrames f;
    f.format = format;
    f.pixelsPerLine = pixelsPerLine;
    f.bytesPerLine = bytesPerLine;
    f.depth = depth;
    f.gray = bytes;
    return f;
}

// Three colour frames sent apart; the layout is the blue frame's, the last.
ScanFrames apart(int pixelsPerLine, int bytesPerLine, int depth, const QByteArray& red,
                 const QByteArray& green, const QByteArray& blue) {
    // Format::Blue marks the layout as the last frame's, and gray stays empty. Channels 0, 1 and 2
    // hold red, green and blue, and separate tells scannedPicture to read them.
    ScanFrames f = frames(Format::Blue, pixelsPerLine, bytesPerLine, depth, {});
    f.channel[0] = red;
    f.channel[1] = green;
    f.channel[2] = blue;
    f.separate = true;
    return f;
}

QRgb grey(int v) {
    return qRgb(v, v, v);
}

}  // namespace

// m_dir lives as long as the test object, so the SANE configuration written into it stays in place
// for every device row.
class TestScanner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs once before any test, so the environment is set before device() opens its first
    // SaneSession. dll.conf names the backends SANE loads, here only the liar.
    void initTestCase() {
        // SANE with the liar as its only backend: no trailing separator keeps the system's
        // configuration out.
        const QString config = m_dir.filePath(QStringLiteral("sane"));
        QVERIFY(QDir().mkpath(config));
        QFile dll(config + QStringLiteral("/dll.conf"));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        dll.write("liar\n");
        dll.close();
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config));
        qputenv("LD_LIBRARY_PATH", LIAR_FOLDER);
    }

    // width is the picture's width in pixels, and the height follows as the number of pixels
    // divided by it. Refused rows give 0 and an empty list.
    void picture_data() {
        QTest::addColumn<ScanFrames>("sent");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRgb>>("pixels");  // row by row; empty when refused
        QTest::addColumn<QString>("error");

        const QRgb black = qRgb(0, 0, 0);
        const QRgb white = qRgb(255, 255, 255);
        // 3 pixels of 8 bits need 3 bytes, so each 4-byte line carries one pad byte that must be
        // skipped. The 8 bytes make 2 lines, hence 3 × 2 greys.
        QTest::newRow("gray, padded lines")
            << frames(Format::Gray, 3, 4, 8, QByteArray("\x0a\x14\x1e\x63\x28\x32\x3c\x63", 8)) << 3
            << QList<QRgb>{grey(10), grey(20), grey(30), grey(40), grey(50), grey(60)} << QString();
        // A line needs 2 × 3 = 6 of its 7 bytes. The 10 bytes hold one whole line plus 3 bytes of
        // a second, which is dropped, so the picture has one row.
        QTest::newRow("colour, a part line at the end")
            << frames(Format::Rgb, 2, 7, 8, QByteArray("\xff\0\0\0\xff\0\x09\1\2\3", 10)) << 2
            << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0)} << QString();
        // At 1 bit a pixel, 10 pixels need (10 + 7) / 8 = 2 bytes, exactly the announced line, and
        // the 2 bytes sent make one line.
        QTest::newRow("line art") << frames(Format::Gray, 10, 2, 1, QByteArray("\xa0\x40", 2)) << 10
                                  << QList<QRgb>{black, white, black, white, white,
                                                 white, white, white, white, black}
                                  << QString();
        // Each line needs 2 pixels × 2 bytes = 4 bytes. Red and green hold one line and blue holds
        // two, so the picture has the one row that all frames share.
        QTest::newRow("16-bit colour frames apart, one frame a line longer")
            << apart(2, 4, 16, QByteArray("\0\xff\0\x10", 4), QByteArray("\0\x20\0\0", 4),
                     QByteArray("\0\0\0\x30\0\0\0\0", 8))
            << 2 << QList<QRgb>{qRgb(255, 32, 0), qRgb(16, 0, 48)} << QString();

        // Each announces lines shorter than its pixels need; the bytes sent match the lie.
        QTest::newRow("gray, 100 pixels in 10 bytes")
            << frames(Format::Gray, 100, 10, 8, QByteArray(20, '\1')) << 0 << QList<QRgb>{}
            << kUnreadable;
        // 4 pixels × 3 samples need 12 bytes, three times the 4 announced.
        QTest::newRow("colour, one byte a pixel")
            << frames(Format::Rgb, 4, 4, 8, QByteArray(8, '\1')) << 0 << QList<QRgb>{}
            << kUnreadable;
        // 4 pixels × 3 samples × 2 bytes need 24 bytes, twice the 12 announced.
        QTest::newRow("16-bit colour, 8 bits a sample")
            << frames(Format::Rgb, 4, 12, 16, QByteArray(24, '\1')) << 0 << QList<QRgb>{}
            << kUnreadable;
        // 17 pixels at 1 bit need 3 bytes, one more than announced.
        QTest::newRow("line art, 17 pixels in 2 bytes")
            << frames(Format::Gray, 17, 2, 1, QByteArray(4, '\1')) << 0 << QList<QRgb>{}
            << kUnreadable;
        // 5 pixels at 2 bytes each need 10 bytes a line, not 5.
        QTest::newRow("16-bit frames apart, one byte a pixel")
            << apart(5, 5, 16, QByteArray(10, '\1'), QByteArray(10, '\1'), QByteArray(10, '\1'))
            << 0 << QList<QRgb>{} << kUnreadable;
        QTest::newRow("no bytes per line") << frames(Format::Gray, 4, 0, 8, QByteArray(8, '\1'))
                                           << 0 << QList<QRgb>{} << kUnreadable;
        QTest::newRow("negative width") << frames(Format::Gray, -4, 4, 8, QByteArray(8, '\1')) << 0
                                        << QList<QRgb>{} << kUnreadable;
        // 12 bits is none of the depths 1, 8 and 16 that the accepted rows use.
        QTest::newRow("12-bit samples") << frames(Format::Gray, 4, 8, 12, QByteArray(16, '\1')) << 0
                                        << QList<QRgb>{} << kUnreadable;
        // 3 bytes are less than one 4-byte line. The layout itself is sound, so the error is
        // kEmpty rather than kUnreadable.
        QTest::newRow("less than a line")
            << frames(Format::Gray, 4, 4, 8, QByteArray(3, '\1')) << 0 << QList<QRgb>{} << kEmpty;
        QTest::newRow("a colour frame missing")
            << apart(2, 2, 8, QByteArray(4, '\1'), QByteArray(), QByteArray(4, '\1')) << 0
            << QList<QRgb>{} << kEmpty;
    }

    // Either scannedPicture makes a picture, and then the row must expect no error, or it throws
    // ScannerError, and then its text must equal the row's. 300 and 150 are the horizontal and
    // vertical resolutions the picture must carry.
    void picture() {
        QFETCH(ScanFrames, sent);
        QFETCH(int, width);
        QFETCH(QList<QRgb>, pixels);
        QFETCH(QString, error);
        try {
            const imaging::Picture picture = imaging::scannedPicture(sent, 300, 150);
            QVERIFY2(error.isEmpty(), "the picture was made");
            QCOMPARE(picture.xDpi(), 300);
            QCOMPARE(picture.yDpi(), 150);
            // Converting to RGB32 makes pixel() give the same colours whatever format the picture
            // was stored in.
            const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(image.size(), QSize(width, int(pixels.size()) / width));
            QList<QRgb> shown;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) shown << image.pixel(x, y);
            QCOMPARE(shown, pixels);
        } catch (const imaging::ScannerError& e) {
            QCOMPARE(e.text(), error);
        }
    }

    // lie holds seven numbers in the order given in its column's comment. device() hands it to the
    // liar backend through the BELONGO_LIAR environment variable.
    void device_data() {
        QTest::addColumn<QByteArray>("lie");  // pixels bytesPerLine depth format lines bytes count
        QTest::addColumn<QSize>("size");      // of the picture made
        QTest::addColumn<QString>("error");   // the start of the error's text

        QTest::newRow("honest gray") << QByteArray("4 4 8 0 2 8 0") << QSize(4, 2) << QString();
        // 3 colour pixels need 9 bytes of each 10-byte line, and 30 bytes make 3 lines. The line
        // count is given as −1, yet the picture still comes out 3 × 3.
        QTest::newRow("honest colour, padded, lines not told")
            << QByteArray("3 10 8 1 -1 30 0") << QSize(3, 3) << QString();
        QTest::newRow("gray, 100 pixels in 10 bytes")
            << QByteArray("100 10 8 0 2 20 0") << QSize() << kUnreadable;
        QTest::newRow("colour, one byte a pixel")
            << QByteArray("4 4 8 1 2 8 0") << QSize() << kUnreadable;
        // 8 pixels of 16 bits need 16 bytes a line, twice the 8 announced.
        QTest::newRow("16-bit gray, one byte a pixel")
            << QByteArray("8 8 16 0 2 16 0") << QSize() << kUnreadable;
        // The last number picks a false count of bytes read: 1 gives a negative count, 2 a count
        // larger than the buffer. Both must be refused as unreadable.
        QTest::newRow("a negative count read")
            << QByteArray("4 4 8 0 2 8 1") << QSize() << kUnreadable;
        QTest::newRow("more read than there was room for")
            << QByteArray("4 4 8 0 2 8 2") << QSize() << kUnreadable;
        // A single pixel announced in lines of 2^30 bytes must be refused as too large. Only the
        // start of the text is checked.
        QTest::newRow("lines of a gigabyte") << QByteArray("1 1073741824 8 0 4 8 0") << QSize()
                                             << QStringLiteral("The picture is too large");
    }

    void device() {
        QFETCH(QByteArray, lie);
        QFETCH(QSize, size);
        QFETCH(QString, error);
        qputenv("BELONGO_LIAR", lie);
        imaging::SaneSession session;
        const std::vector<imaging::ScanDevice> devices = session.devices();
        // The liar is the only backend configured, so exactly one device must be listed.
        QCOMPARE(devices.size(), size_t(1));
        imaging::ScannerDevice liar(session, devices.front().name);
        try {
            const std::optional<imaging::Picture> picture = liar.scan();
            QVERIFY2(error.isEmpty(), "the picture was made");
            QVERIFY(picture);
            QCOMPARE(QSize(picture->width(), picture->height()), size);
            QCOMPARE(picture->toImage().pixel(size.width() - 1, size.height() - 1),
                     qRgb(17, 17, 17));
        } catch (const imaging::ImagingError& e) {
            // ImagingError is caught rather than ScannerError, so errors from the session or the
            // device count too. A row expected to succeed that throws fails here, showing the
            // error's text.
            QVERIFY2(!error.isEmpty() && e.text().startsWith(error), qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"

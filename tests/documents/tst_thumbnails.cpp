/*
 * Tests makeThumbnail, which turns a file into an image fitted to a square edge or into a null
 * image. It also tests Thumbnails, which answers request(hash, path) with a ready signal, keeps
 * each answer for cached() and stores it in a folder. The helpers in the anonymous namespace build
 * inputs in memory: encoded pictures, a two-page PDF, and PNG and GIF files that declare a far
 * larger size than their data fills. Each test writes its input into a fresh temporary folder, so
 * no test sees another's files.
 */
#include "documents/thumbnails.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

using documents::makeThumbnail;
using documents::Thumbnails;

namespace {

// Fails the whole run with qFatal, since a helper cannot use QVERIFY. Returning the path lets a
// call nest inside makeThumbnail or request.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Gives the lower-case hex SHA-256, used both as the request key and as the source file's name.
QString sha(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot encode %s", format);
    return out;
}

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An A4 PDF whose first page is red and second blue.
QByteArray twoPagePdf() {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        // The writer's width and height are in its own device units, so the rectangle covers the
        // whole page.
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::red);
        writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::blue);
    }
    return out;
}

// Computes the reflected CRC-32 that PNG chunks carry. 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray be32(quint32 v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// Lays out a chunk as PNG does: length, type, data, then a CRC over type and data, with both
// counts big-endian.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// A PNG that declares a 100000 x 100000 picture in a few dozen bytes.
QByteArray pngBomb() {
    const QByteArray header = be32(100000) + be32(100000) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // qCompress puts a 4-byte length before its zlib stream, and mid(4) drops it. The stream holds
    // only 64 zero bytes, far fewer than the declared picture needs.
    const QByteArray pixels = qCompress(QByteArray(64, '\0')).mid(4);  // a zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", pixels) + pngChunk("IEND", {});
}

// A GIF of one pixel on a 65535 x 65535 canvas, which Qt's reader would paint whole.
QByteArray gifCanvasBomb() {
    // The length is given explicitly because the bytes contain zeros, which would end the literal
    // early if it were read as a C string.
    return QByteArray(
        "GIF89a\xff\xff\xff\xff\x80\x00\x00"  // screen, a 2-colour table
        "\x00\x00\x00\xff\xff\xff"
        "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"  // a 1 x 1 image
        "\x02\x02\x44\x01\x00\x3b",
        35);
}

// Each channel may differ by up to 15, which absorbs JPEG loss and the blending of PDF rendering.
bool near(QRgb a, QColor b) {
    return qAbs(qRed(a) - b.red()) < 16 && qAbs(qGreen(a) - b.green()) < 16 &&
           qAbs(qBlue(a) - b.blue()) < 16;
}

QRgb centre(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

class TestThumbnails : public QObject {
    Q_OBJECT

private slots:
    // Each expected size is the source scaled so its longer side equals edge. 400 x 100 becomes 64
    // x 16 and 300 x 150 becomes 64 x 32, while 20 x 10 already fits the box and keeps its size.
    void picturesFitTheBoxKeepingTheirAspect_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("edge");
        QTest::addColumn<QSize>("expected");
        const QColor green(0, 160, 0);
        QTest::newRow("wide JPEG")
            << encoded(filled(400, 100, green), "jpeg") << 64 << QSize(64, 16);
        QTest::newRow("tall PNG") << encoded(filled(50, 200, green), "png") << 64 << QSize(16, 64);
        QTest::newRow("small PNG is not enlarged")
            << encoded(filled(20, 10, green), "png") << 64 << QSize(20, 10);
        QTest::newRow("BMP through the imaging layer")
            << encoded(filled(300, 150, green), "bmp") << 64 << QSize(64, 32);
    }
    void picturesFitTheBoxKeepingTheirAspect() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, edge);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        const QImage image =
            makeThumbnail(writeFile(dir.filePath(QStringLiteral("f")), bytes), edge);
        QCOMPARE(image.size(), expected);
        QVERIFY(near(centre(image), QColor(0, 160, 0)));
    }

    void pdfGivesItsFirstPage() {
        QTemporaryDir dir;
        const QImage image =
            makeThumbnail(writeFile(dir.filePath(QStringLiteral("f")), twoPagePdf()), 96);
        QCOMPARE(image.height(), 96);
        // A4 is 210 x 297 mm, so a 96-pixel height gives a width of 96 * 210 / 297 = 67.9, rounded
        // to 68. The red centre shows it is the first page.
        QCOMPARE(image.width(), qRound(96 * 210.0 / 297));
        QVERIFY(near(centre(image), Qt::red));
    }

    void hostileFilesGiveNone_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray png = encoded(filled(300, 300, Qt::green), "png");
        QByteArray pdf = twoPagePdf();
        // Each row is not a picture at all, is cut short, or declares more pixels than its bytes
        // can fill, and each must give a null image.
        QTest::newRow("PDF header, then garbage")
            << QByteArray("%PDF-1.4\n").append(QByteArray(4000, '\x9c'));
        QTest::newRow("PNG declaring 100000 x 100000") << pngBomb();
        QTest::newRow("GIF with a huge canvas") << gifCanvasBomb();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated PNG") << png.left(png.size() / 2);
        QTest::newRow("PDF without its pages") << pdf.left(200);
        QTest::newRow("text") << QByteArray("just a few words\n");
    }
    void hostileFilesGiveNone() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(makeThumbnail(writeFile(dir.filePath(QStringLiteral("f")), bytes), 64).isNull());
    }

    void whatIsNoRegularFileGivesNoneWithoutWaiting() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        // Opening a FIFO for reading waits until a writer appears, and none ever does, so this
        // test ends only if makeThumbnail turns the FIFO away without opening it to read.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(makeThumbnail(fifo, 64).isNull());
        // A folder and a path that does not exist give a null image as well.
        QVERIFY(makeThumbnail(dir.path(), 64).isNull());
        QVERIFY(makeThumbnail(dir.filePath(QStringLiteral("missing")), 64).isNull());
    }

    void readyComesOncePerDocumentOnTheGuiThread() {
        QTemporaryDir dir;
        const QByteArray png = encoded(filled(100, 50, Qt::green), "png");
        const QByteArray pdf = twoPagePdf();
        const QByteArray text("no picture");
        Thumbnails thumbnails(dir.filePath(QStringLiteral(".thumbnails")), 32);
        QStringList answered;
        bool onGuiThread = true;
        // Records each answer and whether every answer arrived on the application's main thread.
        connect(&thumbnails, &Thumbnails::ready, this, [&](const QString& hash, const QImage&) {
            answered << hash;
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        });
        // The PNG is asked for twice under the same hash, yet only three answers are expected.
        for (const QByteArray& bytes : {png, pdf, text, png})
            thumbnails.request(sha(bytes), writeFile(dir.filePath(sha(bytes)), bytes));
        QTRY_COMPARE(answered.size(), 3);
        // Pausing after the third answer gives a late duplicate for the PNG time to arrive and
        // show up in the comparison.
        QTest::qWait(100);
        answered.sort();
        QStringList expected{sha(png), sha(pdf), sha(text)};
        expected.sort();
        QCOMPARE(answered, expected);
        QVERIFY(onGuiThread);
        // 100 x 50 fitted to a 32 box gives 32 x 16. The text is cached as a null image, while a
        // hash never requested gives nothing at all.
        QCOMPARE(thumbnails.cached(sha(png))->size(), QSize(32, 16));
        QVERIFY(near(centre(*thumbnails.cached(sha(pdf))), Qt::red));
        QVERIFY(thumbnails.cached(sha(text))->isNull());
        QVERIFY(!thumbnails.cached(sha("never asked")));
    }

    // The second object finds on the disk what the first made, the sources gone; a document
    // that has no thumbnail is remembered, one whose bytes could not be read is not.
    void thumbnailsAreKeptOnTheDisk() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("documents/.thumbnails"));
        const QByteArray png = encoded(filled(100, 50, Qt::green), "png");
        const QByteArray text("no picture");
        const QString vanished = sha("vanished");
        {
            Thumbnails thumbnails(folder, 32);
            QSignalSpy spy(&thumbnails, &Thumbnails::ready);
            for (const QByteArray& bytes : {png, text})
                thumbnails.request(sha(bytes), writeFile(dir.filePath(sha(bytes)), bytes));
            // This path never existed, so its bytes cannot be read.
            thumbnails.request(vanished, dir.filePath(vanished));
            QTRY_COMPARE(spy.size(), 3);
        }
        // A picture is kept as hash.png and a file with no thumbnail as an empty hash.none. The
        // unreadable path leaves nothing behind, so it will be tried again.
        QVERIFY(QFile::exists(folder + QLatin1Char('/') + sha(png) + QStringLiteral(".png")));
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + sha(text) + QStringLiteral(".none")).size(),
                 0);
        QVERIFY(!QFile::exists(folder + QLatin1Char('/') + vanished + QStringLiteral(".none")));
        // With the sources removed, the second object can only answer from the folder.
        QVERIFY(QFile::remove(dir.filePath(sha(png))));
        QVERIFY(QFile::remove(dir.filePath(sha(text))));

        Thumbnails thumbnails(folder, 32);
        QSignalSpy spy(&thumbnails, &Thumbnails::ready);
        thumbnails.request(sha(png), dir.filePath(sha(png)));
        thumbnails.request(sha(text), dir.filePath(sha(text)));
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(thumbnails.cached(sha(png))->size(), QSize(32, 16));
        QVERIFY(thumbnails.cached(sha(text))->isNull());
    }

    void aFolderThatCannotBeMadeKeepsThemInMemory() {
        QTemporaryDir dir;
        const QByteArray png = encoded(filled(100, 50, Qt::green), "png");
        // blocker is a plain file, so no folder can be made under it. The answer must still come,
        // carried in the signal's second argument.
        const QString blocker = writeFile(dir.filePath(QStringLiteral("file")), "x");
        Thumbnails thumbnails(blocker + QStringLiteral("/.thumbnails"), 32);
        QSignalSpy spy(&thumbnails, &Thumbnails::ready);
        thumbnails.request(sha(png), writeFile(dir.filePath(QStringLiteral("p")), png));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.first().at(1).value<QImage>().size(), QSize(32, 16));
    }

    void cancelledRequestsCanBeAskedAgainAndPendingOnesDie() {
        QTemporaryDir dir;
        const QString pdf = writeFile(dir.filePath(QStringLiteral("pdf")), twoPagePdf());
        QStringList hashes;
        for (int i = 0; i < 20; ++i) hashes << sha(QByteArray::number(i));
        {
            Thumbnails thumbnails(dir.filePath(QStringLiteral("a")), 64);
            QSignalSpy spy(&thumbnails, &Thumbnails::ready);
            // Twenty requests for the same PDF under different hashes queue up, and cancelPending
            // drops those not yet done. Asking again for the last hash must still bring its
            // answer.
            for (const QString& hash : std::as_const(hashes)) thumbnails.request(hash, pdf);
            thumbnails.cancelPending();
            thumbnails.request(hashes.last(), pdf);
            QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).toString() == hashes.last());
        }
        {
            Thumbnails thumbnails(dir.filePath(QStringLiteral("b")), 64);
            // This object is destroyed with its twenty requests still pending.
            for (const QString& hash : std::as_const(hashes)) thumbnails.request(hash, pdf);
        }
        QTest::qWait(50);  // nothing left behind is delivered to the destroyed object
    }
};

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"

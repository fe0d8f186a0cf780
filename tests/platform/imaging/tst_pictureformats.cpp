// Picture files: every writer's round trip per colour format, the TIFF compression rule, multi-
// page TIFF and DCX files, and the registry's filters.

#include "pictures.h"
#include "platform/imaging/budget.h"
#include "platform/imaging/formats.h"
#include "platform/imaging/pcx.h"
#include "platform/imaging/tiff.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

#include <functional>

using imaging::ColorFormat;
using imaging::Picture;

namespace {

// Returns the compression tag of every directory in file order, or an empty list when libtiff
// cannot open the file.
std::vector<int> tiffCompressions(const QString& path) {
    std::vector<int> found;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return found;
    do {
        // Set to 0 first so the pushed value is defined even if the tag is not read.
        std::uint16_t compression = 0;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        found.push_back(compression);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return found;
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const QByteArray& typeAndData) {
    QByteArray out;
    // The big-endian length counts only the data, so the 4 bytes of the type are taken off.
    const quint32 length = quint32(typeAndData.size() - 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char(length >> shift));
    // This is a bitwise CRC-32 as PNG defines it. It starts at all ones, and for each bit shifts
    // right and XORs the polynomial when the low bit was 1: 0 - (crc & 1) is either all ones or
    // zero. The result is inverted at the end.
    quint32 crc = 0xFFFFFFFF;
    for (char c : typeAndData) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    out += typeAndData;
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char(crc >> shift));
    return out;
}

// A PNG declaring the size, with an empty data chunk after its header.
QByteArray pngOfSize(quint32 width, quint32 height) {
    QByteArray header("IHDR");
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.append(char(v >> shift));
    // The five bytes complete the 13-byte header that follows the width and height.
    header.append("\x08\x02\x00\x00\x00", 5);
    // The data chunk is empty, so the file states its size but holds no pixels.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk(header) + pngChunk("IDAT") +
           pngChunk("IEND");
}

// A TIFF file of 8-bit gray pages, each an IFD of its own, all naming the same one strip.
QByteArray tiffSharingOneStrip(quint32 width, quint32 height, int pages) {
    fixture::Bytes b;
    // Layout: an 8-byte header, then the strip of width × height zero bytes at offset 8, then the
    // directories. Each directory is 2 + 9 × 12 + 4 = 114 bytes. For 64 x 64 pixels the first
    // directory sits at 8 + 4096 = 4104 and the second at 4218.
    const quint32 strip = 8, first = strip + width * height, ifd = 2 + 9 * 12 + 4;
    // The little-endian TIFF header, followed by the offset of the first directory.
    b.raw("II*").u8(0).u32(first).zeros(int(width * height));
    for (int i = 0; i < pages; ++i) {
        // Each entry is a tag, a type (3 short, 4 long), a count of 1 and the value. Tag 273, the
        // strip offset, is 8 on every page, so all pages share the one strip.
        const quint32 tags[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                                   {259, 3, 1},     {262, 3, 1},      {273, 4, strip},
                                   {277, 3, 1},     {278, 4, height}, {279, 4, width * height}};
        b.u16(9);
        for (const auto& t : tags) b.u16(t[0]).u16(t[1]).u32(1).u32(t[2]);
        // Each directory links to the next, and 0 ends the chain after the last page.
        b.u32(i + 1 < pages ? first + quint32(i + 1) * ifd : 0);
    }
    return b.data;
}

// A JPEG file of 8 x 8 pixels whose frame header declares another size.
QByteArray jpegDeclaring(quint16 width, quint16 height) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QImageWriter(&buffer, "jpeg").write(image);
    // This searches for the frame header marker. Past the marker come 2 length bytes and 1
    // precision byte, so offsets 5 to 8 hold the big-endian height and then the width.
    const qsizetype sof = data.indexOf(QByteArray("\xFF\xC0", 2));
    data[sof + 5] = char(height >> 8);
    data[sof + 6] = char(height & 0xFF);
    data[sof + 7] = char(width >> 8);
    data[sof + 8] = char(width & 0xFF);
    return data;
}

// A GIF of two 1 x 1 frames, red then blue, on a canvas of the size given.
QByteArray gifOfTwoFrames(quint16 width = 1, quint16 height = 1) {
    fixture::Bytes b;
    // The canvas size comes from the parameters, but every frame stays 1 x 1 at the origin, so a
    // large canvas declares far more pixels than the file holds.
    b.raw("GIF89a").u16(width).u16(height).u8(0x80).u8(0).u8(0);
    b.raw(QByteArray("\xFF\x00\x00\x00\x00\xFF", 6));
    // The two frames differ only in this one data byte, which chooses the colour.
    for (const char* pixel : {"\x44", "\x4C"}) {
        b.raw(QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8));
        b.raw(QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02", 12));
        b.raw(QByteArray(pixel, 1)).raw(QByteArray("\x01\x00", 2));
    }
    return b.raw(";").data;
}

QByteArray pngOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return data;
}

// The read budget lowered for one test, whatever way it ends.
class Budget {
public:
    // The destructor puts back kMaxPictureBytes even when a failed QCOMPARE returns early or a
    // read throws, so a lowered budget never reaches later tests.
    explicit Budget(std::int64_t bytes) { imaging::setReadBudget(bytes); }
    ~Budget() { imaging::setReadBudget(imaging::kMaxPictureBytes); }
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;
};

}  // namespace

class TestPictureFormats : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // m_dir lives as long as the test object, so files stay between test functions and rows. Tests
    // that reuse a name remove or overwrite the file first.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString written(const QString& name, const QByteArray& content) const {
        QFile f(path(name));
        // A fixture file that is missing or short would make every later check meaningless, so the
        // whole run stops.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the test file");
        return f.fileName();
    }

    // Returns the error text, or "(read)" when nothing was thrown, so a check on the text fails
    // and shows that the read succeeded.
    static QString refusal(const std::function<void()>& read) {
        try {
            read();
        } catch (const imaging::ImagingError& e) {
            return e.text();
        }
        return QStringLiteral("(read)");
    }

private slots:
    // Six writers times six formats give 36 rows.
    void roundTrip_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("readFormat");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("keepsDpi");
        const struct {
            const char* extension;
            bool lossy;
            bool keepsDpi;
        } writers[] = {{"bmp", false, true}, {"pcx", false, true}, {"tga", false, false},
                       {"tif", false, true}, {"png", false, true}, {"jpg", true, true}};
        for (const auto& w : writers) {
            for (int f = 0; f <= 5; ++f) {
                int readFormat = f;
                bool exact = !w.lossy;
                // For JPEG, formats 0 to 2 come back as 2 and formats 3 to 5 as 5.
                if (w.lossy)  // JPEG: gray pictures come back in 256 shades, the rest true colour
                    readFormat = f <= 2 ? 2 : 5;
                // A true-colour TIFF is written with JPEG compression, so it is compared by
                // average colour rather than pixel by pixel.
                if (QByteArray(w.extension) == "tif" && f == 5)
                    exact = false;  // JPEG-compressed
                QTest::addRow("%s format %d", w.extension, f)
                    << QString::fromLatin1(w.extension) << f << readFormat << exact << w.keepsDpi;
            }
        }
    }
    void roundTrip() {
        QFETCH(QString, extension);
        QFETCH(int, format);
        QFETCH(int, readFormat);
        QFETCH(bool, exact);
        QFETCH(bool, keepsDpi);
        const Picture original = fixture::picture(ColorFormat(format));
        const QString file = path(QStringLiteral("round.") + extension);
        imaging::writeImage(file, original);
        QCOMPARE(imaging::imageCount(file), 1);
        const Picture back = imaging::readImage(file);
        QCOMPARE(int(back.format()), readFormat);
        QCOMPARE(back.image().format(),
                 readFormat == 5 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        QCOMPARE(back.image().size(), original.image().size());
        if (exact)
            QCOMPARE(fixture::rgb(back), fixture::rgb(original));
        else
            QVERIFY(fixture::averageColourDifference(fixture::rgb(back), fixture::rgb(original)) <
                    8);
        // Targa does not keep resolution, so it is expected to read back as 0.
        QCOMPARE(back.xDpi(), keepsDpi ? 300 : 0);
        QCOMPARE(back.yDpi(), keepsDpi ? 150 : 0);
    }

    void blackAndWhiteOfEitherTableOrder_data() {
        QTest::addColumn<QString>("extension");
        for (const char* e : {"bmp", "pcx", "tga", "tif", "png"})
            QTest::newRow(e) << QString::fromLatin1(e);
    }
    // The table is reversed so that index 0 is white. The reader must still report BlackWhite and
    // give back the same visible pixels.
    void blackAndWhiteOfEitherTableOrder() {
        QFETCH(QString, extension);
        Picture original = fixture::picture(ColorFormat::BlackWhite);
        QImage white = original.image();
        white.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        original = Picture(white, ColorFormat::BlackWhite);
        const QString file = path(QStringLiteral("bw.") + extension);
        imaging::writeImage(file, original);
        const Picture back = imaging::readImage(file);
        QCOMPARE(back.format(), ColorFormat::BlackWhite);
        QCOMPARE(fixture::rgb(back), fixture::rgb(original));
    }

    void tiffCompressionFollowsTheFormat_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("compression");
        QTest::newRow("black and white") << 0 << int(COMPRESSION_CCITTFAX4);
        QTest::newRow("16 grays") << 1 << int(COMPRESSION_PACKBITS);
        QTest::newRow("256 grays") << 2 << int(COMPRESSION_PACKBITS);
        QTest::newRow("16 colours") << 3 << int(COMPRESSION_PACKBITS);
        QTest::newRow("256 colours") << 4 << int(COMPRESSION_PACKBITS);
        QTest::newRow("true colour") << 5 << int(COMPRESSION_JPEG);
    }
    void tiffCompressionFollowsTheFormat() {
        QFETCH(int, format);
        QFETCH(int, compression);
        // First the rule itself is checked, then that a file written without options really
        // carries that compression.
        QCOMPARE(imaging::tiffCompressionFor(ColorFormat(format)), compression);
        const QString single = path(QStringLiteral("single.tif"));
        imaging::writeImage(single, fixture::picture(ColorFormat(format), 40, 33));
        QCOMPARE(tiffCompressions(single), std::vector<int>{compression});
        // A compression the caller settles before the write wins over the rule.
        imaging::writeImage(single, fixture::picture(ColorFormat(format), 40, 33),
                            {.tiffCompression = COMPRESSION_LZW});
        QCOMPARE(tiffCompressions(single), std::vector<int>{COMPRESSION_LZW});

        const QString appended = path(QStringLiteral("appended.tif"));
        // The folder outlives each row and appendTiffPage adds to an existing file, so without
        // this removal the next row would count extra pages.
        QFile::remove(appended);
        // A true-colour page comes first, so each page in a file must get the compression of its
        // own format. The expected list is JPEG followed by the row's compression.
        imaging::appendTiffPage(appended, fixture::picture(ColorFormat::TrueColor));
        imaging::appendTiffPage(appended, fixture::picture(ColorFormat(format)));
        QCOMPARE(tiffCompressions(appended), (std::vector<int>{COMPRESSION_JPEG, compression}));
    }

    void multiPageTiffFromAScan() {
        const QString file = path(QStringLiteral("scan.tif"));
        const std::vector<Picture> pages = {fixture::picture(ColorFormat::BlackWhite, 30, 20),
                                            fixture::picture(ColorFormat::Gray256, 11, 9),
                                            fixture::picture(ColorFormat::Palette16, 5, 3)};
        {
            // The writer creates an empty file as soon as it is constructed. The inner scope makes
            // sure it is destroyed before the file is read.
            imaging::TiffWriter writer(file);
            QVERIFY(QFileInfo::exists(file));  // created before the first page
            QCOMPARE(QFileInfo(file).size(), 0);
            for (const Picture& p : pages) writer.addPage(p);
            QCOMPARE(writer.pages(), 3);
            writer.close();
        }
        QCOMPARE(imaging::imageCount(file), 3);
        for (int i = 0; i < 3; ++i) {
            // Page numbers start at 1; asking for page 5 of 4 further down throws.
            const Picture page = imaging::readImage(file, i + 1);
            QCOMPARE(page.format(), pages[size_t(i)].format());
            QCOMPARE(fixture::rgb(page), fixture::rgb(pages[size_t(i)]));
            QCOMPARE(page.xDpi(), 300);
        }
        const std::vector<Picture> all = imaging::readAllImages(file);
        QCOMPARE(all.size(), size_t(3));
        QCOMPARE(fixture::rgb(all[1]), fixture::rgb(pages[1]));

        // appendTiffPage must also extend a file that TiffWriter wrote.
        imaging::appendTiffPage(file, fixture::picture(ColorFormat::Palette256));
        QCOMPARE(imaging::imageCount(file), 4);
        QCOMPARE(imaging::readImage(file, 4).format(), ColorFormat::Palette256);
        QVERIFY_THROWS_EXCEPTION(imaging::ImagingError, imaging::readImage(file, 5));
    }

    void scanWithoutPagesLeavesAnEmptyFile() {
        const QString file = path(QStringLiteral("nothing.tif"));
        { imaging::TiffWriter writer(file); }
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QFileInfo(file).size(), 0);
        QVERIFY_THROWS_EXCEPTION(imaging::ImagingError, imaging::imageCount(file));
    }

    void dcxPages() {
        const std::vector<Picture> pages = {fixture::picture(ColorFormat::TrueColor, 9, 4),
                                            fixture::picture(ColorFormat::Palette256, 3, 8),
                                            fixture::picture(ColorFormat::BlackWhite, 17, 2)};
        const QString file = path(QStringLiteral("fax.dcx"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // writeDcx returns the whole file as bytes, and they are written exactly as returned.
        out.write(imaging::writeDcx(pages));
        out.close();
        QCOMPARE(imaging::imageCount(file), 3);
        for (int i = 0; i < 3; ++i) {
            const Picture page = imaging::readImage(file, i + 1);
            QCOMPARE(page.format(), pages[size_t(i)].format());
            QCOMPARE(fixture::rgb(page), fixture::rgb(pages[size_t(i)]));
        }
        QCOMPARE(imaging::readAllImages(file).size(), size_t(3));
        QVERIFY_THROWS_EXCEPTION(imaging::ImagingError, imaging::readImage(file, 4));
    }

    void gifFramesAreImages() {
        // Two 1 x 1 frames.
        const QByteArray frame(
            "\x21\xF9\x04\x00\x0A\x00\x00\x00"
            "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00",
            23);
        const QByteArray gif = QByteArray(
                                   "GIF89a\x01\x00\x01\x00\x80\x00\x00"
                                   "\xFF\x00\x00\x00\x00\xFF",
                                   19) +
                               frame + frame + QByteArray(";");
        const QString file = path(QStringLiteral("two.gif"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(gif);
        out.close();
        QCOMPARE(imaging::imageCount(file), 2);
        const Picture second = imaging::readImage(file, 2);
        QCOMPARE(second.width(), 1);
        // GIF frames come back as table pictures.
        QCOMPARE(second.image().format(), QImage::Format_Indexed8);
        QCOMPARE(fixture::rgb(second).pixel(0, 0), qRgb(255, 0, 0));
    }

    void unregisteredExtensionReadByContent_data() {
        QTest::addColumn<QString>("writtenAs");
        for (const char* e : {"bmp", "pcx", "tif", "png"})
            QTest::newRow(e) << QString::fromLatin1(e);
    }
    // .data is no registered extension, so the format has to be found from the file's content.
    void unregisteredExtensionReadByContent() {
        QFETCH(QString, writtenAs);
        const Picture original = fixture::picture(ColorFormat::Palette16);
        const QString file = path(QStringLiteral("picture.") + writtenAs);
        imaging::writeImage(file, original);
        const QString odd = path(QStringLiteral("picture.data"));
        // QFile::copy does not overwrite an existing file, and the copy from the previous row is
        // still in the folder.
        QFile::remove(odd);
        QVERIFY(QFile::copy(file, odd));
        QCOMPARE(imaging::imageCount(odd), 1);
        QCOMPARE(fixture::rgb(imaging::readImage(odd)), fixture::rgb(original));
    }

    // Files read by libtiff and Qt: a damaged one is an ImagingError, and a declared size over
    // the limit is refused before its pixels are decoded.
    void damagedLibraryFilesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        // A single-page 8-bit gray TIFF whose directory points its strip at offset 200. The file
        // ends after 64 zero bytes, well short of width × height.
        const auto tiff = [](quint32 width, quint32 height) {
            fixture::Bytes b;
            b.raw("II*").u8(0).u32(8).u16(9);
            const quint32 tags[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                                       {259, 3, 1},     {262, 3, 1},      {273, 4, 200},
                                       {277, 3, 1},     {278, 4, height}, {279, 4, width * height}};
            for (const auto& t : tags) b.u16(t[0]).u16(t[1]).u32(1).u32(t[2]);
            return b.u32(0).zeros(64).data;
        };
        // A real 64 x 64 TIFF, so the "cut in half" row damages a file that is otherwise valid.
        QByteArray good;
        {
            const QString file = path(QStringLiteral("good.tif"));
            imaging::writeImage(file, fixture::picture(ColorFormat::Gray256, 64, 64));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            good = f.readAll();
        }
        // 100000 × 100000 is 10^10 pixels, far over the limit, so the error must say "large"
        // before any decoding.
        QTest::newRow("TIFF of 100000 x 100000") << "huge.tif" << tiff(100000, 100000) << "large";
        QTest::newRow("TIFF cut in half") << "half.tif" << good.left(good.size() / 2) << "TIFF";
        QTest::newRow("TIFF header only")
            << "header.tif" << QByteArray("II*\0\x08\0\0\0", 8) << "TIFF";
        QTest::newRow("PNG of 100000 x 100000")
            << "huge.png" << pngOfSize(100000, 100000) << "large";
        // Under 1 GiB, but more than the file's bytes can code.
        const QString early = QStringLiteral("ends too early");
        QTest::newRow("TIFF of 16000 x 16000 in 200 bytes")
            << "claims.tif" << tiff(16000, 16000) << early;
        QTest::newRow("PNG of 8000 x 8000 in 57 bytes")
            << "claims.png" << pngOfSize(8000, 8000) << early;
        QTest::newRow("JPEG of 10000 x 10000 in a few hundred bytes")
            << "claims.jpg" << jpegDeclaring(10000, 10000) << early;
        QTest::newRow("GIF canvas of 10000 x 10000 around one pixel")
            << "claims.gif" << gifOfTwoFrames(10000, 10000) << early;
        QTest::newRow("PNG that is text") << "text.png" << QByteArray("hello") << "cannot be read";
        QTest::newRow("JPEG cut short")
            << "cut.jpg" << QByteArray("\xFF\xD8\xFF\xE0", 4) << "cannot be read";
    }
    void damagedLibraryFilesAreRefused() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString file = path(name);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        try {
            imaging::readImage(file);
            QFAIL("a damaged file was read");
        } catch (const imaging::ImagingError& e) {
            // The last column must appear somewhere in the error text; on failure the full text is
            // printed.
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
        }
    }

    // "Load all images in memory?": the pages together are held to the budget, each alone reads.
    void tiffPagesTogetherWithinTheBudget() {
        const QString file = path(QStringLiteral("four.tif"));
        {
            imaging::TiffWriter writer(file);
            for (int i = 0; i < 4; ++i)
                writer.addPage(fixture::picture(ColorFormat::Gray256, 64, 64));
        }
        // At the full budget all four pages read.
        QCOMPARE(imaging::readAllImages(file).size(), size_t(4));
        // Four pictures of 4096 bytes and, while the last is read, its line of 64.
        const Budget budget(4 * 4096 + 64 - 1);
        const QString text = refusal([&] { imaging::readAllImages(file); });
        QVERIFY2(text.contains(QStringLiteral("together")), qPrintable(text));
        QCOMPARE(imaging::readImage(file, 4).width(), 64);
    }

    // Pages that name the same strip would hold its pixels once for each.
    void tiffPagesSharingOneStrip() {
        // Ten directories all point at the same 4096-byte strip. Any one page reads on its own,
        // but all ten together need ten times the pixels the file's bytes can code.
        const QString file = written(QStringLiteral("shared.tif"), tiffSharingOneStrip(64, 64, 10));
        QCOMPARE(imaging::imageCount(file), 10);
        QCOMPARE(imaging::readImage(file, 10).width(), 64);
        const QString text = refusal([&] { imaging::readAllImages(file); });
        QVERIFY2(text.contains(QStringLiteral("ends too early")), qPrintable(text));
    }

    // A translucent PNG is laid on white where Qt decoded it: the picture the clipboard path
    // makes, in no more memory than the picture itself.
    void translucentPngLaidOnWhiteInPlace() {
        QImage image(50, 40, QImage::Format_ARGB32);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                image.setPixel(x, y, qRgba(x * 5, y * 6, 200, (x * 7 + y * 3) % 256));
        const QString file = written(QStringLiteral("translucent.png"), pngOf(image));
        // 50 × 40 × 4 = 8000 bytes, exactly one RGB32 picture, so the read passes only if the
        // blend onto white happens in the decoded buffer without a second copy.
        const Budget budget(50 * 40 * 4);
        const Picture read = imaging::readImage(file);
        QCOMPARE(read.format(), ColorFormat::TrueColor);
        // The result must match what pictureFromImage makes from Qt's own decoding of the same
        // file.
        QCOMPARE(read.image(), imaging::pictureFromImage(QImage(file)).image());
    }

    // A 16-bit PNG is decoded at 8 bytes a pixel and copied: both count while the copy is made.
    void sixteenBitPngCountsItsCopy() {
        QImage image(50, 40, QImage::Format_RGBA64);
        image.fill(QColor(10, 20, 30, 128));
        const QString file = written(QStringLiteral("deep.png"), pngOf(image));
        // held is 8000 bytes and decoded is 16000. The budget must cover the picture plus two
        // 16-bit buffers: 40000 reads, and 39999 is refused as too large.
        const int held = 50 * 40 * 4, decoded = 50 * 40 * 8;
        {
            const Budget budget(held + 2 * decoded);
            QCOMPARE(imaging::readImage(file).width(), 50);
        }
        const Budget budget(held + 2 * decoded - 1);
        const QString text = refusal([&] { imaging::readImage(file); });
        QVERIFY2(text.contains(QStringLiteral("too large")), qPrintable(text));
    }

    // Every frame of a GIF and every icon of an ICO file through one reader, in order.
    void allImagesOfGifAndIco() {
        const QString gif = written(QStringLiteral("frames.gif"), gifOfTwoFrames());
        const std::vector<Picture> frames = imaging::readAllImages(gif);
        QCOMPARE(frames.size(), size_t(2));
        QCOMPARE(fixture::rgb(frames[0]).pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(fixture::rgb(frames[1]).pixel(0, 0), qRgb(0, 0, 255));

        QImage one(1, 1, QImage::Format_RGB32), two(2, 2, QImage::Format_RGB32);
        one.fill(Qt::red);
        two.fill(Qt::blue);
        const QByteArray red = pngOf(one), blue = pngOf(two);
        fixture::Bytes ico;
        // Reserved 0, type 1, two images. Each 16-byte entry gives size, planes, bits, byte count
        // and offset, so the first image starts at 6 + 2 × 16 = 38 and the second follows it.
        ico.u16(0).u16(1).u16(2);
        ico.u8(1).u8(1).u8(0).u8(0).u16(1).u16(32).u32(quint32(red.size())).u32(6 + 32);
        ico.u8(2).u8(2).u8(0).u8(0).u16(1).u16(32).u32(quint32(blue.size()));
        ico.u32(quint32(6 + 32 + red.size()));
        const QString icons = written(QStringLiteral("two.ico"), ico.raw(red).raw(blue).data);
        const std::vector<Picture> all = imaging::readAllImages(icons);
        QCOMPARE(all.size(), size_t(2));
        QCOMPARE(all[0].width(), 1);
        QCOMPARE(all[1].width(), 2);
    }

    void writingFailsWithoutAFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("no extension") << QStringLiteral("picture");
        // GIF can be read but has no writer, and the write filter lists no gif.
        QTest::newRow("read only") << QStringLiteral("picture.gif");
        QTest::newRow("unknown") << QStringLiteral("picture.xyz");
        QTest::newRow("TIFF in no folder") << QStringLiteral("no/such/folder.tif");
        QTest::newRow("PCX in no folder") << QStringLiteral("no/such/folder.pcx");
    }
    void writingFailsWithoutAFile() {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(
            imaging::ImagingError,
            imaging::writeImage(path(name), fixture::picture(ColorFormat::Gray16)));
        // A failed write must leave no file behind, not even an empty one.
        QVERIFY(!QFileInfo::exists(path(name)));
    }

    void registryAndFilters() {
        imaging::FormatRegistry registry;
        // Extensions are matched without regard to case or a leading dot. BMP has no reader until
        // it is registered below.
        QVERIFY(registry.hasReader(QStringLiteral("tif")));
        QVERIFY(registry.hasReader(QStringLiteral(".JPEG")));
        QVERIFY(!registry.hasReader(QStringLiteral("BMP")));
        QVERIFY(!registry.hasReader(QStringLiteral("WMF")));
        QVERIFY(registry.registerFormat(QStringLiteral("BMP"), QStringLiteral("Bitmap file"),
                                        imaging::Codec::Bmp));
        // Registering the same extension again, in any case, returns false and keeps the first
        // entry, as find shows.
        QVERIFY(!registry.registerFormat(QStringLiteral("bmp"), QStringLiteral("Other"),
                                         imaging::Codec::Png));
        QCOMPARE(registry.find(QStringLiteral("Bmp"))->description, QStringLiteral("Bitmap file"));
        // Only the last suffix of the file name counts; dots in folder names are ignored, and a
        // file without an extension finds nothing.
        QCOMPARE(registry.findForFile(QStringLiteral("/a/b.c/scan.TIFF"))->codec,
                 imaging::Codec::Tiff);
        QVERIFY(!registry.findForFile(QStringLiteral("/a/b.tif/scan")));

        const QStringList read = registry.readFilter().split(QStringLiteral(";;"));
        // The read filter starts with a combined entry and ends with the BMP format registered
        // above.
        QVERIFY(read.first().startsWith(QStringLiteral("All pictures (*.tif *.tiff *.pcx")));
        QVERIFY(read.contains(QStringLiteral("TIFF picture (*.tif *.tiff)")));
        QVERIFY(read.contains(QStringLiteral("Targa picture (*.tga *.vst *.afi)")));
        QVERIFY(read.contains(QStringLiteral("GIF picture (*.gif)")));
        QCOMPARE(read.last(), QStringLiteral("Bitmap file (*.bmp)"));

        const QString write = registry.writeFilter();
        QVERIFY(write.contains(QStringLiteral("Bitmap file (*.bmp)")));
        QVERIFY(write.contains(QStringLiteral("PC Paintbrush picture (*.pcx *.pcc)")));
        // The write filter leaves out formats that have no writer, such as gif and dcx, and has no
        // combined entry.
        QVERIFY(!write.contains(QStringLiteral("gif")));
        QVERIFY(!write.contains(QStringLiteral("dcx")));
        QVERIFY(!write.contains(QStringLiteral("All pictures")));
    }
};

QTEST_GUILESS_MAIN(TestPictureFormats)
#include "tst_pictureformats.moc"

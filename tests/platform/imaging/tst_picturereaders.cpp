// The readers of our own: the stored picture's header rule, the BMP, PCX and Targa variants they
// take, and hostile input, which must end in ImagingError with a clear text and never in a crash
// (the tests run under AddressSanitizer and UndefinedBehaviorSanitizer).

#include "pictures.h"
#include "platform/imaging/bmp.h"
#include "platform/imaging/budget.h"
#include "platform/imaging/graphic.h"
#include "platform/imaging/pcx.h"
#include "platform/imaging/targa.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>

#include <functional>

using fixture::Bytes;
using imaging::ColorFormat;
using imaging::Picture;

namespace {

using Reader = std::function<Picture(QByteArrayView)>;

// Maps a reader name from the test rows to a reading function. Any name not listed, including
// "tga", falls through to the Targa reader. For "dcx" all pages are read, which keeps the DCX
// checks on page tables and the budget in play, and the last page is handed back.
Reader readerNamed(const QString& name) {
    if (name == u"bmp")
        return imaging::readBmp;
    if (name == u"stored")
        return imaging::readStoredPicture;
    if (name == u"pcx")
        return imaging::readPcx;
    if (name == u"dcx")
        return [](QByteArrayView data) { return imaging::readDcxPages(data).back(); };
    return imaging::readTarga;
}

// Builds the stored-picture form: a 16-bit count, a 16-bit type, a 32-bit size, then the bitmap
// bytes. The defaults give what the reader accepts. sizeDelta lets a row misstate the size by one
// byte either way; for a 100-byte bitmap, -1 writes 99.
QByteArray withHeader(const QByteArray& bmp, quint16 count = 1, quint16 type = 0x0100,
                      qint32 sizeDelta = 0) {
    return Bytes().u16(count).u16(type).u32(quint32(bmp.size() + sizeDelta)).raw(bmp).data;
}

// Encodes through Qt's own BMP writer into memory, so the reader is also checked against files
// this code did not write.
QByteArray qtBmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The read budget lowered for one test, whatever way it ends.
class Budget {
public:
    // Sets the process-wide read budget. The destructor puts back kMaxPictureBytes, so later tests
    // see the default even when a QFAIL or failed QCOMPARE returns early. Copying is deleted so
    // one lowering is restored only once.
    explicit Budget(std::int64_t bytes) { imaging::setReadBudget(bytes); }
    ~Budget() { imaging::setReadBudget(imaging::kMaxPictureBytes); }
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;
};

// A DCX file of the pages, its table naming them at the offsets given by `order` (indexes into
// `pages`, repeats allowed).
QByteArray dcx(const std::vector<QByteArray>& pages, const std::vector<int>& order) {
    // Layout: the identifying number, then one 32-bit offset per entry of `order`, then a zero
    // entry, then every page in `pages` order.
    Bytes b;
    b.u32(987654321);
    std::vector<quint32> offsets;
    // The first page starts after the 4-byte number, the table entries and the zero entry. For
    // `order` {0, 1, 2} that is 4 + 4 * 4 = 20.
    quint32 at = quint32(4 + 4 * (order.size() + 1));
    for (const QByteArray& page : pages) {
        offsets.push_back(at);
        at += quint32(page.size());
    }
    // The offsets are indexed by `pages`, so a repeated index writes the same offset twice, which
    // the hostile rows use.
    for (int i : order) b.u32(offsets[size_t(i)]);
    // The zero entry ends the table.
    b.u32(0);
    for (const QByteArray& page : pages) b.raw(page);
    return b.data;
}

// Fills an RGB32 image row by row. The height is the pixel count divided by the width, so a
// partial last row is dropped. With width 4 and 8 pixels it makes 4x2, and the sixth pixel (i = 5)
// goes to (1, 1).
QImage rows(int width, std::initializer_list<QRgb> pixels) {
    const int height = int(pixels.size()) / width;
    QImage image(width, height, QImage::Format_RGB32);
    int i = 0;
    for (QRgb p : pixels) {
        image.setPixel(i % width, i / width, p);
        ++i;
    }
    return image;
}

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
           white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);

// Builds BMP palette entries in blue, green, red order. Each gets a fourth zero byte unless `core`
// is set, for the OS/2 header's 3-byte entries. Red becomes 00 00 FF 00.
QByteArray palette(std::initializer_list<QRgb> colours, bool core = false) {
    Bytes b;
    for (QRgb c : colours) {
        b.u8(unsigned(qBlue(c))).u8(unsigned(qGreen(c))).u8(unsigned(qRed(c)));
        if (!core)
            b.u8(0);
    }
    return b.data;
}

}  // namespace

// Each pair of slots is a QtTest data function and its test, which runs once per row added by the
// data function.
class TestPictureReaders : public QObject {
    Q_OBJECT

private slots:
    void storedPictureHeaderRule_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("readable");
        // Every readable row must decode to the colours of this fixture picture.
        const QByteArray bmp = imaging::writeBmp(fixture::picture(ColorFormat::Palette16));
        QTest::newRow("with header") << withHeader(bmp) << true;
        QTest::newRow("bare BMP") << bmp << true;
        QTest::newRow("count 2") << withHeader(bmp, 2) << false;
        QTest::newRow("other type") << withHeader(bmp, 1, 0x0200) << false;
        // A size off by one in either direction is refused, so the reader requires the size field
        // to match the bytes after the 8-byte header exactly.
        QTest::newRow("size one too small") << withHeader(bmp, 1, 0x0100, -1) << false;
        QTest::newRow("size one too large") << withHeader(bmp, 1, 0x0100, 1) << false;
        QTest::newRow("header only") << withHeader(QByteArray()) << false;
        // Seven bytes are fewer than the 8-byte header, and they start like a bare BMP.
        QTest::newRow("7 bytes") << QByteArray("BM\0\0\0\0\0", 7) << false;
        QTest::newRow("header around text") << withHeader("not a bitmap at all") << false;
    }
    void storedPictureHeaderRule() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, readable);
        bool read = false;
        // A read must match the fixture's colours, and a refusal must carry text. Only then is the
        // outcome compared with the row's expectation.
        try {
            const Picture picture = imaging::readStoredPicture(stored);
            QCOMPARE(fixture::rgb(picture), fixture::rgb(fixture::picture(ColorFormat::Palette16)));
            read = true;
        } catch (const imaging::ImagingError& e) {
            QVERIFY(!e.text().isEmpty());
        }
        QCOMPARE(read, readable);
    }

    void storedPictureDepthByFormat_data() {
        // The format column is a ColorFormat value as an int, 0 to 5. The bits column is the depth
        // the writer must choose for it.
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::newRow("black and white") << 0 << 1;
        QTest::newRow("16 grays") << 1 << 4;
        QTest::newRow("256 grays") << 2 << 8;
        QTest::newRow("16 colours") << 3 << 4;
        QTest::newRow("256 colours") << 4 << 8;
        QTest::newRow("true colour") << 5 << 24;
    }
    void storedPictureDepthByFormat() {
        QFETCH(int, format);
        QFETCH(int, bitsPerPixel);
        const Picture original = fixture::picture(ColorFormat(format));
        const QByteArray stored = imaging::writeStoredPicture(original);
        // The count is 1 and the type 0x0100, written little-endian as 01 00 00 01.
        QCOMPARE(stored.left(4).toHex(), QByteArray("01000001"));
        QCOMPARE(qFromLittleEndian<qint32>(stored.constData() + 4), qint32(stored.size() - 8));
        // The bits-per-pixel field lies 28 bytes into the bitmap: a 14-byte file header plus 14
        // bytes into the info header. The bitmap itself starts after the 8-byte stored header.
        QCOMPARE(qFromLittleEndian<quint16>(stored.constData() + 8 + 28), quint16(bitsPerPixel));
        const Picture back = imaging::readStoredPicture(stored);
        QCOMPARE(back, original);
        // An empty picture is written as no bytes at all.
        QVERIFY(imaging::writeStoredPicture(Picture()).isEmpty());
    }

    void bmpVariants_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("format");
        const QByteArray rgbPalette = palette({red, green, blue});
        // Bottom row first: four of index 1; then the top row: 0 1 2 literally and one 2.
        QTest::newRow("RLE8") << fixture::bmp(4, 2, 8, 1, 3, rgbPalette,
                                              QByteArray("\x04\x01\x00\x00\x00\x03\x00\x01\x02\x00"
                                                         "\x01\x02\x00\x01",
                                                         14))
                              << rows(4, {red, green, blue, blue, green, green, green, green}) << 3;
        // 00 02 00 01 jumps 0 right and 1 up, to the top row. 04 12 then writes four pixels
        // alternating index 1 and 2. The bottom row is never written and stays index 0, black.
        QTest::newRow("RLE4 with a jump")
            << fixture::bmp(4, 2, 4, 2, 3, palette({black, white, red}),
                            QByteArray("\x00\x02\x00\x01\x04\x12\x00\x01", 8))
            << rows(4, {white, red, white, red, black, black, black, black}) << 3;
        // A negative height means rows are stored top first. Each 24-bit pixel is blue, green,
        // red, and each 6-byte row is padded to 8.
        QTest::newRow("top-down 24-bit")
            << fixture::bmp(2, -2, 24, 0, 0, {},
                            QByteArray("\x00\x00\xFF\x00\xFF\x00\x00\x00"
                                       "\xFF\x00\x00\xFF\xFF\xFF\x00\x00",
                                       16))
            << rows(2, {red, green, blue, white}) << 5;
        // Compression 3 takes the three masks as the palette bytes. The pixel 0xF800 (bytes 00 F8)
        // is all red, and 0x001F is all blue.
        QTest::newRow("16-bit 5-6-5 masks")
            << fixture::bmp(2, 1, 16, 3, 0, Bytes().u32(0xF800).u32(0x07E0).u32(0x001F).data,
                            QByteArray("\x00\xF8\x1F\x00", 4))
            << rows(2, {red, blue}) << 5;
        // 0x40 has bits 0100...: the first pixel is index 0, black, and the second index 1, white.
        // Format 0 is black and white.
        QTest::newRow("OS/2 header, 1 bit")
            << fixture::bmp(2, 1, 1, 0, 0, palette({black, white}, true),
                            QByteArray("\x40\x00\x00\x00", 4), true)
            << rows(2, {black, white}) << 0;
        // Bytes 01 07: index 1 is blue, and 7 lies past the two entries, so it reads as entry 0,
        // green.
        QTest::newRow("index beyond the palette reads as entry 0")
            << fixture::bmp(2, 1, 8, 0, 2, palette({green, blue}),
                            QByteArray("\x01\x07\x00\x00", 4))
            << rows(2, {blue, green}) << 3;
        // Two one-pixel runs, of index 1 and of index 7, then 00 01 ends the bitmap.
        QTest::newRow("RLE index beyond the palette reads as entry 0")
            << fixture::bmp(2, 1, 8, 1, 2, palette({green, blue}),
                            QByteArray("\x01\x01\x01\x07\x00\x01", 6))
            << rows(2, {blue, green}) << 3;
        const QImage photo = rows(3, {red, green, blue, white, black, qRgb(10, 20, 30)});
        QImage mono(5, 2, QImage::Format_Mono);
        mono.setColorTable({black, white});
        mono.fill(0);
        mono.setPixel(1, 0, 1);
        mono.setPixel(4, 1, 1);
        QTest::newRow("Qt, 1 bit")
            << qtBmp(mono) << mono.convertToFormat(QImage::Format_RGB32) << 0;
        QTest::newRow("Qt, 24 bit") << qtBmp(photo) << photo << 5;
        QTest::newRow("Qt, 32 bit with alpha")
            << qtBmp(photo.convertToFormat(QImage::Format_ARGB32)) << photo << 5;
        QImage indexed = photo.convertToFormat(QImage::Format_Indexed8);
        // The expected format comes from the indexed image Qt made rather than a fixed number,
        // since Qt's conversion chooses that palette.
        QTest::newRow("Qt, 8 bit") << qtBmp(indexed) << photo << int(Picture::formatOf(indexed));
    }
    void bmpVariants() {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        QFETCH(int, format);
        const Picture picture = imaging::readBmp(file);
        QCOMPARE(fixture::rgb(picture), expected);
        QCOMPARE(int(picture.format()), format);
    }

    void pcxAndTargaVariants_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("format");
        // 8 bits, a run crossing into the next line, no palette at the end: shades of gray.
        QTest::newRow("PCX run across lines")
            << "pcx" << fixture::pcx(1, 1, 8, 1, 2, QByteArray("\xC3\x00\xC1\xFF", 4))
            << rows(2, {black, black, black, white}) << 2;
        // Encoding 0 means no runs. Three planes of 2 bytes per line each hold one used byte,
        // giving red 10, green 20, blue 30.
        QTest::newRow("PCX uncompressed 24-bit")
            << "pcx" << fixture::pcx(0, 0, 8, 3, 2, QByteArray("\x0A\x00\x14\x00\x1E\x00", 6), 0, 0)
            << rows(1, {qRgb(10, 20, 30)}) << 5;
        // The window runs from 10 to 11, so the width is 2 pixels whatever the left edge. All-zero
        // planes give black.
        QTest::newRow("PCX 4 planes, window not at 0")
            << "pcx" << fixture::pcx(11, 0, 1, 4, 2, QByteArray(8, '\0'), 10)
            << rows(2, {black, black}) << 1;
        // Descriptor 0 stores the bottom row first, in blue, green, red order. So the first six
        // bytes become blue and white at the bottom.
        QTest::newRow("Targa bottom-up 24-bit")
            << "tga"
            << fixture::targa(2, 0, 0, 0, 2, 2, 24, 0,
                              QByteArray("\xFF\x00\x00\xFF\xFF\xFF\x00\x00\xFF\x00\xFF\x00", 12))
            << rows(2, {red, green, blue, white}) << 5;
        // Descriptor 0x30 is top-down and right to left, so the first pixel, 00, lands on the
        // right.
        QTest::newRow("Targa gray, right to left")
            << "tga" << fixture::targa(3, 0, 0, 0, 2, 1, 8, 0x30, QByteArray("\x00\xFF", 2))
            << rows(2, {white, black}) << 2;
        // The two 24-bit map entries take 6 bytes that must be skipped for a gray picture. The
        // pixels are only the final 00 FF.
        QTest::newRow("Targa gray with a map it does not use")
            << "tga"
            << fixture::targa(3, 1, 2, 24, 2, 1, 8, 0x20, QByteArray("\1\2\3\4\5\6\x00\xFF", 8))
            << rows(2, {black, white}) << 2;
        // Packet 0x82 repeats the next pixel 0x82 & 0x7F + 1 = 3 times. The 5-5-5 value 0x7C00 has
        // all red bits set.
        QTest::newRow("Targa 16-bit run")
            << "tga" << fixture::targa(10, 0, 0, 0, 3, 1, 16, 0x20, QByteArray("\x82\x00\x7C", 3))
            << rows(3, {red, red, red}) << 5;
        QTest::newRow("Targa map of 15-bit entries, first entry 4") << "tga" << [] {
            // The map holds 0x001F (blue) and 0x03E0 (green). With the first index set to 4,
            // pixels 4 and 5 name entries 0 and 1.
            QByteArray t = fixture::targa(1, 1, 2, 15, 2, 1, 8, 0x20,
                                          QByteArray("\x1F\x00\xE0\x03\x04\x05", 6));
            t[3] = 4;  // the map's first index
            return t;
        }() << rows(2, {blue, green}) << 3;
    }
    void pcxAndTargaVariants() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        QFETCH(int, format);
        const Picture picture = readerNamed(reader)(file);
        QCOMPARE(fixture::rgb(picture), expected);
        QCOMPARE(int(picture.format()), format);
    }

    void hostileInputIsRefused_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says");
        const QString early = QStringLiteral("ends too early"), large = QStringLiteral("too large"),
                      rle = QStringLiteral("compressed data is damaged"),
                      bad = QStringLiteral("palette is damaged"),
                      kind = QStringLiteral("cannot be read"),
                      size = QStringLiteral("size is damaged"),
                      table = QStringLiteral("page table is damaged");
        // One 24-bit pixel padded to a 4-byte row.
        const QByteArray pixel24(4, '\0');
        QTest::newRow("BMP empty") << "bmp" << QByteArray() << "not a BMP";
        QTest::newRow("BMP header cut")
            << "bmp" << fixture::bmp(1, 1, 24, 0, 0, {}, pixel24).left(20) << early;
        QTest::newRow("BMP million by million")
            << "bmp" << fixture::bmp(1000000, 1000000, 24, 0, 0, {}, pixel24) << large;
        // INT32_MIN is the one height whose magnitude a 32-bit int cannot hold.
        QTest::newRow("BMP lowest height")
            << "bmp" << fixture::bmp(1, INT32_MIN, 24, 0, 0, {}, pixel24) << large;
        QTest::newRow("BMP no width")
            << "bmp" << fixture::bmp(0, 1, 24, 0, 0, {}, pixel24) << "no pixels";
        // 4-bit pixels can name only 16 entries, so a 17-entry palette is refused even though its
        // 68 bytes are present.
        QTest::newRow("BMP 17 colours at 4 bits")
            << "bmp" << fixture::bmp(1, 1, 4, 0, 17, QByteArray(68, '\0'), pixel24) << bad;
        QTest::newRow("BMP palette cut")
            << "bmp" << fixture::bmp(1, 1, 8, 0, 256, {}, pixel24) << early;
        QTest::newRow("BMP pixels cut")
            << "bmp" << fixture::bmp(8, 8, 24, 0, 0, {}, QByteArray(10, '\0')) << early;
        // The run of 2 fills the only row, and 00 00 ends the line. The next run would then fall
        // on a row that does not exist.
        QTest::newRow("BMP RLE past the last row")
            << "bmp"
            << fixture::bmp(2, 1, 8, 1, 2, palette({black, white}),
                            QByteArray("\x02\x00\x00\x00\x02\x01\x00\x01", 8))
            << rle;
        // The jump goes 9 rows up in a 2-row picture.
        QTest::newRow("BMP RLE jump past the last row")
            << "bmp"
            << fixture::bmp(2, 2, 8, 1, 2, palette({black, white}),
                            QByteArray("\x00\x02\x00\x09\x01\x01", 6))
            << rle;
        // A literal of 8 pixels is followed by only one byte.
        QTest::newRow("BMP RLE literal cut")
            << "bmp"
            << fixture::bmp(8, 1, 8, 1, 2, palette({black, white}), QByteArray("\x00\x08\x01", 3))
            << early;
        // The data ends after the first line without the 00 01 that ends a bitmap.
        QTest::newRow("BMP RLE without its end")
            << "bmp"
            << fixture::bmp(2, 2, 8, 1, 2, palette({black, white}),
                            QByteArray("\x02\x00\x00\x00", 4))
            << early;
        QTest::newRow("BMP RLE8 at 24 bits")
            << "bmp" << fixture::bmp(1, 1, 24, 1, 0, {}, pixel24) << kind;
        QTest::newRow("BMP embedded JPEG")
            << "bmp" << fixture::bmp(1, 1, 24, 4, 0, {}, pixel24) << kind;
        QTest::newRow("BMP pixels beyond the file") << "bmp" << [&] {
            QByteArray f = fixture::bmp(1, 1, 24, 0, 0, {}, pixel24);
            // Moves the pixel data offset, stored at byte 10, to near 2^31, far past the end of
            // the file.
            qToLittleEndian<quint32>(0x7FFFFFF0, f.data() + 10);
            return f;
        }() << early;
        QTest::newRow("stored header around nothing") << "stored" << withHeader("BM") << early;
        // Run-length data gives at most 255 pixels for 2 bytes, whatever the header claims.
        const QByteArray bw = palette({black, white});
        // 00 01 ends the bitmap at once. These rows expect "ends too early" rather than "too
        // large", so the claimed size is checked against what the data can code.
        QTest::newRow("BMP RLE8 of 32768 x 32768 in a few bytes")
            << "bmp" << fixture::bmp(32768, 32768, 8, 1, 2, bw, QByteArray("\x00\x01", 2)) << early;
        QTest::newRow("BMP RLE4 of 4096 x 4096 in a few bytes")
            << "bmp" << fixture::bmp(4096, 4096, 4, 2, 2, bw, QByteArray("\x00\x01", 2)) << early;
        // One pixel more than the 255 that the row reading 255 by 1 accepts, which fixes the
        // boundary.
        QTest::newRow("BMP RLE8 of 256 pixels in 2 bytes")
            << "bmp" << fixture::bmp(256, 1, 8, 1, 2, bw, QByteArray("\x00\x01", 2)) << early;
        QTest::newRow("stored RLE8 of 16384 x 16384")
            << "stored"
            << withHeader(fixture::bmp(16384, 16384, 8, 1, 2, bw, QByteArray("\x00\x01", 2)))
            << early;

        QTest::newRow("PCX not one") << "pcx" << QByteArray("GIF89a") << "not a PCX";
        QTest::newRow("PCX header cut")
            << "pcx" << fixture::pcx(0, 0, 8, 1, 2, {}).left(60) << early;
        // The seventh argument is the window's left edge. A left of 9 past a right of 3 is
        // refused.
        QTest::newRow("PCX right before left")
            << "pcx" << fixture::pcx(3, 0, 8, 1, 2, {}, 9) << size;
        // The window is 16 pixels wide, but a line holds only 8 bytes.
        QTest::newRow("PCX line shorter than the width")
            << "pcx" << fixture::pcx(15, 0, 8, 1, 8, QByteArray(16, '\0')) << size;
        // The window gives 65535 by 65536 pixels in three planes.
        QTest::newRow("PCX huge true colour")
            << "pcx" << fixture::pcx(65534, 65535, 8, 3, 65535, QByteArray(64, '\0')) << large;
        // A single run of 4 bytes for a 4x4 picture that needs 16.
        QTest::newRow("PCX runs cut")
            << "pcx" << fixture::pcx(3, 3, 8, 1, 4, QByteArray("\xC4\x01", 2)) << early;
        // FF 00 codes 63 bytes, far short of 10000 lines of 10000.
        QTest::newRow("PCX large picture from a few bytes")
            << "pcx" << fixture::pcx(9999, 9999, 8, 1, 10000, QByteArray("\xFF\x00", 2)) << early;
        QTest::newRow("PCX two planes of 8 bits")
            << "pcx" << fixture::pcx(0, 0, 8, 2, 2, QByteArray(4, '\0')) << kind;
        // The eighth argument is the encoding. Rows above use 0 for uncompressed data.
        QTest::newRow("PCX encoding 2") << "pcx" << fixture::pcx(0, 0, 8, 1, 2, {}, 0, 2) << kind;

        // The only table entry points at byte 5000 of a 12-byte file.
        QTest::newRow("DCX page beyond the file")
            << "dcx" << Bytes().u32(987654321).u32(5000).u32(0).data << table;
        QTest::newRow("DCX without pages")
            << "dcx" << Bytes().u32(987654321).u32(0).data << "no pictures";
        // After one entry, only two bytes follow, so the table never reaches its zero entry.
        QTest::newRow("DCX table cut")
            << "dcx" << Bytes().u32(987654321).u32(9).u16(0).data << early;
        // A valid 4x2 gray page, with C8 07 running 8 bytes of 7.
        const QByteArray page = fixture::pcx(3, 1, 8, 1, 4, QByteArray("\xC8\x07", 2));
        // Both table entries carry the same offset, which is refused as a damaged table.
        QTest::newRow("DCX naming one page twice") << "dcx" << dcx({page}, {0, 0}) << table;
        QTest::newRow("DCX naming a page again after another")
            << "dcx" << dcx({page, page}, {0, 1, 0}) << table;
        // Offset 12 skips the number, the one entry and the zero entry, and lands on four bytes
        // that are not PCX.
        QTest::newRow("DCX page that is not PCX")
            << "dcx" << Bytes().u32(987654321).u32(12).u32(0).raw("junk").data << "not a PCX";

        QTest::newRow("Targa no image")
            << "tga" << fixture::targa(0, 0, 0, 0, 1, 1, 8, 0, "x") << "not a Targa";
        // Four bytes fall far short of a Targa header.
        QTest::newRow("Targa short") << "tga" << QByteArray("\x00\x00\x02\x00", 4) << early;
        QTest::newRow("Targa huge")
            << "tga" << fixture::targa(2, 0, 0, 0, 65535, 65535, 32, 0, {}) << large;
        // A run of 3 in a 2-pixel picture.
        QTest::newRow("Targa run past the end")
            << "tga" << fixture::targa(10, 0, 0, 0, 2, 1, 24, 0, QByteArray("\x82\x01\x02\x03", 4))
            << rle;
        QTest::newRow("Targa pixels cut")
            << "tga" << fixture::targa(2, 0, 0, 0, 4, 4, 24, 0, QByteArray(3, '\0')) << early;
        // One run packet covers 128 pixels of 81 million.
        QTest::newRow("Targa large picture from a few bytes")
            << "tga"
            << fixture::targa(10, 0, 0, 0, 9000, 9000, 24, 0, QByteArray("\xFF\x01\x02\x03", 4))
            << early;
        // Map type 1 with a map of zero entries.
        QTest::newRow("Targa empty map")
            << "tga" << fixture::targa(1, 1, 0, 24, 1, 1, 8, 0, QByteArray(1, '\0')) << bad;
        QTest::newRow("Targa map of 7-bit entries")
            << "tga" << fixture::targa(1, 1, 2, 7, 1, 1, 8, 0, QByteArray(3, '\0')) << bad;
        QTest::newRow("Targa mapped without a map")
            << "tga" << fixture::targa(1, 0, 0, 0, 1, 1, 8, 0, QByteArray(1, '\0')) << bad;
        // 256 entries of 24 bits need 768 bytes, and 2 are given.
        QTest::newRow("Targa map cut")
            << "tga" << fixture::targa(1, 1, 256, 24, 1, 1, 8, 0, "ab") << early;
        // A colour-mapped picture with 16-bit indexes is refused as unreadable rather than
        // damaged.
        QTest::newRow("Targa 16-bit indexes")
            << "tga" << fixture::targa(1, 1, 2, 24, 1, 1, 16, 0, QByteArray(8, '\0')) << kind;
    }
    void hostileInputIsRefused() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        // Any result counts as a failure. An exception other than ImagingError escapes and fails
        // the row too. QVERIFY2 prints the whole message when the phrase is missing.
        try {
            readerNamed(reader)(file);
            QFAIL("the reader took a damaged file");
        } catch (const imaging::ImagingError& e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
        }
    }

    // The other side of the runs' reach: what the data can code is read.
    void runLengthWithinReachIsRead_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        const QByteArray bw = palette({black, white});
        // Each row is one 255-pixel run of FF, then 00 00 ends a line, and 00 01 ends the bitmap
        // after the second row.
        QTest::newRow("BMP RLE8, 255 pixels a run")
            << "bmp"
            << fixture::bmp(255, 2, 8, 1, 2, bw, QByteArray("\xFF\x01\x00\x00\xFF\x00\x00\x01", 8))
            << 255 << 2;
        // Ending at once is accepted at 255 pixels. The 256-pixel row among the hostile rows is
        // refused.
        QTest::newRow("BMP RLE8 of 255 pixels in 2 bytes")
            << "bmp" << fixture::bmp(255, 1, 8, 1, 2, bw, QByteArray("\x00\x01", 2)) << 255 << 1;
        // The jump of 3 rows up stays inside the 4 rows, then the bitmap ends.
        QTest::newRow("BMP RLE8, a jump within reach")
            << "bmp" << fixture::bmp(30, 4, 8, 1, 2, bw, QByteArray("\x00\x02\x00\x03\x00\x01", 6))
            << 30 << 4;
        // FF codes a run of 0xFF & 0x3F = 63 bytes. C1 adds one more to fill the 64-byte line of a
        // 63-pixel window.
        QTest::newRow("PCX, 63 bytes a run")
            << "pcx" << fixture::pcx(62, 0, 8, 1, 64, QByteArray("\xFF\x05\xC1\x05", 4)) << 63 << 1;
        // Type 11 is run-length gray. FF repeats the byte 0x40 for 0x7F + 1 = 128 pixels.
        QTest::newRow("Targa, 128 pixels a packet")
            << "tga" << fixture::targa(11, 0, 0, 0, 128, 1, 8, 0x20, QByteArray("\xFF\x40", 2))
            << 128 << 1;
    }
    void runLengthWithinReachIsRead() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, file);
        QFETCH(int, width);
        QFETCH(int, height);
        const Picture picture = readerNamed(reader)(file);
        QCOMPARE(picture.width(), width);
        QCOMPARE(picture.height(), height);
    }

    // The pages of one read are held to the budget together; each alone still reads.
    void dcxPagesTogetherWithinTheBudget() {
        const QByteArray page =
            imaging::writePcx(fixture::picture(ColorFormat::Palette256, 64, 64));
        const QByteArray file = dcx({page, page, page}, {0, 1, 2});
        // Under the default budget all three pages read.
        QCOMPARE(imaging::readDcxPages(file).size(), size_t(3));
        // One byte short of three 64x64 pages of 8-bit pixels, so each page fits but all three
        // together do not.
        const Budget budget(3 * 64 * 64 - 1);
        try {
            imaging::readDcxPages(file);
            QFAIL("three pages were held beyond the budget");
        } catch (const imaging::ImagingError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("together")), qPrintable(e.text()));
        }
        // A single page, numbered 3, still reads under the same budget.
        QCOMPARE(imaging::readDcxPage(file, 3).width(), 64);
    }

    // A picture over a lowered budget is refused by every reader before it is allocated; its
    // pixels and the line the PCX reader unpacks into are what it needs.
    void budgetRefusesALargerPicture_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("needs");
        const Picture picture = fixture::picture(ColorFormat::TrueColor, 40, 30);
        // True colour takes 4 bytes a pixel, so 4800 bytes. PCX also unpacks one line of three
        // 40-byte planes, 120 bytes.
        const int pixels = 40 * 30 * 4, line = 3 * 40;
        QTest::newRow("BMP") << "bmp" << imaging::writeBmp(picture) << pixels;
        QTest::newRow("stored") << "stored" << imaging::writeStoredPicture(picture) << pixels;
        QTest::newRow("PCX") << "pcx" << imaging::writePcx(picture) << pixels + line;
        QTest::newRow("DCX") << "dcx" << imaging::writeDcx({picture}) << pixels + line;
        QTest::newRow("Targa") << "tga" << imaging::writeTarga(picture) << pixels;
    }
    void budgetRefusesALargerPicture() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, file);
        QFETCH(int, needs);
        {
            const Budget budget(needs);
            QCOMPARE(readerNamed(reader)(file).width(), 40);
        }
        const Budget budget(needs - 1);
        try {
            readerNamed(reader)(file);
            QFAIL("a picture beyond the budget was read");
        } catch (const imaging::ImagingError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("too large")), qPrintable(e.text()));
        }
    }

    // Files the fuzzers found or that were made by hand to break a reader. Each reader meets
    // each file; a picture or an ImagingError is fine, anything else is not.
    void corpusNeverCrashes_data() {
        QTest::addColumn<QString>("file");
        // PICTURE_CORPUS is a directory path given when the test is built.
        const QDir corpus(QStringLiteral(PICTURE_CORPUS));
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        // An empty or missing directory would add no rows and pass silently, so it fails here
        // instead.
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
    void corpusNeverCrashes() {
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        // Every reader gets every file, whatever format the file was meant to be.
        for (const char* name : {"bmp", "stored", "pcx", "dcx", "tga"}) {
            try {
                const Picture picture = readerNamed(QString::fromLatin1(name))(data);
                // A reader that returns must return a non-empty picture.
                QVERIFY(!picture.isEmpty());
            } catch (const imaging::ImagingError& e) {
                QVERIFY(!e.text().isEmpty());
            }
        }
    }
};

// Runs the tests with a core application and no GUI. The moc output included below supplies the
// Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(TestPictureReaders)
#include "tst_picturereaders.moc"

/*
 * Reads and writes PCX pictures and the DCX container that holds up to 1023 of them. readPcx
 * validates the 128-byte header, chooses one of three layouts (8-bit true-colour planes, 1-bit
 * planes, or packed pixels in one plane), builds the palette, and checks that the remaining bytes
 * could fill the declared size before admitting it to the ReadAccount and allocating. RunReader
 * then fills each line. writePcx picks bits and planes from the colour format and run-length
 * encodes each line. DCX pages are located through an offset table after the magic number, and the
 * readers that take every page share one account.
 */
#include "platform/imaging/pcx.h"

#include "platform/imaging/budget.h"
#include "platform/imaging/bytes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace imaging {

using namespace detail;

namespace {

constexpr std::uint8_t kManufacturer = 0x0A;
// The trailing palette is this mark followed by 256 RGB triples: 1 + 768 = 769 bytes.
constexpr std::uint8_t kPaletteMark = 0x0C;
constexpr qsizetype kHeaderSize = 128;
constexpr qsizetype kTrailingPalette = 769;
constexpr std::uint32_t kDcxMagic = 987654321;
constexpr int kDcxMaxPages = 1023;

[[noreturn]] void damagedSize() {
    fail(QCoreApplication::translate("imaging", "The picture's size is damaged."));
}

// Unpacks the run-length stream line by line; a run may go on into the next line, as some
// writers let it.
class RunReader {
public:
    RunReader(ByteReader& r, bool encoded) : m_r(r), m_encoded(encoded) {}
    // m_left and m_value survive between calls, so a run left over at the end of one line
    // continues into the next. A count byte is one with its top two bits set, and its low six bits
    // give 0 to 63 repeats. A count of 0 yields nothing, and the next byte is read.
    void fill(std::uint8_t* out, qsizetype count) {
        qsizetype filled = 0;
        while (filled < count) {
            if (m_left == 0) {
                const std::uint8_t b = m_r.u8();
                if (m_encoded && (b & 0xC0) == 0xC0) {
                    m_left = b & 0x3F;
                    m_value = m_r.u8();
                } else {
                    m_left = 1;
                    m_value = b;
                }
                continue;
            }
            const qsizetype n = std::min<qsizetype>(m_left, count - filled);
            std::memset(out + filled, m_value, size_t(n));
            filled += n;
            m_left -= int(n);
        }
    }

private:
    ByteReader& m_r;
    bool m_encoded;
    int m_left = 0;
    std::uint8_t m_value = 0;
};

// Runs are capped at 63, the largest count six bits hold. A single byte with its top two bits set
// must still be written as a run of 1, or a reader would take it as a count. For example, 0xC5
// becomes C1 C5, and five zeros become C5 00. Each line is encoded on its own.
void encodeLine(QByteArray& out, const std::uint8_t* line, qsizetype count) {
    qsizetype i = 0;
    while (i < count) {
        const std::uint8_t v = line[i];
        qsizetype run = 1;
        while (i + run < count && run < 63 && line[i + run] == v) ++run;
        if (run > 1 || (v & 0xC0) == 0xC0)
            put8(out, 0xC0 | unsigned(run));
        put8(out, v);
        i += run;
    }
}

Picture readPcx(QByteArrayView data, ReadAccount& account) {
    if (data.isEmpty() || std::uint8_t(data[0]) != kManufacturer)
        notA("PCX");
    if (data.size() < kHeaderSize)
        truncated();
    ByteReader r(data);
    r.skip(2);  // manufacturer, version
    const int encoding = r.u8();
    const int bpp = r.u8();
    const int xMin = r.u16(), yMin = r.u16(), xMax = r.u16(), yMax = r.u16();
    const int xDpi = r.u16(), yDpi = r.u16();
    // 48 bytes hold the 16 RGB triples of the header palette.
    const std::uint8_t* headerPalette = r.take(48);
    r.skip(1);
    const int planes = r.u8();
    const int bytesPerLine = r.u16();
    // The remaining header fields are skipped by seeking to the data.
    r.seek(kHeaderSize);
    // Encoding 0 is raw and 1 is run-length encoded.
    if (encoding > 1)
        unsupported("PCX");
    if (xMax < xMin || yMax < yMin)
        damagedSize();
    // The bounds are inclusive: xMin 0 and xMax 639 give 640.
    const std::int64_t width = xMax - xMin + 1, height = yMax - yMin + 1;

    const bool trueColour = bpp == 8 && (planes == 3 || planes == 4);
    const bool planar = bpp == 1 && planes >= 1 && planes <= 4;
    const bool packed = (bpp == 2 || bpp == 4 || bpp == 8) && planes == 1;
    if (!trueColour && !planar && !packed)
        unsupported("PCX");
    // A line must hold width×bpp bits. For example, width 100 at 1 bit needs at least 13 bytes per
    // line.
    if (std::int64_t(bytesPerLine) * 8 < width * bpp)
        damagedSize();
    checkDimensions(width, height, trueColour ? 32 : 8);

    QList<QRgb> table;
    if (!trueColour) {
        // 1 bit × 4 planes gives 16 colours from the header palette. 8 bits in one plane gives
        // 256, which are looked for at the end of the file.
        const int colours = 1 << (bpp * planes);
        if (bpp == 1 && planes == 1) {
            table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        } else if (colours <= 16) {
            for (int i = 0; i < colours; ++i)
                table << qRgb(headerPalette[3 * i], headerPalette[3 * i + 1],
                              headerPalette[3 * i + 2]);
        } else if (data.size() >= kHeaderSize + kTrailingPalette &&
                   std::uint8_t(data[data.size() - kTrailingPalette]) == kPaletteMark) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(data.data()) + data.size() -
                            kTrailingPalette + 1;
            for (int i = 0; i < 256; ++i) table << qRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        } else {
            for (int i = 0; i < 256; ++i) table << qRgb(i, i, i);  // no palette: shades of gray
        }
    }

    // Two bytes of a run give at most 63 bytes of a line; uncompressed, one gives one.
    const std::int64_t lineBytes = std::int64_t(bytesPerLine) * planes;
    // Each pair of encoded bytes yields at most 63 line bytes. For example, 10 lines of 100 bytes
    // need 1000 raw bytes, or at least 32 encoded bytes.
    if (r.remaining() * (encoding == 1 ? 63 : 2) < lineBytes * height * 2)
        truncated();
    // The coded bytes are what follows the header, and the working bytes are the line buffer.
    account.admit(
        {.width = width,
         .height = height,
         .held = trueColour ? QImage::Format_RGB32 : QImage::Format_Indexed8,
         .codedBytes = r.remaining(),
         .coding = encoding == 1 ? coding::pcxRuns(bpp, planes) : coding::raw(bpp * planes),
         .workingBytes = lineBytes});

    QImage image =
        newImage(width, height, trueColour ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (!trueColour)
        image.setColorTable(table);
    // Holds every plane of one line, with plane p starting at p×bytesPerLine.
    std::vector<std::uint8_t> line(size_t(bytesPerLine) * size_t(planes));
    RunReader runs(r, encoding == 1);
    const int w = int(width);
    for (int y = 0; y < int(height); ++y) {
        runs.fill(line.data(), qsizetype(line.size()));
        uchar* out = image.scanLine(y);
        if (trueColour) {
            auto* px = reinterpret_cast<QRgb*>(out);
            // With 4 planes, the fourth plane is read into the line but not used.
            for (int x = 0; x < w; ++x)
                px[x] = qRgb(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]);
        } else if (planar) {
            for (int x = 0; x < w; ++x) {
                int index = 0;
                for (int p = 0; p < planes; ++p)
                    index |= ((line[p * bytesPerLine + x / 8] >> (7 - (x & 7))) & 1) << p;
                out[x] = uchar(index);
            }
        } else if (bpp == 8) {
            std::memcpy(out, line.data(), size_t(w));
        } else {
            const int perByte = 8 / bpp, mask = (1 << bpp) - 1;
            for (int x = 0; x < w; ++x)
                out[x] = uchar((line[x / perByte] >> (8 - bpp * (x % perByte + 1))) & mask);
        }
    }
    // The header's resolution is passed on as stored, including 0.
    return Picture(image, xDpi, yDpi);
}

}  // namespace

Picture readPcx(QByteArrayView data) {
    ReadAccount account(data.size());
    return readPcx(data, account);
}

QByteArray writePcx(const Picture& picture) {
    if (picture.isEmpty())
        return {};
    const QImage& image = picture.image();
    const ColorFormat format = picture.format();
    const int width = image.width(), height = image.height();
    // Dimensions are stored as size−1 in 16 bits, so 65536 is the largest that fits.
    if (width > 65536 || height > 65536)
        fail(QCoreApplication::translate("imaging", "The picture is too large for a PCX file."));
    // BlackWhite uses 1 bit in 1 plane, 16-entry formats use 1 bit in 4 planes, TrueColor uses 8
    // bits in 3 planes, and any other format uses 8 bits in 1 plane.
    int bpp = 8, planes = 1;
    if (format == ColorFormat::BlackWhite)
        bpp = 1;
    else if (format == ColorFormat::Gray16 || format == ColorFormat::Palette16)
        bpp = 1, planes = 4;
    else if (format == ColorFormat::TrueColor)
        planes = 3;
    // Rounded up to an even byte count: width 10 at 1 bit gives 2, and width 101 at 8 bits gives
    // 102.
    const int bytesPerLine = (width * bpp + 15) / 16 * 2;
    // Padded with black to the 16 entries the header holds, or to the 256 of the trailing palette.
    QList<QRgb> table = image.colorTable();
    table.resize(format == ColorFormat::Palette256 || format == ColorFormat::Gray256 ? 256 : 16,
                 qRgb(0, 0, 0));

    QByteArray out;
    put8(out, kManufacturer);
    put8(out, 5);  // version with a 256-colour palette
    put8(out, 1);  // run-length encoded
    put8(out, unsigned(bpp));
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(width - 1));
    put16(out, unsigned(height - 1));
    // Clamped into the 16-bit fields, so an unknown resolution is written as 0.
    put16(out, unsigned(std::clamp(picture.xDpi(), 0, 65535)));
    put16(out, unsigned(std::clamp(picture.yDpi(), 0, 65535)));
    for (int i = 0; i < 16; ++i) {
        const QRgb c = format == ColorFormat::TrueColor ? 0 : table[i];
        put8(out, unsigned(qRed(c)));
        put8(out, unsigned(qGreen(c)));
        put8(out, unsigned(qBlue(c)));
    }
    put8(out, 0);
    put8(out, unsigned(planes));
    put16(out, unsigned(bytesPerLine));
    // 2 marks a gray palette and 1 marks a colour one.
    put16(out, format == ColorFormat::Gray16 || format == ColorFormat::Gray256 ? 2 : 1);
    // Zero padding up to the 128-byte header.
    out.append(kHeaderSize - out.size(), '\0');

    // The 1-bit form stores white as 1, whatever the picture's table order.
    int whiteBit[2] = {0, 1};
    // With two entries, every index other than the darkest is white. With another table size,
    // brightness decides, and an index with no entry stores 0. This matches the black-then-white
    // table readPcx builds for 1-bit files.
    if (format == ColorFormat::BlackWhite) {
        const QList<QRgb> own = image.colorTable();
        const int dark = darkestIndex(image);
        for (int i = 0; i < 2; ++i)
            whiteBit[i] = i >= own.size()   ? 0
                          : own.size() == 2 ? int(i != dark)
                                            : int(qGray(own[i]) >= 128);
    }
    std::vector<std::uint8_t> line(size_t(bytesPerLine) * size_t(planes));
    for (int y = 0; y < height; ++y) {
        // Cleared for each line so that the padding bits and bytes beyond the width are 0.
        std::fill(line.begin(), line.end(), 0);
        const uchar* in = image.constScanLine(y);
        if (format == ColorFormat::TrueColor) {
            const auto* px = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < width; ++x) {
                line[x] = std::uint8_t(qRed(px[x]));
                line[bytesPerLine + x] = std::uint8_t(qGreen(px[x]));
                line[2 * bytesPerLine + x] = std::uint8_t(qBlue(px[x]));
            }
        } else if (bpp == 8) {
            std::memcpy(line.data(), in, size_t(width));
        } else {
            for (int x = 0; x < width; ++x) {
                const int index = format == ColorFormat::BlackWhite ? whiteBit[in[x] & 1] : in[x];
                for (int p = 0; p < planes; ++p)
                    if ((index >> p) & 1)
                        line[p * bytesPerLine + x / 8] |= std::uint8_t(0x80 >> (x & 7));
            }
        }
        encodeLine(out, line.data(), qsizetype(line.size()));
    }
    // Only the single-plane 8-bit layout reads its palette from the end of the file.
    if (bpp == 8 && planes == 1) {
        put8(out, kPaletteMark);
        for (QRgb c : table) {
            put8(out, unsigned(qRed(c)));
            put8(out, unsigned(qGreen(c)));
            put8(out, unsigned(qBlue(c)));
        }
    }
    return out;
}

namespace {

// The start and end of every page of a DCX file.
std::vector<std::pair<qsizetype, qsizetype>> dcxPages(QByteArrayView data) {
    ByteReader r(data);
    // The table starts right after the magic number and ends at the first zero entry or after 1023
    // entries.
    if (data.size() < 4 || r.u32() != kDcxMagic)
        notA("DCX");
    std::vector<qsizetype> starts;
    for (int i = 0; i < kDcxMaxPages; ++i) {
        const std::uint32_t offset = r.u32();
        if (offset == 0)
            break;
        // An offset below 8 would point into the magic number or the table itself, and an offset
        // at or past the end holds no page.
        if (offset < 8 || offset >= std::uint64_t(data.size()))
            fail(QCoreApplication::translate("imaging", "The file's page table is damaged."));
        starts.push_back(qsizetype(offset));
    }
    if (starts.empty())
        fail(QCoreApplication::translate("imaging", "The file holds no pictures."));
    // A page ends where the next page in the file begins, whatever the table's order. A page
    // named twice would be read (and held) twice from the same bytes.
    std::vector<qsizetype> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        fail(QCoreApplication::translate("imaging", "The file's page table is damaged."));
    std::vector<std::pair<qsizetype, qsizetype>> pages;
    for (qsizetype start : starts) {
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
        // For example, starts 5000 and 1000 give the pages 5000 to the end and 1000 to 5000, kept
        // in table order.
        pages.emplace_back(start, next == sorted.end() ? data.size() : *next);
    }
    return pages;
}

}  // namespace

int dcxPageCount(QByteArrayView data) {
    return int(dcxPages(data).size());
}

Picture readDcxPage(QByteArrayView data, int page) {
    const auto pages = dcxPages(data);
    if (page < 1 || page > int(pages.size()))
        fail(QCoreApplication::translate("imaging", "The file has no page %1.").arg(page));
    const auto [start, end] = pages[size_t(page - 1)];
    // The account is sized by the whole file, so one page gets the same allowance as all of them
    // together.
    ReadAccount account(data.size());
    return readPcx(data.sliced(start, end - start), account);
}

std::vector<Picture> readDcxPages(QByteArrayView data) {
    // One account across all pages keeps their total within the read budget.
    ReadAccount account(data.size());
    std::vector<Picture> pictures;
    for (const auto& [start, end] : dcxPages(data))
        pictures.push_back(readPcx(data.sliced(start, end - start), account));
    return pictures;
}

QByteArray writeDcx(const std::vector<Picture>& pages) {
    if (pages.empty() || pages.size() > size_t(kDcxMaxPages))
        fail(QCoreApplication::translate("imaging", "A DCX file holds 1 to 1023 pages."));
    QByteArray out;
    put32(out, kDcxMagic);
    const qsizetype table = out.size();
    // Reserves one more zeroed entry than there are pages, so the table ends with the 0 that
    // dcxPages stops at.
    out.append(qsizetype(4 * (pages.size() + 1)), '\0');
    for (size_t i = 0; i < pages.size(); ++i) {
        QByteArray offset;
        // Written just before the page is appended, so the offset is where that page begins.
        put32(offset, std::uint32_t(out.size()));
        out.replace(table + qsizetype(4 * i), 4, offset);
        out += writePcx(pages[i]);
    }
    return out;
}

}  // namespace imaging

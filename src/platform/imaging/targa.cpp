/*
 * Decodes Targa files into indexed or true-colour pictures and encodes pictures as run-length
 * encoded Targa files. readTarga checks the 18-byte header, builds the colour table, rejects data
 * too short for the pixel count and admits the picture to a ReadAccount before allocating it.
 * Every decoded pixel then goes through one placing lambda that applies the file's origin.
 * writeTarga writes a fixed header and an optional 24-bit map, then hands each line to encodeLine
 * on its own, so no packet spans two lines.
 */
#include "platform/imaging/targa.h"

#include "platform/imaging/budget.h"
#include "platform/imaging/bytes.h"

#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace imaging {

using namespace detail;

namespace {

// Image type codes; kRle is the bit that marks the run-length variant of each, so type 10 is
// run-length true colour.
enum : int { kMapped = 1, kTrue = 2, kGray = 3, kRle = 8 };

QRgb colourOf(const std::uint8_t* p, int bits) {
    // 15- and 16-bit pixels are little-endian with five bits a channel, red highest, each scaled
    // to 0..255: a channel of 16 becomes 16 * 255 / 31 = 131. Wider pixels are stored blue, green,
    // red, and a fourth byte is ignored.
    if (bits == 15 || bits == 16) {
        const int v = p[0] | (p[1] << 8);
        return qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
    }
    return qRgb(p[2], p[1], p[0]);
}

// Packs `count` pixels of `size` bytes into packets of at most 128 pixels: a run packet, with the
// high bit set, holds one pixel to repeat; a raw packet holds its pixels as they are.
void encodeLine(QByteArray& out, const std::uint8_t* line, int count, int size) {
    auto same = [&](int a, int b) {
        return std::memcmp(line + a * size, line + b * size, size_t(size)) == 0;
    };
    int i = 0;
    while (i < count) {
        int run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) ++run;
        if (run > 1) {
            put8(out, 0x80 | unsigned(run - 1));
            out.append(reinterpret_cast<const char*>(line + i * size), size);
            i += run;
            continue;
        }
        int raw = 1;
        // A raw packet stops before two equal pixels so that they can start a run: A A A B C C
        // becomes 0x82 A, 0x00 B, 0x81 C.
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1)))
            ++raw;
        put8(out, unsigned(raw - 1));
        out.append(reinterpret_cast<const char*>(line + i * size), raw * size);
        i += raw;
    }
}

}  // namespace

Picture readTarga(QByteArrayView data) {
    ByteReader r(data);
    if (data.size() < 18) {
        // Too short for a header: a type byte that looks like Targa's reports a cut-off file, and
        // anything else is not Targa.
        if (data.size() >= 3 && (data[2] & ~kRle) >= kMapped && (data[2] & ~kRle) <= kGray)
            truncated();
        notA("Targa");
    }
    const int idLength = r.u8();
    const int mapType = r.u8();
    const int type = r.u8();
    const int mapFirst = r.u16();
    const int mapLength = r.u16();
    const int mapBits = r.u8();
    r.skip(4);  // origin on the screen
    const std::int64_t width = r.u16(), height = r.u16();
    const int depth = r.u8();
    const int descriptor = r.u8();
    const int kind = type & ~kRle;
    if (mapType > 1 || kind < kMapped || kind > kGray || (type & ~(kRle | 3)) != 0)
        notA("Targa");
    if (kind == kMapped && mapType != 1)
        damagedPalette();
    if ((kind == kMapped && depth != 8) || (kind == kGray && depth != 8 && depth != 16) ||
        (kind == kTrue && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        unsupported("Targa");
    checkDimensions(width, height, kind == kTrue ? 32 : 8);
    r.skip(idLength);

    QList<QRgb> table;
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            damagedPalette();
        const int entry = (mapBits + 7) / 8;
        if (kind != kMapped) {
            // Gray and true-colour pixels do not index the map, so it is only stepped over.
            r.skip(qsizetype(mapLength) * entry);  // a map the pixels do not use
        } else {
            // An 8-bit index reaches at most 256 entries, so an empty or a longer map is rejected.
            if (mapLength == 0 || mapLength > 256)
                damagedPalette();
            for (int i = 0; i < mapLength; ++i) table << colourOf(r.take(entry), mapBits);
        }
    }
    if (kind == kGray)
        for (int i = 0; i < 256; ++i) table << qRgb(i, i, i);

    // A packet of 1 + `bytes` bytes gives at most 128 pixels; uncompressed, each pixel is there.
    const int bytes = (depth + 7) / 8;
    const std::int64_t total = width * height;
    // With 3-byte pixels and 40 bytes left, 40 / 4 = 10 packets give at most 1280 pixels, plus 128
    // for the division's remainder: 1408, so a 2000-pixel picture is reported cut off before
    // anything is allocated.
    if ((type & kRle) ? r.remaining() / (1 + bytes) * 128 + 128 < total
                      : r.remaining() / bytes < total)
        truncated();
    ReadAccount(data.size())
        .admit({.width = width,
                .height = height,
                .held = kind == kTrue ? QImage::Format_RGB32 : QImage::Format_Indexed8,
                .codedBytes = r.remaining(),
                .coding = (type & kRle) ? coding::targaRuns(bytes) : coding::raw(8 * bytes)});

    QImage image =
        newImage(width, height, kind == kTrue ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (kind != kTrue)
        image.setColorTable(table);

    // Descriptor bit 0x20 puts the first stored row at the top rather than the bottom; bit 0x10
    // puts the first pixel of a row at the right.
    const bool top = descriptor & 0x20, right = descriptor & 0x10;
    const int w = int(width), h = int(height);
    std::int64_t next = 0;
    // Places the next pixel in file order; `next` counts across packets, so one packet may run
    // over a line end.
    auto put = [&](const std::uint8_t* p) {
        const int x = int(next % w), y = int(next / w);
        uchar* row = image.scanLine(top ? y : h - 1 - y);
        const int col = right ? w - 1 - x : x;
        if (kind == kTrue) {
            reinterpret_cast<QRgb*>(row)[col] = colourOf(p, depth);
        } else if (kind == kGray) {
            row[col] = p[0];
        } else {
            // Mapped indexes count from the map's first entry: mapFirst 16 and a byte of 20 give
            // index 4; an index outside the map becomes 0.
            const int index = p[0] - mapFirst;
            row[col] = uchar(index >= 0 && index < mapLength ? index : 0);
        }
        ++next;
    };
    if (type & kRle) {
        while (next < total) {
            const int header = r.u8();
            const int count = (header & 0x7F) + 1;
            // Checked before the packet's bytes are taken, so no packet writes past the image.
            if (next + count > total)
                damagedData();  // a packet runs past the picture's end
            if (header & 0x80) {
                const std::uint8_t* p = r.take(bytes);
                for (int i = 0; i < count; ++i) put(p);
            } else {
                const std::uint8_t* p = r.take(qsizetype(count) * bytes);
                for (int i = 0; i < count; ++i) put(p + i * bytes);
            }
        }
    } else {
        const std::uint8_t* p = r.take(qsizetype(total * bytes));
        for (std::int64_t i = 0; i < total; ++i) put(p + i * bytes);
    }
    return Picture(image);
}

QByteArray writeTarga(const Picture& picture) {
    if (picture.isEmpty())
        return {};
    const QImage& image = picture.image();
    const int width = image.width(), height = image.height();
    // The header keeps width and height in 16 bits each.
    if (width > 65535 || height > 65535)
        fail(QCoreApplication::translate("imaging", "The picture is too large for a Targa file."));
    const bool mapped = picture.format() != ColorFormat::TrueColor;
    QList<QRgb> table = image.colorTable();
    // An indexed picture without a table gets black and white as entries 0 and 1; entries past 256
    // cannot be reached by 8-bit indexes.
    if (mapped && table.isEmpty())
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (table.size() > 256)
        table.resize(256);

    QByteArray out;
    // Header: no image id, a colour map only when mapped, the run-length type, a map starting at
    // entry 0 with 24-bit entries, and origin 0, 0.
    put8(out, 0);
    put8(out, mapped ? 1 : 0);
    put8(out, unsigned((mapped ? kMapped : kTrue) | kRle));
    put16(out, 0);
    put16(out, mapped ? unsigned(table.size()) : 0);
    put8(out, mapped ? 24 : 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(width));
    put16(out, unsigned(height));
    put8(out, mapped ? 8 : 24);
    put8(out, 0x20);  // first row at the top
    if (mapped) {
        for (QRgb c : table) {
            put8(out, unsigned(qBlue(c)));
            put8(out, unsigned(qGreen(c)));
            put8(out, unsigned(qRed(c)));
        }
    }
    const int size = mapped ? 1 : 3;
    // Each line is first laid out as the file stores it (the index bytes, or blue, green, red) and
    // then encoded.
    std::vector<std::uint8_t> line(size_t(width) * size_t(size));
    for (int y = 0; y < height; ++y) {
        const uchar* in = image.constScanLine(y);
        if (mapped) {
            std::memcpy(line.data(), in, size_t(width));
        } else {
            const auto* px = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < width; ++x) {
                line[3 * x] = std::uint8_t(qBlue(px[x]));
                line[3 * x + 1] = std::uint8_t(qGreen(px[x]));
                line[3 * x + 2] = std::uint8_t(qRed(px[x]));
            }
        }
        encodeLine(out, line.data(), width, size);
    }
    return out;
}

}  // namespace imaging

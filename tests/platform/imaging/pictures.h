#pragma once

// Small pictures of each colour format for the reader and writer tests.

#include "platform/imaging/picture.h"

#include <QByteArray>
#include <QImage>

namespace fixture {

// A 7 x 5 picture of the format (odd width, so row padding is exercised), 300 x 150 dpi.
inline imaging::Picture picture(imaging::ColorFormat format, int width = 7, int height = 5) {
    using imaging::ColorFormat;
    if (format == ColorFormat::TrueColor) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 37 % 256, y * 51 % 256, (x * y * 13) % 256));
        return imaging::Picture(image, format, 300, 150);
    }
    QList<QRgb> table;
    const int size = format == ColorFormat::BlackWhite                                   ? 2
                     : format == ColorFormat::Gray16 || format == ColorFormat::Palette16 ? 16
                                                                                         : 256;
    const bool gray = format == ColorFormat::BlackWhite || format == ColorFormat::Gray16 ||
                      format == ColorFormat::Gray256;
    for (int i = 0; i < size; ++i) {
        const int v = i * 255 / (size - 1);
        table << (gray ? qRgb(v, v, v) : qRgb(v, 255 - v, (i * 7) % 256));
    }
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.scanLine(y)[x] = uchar((x * 3 + y * 5) % size);
    return imaging::Picture(image, format, 300, 150);
}

inline QImage rgb(const imaging::Picture& picture) {
    return picture.image().convertToFormat(QImage::Format_RGB32);
}

// The largest difference between the two pictures' average red, green and blue: small for a
// lossy copy of the same picture, large for a wrong or garbled one.
inline double averageColourDifference(const QImage& a, const QImage& b) {
    auto average = [](const QImage& image, int channel) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
            }
        return sum / (image.width() * image.height());
    };
    double most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(average(a, c) - average(b, c)));
    return most;
}

// Little-endian building of crafted files.
struct Bytes {
    QByteArray data;
    Bytes& u8(unsigned v) {
        data.append(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& raw(const QByteArray& bytes) {
        data += bytes;
        return *this;
    }
    Bytes& zeros(int count) {
        data.append(count, '\0');
        return *this;
    }
};

// A BMP file with a 40-byte info header (or a 12-byte OS/2 one when `core`); `extra` goes
// between the header and the pixels (masks, palette).
inline QByteArray bmp(qint32 width, qint32 height, int bpp, quint32 compression, quint32 colours,
                      const QByteArray& extra, const QByteArray& pixels, bool core = false) {
    const int header = core ? 12 : 40;
    Bytes b;
    b.raw("BM").u32(quint32(14 + header + extra.size() + pixels.size())).u32(0);
    b.u32(quint32(14 + header + extra.size())).u32(quint32(header));
    if (core) {
        b.u16(unsigned(width)).u16(unsigned(height)).u16(1).u16(unsigned(bpp));
    } else {
        b.u32(quint32(width)).u32(quint32(height)).u16(1).u16(unsigned(bpp)).u32(compression);
        b.u32(quint32(pixels.size())).u32(2835).u32(2835).u32(colours).u32(0);
    }
    return b.raw(extra).raw(pixels).data;
}

// A PCX header (128 bytes) followed by `pixels`.
inline QByteArray pcx(int xMax, int yMax, int bpp, int planes, int bytesPerLine,
                      const QByteArray& pixels, int xMin = 0, int encoding = 1) {
    Bytes b;
    b.u8(0x0A).u8(5).u8(unsigned(encoding)).u8(unsigned(bpp));
    b.u16(unsigned(xMin)).u16(0).u16(unsigned(xMax)).u16(unsigned(yMax)).u16(72).u16(72);
    b.zeros(48).u8(0).u8(unsigned(planes)).u16(unsigned(bytesPerLine)).u16(1);
    b.zeros(128 - b.data.size());
    return b.raw(pixels).data;
}

// A Targa header (18 bytes), then the colour map and pixels in `rest`.
inline QByteArray targa(int type, int mapType, int mapLength, int mapBits, int width, int height,
                        int depth, int descriptor, const QByteArray& rest) {
    Bytes b;
    b.u8(0).u8(unsigned(mapType)).u8(unsigned(type)).u16(0).u16(unsigned(mapLength));
    b.u8(unsigned(mapBits)).u16(0).u16(0).u16(unsigned(width)).u16(unsigned(height));
    b.u8(unsigned(depth)).u8(unsigned(descriptor));
    return b.raw(rest).data;
}

}  // namespace fixture

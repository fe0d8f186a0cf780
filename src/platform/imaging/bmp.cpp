/*
 * Decodes BMP file images into a Picture and encodes a Picture back into one. readBmp walks the
 * headers with a bounds-checked ByteReader and refuses every combination it does not handle. It
 * then confirms the pixel data fits the file and admits the image to a ReadAccount, and only after
 * that allocates an Indexed8 or RGB32 QImage. Run-length data goes through decodeRle, and other
 * data is unpacked row by row. writeBmp always emits a 40-byte Windows header and an uncompressed,
 * bottom-up pixel array.
 */
#include "platform/imaging/bmp.h"

#include "platform/imaging/budget.h"
#include "platform/imaging/bytes.h"

#include <QCoreApplication>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace imaging {

using namespace detail;

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    // shift is the position of the lowest set bit, and max is the largest value of the bits above
    // it. For example, mask 0x7C00 gives shift 10 and max 31, so 31 scales to 255 and 16 to 131.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        max = (std::uint64_t(1) << std::popcount(mask >> shift)) - 1;
    }
    int operator()(std::uint32_t value) const {
        if (max == 0)
            return 0;
        // The clamp matters only for a mask with gaps: 0b101 counts 2 bits and has max 3, yet
        // value 5 shifts to 5 and is held at 3.
        const std::uint64_t v = std::min<std::uint64_t>((value & mask) >> shift, max);
        return int(v * 255 / max);
    }
};

// x and y count pixels and rows in file order, and y is mapped to a scan line only when written.
// Decoding stops at the end-of-bitmap code, or at the end of the data once every row is done;
// anything else throws.
void decodeRle(ByteReader& r, QImage& image, std::int64_t height, bool topDown, bool four,
               int colours) {
    const int width = image.width();
    std::int64_t x = 0, y = 0;
    // Pixels past the width are counted and dropped rather than refused; only a pixel below the
    // last row throws.
    auto put = [&](int index) {
        if (y >= height)
            damagedData();  // runs past the last row
        if (x < width)      // an index beyond the palette reads as entry 0
            image.scanLine(int(topDown ? y : height - 1 - y))[x] =
                uchar(index < colours ? index : 0);
        ++x;
    };
    for (;;) {
        if (r.atEnd()) {
            if (y >= height)
                return;  // every row is there; only the end mark is missing
            truncated();
        }
        const int n = r.u8();
        const int c = r.u8();
        if (n > 0) {
            // In an encoded run, RLE4 takes the high and low nibble of c by turns, so n = 5 with c
            // = 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? (c & 0x0F) : (c >> 4)) : c);
            continue;
        }
        switch (c) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return;
            case 2:  // move right and up
                // Both offsets only move forward. Pixels jumped over keep index 0 from the image's
                // fill, and a jump below the last row makes the next pixel throw.
                x += r.u8();
                y += r.u8();
                break;
            default: {  // c literal pixels, padded to a 16-bit boundary
                // RLE4 packs two pixels a byte, so 5 literal pixels take 3 bytes, and the odd
                // count then skips one padding byte.
                const int bytes = four ? (c + 1) / 2 : c;
                const std::uint8_t* p = r.take(bytes);
                for (int i = 0; i < c; ++i)
                    put(four ? ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
                r.skip(bytes & 1);
            }
        }
    }
}

}  // namespace

Picture readBmp(QByteArrayView data) {
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
        notA("BMP");
    ByteReader r(data);
    // Skips the signature, file size and two reserved words to reach the 32-bit pixel data offset.
    r.skip(10);
    const std::uint32_t offBits = r.u32();
    const qsizetype infoStart = r.pos();
    const std::uint32_t headerSize = r.u32();

    std::int64_t width = 0, height = 0;
    int bpp = 0;
    std::uint32_t compression = kRgb, colours = 0;
    std::int32_t xppm = 0, yppm = 0;
    // A 12-byte header has 16-bit sizes and 3-byte palette entries. Headers of 40 to 124 bytes
    // share the first 40 bytes read here.
    const bool core = headerSize == 12;
    if (core) {
        width = r.u16();
        // Read as signed so that a negative height can mark a top-down file.
        height = std::int16_t(r.u16());
        r.u16();  // planes
        bpp = r.u16();
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = r.i32();
        height = r.i32();
        r.u16();  // planes
        bpp = r.u16();
        compression = r.u32();
        r.u32();  // image size
        xppm = r.i32();
        yppm = r.i32();
        colours = r.u32();
    } else {
        unsupported("BMP");
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;

    const bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
    if (!indexed && bpp != 16 && bpp != 24 && bpp != 32)
        unsupported("BMP");
    const bool rle = compression == kRle8 || compression == kRle4;
    const bool fields = compression == kBitFields || compression == kAlphaBitFields;
    // RLE8 and RLE4 each fit one depth only, and bit fields are read only for 16 and 32 bits;
    // other compression values are refused.
    if ((compression == kRle8 && bpp != 8) || (compression == kRle4 && bpp != 4) ||
        (fields && bpp != 16 && bpp != 32) || (!rle && !fields && compression != kRgb))
        unsupported("BMP");
    checkDimensions(width, height, indexed ? 8 : 32);

    // Bit-field masks sit right after a 40-byte header, or inside a longer one: either way here.
    std::uint32_t masks[3] = {0, 0, 0};
    if (bpp == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    else if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    qsizetype paletteStart = infoStart + headerSize;
    if (fields) {
        r.seek(infoStart + 40);
        for (auto& m : masks) m = r.u32();
        // A 40-byte header does not count the masks, so the palette starts after three masks (12
        // bytes), or after four with alpha (16 bytes).
        if (headerSize == 40)
            paletteStart += compression == kAlphaBitFields ? 16 : 12;
    }

    // The pixel data must be there before the pixels are allocated.
    if (offBits > std::uint32_t(data.size()))
        truncated();
    // Rows pad to 32-bit words: 10 pixels at 24 bits give a stride of (240 + 31) / 32 × 4 = 32 and
    // a last row of 30 bytes.
    const std::int64_t stride = (width * bpp + 31) / 32 * 4;
    const std::int64_t lastRow = (width * bpp + 7) / 8;  // the final row's padding may be cut
    // Uncompressed data is checked whole: 5 such rows need 32 × 4 + 30 = 158 bytes after offBits.
    // Run-length data is bounded by the admission below and by decodeRle's checked reads.
    if (!rle && data.size() - std::int64_t(offBits) < stride * (height - 1) + lastRow)
        truncated();
    // Run-length data gives at most 255 pixels for 2 bytes; gaps left by jumps code nothing.
    ReadAccount(data.size())
        .admit({.width = width,
                .height = height,
                .held = indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32,
                .codedBytes = data.size() - std::int64_t(offBits),
                .coding = rle ? coding::kBmpRle : coding::raw(bpp)});

    QImage image;
    if (indexed) {
        const std::uint32_t most = 1u << bpp;
        if (colours == 0)
            colours = most;
        if (colours > most)
            damagedPalette();
        r.seek(paletteStart);
        QList<QRgb> table(colours);
        for (auto& c : table) {
            // Entries are stored blue, green, red, with a fourth byte after the longer headers
            // that is not read.
            const std::uint8_t* p = r.take(core ? 3 : 4);
            c = qRgb(p[2], p[1], p[0]);
        }
        image = newImage(width, height, QImage::Format_Indexed8);
        image.setColorTable(table);
        image.fill(0);
    } else {
        image = newImage(width, height, QImage::Format_RGB32);
    }

    r.seek(offBits);
    if (rle) {
        decodeRle(r, image, height, topDown, compression == kRle4, int(colours));
    } else {
        const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
        const auto* base = reinterpret_cast<const std::uint8_t*>(data.data()) + r.pos();
        const int w = int(width);
        const int colourCount = int(colours);
        for (std::int64_t y = 0; y < height; ++y) {
            const std::uint8_t* row = base + y * stride;
            uchar* out = image.scanLine(int(topDown ? y : height - 1 - y));
            if (indexed) {
                for (int x = 0; x < w; ++x) {
                    // For 1 bit, pixel 10 is bit 7 − 2 = 5 of byte 1; for 4 bits, the even pixel
                    // of a byte is its high nibble.
                    int index = bpp == 8   ? row[x]
                                : bpp == 4 ? ((x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4)
                                           : (row[x / 8] >> (7 - (x & 7))) & 1;
                    out[x] = uchar(index < colourCount ? index : 0);
                }
            } else {
                auto* px = reinterpret_cast<QRgb*>(out);
                for (int x = 0; x < w; ++x) {
                    if (bpp == 24) {
                        const std::uint8_t* p = row + 3 * x;
                        px[x] = qRgb(p[2], p[1], p[0]);
                    } else {
                        const std::uint32_t v =
                            bpp == 16 ? std::uint32_t(row[2 * x] | (row[2 * x + 1] << 8))
                                      : std::uint32_t(row[4 * x] | (row[4 * x + 1] << 8) |
                                                      (row[4 * x + 2] << 16) |
                                                      (std::uint32_t(row[4 * x + 3]) << 24));
                        px[x] = qRgb(red(v), green(v), blue(v));
                    }
                }
            }
        }
    }
    return Picture(image, dpiFromDpm(xppm), dpiFromDpm(yppm));
}

QByteArray writeBmp(const Picture& picture) {
    if (picture.isEmpty())
        return {};
    const QImage& image = picture.image();
    const ColorFormat format = picture.format();
    const int bpp = format == ColorFormat::BlackWhite                                   ? 1
                    : format == ColorFormat::Gray16 || format == ColorFormat::Palette16 ? 4
                    : format == ColorFormat::TrueColor                                  ? 24
                                                                                        : 8;
    QList<QRgb> table;
    if (bpp <= 8) {
        table = image.colorTable();
        if (table.size() > (1 << bpp))
            table.resize(1 << bpp);
        if (table.isEmpty())
            table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    }
    const int width = image.width(), height = image.height();
    const std::int64_t stride = (std::int64_t(width) * bpp + 31) / 32 * 4;
    // The header is 14 bytes of file header, 40 of info header and 4 per palette entry, so 256
    // entries put the pixels at 1078.
    const std::uint32_t offBits = 14 + 40 + 4 * std::uint32_t(table.size());
    const std::int64_t total = offBits + stride * height;
    // Totals past the largest signed 32-bit value are refused before anything is allocated.
    if (total > std::numeric_limits<std::int32_t>::max())
        fail(QCoreApplication::translate("imaging", "The picture is too large for a BMP file."));

    QByteArray out;
    out.reserve(qsizetype(total));
    out.append("BM", 2);
    put32(out, std::uint32_t(total));
    put32(out, 0);
    put32(out, offBits);
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, unsigned(bpp));
    put32(out, kRgb);
    put32(out, std::uint32_t(stride * height));
    put32(out, dpmFromDpi(picture.xDpi()));
    put32(out, dpmFromDpi(picture.yDpi()));
    put32(out, std::uint32_t(table.size()));
    put32(out, 0);
    for (QRgb c : table) {
        put8(out, unsigned(qBlue(c)));
        put8(out, unsigned(qGreen(c)));
        put8(out, unsigned(qRed(c)));
        put8(out, 0);
    }
    const qsizetype pixels = out.size();
    out.resize(qsizetype(total));
    auto* base = reinterpret_cast<std::uint8_t*>(out.data()) + pixels;
    // Zeroed because low depths are packed with |= and every row's padding must stay 0.
    std::memset(base, 0, size_t(stride * height));
    const int mask = (1 << bpp) - 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = base + std::int64_t(height - 1 - y) * stride;
        const uchar* in = image.constScanLine(y);
        if (bpp == 24) {
            const auto* px = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < width; ++x) {
                row[3 * x] = std::uint8_t(qBlue(px[x]));
                row[3 * x + 1] = std::uint8_t(qGreen(px[x]));
                row[3 * x + 2] = std::uint8_t(qRed(px[x]));
            }
        } else if (bpp == 8) {
            std::memcpy(row, in, size_t(width));
        } else {
            const int perByte = 8 / bpp;
            for (int x = 0; x < width; ++x) {
                // Pixels fill each byte from its high bits. At 4 bits, x = 0 shifts by 4 and x = 1
                // by 0; at 1 bit, x = 0 shifts by 7.
                const int shift = 8 - bpp * (x % perByte + 1);
                row[x / perByte] |= std::uint8_t((in[x] & mask) << shift);
            }
        }
    }
    return out;
}

}  // namespace imaging

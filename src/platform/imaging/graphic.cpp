/*
 * Reads and writes the stored picture field: a BMP file image optionally preceded by an 8-byte
 * header. storedBmp strips that header only when all three header fields match the field's length,
 * and writeStoredPicture always adds it. decodeStoredImage and encodeStoredImage wrap these for
 * callers that want a QImage, turning ImagingError into a null image.
 */
#include "platform/imaging/graphic.h"

#include "platform/imaging/bmp.h"
#include "platform/imaging/bytes.h"
#include "platform/imaging/formats.h"

namespace imaging {

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr std::uint16_t kCount = 1;
constexpr std::uint16_t kBitmapType = 0x0100;

}  // namespace

QByteArrayView storedBmp(QByteArrayView stored) {
    // Requires at least 8 bytes.
    if (stored.size() > kHeaderSize - 1) {
        detail::ByteReader r(stored);
        const std::uint16_t count = r.u16();
        const std::uint16_t type = r.u16();
        const std::int32_t size = r.i32();
        // The size is signed, so a negative value never matches. For example, a 108-byte field
        // with count 1, type 0x0100 and size 100 gives the 100 bytes after the header.
        if (count == kCount && type == kBitmapType &&
            std::int64_t(size) + kHeaderSize == stored.size())
            return stored.sliced(kHeaderSize);
    }
    return stored;
}

Picture readStoredPicture(QByteArrayView stored) {
    return readBmp(storedBmp(stored));
}

QByteArray writeStoredPicture(const Picture& picture) {
    const QByteArray bmp = writeBmp(picture);
    // An empty picture gives empty output rather than a lone header.
    if (bmp.isEmpty())
        return {};
    QByteArray out;
    out.reserve(kHeaderSize + bmp.size());
    detail::put16(out, kCount);
    detail::put16(out, kBitmapType);
    detail::put32(out, std::uint32_t(bmp.size()));
    out += bmp;
    return out;
}

QImage decodeStoredImage(QByteArrayView stored) {
    if (stored.isEmpty())
        return {};
    try {
        return readStoredPicture(stored).toImage();
    } catch (const ImagingError&) {
        return {};
    }
}

QByteArray encodeStoredImage(const QImage& image) {
    return writeStoredPicture(pictureFromImage(image));
}

}  // namespace imaging

/*
 * Guards picture sizes before anything is allocated and brings any QImage into one of the two held
 * pixel forms. checkDimensions refuses a size first, and newImage then allocates. Picture's
 * converting constructor first asks formatOf what the image stands for, by its pixel form and
 * colour table, and only then calls normalized with that format, so the format decides which held
 * form the pixels take. Qt reports failed allocations as null images, and these are turned into
 * ImagingError here.
 */
#include "platform/imaging/picture.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace imaging {

void checkDimensions(std::int64_t width, std::int64_t height, int bitsPerPixel) {
    if (width <= 0 || height <= 0)
        throw ImagingError(QCoreApplication::translate("imaging", "The picture has no pixels."));
    // Rows are rounded up to whole 32-bit words, as QImage pads them: 10 pixels at 1 bit take (10
    // + 31) / 32 * 4 = 4 bytes. Comparing against kMaxPictureBytes / height instead of multiplying
    // rowBytes by height keeps the product from overflowing; a bit depth of 0 still counts as 1
    // bit.
    const std::int64_t rowBytes = (width * std::max(bitsPerPixel, 1) + 31) / 32 * 4;
    if (width > kMaxPictureBytes || height > kMaxPictureBytes ||
        rowBytes > kMaxPictureBytes / height)
        throw ImagingError(
            QCoreApplication::translate("imaging", "The picture is too large: %1 × %2 pixels.")
                .arg(width)
                .arg(height));
}

QImage newImage(std::int64_t width, std::int64_t height, QImage::Format format) {
    // The bits per pixel come from the format itself, so RGB32 is counted at 32 bits and Indexed8
    // at 8.
    checkDimensions(width, height, QImage::toPixelFormat(format).bitsPerPixel());
    QImage image(int(width), int(height), format);
    // QImage does not throw when it cannot get its memory; it gives a null image instead.
    if (image.isNull())
        throw ImagingError(
            QCoreApplication::translate("imaging", "There is not enough memory for the picture."));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A photograph's pixels in 2 MB pages where the system has them: a 24-megapixel picture is
    // then first touched in some fifty page faults rather than 24,000, which is a large part of
    // what reading it or a quick transform of it costs.
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(image.constBits());
    // from rounds the buffer's start up to a 2 MB boundary and to rounds its end down to one, so
    // only whole large pages inside the pixels are advised. For a start of 0x1F0000 and 5 MB of
    // pixels, from is 0x200000 and to is 0x600000, which covers 4 MB.
    const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (start + std::uintptr_t(image.sizeInBytes())) & ~(kLargePage - 1);
    // A buffer that holds no whole 2 MB page is left alone; madvise's result is not looked at, so
    // a refusal just leaves ordinary pages.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    return image;
}

namespace {

// An empty table passes as gray.
bool grayTable(const QList<QRgb>& table) {
    for (QRgb c : table)
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
            return false;
    return true;
}

}  // namespace

ColorFormat Picture::formatOf(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return ColorFormat::BlackWhite;
        case QImage::Format_Indexed8: {
            const QList<QRgb> table = image.colorTable();
            // A table of at most two gray entries, or an empty one, is black and white. This is
            // tested before the size-based gray check, so a two-shade gray table never becomes
            // Gray16.
            if (table.size() <= 2 && grayTable(table))
                return ColorFormat::BlackWhite;
            if (grayTable(table))
                return table.size() <= 16 ? ColorFormat::Gray16 : ColorFormat::Gray256;
            return table.size() <= 16 ? ColorFormat::Palette16 : ColorFormat::Palette256;
        }
        case QImage::Format_Grayscale8:
            return ColorFormat::Gray256;
        default:
            // Every other form, alpha and 16-bit forms included, counts as true colour.
            return ColorFormat::TrueColor;
    }
}

QImage Picture::normalized(const QImage& image, ColorFormat format) {
    if (image.isNull())
        return {};
    // A conversion that could not have its memory gives a null image: never a picture's pixels.
    const auto had = [](QImage converted) {
        if (converted.isNull())
            throw ImagingError(QCoreApplication::translate(
                "imaging", "There is not enough memory for the picture."));
        return converted;
    };
    if (format == ColorFormat::TrueColor)
        return image.format() == QImage::Format_RGB32
                   ? image
                   : had(image.convertToFormat(QImage::Format_RGB32));
    // An Indexed8 image is kept as it is, whatever its table size.
    if (image.format() == QImage::Format_Indexed8)
        return image;
    if (image.format() == QImage::Format_Grayscale8) {
        // Same bytes, each an index into a table of the 256 shades.
        QImage out = had(QImage(image.size(), QImage::Format_Indexed8));
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) table[i] = qRgb(i, i, i);
        out.setColorTable(table);
        // Only width bytes are copied per row, so row padding is never copied.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(out.scanLine(y), image.constScanLine(y), size_t(image.width()));
        return out;
    }
    // Mono and every other form, RGB32 among them when a non-true-colour format is asked for,
    // reach Indexed8 through Qt's own conversion.
    return had(image.convertToFormat(QImage::Format_Indexed8));
}

// The format is decided from the image as given, before normalizing changes its form.
Picture::Picture(const QImage& image, int xDpi, int yDpi)
    : m_format(formatOf(image)), m_xDpi(xDpi), m_yDpi(yDpi) {
    m_image = normalized(image, m_format);
}

// No conversion is done here: the image must already be in the held form for the format.
Picture::Picture(QImage image, ColorFormat format, int xDpi, int yDpi)
    : m_image(std::move(image)), m_format(format), m_xDpi(xDpi), m_yDpi(yDpi) {}

// Two pictures are equal only when the format, both resolutions and the pixels (by QImage
// comparison) all match.
bool Picture::operator==(const Picture& other) const {
    return m_format == other.m_format && m_xDpi == other.m_xDpi && m_yDpi == other.m_yDpi &&
           m_image == other.m_image;
}

}  // namespace imaging

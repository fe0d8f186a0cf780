/*
 * Writes pictures into a TIFF file through libtiff, one image directory per page. The constructor
 * opens the file for writing and keeps the handle in m_tiff. Each addPage call sets the page's
 * tags, packs the picture's rows in the layout its colour format needs, writes them, and closes
 * the directory with TIFFWriteDirectory. close() or the destructor then finishes the file. Once
 * the handle is null, addPage throws.
 */
#include "platform/imaging/tiffwriter.h"

#include <QFile>

#include <tiffio.h>

#include <vector>

namespace imaging {

namespace {

// libtiff reports through handlers that print; the writer reports through its own errors.
void silent(const char*, const char*, va_list) {}

// Qt's weighted gray of a colour-table entry (0 to 255); it decides black versus white and the
// gray levels below.
int grayLevel(QRgb entry) {
    return qGray(entry);
}

}  // namespace

TiffCompression tiffCompressionFor(ColorFormat format) {
    switch (format) {
        case ColorFormat::BlackWhite:
            return TiffCompression::CcittGroup4;
        case ColorFormat::TrueColor:
            return TiffCompression::Jpeg;
        default:
            return TiffCompression::PackBits;
    }
}

TiffWriter::TiffWriter(const QString& path) : m_path(path) {
    // These handlers are libtiff's process-wide ones, so every later libtiff call in the process
    // is silenced too.
    TIFFSetWarningHandler(silent);
    TIFFSetErrorHandler(silent);
    // Mode "w" creates the file, or truncates one that exists, before any page is added.
    m_tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!m_tiff)
        throw ImagingError(QStringLiteral("The file %1 cannot be created.").arg(path));
}

TiffWriter::~TiffWriter() {
    if (m_tiff)
        TIFFClose(m_tiff);
}

void TiffWriter::close() {
    if (m_tiff)
        TIFFClose(m_tiff);
    // Nulling the handle makes later addPage calls throw and stops the destructor from closing it
    // a second time.
    m_tiff = nullptr;
}

void TiffWriter::addPage(const Picture& picture) {
    if (!m_tiff)
        throw ImagingError(QStringLiteral("The file %1 is already closed.").arg(m_path));
    if (picture.isEmpty())
        throw ImagingError(QStringLiteral("An empty picture cannot be written."));
    const QImage& image = picture.image();
    const int width = image.width();
    const int height = image.height();
    const ColorFormat format = picture.format();
    TIFF* t = m_tiff;

    // These tags go to the directory now being built; the previous page's TIFFWriteDirectory
    // started a fresh one.
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Resolution tags are written only when both resolutions are known; otherwise the page has
    // none.
    if (picture.xDpi() > 0 && picture.yDpi() > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(picture.xDpi()));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(picture.yDpi()));
    }

    const QList<QRgb> table = image.colorTable();
    // A pixel whose index lies beyond the colour table reads as black.
    auto entry = [&table](int index) {
        return index < table.size() ? table[index] : qRgb(0, 0, 0);
    };
    std::vector<uint8_t> row;
    // A failed scanline throws before TIFFWriteDirectory, so the page is not counted.
    auto writeRow = [&](int y) {
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
            throw ImagingError(QStringLiteral("The file %1 cannot be written.").arg(m_path));
    };

    switch (format) {
        case ColorFormat::BlackWhite: {
            // One bit a pixel, set for black.
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
            // Eight pixels a byte, most significant bit first: pixel 10 is bit 0x20 of byte 1. The
            // whole page is one strip. Pixels whose gray level is below 128 become set bits, which
            // read as black under MINISWHITE.
            row.assign(size_t((width + 7) / 8), 0);
            for (int y = 0; y < height; ++y) {
                std::fill(row.begin(), row.end(), 0);
                const uchar* src = image.constScanLine(y);
                for (int x = 0; x < width; ++x)
                    if (grayLevel(entry(src[x])) < 128)
                        row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                writeRow(y);
            }
            break;
        }
        case ColorFormat::Gray16:
        case ColorFormat::Gray256: {
            const bool four = format == ColorFormat::Gray16;
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, four ? 4 : 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
            // Sixteen levels pack two pixels a byte, the even pixel in the high nibble. (gray + 8)
            // / 17 rounds 0 to 255 onto 0 to 15: 128 gives 8, and 255 gives 15.
            row.assign(size_t(four ? (width + 1) / 2 : width), 0);
            for (int y = 0; y < height; ++y) {
                std::fill(row.begin(), row.end(), 0);
                const uchar* src = image.constScanLine(y);
                for (int x = 0; x < width; ++x) {
                    const int gray = grayLevel(entry(src[x]));
                    if (four)
                        row[size_t(x / 2)] |= uint8_t(((gray + 8) / 17) << (x % 2 ? 0 : 4));
                    else
                        row[size_t(x)] = uint8_t(gray);
                }
                writeRow(y);
            }
            break;
        }
        case ColorFormat::Palette16:
        case ColorFormat::Palette256: {
            const bool four = format == ColorFormat::Palette16;
            const int entries = four ? 16 : 256;
            std::vector<uint16_t> red(static_cast<size_t>(entries));
            std::vector<uint16_t> green(red.size());
            std::vector<uint16_t> blue(red.size());
            for (int i = 0; i < entries; ++i) {
                const QRgb c = entry(i);
                // TIFF colour maps hold 16-bit channels; multiplying by 257 maps 255 to 65535.
                // Entries beyond the table are black.
                red[size_t(i)] = uint16_t(qRed(c) * 257);
                green[size_t(i)] = uint16_t(qGreen(c) * 257);
                blue[size_t(i)] = uint16_t(qBlue(c) * 257);
            }
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, four ? 4 : 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
            row.assign(size_t(four ? (width + 1) / 2 : width), 0);
            for (int y = 0; y < height; ++y) {
                std::fill(row.begin(), row.end(), 0);
                const uchar* src = image.constScanLine(y);
                for (int x = 0; x < width; ++x) {
                    // An index past the format's palette is clamped to its last entry; in a
                    // 16-colour picture, index 20 is written as 15.
                    const int index = std::min<int>(src[x], entries - 1);
                    if (four)
                        row[size_t(x / 2)] |= uint8_t(index << (x % 2 ? 0 : 4));
                    else
                        row[size_t(x)] = uint8_t(index);
                }
                writeRow(y);
            }
            break;
        }
        case ColorFormat::TrueColor: {
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            // JPEG strips hold whole 8-line blocks.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
            // Three bytes a pixel, red, green, blue. The source scanline is read as 32-bit QRgb
            // values.
            row.assign(size_t(width) * 3, 0);
            for (int y = 0; y < height; ++y) {
                const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    row[size_t(x) * 3] = uint8_t(qRed(src[x]));
                    row[size_t(x) * 3 + 1] = uint8_t(qGreen(src[x]));
                    row[size_t(x) * 3 + 2] = uint8_t(qBlue(src[x]));
                }
                writeRow(y);
            }
            break;
        }
    }
    // Ends this page's directory. The next addPage then writes a further page after it.
    if (!TIFFWriteDirectory(t))
        throw ImagingError(QStringLiteral("The file %1 cannot be written.").arg(m_path));
    // The count rises only once the page is fully written.
    ++m_pages;
}

}  // namespace imaging

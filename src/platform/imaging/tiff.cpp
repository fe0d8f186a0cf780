/*
 * Reads and writes TIFF files through libtiff, with libtiff's client I/O routed to a QIODevice. A
 * Handle opens libtiff on a device with a cap on single allocations and records the first error
 * libtiff reports, so that a failure becomes one ImagingError carrying that text. readCurrent
 * admits the current directory to a ReadAccount and decodes it: plain gray, palette and RGB pages
 * line by line, every other page through libtiff's RGBA reader. writePage sets one page's tags,
 * writes its lines and ends its directory. The public functions pair these with a file: one page
 * or all pages read, a single picture written through a buffer to a save file, a page appended, or
 * pages streamed through TiffWriter, whose handle is closed before its file is flushed.
 */
#include "platform/imaging/tiff.h"

#include "platform/imaging/budget.h"
#include "platform/imaging/bytes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace imaging {

using namespace detail;

namespace {

// libtiff reads and writes through a QIODevice, so files, buffers and save files all work.
tmsize_t deviceRead(thandle_t h, void* buf, tmsize_t size) {
    return tmsize_t(static_cast<QIODevice*>(h)->read(static_cast<char*>(buf), size));
}
tmsize_t deviceWrite(thandle_t h, void* buf, tmsize_t size) {
    return tmsize_t(static_cast<QIODevice*>(h)->write(static_cast<const char*>(buf), size));
}
// SEEK_SET takes the offset as it is; a negative result or a failed seek returns -1, which libtiff
// sees as an error.
toff_t deviceSeek(thandle_t h, toff_t offset, int whence) {
    auto* device = static_cast<QIODevice*>(h);
    qint64 pos = qint64(offset);
    if (whence == SEEK_CUR)
        pos += device->pos();
    else if (whence == SEEK_END)
        pos += device->size();
    if (pos < 0 || !device->seek(pos))
        return toff_t(-1);
    return toff_t(pos);
}
// The device is left open; each caller keeps it alive past TIFFClose.
int deviceClose(thandle_t) {
    return 0;
}
toff_t deviceSize(thandle_t h) {
    return toff_t(static_cast<QIODevice*>(h)->size());
}
// Returning 0 refuses memory mapping, so libtiff reads everything through deviceRead.
int noMap(thandle_t, void**, toff_t*) {
    return 0;
}
void noUnmap(thandle_t, void*, toff_t) {}

// Keeps only the first error, in the QString registered as `data`; messages over 511 characters
// are cut. Returning nonzero keeps libtiff from passing the error on to its global handler.
int keepError(TIFF*, void* data, const char* module, const char* fmt, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* error = static_cast<QString*>(data);
    if (error->isEmpty())
        *error = QString::fromLocal8Bit(text);
    Q_UNUSED(module);
    return 1;
}
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Reading failures say the file is damaged, with libtiff's text when there is any; writing
// failures always carry the text.
[[noreturn]] void tiffFailed(const QString& detail, bool writing) {
    if (writing)
        fail(QCoreApplication::translate("imaging", "The TIFF file cannot be written (%1).")
                 .arg(detail));
    fail(
        detail.isEmpty()
            ? QCoreApplication::translate("imaging", "The TIFF file is damaged.")
            : QCoreApplication::translate("imaging", "The TIFF file is damaged (%1).").arg(detail));
}

}  // namespace

// One open libtiff handle with the first error libtiff reported on it.
struct TiffWriter::Handle {
    TIFF* tiff = nullptr;
    QString error;
    bool writing = false;

    // Modes "w" and "a" both count as writing. A single libtiff allocation is capped at the
    // picture limit when writing and at the read budget when reading. `error` is registered by
    // address, which is why a Handle can be neither copied nor assigned.
    Handle(QIODevice* device, const char* mode) : writing(mode[0] != 'r') {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options,
                                            tmsize_t(writing ? kMaxPictureBytes : readBudget()));
        TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &error);
        TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
        tiff = TIFFClientOpenExt("picture", mode, device, deviceRead, deviceWrite, deviceSeek,
                                 deviceClose, deviceSize, noMap, noUnmap, options);
        TIFFOpenOptionsFree(options);
        // A failed open throws from the constructor, so the destructor never runs, and tiff is
        // null anyway.
        if (!tiff)
            tiffFailed(error, writing);
    }
    ~Handle() {
        if (tiff)
            TIFFClose(tiff);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    [[noreturn]] void failed() const { tiffFailed(error, writing); }
};

namespace {

using Handle = TiffWriter::Handle;

// Returned by pointer so that callers declare the file before their Handle: locals go in reverse
// order, so TIFFClose runs while the file is still open.
std::unique_ptr<QFile> openForReading(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        fail(QCoreApplication::translate("imaging", "The file %1 cannot be opened: %2")
                 .arg(path, file->errorString()));
    return file;
}

// Yields 0 for a missing, non-finite, non-positive or over-a-million value, or when there is no
// unit. Centimetres are multiplied by 2.54: 118.11 a centimetre gives 300.
int dpiOf(TIFF* tiff, ttag_t tag, std::uint16_t unit) {
    float value = 0;
    if (!TIFFGetField(tiff, tag, &value) || !std::isfinite(value) || value <= 0 || value > 1e6)
        return 0;
    if (unit == RESUNIT_NONE)
        return 0;
    return int(std::lround(unit == RESUNIT_CENTIMETER ? value * 2.54 : value));
}

// The bytes of the file that code the current page: its strips or tiles, as far as they lie in
// the file.
std::int64_t codedBytes(TIFF* t, std::int64_t fileBytes) {
    const std::uint32_t count = TIFFIsTiled(t) ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    // Returns at once, without walking the table.
    if (std::int64_t(count) > fileBytes)
        return fileBytes;  // more pieces than the file has bytes: it cannot hold their table
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(t, i, &error);
        const std::uint64_t bytes = TIFFGetStrileByteCountWithErr(t, i, &error);
        // A piece whose entry cannot be read, or that starts past the end, counts nothing; the
        // rest count only up to the file's end: with 1000 bytes, offset 900 and count 500 add 100.
        if (error == 0 && offset < std::uint64_t(fileBytes))
            sum += std::int64_t(std::min<std::uint64_t>(bytes, std::uint64_t(fileBytes) - offset));
    }
    return std::min(sum, fileBytes);
}

// The most pixels a byte of the page's coding gives (budget.h); `bits` is what one pixel takes
// before compression.
Expansion codingOf(std::uint16_t compression, std::int64_t bits, std::int64_t width) {
    switch (compression) {
        case COMPRESSION_NONE:
            return coding::raw(bits);
        case COMPRESSION_PACKBITS:
            return coding::packBits(bits);
        case COMPRESSION_LZW:
            return coding::lzw(bits);
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE:
            return coding::deflate(bits);
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTRLEW:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
            return coding::fax(width);
        case COMPRESSION_JPEG:
        case COMPRESSION_OJPEG:
            return coding::kJpeg;
        // Any other compression counts as unbounded.
        default:
            return coding::kUnbounded;
    }
}

// The current page, in the held form its photometric interpretation calls for; anything unusual
// goes through libtiff's RGBA reader and becomes true colour.
Picture readCurrent(Handle& h, ReadAccount& account, std::int64_t fileBytes) {
    TIFF* t = h.tiff;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG,
                  compression = COMPRESSION_NONE, unit = RESUNIT_INCH;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height))
        h.failed();
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool hasPhotometric = TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    const int xDpi = dpiOf(t, TIFFTAG_XRESOLUTION, unit);
    const int yDpi = dpiOf(t, TIFFTAG_YRESOLUTION, unit);

    // Only stripped, contiguous pages with a photometric tag are read line by line; gray and
    // palette pages also need one sample of 1, 2, 4 or 8 bits.
    const bool simple = hasPhotometric && !TIFFIsTiled(t) && planar == PLANARCONFIG_CONTIG;
    const bool smallBits = bps == 1 || bps == 2 || bps == 4 || bps == 8;
    const bool gray =
        simple && spp == 1 && smallBits &&
        (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
    const bool palette = simple && spp == 1 && smallBits && photometric == PHOTOMETRIC_PALETTE;
    // JPEG-compressed YCbCr is read as RGB because libtiff converts it once JPEGCOLORMODE is set
    // below; a fourth RGB sample is dropped.
    const bool jpegYcc = simple && photometric == PHOTOMETRIC_YCBCR &&
                         compression == COMPRESSION_JPEG && bps == 8 && spp == 3;
    const bool rgb =
        jpegYcc || (simple && photometric == PHOTOMETRIC_RGB && bps == 8 && (spp == 3 || spp == 4));
    checkDimensions(width, height, gray || palette ? 8 : 32);

    // Subsampled chroma takes less than a sample a pixel, never less than the luma's one.
    const std::int64_t bits =
        std::max<std::int64_t>(std::int64_t(bps) * (photometric == PHOTOMETRIC_YCBCR ? 1 : spp), 1);
    const bool viaRgba = !gray && !palette && !rgb;
    // libtiff's RGBA reader decodes a whole strip or tile (of every plane) beside the picture; the
    // line reader one line.
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    // Caps a 64-bit libtiff size at one past the picture limit, so a huge size still converts to a
    // signed value above the limit.
    const auto bounded = [](std::uint64_t bytes) {
        return std::int64_t(std::min<std::uint64_t>(bytes, std::uint64_t(kMaxPictureBytes) + 1));
    };
    const std::int64_t working =
        viaRgba
            ? bounded(TIFFIsTiled(t) ? TIFFTileSize64(t) : TIFFStripSize64(t)) * (separate ? 4 : 1)
            : bounded(TIFFScanlineSize64(t));
    account.admit(
        {.width = width,
         .height = height,
         .held = gray || palette ? QImage::Format_Indexed8 : QImage::Format_RGB32,
         // Old-style JPEG keeps its stream where its own tags say, not in strips.
         .codedBytes = compression == COMPRESSION_OJPEG ? fileBytes : codedBytes(t, fileBytes),
         .coding = codingOf(compression, bits, width),
         .workingBytes = working});

    if (viaRgba) {
        QImage image = newImage(width, height, QImage::Format_RGB32);
        // RGB32 lines are exactly 4 * width bytes with no padding, so the image's own bits serve
        // as libtiff's contiguous raster.
        auto* raster = reinterpret_cast<std::uint32_t*>(image.bits());
        if (!TIFFReadRGBAImageOriented(t, width, height, raster, ORIENTATION_TOPLEFT, 0))
            h.failed();
        const std::size_t count = std::size_t(width) * height;
        // libtiff packs each pixel with red in the low byte; each is rewritten as Qt's opaque RGB,
        // which drops alpha.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t v = raster[i];
            raster[i] = qRgb(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v)));
        }
        return Picture(image, ColorFormat::TrueColor, xDpi, yDpi);
    }

    if (jpegYcc)
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    QImage image = newImage(width, height, rgb ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    const int levels = 1 << bps;
    if (gray) {
        QList<QRgb> table(levels);
        for (int i = 0; i < levels; ++i) {
            // Levels are spread evenly over 0..255: 2 bits give 0, 85, 170, 255.
            const int v = i * 255 / (levels - 1);
            table[i] = qRgb(v, v, v);
        }
        image.setColorTable(table);
    } else if (palette) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b))
            damagedPalette();
        // Some writers store 8-bit values in the 16-bit map.
        bool eightBit = true;
        // If any entry is 256 or more the map is taken as 16-bit and shifted down 8, so 0xFFFF
        // becomes 255; otherwise the values are used as they are.
        for (int i = 0; i < levels && eightBit; ++i)
            eightBit = r[i] < 256 && g[i] < 256 && b[i] < 256;
        const int shift = eightBit ? 0 : 8;
        QList<QRgb> table(levels);
        for (int i = 0; i < levels; ++i)
            table[i] = qRgb(r[i] >> shift, g[i] >> shift, b[i] >> shift);
        image.setColorTable(table);
    }

    const tmsize_t lineSize = TIFFScanlineSize(t);
    const std::int64_t needed =
        rgb ? std::int64_t(width) * spp : (std::int64_t(width) * bps + 7) / 8;
    // libtiff's line must hold at least the bytes the unpacking below reads: width * samples for
    // RGB, width * bits rounded up to whole bytes otherwise.
    if (lineSize < needed)
        h.failed();
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    // MinIsWhite samples are inverted so that 0 is black, matching the gray ramp.
    const bool invert = gray && photometric == PHOTOMETRIC_MINISWHITE;
    const int mask = levels - 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(t, line.data(), y, 0) < 0)
            h.failed();
        uchar* out = image.scanLine(int(y));
        if (rgb) {
            auto* px = reinterpret_cast<QRgb*>(out);
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = line.data() + std::size_t(x) * spp;
                px[x] = qRgb(p[0], p[1], p[2]);
            }
        } else if (bps == 8) {
            for (std::uint32_t x = 0; x < width; ++x)
                out[x] = uchar(invert ? 255 - line[x] : line[x]);
        } else {
            const int perByte = 8 / bps;
            for (std::uint32_t x = 0; x < width; ++x) {
                // Samples are packed from the high bit: with 2 bits, pixel 5 is in byte 1 at shift
                // 8 - 2 * 2 = 4.
                const int v = (line[x / perByte] >> (8 - bps * (int(x) % perByte + 1))) & mask;
                out[x] = uchar(invert ? mask - v : v);
            }
        }
    }
    return Picture(image, xDpi, yDpi);
}

void writePage(Handle& h, const Picture& picture, int compression) {
    if (picture.isEmpty())
        fail(QCoreApplication::translate("imaging", "An empty picture cannot be saved."));
    TIFF* t = h.tiff;
    const QImage& image = picture.image();
    const ColorFormat format = picture.format();
    const int width = image.width(), height = image.height();
    // 1 bit for black and white, 4 for the two 16-entry formats, 8 for the rest.
    const int bps = format == ColorFormat::BlackWhite                                   ? 1
                    : format == ColorFormat::Gray16 || format == ColorFormat::Palette16 ? 4
                                                                                        : 8;
    const bool trueColour = format == ColorFormat::TrueColor;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bps));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(trueColour ? 3 : 1));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // Resolution is written only when both values are known, always in inches.
    if (picture.xDpi() > 0 && picture.yDpi() > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(picture.xDpi()));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(picture.yDpi()));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    std::uint32_t rowsPerStrip = 0;
    std::vector<std::uint16_t> map;
    int whiteIsOne[2] = {0, 1};
    if (format == ColorFormat::BlackWhite) {
        // Fax convention: 1 is black.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        const QList<QRgb> own = image.colorTable();
        const int dark = darkestIndex(image);
        // whiteIsOne maps an image index to the bit written, where 1 is black: an index with no
        // table entry gets 1, a two-entry table gives 1 to its darkest entry, and any other table
        // gives 1 to entries with gray below 128.
        for (int i = 0; i < 2; ++i)
            whiteIsOne[i] = i >= own.size()   ? 1
                            : own.size() == 2 ? int(i == dark)
                                              : int(qGray(own[i]) < 128);
        // The whole page goes in one strip.
        rowsPerStrip = std::uint32_t(height);
    } else if (trueColour) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // Colour kept at every pixel: scanned pages and item pictures are small, and chroma
        // halved in both directions smears coloured edges (text, lines) by whole pixels.
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
        // With JPEGCOLORMODE_RGB, lines are handed over as RGB and libtiff converts them to YCbCr.
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // Whole JPEG blocks per strip.
        rowsPerStrip = (TIFFDefaultStripSize(t, 0) + 7) / 8 * 8;
    } else {
        // Every indexed format keeps its own table, so gray pictures keep their exact shades.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const int levels = 1 << bps;
        QList<QRgb> table = image.colorTable();
        // The table is padded with black to 2^bps entries, and 8-bit values are scaled by 257 to
        // 16 bits, so 255 becomes 65535. `map` lives until the function returns.
        table.resize(levels, qRgb(0, 0, 0));
        map.resize(std::size_t(3 * levels));
        for (int i = 0; i < levels; ++i) {
            map[i] = std::uint16_t(qRed(table[i]) * 257);
            map[levels + i] = std::uint16_t(qGreen(table[i]) * 257);
            map[2 * levels + i] = std::uint16_t(qBlue(table[i]) * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + levels, map.data() + 2 * levels);
        rowsPerStrip = TIFFDefaultStripSize(t, 0);
    }
    // At least one row per strip, whatever the default gave.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::max<std::uint32_t>(rowsPerStrip, 1));

    const std::size_t lineSize =
        trueColour ? std::size_t(width) * 3 : (std::size_t(width) * std::size_t(bps) + 7) / 8;
    std::vector<std::uint8_t> line(lineSize);
    for (int y = 0; y < height; ++y) {
        const uchar* in = image.constScanLine(y);
        if (trueColour) {
            const auto* px = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < width; ++x) {
                line[3 * x] = std::uint8_t(qRed(px[x]));
                line[3 * x + 1] = std::uint8_t(qGreen(px[x]));
                line[3 * x + 2] = std::uint8_t(qBlue(px[x]));
            }
        } else if (bps == 8) {
            std::memcpy(line.data(), in, std::size_t(width));
        } else {
            // Cleared for each line because pixels are ORed in.
            std::fill(line.begin(), line.end(), 0);
            const int perByte = 8 / bps, mask = (1 << bps) - 1;
            for (int x = 0; x < width; ++x) {
                // Black-and-white takes the index's low bit through whiteIsOne; 4-bit formats keep
                // 4 bits, so pixel 3 lands in byte 1 at shift 0.
                const int v =
                    format == ColorFormat::BlackWhite ? whiteIsOne[in[x] & 1] : in[x] & mask;
                line[x / perByte] |= std::uint8_t(v << (8 - bps * (x % perByte + 1)));
            }
        }
        if (TIFFWriteScanline(t, line.data(), std::uint32_t(y), 0) < 0)
            h.failed();
    }
    // Ends this page's directory; another writePage on the same handle starts a new page.
    if (!TIFFWriteDirectory(t))
        h.failed();
}

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    fail(
        QCoreApplication::translate("imaging", "The file %1 cannot be written: %2").arg(path, why));
}

}  // namespace

int tiffCompressionFor(ColorFormat format) {
    switch (format) {
        case ColorFormat::BlackWhite:
            return COMPRESSION_CCITTFAX4;
        case ColorFormat::TrueColor:
            return COMPRESSION_JPEG;
        default:
            return COMPRESSION_PACKBITS;
    }
}

int tiffPageCount(const QString& path) {
    const auto file = openForReading(path);
    Handle h(file.get(), "r");
    const tdir_t count = TIFFNumberOfDirectories(h.tiff);
    // A file without a single directory counts as damaged.
    if (count == 0)
        h.failed();
    return int(count);
}

Picture readTiffPage(const QString& path, int page) {
    const auto file = openForReading(path);
    Handle h(file.get(), "r");
    // Pages are numbered from 1 and libtiff's directories from 0.
    if (page < 1 || !TIFFSetDirectory(h.tiff, tdir_t(page - 1)))
        fail(QCoreApplication::translate("imaging", "The file has no page %1.").arg(page));
    ReadAccount account(file->size());
    return readCurrent(h, account, file->size());
}

std::vector<Picture> readTiffPages(const QString& path) {
    const auto file = openForReading(path);
    Handle h(file.get(), "r");
    // One account serves every page of the file.
    ReadAccount account(file->size());
    std::vector<Picture> pages;
    do {
        pages.push_back(readCurrent(h, account, file->size()));
    } while (TIFFReadDirectory(h.tiff));
    return pages;
}

void writeTiff(const QString& path, const Picture& picture, std::optional<int> compression) {
    // The whole file is built in memory first. The inner scope closes the handle, so that
    // TIFFClose writes what remains before the bytes are copied; if writing throws, nothing at
    // `path` is touched.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        Handle h(&buffer, "w");
        writePage(h, picture, compression.value_or(tiffCompressionFor(picture.format())));
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves any old file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.size() ||
        !file.commit())
        cannotWrite(path, file.errorString());
}

void appendTiffPage(const QString& path, const Picture& picture) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        cannotWrite(path, file.errorString());
    // An empty file has no header to append to, so it is written fresh; otherwise the page is
    // appended as a new directory.
    Handle h(&file, file.size() == 0 ? "w" : "a");
    writePage(h, picture, tiffCompressionFor(picture.format()));
}

TiffWriter::TiffWriter(const QString& path) : m_path(path) {
    auto file = std::make_unique<QFile>(path);
    // Truncates at once: if close comes before any page, the file is left empty.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        cannotWrite(path, file->errorString());
    m_file = std::move(file);
}

TiffWriter::~TiffWriter() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; close() explicitly to see the failure.
    }
}

void TiffWriter::addPage(const Picture& picture) {
    if (m_closed)
        cannotWrite(m_path, QCoreApplication::translate("imaging", "the file is already closed."));
    // The handle is opened with the first page.
    if (!m_handle)
        m_handle = std::make_unique<Handle>(m_file.get(), "w");
    writePage(*m_handle, picture, tiffCompressionFor(picture.format()));
    ++m_pages;
}

void TiffWriter::close() {
    if (m_closed)
        return;
    // Marked closed first, so a close that throws is not tried again, for instance by the
    // destructor.
    m_closed = true;
    // TIFFClose writes out libtiff's remaining data before the file is flushed and closed.
    m_handle.reset();
    if (m_file) {
        auto* file = static_cast<QFile*>(m_file.get());
        const bool ok = file->flush();
        file->close();
        if (!ok)
            cannotWrite(m_path, file->errorString());
    }
}

}  // namespace imaging

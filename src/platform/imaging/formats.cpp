/*
 * Turns picture files into Pictures and Pictures into files, choosing a codec for each path.
 * codecOf looks first in the FormatRegistry, then at the BMP, DIB and ICO extensions, then at the
 * file's first bytes. BMP, PCX, DCX, Targa and TIFF go to this layer's own readers. Every other
 * image goes through QImageReader: admitQtImage charges its declared size to a ReadAccount before
 * decoding, QtLimit caps Qt's own allocations during the read, and heldPicture brings the result
 * to RGB32 or Indexed8 laid on white. Writing picks the codec by extension, encodes in memory and
 * replaces the file through QSaveFile.
 */
#include "platform/imaging/formats.h"

#include "platform/imaging/bmp.h"
#include "platform/imaging/budget.h"
#include "platform/imaging/bytes.h"
#include "platform/imaging/pcx.h"
#include "platform/imaging/targa.h"
#include "platform/imaging/tiff.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <optional>

namespace imaging {

using namespace detail;

namespace {

// Strips at most one leading dot and upper-cases, so ".tif", "tif" and "Tif" all become "TIF".
// Registry keys are stored in this form, which makes every lookup case-insensitive.
QString normalizedExtension(QString extension) {
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    return extension.toUpper();
}

// Uses the "imaging" context, the same one the registry's QT_TRANSLATE_NOOP entries are marked
// with, so those descriptions are found when translated.
QString tr(const char* text) {
    return QCoreApplication::translate("imaging", text);
}

// Files are read whole; nothing larger can hold a picture this layer would accept.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(tr("The file %1 cannot be opened: %2").arg(path, file.errorString()));
    // Checked from the file's size before readAll, so an oversized file is refused without being
    // loaded.
    if (file.size() > 2 * kMaxPictureBytes)
        fail(tr("The file %1 is too large to be a picture.").arg(path));
    QByteArray data = file.readAll();
    // readAll itself reports no failure, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        fail(tr("The file %1 cannot be read: %2").arg(path, file.errorString()));
    return data;
}

// The shown callers reach this only with PNG, JPEG, GIF or ICO. The other codecs have their own
// readers and writers and get an empty name.
const char* qtFormat(Codec codec) {
    switch (codec) {
        case Codec::Png:
            return "png";
        case Codec::Jpeg:
            return "jpeg";
        case Codec::Gif:
            return "gif";
        case Codec::Ico:
            return "ico";
        default:
            return "";
    }
}

// The codec of a file whose extension is not registered, from its first bytes; Qt's readers
// take what is left by content.
std::optional<Codec> sniff(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(tr("The file %1 cannot be opened: %2").arg(path, file.errorString()));
    // A file shorter than 4 bytes gives a shorter head, and then only the "BM" prefix test or the
    // single-byte PCX test can match.
    const QByteArray head = file.read(4);
    if (head.startsWith("BM"))
        return Codec::Bmp;
    if (head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4))
        return Codec::Tiff;
    if (head == QByteArray("\xB1\x68\xDE\x3A", 4))
        return Codec::Dcx;
    // The same manufacturer byte that readPcx checks first. Anything unrecognised gives nullopt,
    // and the caller then leaves the choice of format to Qt's content probing.
    if (!head.isEmpty() && head[0] == '\x0A')
        return Codec::Pcx;
    return std::nullopt;
}

// The registry is consulted first, so a BMP or ICO entry registered later takes precedence over
// the fixed fallback below. When sniff is reached, a file that cannot be opened throws here rather
// than returning nullopt.
std::optional<Codec> codecOf(const QString& path) {
    if (const FileFormat* format = FormatRegistry::instance().findForFile(path))
        return format->codec;
    const QString extension = normalizedExtension(QFileInfo(path).suffix());
    if (extension == u"BMP" || extension == u"DIB")
        return Codec::Bmp;
    if (extension == u"ICO")
        return Codec::Ico;
    return sniff(path);
}

// The exact palette of an image of at most 256 colours (a GIF frame Qt hands over as true
// colour); the image itself when it has more.
QImage indexedIfFew(const QImage& image) {
    // Expects a 32-bit pixel form; its only caller passes RGB32. It stops scanning at the 257th
    // distinct colour and returns the input unchanged.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(px[x]);
            if (colours.size() > 256)
                return image;
        }
    }
    QList<QRgb> table(colours.begin(), colours.end());
    // Sorting by QRgb value makes the palette order independent of the hash set's iteration order.
    // For example, three colours give a three-entry table ordered by ARGB value, with indices 0 to
    // 2.
    std::sort(table.begin(), table.end());
    QHash<QRgb, int> index;
    for (int i = 0; i < table.size(); ++i) index.insert(table[i], i);
    QImage out(image.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    // The new image carries no resolution of its own, so the source's resolution is copied.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    for (int y = 0; y < image.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x) o[x] = uchar(index.value(px[x]));
    }
    return out;
}

// The most pixels a byte of a format Qt reads can give (budget.h).
Expansion qtCoding(const QByteArray& format) {
    // Both spellings are listed because the reader may report either "jpg" or "cur". A format not
    // named here is admitted with kUnbounded.
    if (format == "png")
        return coding::kPng;
    if (format == "jpeg" || format == "jpg")
        return coding::kJpeg;
    if (format == "gif")
        return coding::kGif;
    if (format == "ico" || format == "cur")
        return coding::kIco;
    if (format == "bmp")
        return coding::kBmpRle;
    if (format == "pbm" || format == "pgm" || format == "ppm" || format == "xbm" || format == "xpm")
        return coding::raw(1);
    return coding::kUnbounded;
}

// The form a decoded image is held in, and whether it becomes that form where it stands.
QImage::Format heldFormOf(QImage::Format decoded) {
    // Mono, indexed and gray forms are held as Indexed8, and every other form as RGB32.
    switch (decoded) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
        case QImage::Format_Grayscale16:
            return QImage::Format_Indexed8;
        default:
            return QImage::Format_RGB32;
    }
}
// These are the forms heldPicture rewrites in the decoded buffer itself: a 32-bit form is
// flattened and reinterpreted, and an 8-bit form gets a new colour table. Any other form costs a
// converted copy.
bool heldInPlace(QImage::Format decoded) {
    return decoded == QImage::Format_RGB32 || decoded == QImage::Format_ARGB32 ||
           decoded == QImage::Format_ARGB32_Premultiplied || decoded == QImage::Format_Indexed8 ||
           decoded == QImage::Format_Grayscale8;
}

// The size of the image the reader stands on as Qt will decode it. Qt's GIF reader decodes every
// frame onto the file's whole canvas but names the frame's size where the canvas is large.
QSize decodedSize(QImageReader& reader, bool gif) {
    // The GIF logical screen size is little-endian at bytes 6 to 9. expandedTo keeps the larger
    // value of each dimension. For example, a 10×10 frame on a 200×100 canvas is counted as
    // 200×100. When the header cannot be read, the reader's own size is kept.
    QSize size = reader.size();
    if (gif && size.isValid()) {
        QFile file(reader.fileName());
        QByteArray head;
        if (file.open(QIODevice::ReadOnly))
            head = file.read(10);
        if (head.size() == 10) {
            const auto* p = reinterpret_cast<const uchar*>(head.constData());
            size = size.expandedTo(QSize(p[6] | (p[7] << 8), p[8] | (p[9] << 8)));
        }
    }
    return size;
}

// Admits the image the reader stands on: its declared size against the file's bytes, and its
// decoding (Qt's image, and the held copy when one is made) against the budget.
void admitQtImage(QImageReader& reader, std::int64_t fileBytes, ReadAccount& account) {
    // An invalid size means Qt could not even parse the header, so the reader's error text is
    // shown.
    const bool gif = reader.format() == "gif";
    const QSize size = decodedSize(reader, gif);
    if (!size.isValid())
        fail(tr("The file %1 cannot be read as a picture: %2")
                 .arg(reader.fileName(), reader.errorString()));
    QImage::Format decoded = reader.imageFormat();
    if (decoded == QImage::Format_Invalid)  // Qt names it only once decoded: take the widest
        decoded = gif ? QImage::Format_ARGB32 : QImage::Format_RGBA64;
    // The held form and the working bytes are both derived from the decoded form, so a guessed
    // format also drives the copy estimate.
    const QImage::Format held = heldFormOf(decoded);
    const std::int64_t decodedBytes = imageBytes(size.width(), size.height(), decoded);
    // A copy is made through pictureFromImage, which may convert twice.
    std::int64_t working = heldInPlace(decoded) ? 0 : 2 * decodedBytes;
    // Replaces the copy estimate instead of adding to it: the GIF path is charged for Qt's canvas
    // plus the Indexed8 image that indexedIfFew may build.
    if (gif)  // Qt keeps its own canvas; a few colours become an indexed copy
        working = decodedBytes + imageBytes(size.width(), size.height(), QImage::Format_Indexed8);
    account.admit({.width = size.width(),
                   .height = size.height(),
                   .held = held,
                   .codedBytes = fileBytes,
                   .coding = qtCoding(reader.format()),
                   .workingBytes = working});
}

// Qt's own allocation limit (whole MiB, for every reader of the process) set to what the account
// has left while one image is decoded: a second guard for what the declared size did not foresee.
class QtLimit {
public:
    // The byte count is reduced to whole MiB by a shift of 20, with a minimum of 1. A remainder
    // below 1 MiB therefore gives 1, never 0, which Qt treats as no limit. For example, 3.5 MiB
    // gives 3, and the 1 GiB budget gives 1024.
    explicit QtLimit(std::int64_t bytes) : m_before(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(int(std::max<std::int64_t>(bytes >> 20, 1)));
    }
    // The limit is global to the process, so the previous value is restored on scope exit. Copying
    // is deleted so that it cannot be restored twice.
    ~QtLimit() { QImageReader::setAllocationLimit(m_before); }
    QtLimit(const QtLimit&) = delete;
    QtLimit& operator=(const QtLimit&) = delete;

private:
    int m_before;
};

// A decoded image in its held form: laid on white and made indexed where it stands when its
// form allows, else through a copy.
Picture heldPicture(QImage image, bool fewColours) {
    // Every case except the default ends in the common tail below, which may still make a GIF
    // image indexed.
    switch (image.format()) {
        case QImage::Format_RGB32:
            break;
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: {
            const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
            for (int y = 0; y < image.height(); ++y) {
                auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // Premultiplied channels already hold colour×alpha, so adding 255−alpha
                    // composites over white. For example, red at alpha 128 premultiplies to about
                    // (128,0,0) and becomes (255,127,127).
                    const QRgb p = premultiplied ? px[x] : qPremultiply(px[x]);
                    const int white = 255 - qAlpha(p);
                    px[x] = qRgb(std::min(qRed(p) + white, 255), std::min(qGreen(p) + white, 255),
                                 std::min(qBlue(p) + white, 255));
                }
            }
            // Same 32-bit layout with alpha now ignored, so no pixel copy is made.
            image.reinterpretAsFormat(QImage::Format_RGB32);
            break;
        }
        case QImage::Format_Grayscale8: {
            // A Grayscale8 byte equals its index in an identity gray ramp, so the data can be
            // relabelled Indexed8 unchanged.
            QList<QRgb> shades(256);
            for (int i = 0; i < 256; ++i) shades[i] = qRgb(i, i, i);
            image.reinterpretAsFormat(QImage::Format_Indexed8);
            image.setColorTable(shades);
            break;
        }
        case QImage::Format_Indexed8: {
            QList<QRgb> table = image.colorTable();
            for (QRgb& c : table) {
                // Blends each entry over white: alpha 0 gives white and alpha 255 leaves the
                // colour as it is.
                const int a = qAlpha(c);
                c = qRgb((qRed(c) * a + 255 * (255 - a)) / 255,
                         (qGreen(c) * a + 255 * (255 - a)) / 255,
                         (qBlue(c) * a + 255 * (255 - a)) / 255);
            }
            image.setColorTable(table);
            break;
        }
        default:
            // Every other decoded form is copied by pictureFromImage. It returns here, so the
            // few-colour step is skipped.
            return pictureFromImage(image);
    }
    // Applied only after flattening, so colours are counted as they will be shown.
    if (fewColours && image.format() == QImage::Format_RGB32)
        image = indexedIfFew(image);
    return Picture(image, dpiFromDpm(image.dotsPerMeterX()), dpiFromDpm(image.dotsPerMeterY()));
}

Picture readQtImage(QImageReader& reader, std::optional<Codec> codec, std::int64_t fileBytes,
                    ReadAccount& account) {
    // Taken before admission, so Qt's cap is the whole remainder that this image's own admission
    // was judged against.
    const std::int64_t before = account.left();
    admitQtImage(reader, fileBytes, account);
    QImage image;
    // Constructed after admission has passed and kept alive through the decode.
    const QtLimit limit(before);
    if (!reader.read(&image))
        fail(tr("The file %1 cannot be read as a picture: %2")
                 .arg(reader.fileName(), reader.errorString()));
    return heldPicture(std::move(image), codec == Codec::Gif);
}

std::int64_t fileSize(const QString& path) {
    return QFileInfo(path).size();
}

Picture readWithQt(const QString& path, std::optional<Codec> codec, int index) {
    // With no codec set, QImageReader chooses the format by content.
    QImageReader reader(path);
    if (codec)
        reader.setFormat(qtFormat(*codec));
    const std::int64_t bytes = fileSize(path);
    // Makes index−1 moves. For example, index 3 moves twice. When the reader cannot jump (a GIF
    // advances only by reading), the image is decoded and discarded instead.
    for (int i = 1; i < index; ++i) {
        if (!reader.jumpToNextImage()) {
            // Decoded only to be passed: held to the budget while it lives.
            ReadAccount passing(bytes);
            admitQtImage(reader, bytes, passing);
            QImage skipped;
            const QtLimit limit(readBudget());
            if (!reader.read(&skipped))
                fail(tr("The file has no page %1.").arg(index));
        }
    }
    // The wanted image is admitted to a fresh account, apart from any skipped ones.
    ReadAccount account(bytes);
    return readQtImage(reader, codec, bytes, account);
}

// Every image of a GIF or ICO file through one reader: a GIF's read moves on to the next frame,
// an icon file's reader is moved on.
std::vector<Picture> readAllWithQt(const QString& path, Codec codec, int count) {
    // All images share one account, so together they stay within the read budget. A GIF's failed
    // jump is ignored because its read already moved on to the next frame.
    QImageReader reader(path, qtFormat(codec));
    const std::int64_t bytes = fileSize(path);
    ReadAccount account(bytes);
    std::vector<Picture> pictures;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            reader.jumpToNextImage();
        pictures.push_back(readQtImage(reader, codec, bytes, account));
    }
    return pictures;
}

int qtImageCount(const QString& path, Codec codec) {
    QImageReader reader(path, qtFormat(codec));
    const int count = reader.imageCount();
    // Qt can report 0 or a negative count when it does not know, so anything below 2 is treated as
    // one image.
    return count > 1 ? count : 1;
}

void save(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit. A short write or a failed commit leaves the
    // old file in place and raises the error.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        fail(tr("The file %1 cannot be written: %2").arg(path, file.errorString()));
}

QByteArray writeWithQt(const Picture& picture, Codec codec) {
    QImage image = picture.image();
    if (picture.format() == ColorFormat::BlackWhite)
        image = image.convertToFormat(QImage::Format_Mono, image.colorTable());
    // Resolution is set only when both axes are known. Otherwise the image keeps whatever
    // resolution it carries.
    if (picture.xDpi() > 0 && picture.yDpi() > 0) {
        image.setDotsPerMeterX(int(dpmFromDpi(picture.xDpi())));
        image.setDotsPerMeterY(int(dpmFromDpi(picture.yDpi())));
    }
    QByteArray data;
    // Encoded into memory, so the target file is untouched until save succeeds.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormat(codec));
    if (codec == Codec::Jpeg)
        writer.setQuality(90);
    if (!writer.write(image))
        fail(tr("The picture cannot be written: %1").arg(writer.errorString()));
    return data;
}

}  // namespace

// Six codecs are writable. For DCX, GIF and ICO, writeImage refuses the save.
bool canWrite(Codec codec) {
    switch (codec) {
        case Codec::Bmp:
        case Codec::Tiff:
        case Codec::Pcx:
        case Codec::Png:
        case Codec::Jpeg:
        case Codec::Targa:
            return true;
        default:
            return false;
    }
}

// The descriptions are marked for extraction and translated once, when the registry is
// constructed.
FormatRegistry::FormatRegistry() {
    const struct {
        const char* extension;
        const char* description;
        Codec codec;
    } builtIn[] = {
        {"TIF", QT_TRANSLATE_NOOP("imaging", "TIFF picture"), Codec::Tiff},
        {"TIFF", QT_TRANSLATE_NOOP("imaging", "TIFF picture"), Codec::Tiff},
        {"PCX", QT_TRANSLATE_NOOP("imaging", "PC Paintbrush picture"), Codec::Pcx},
        {"PCC", QT_TRANSLATE_NOOP("imaging", "PC Paintbrush picture"), Codec::Pcx},
        {"DCX", QT_TRANSLATE_NOOP("imaging", "Multi-page PC Paintbrush file"), Codec::Dcx},
        {"PNG", QT_TRANSLATE_NOOP("imaging", "Portable Network Graphics"), Codec::Png},
        {"JPG", QT_TRANSLATE_NOOP("imaging", "JPEG picture"), Codec::Jpeg},
        {"JPEG", QT_TRANSLATE_NOOP("imaging", "JPEG picture"), Codec::Jpeg},
        {"TGA", QT_TRANSLATE_NOOP("imaging", "Targa picture"), Codec::Targa},
        {"VST", QT_TRANSLATE_NOOP("imaging", "Targa picture"), Codec::Targa},
        {"AFI", QT_TRANSLATE_NOOP("imaging", "Targa picture"), Codec::Targa},
        {"GIF", QT_TRANSLATE_NOOP("imaging", "GIF picture"), Codec::Gif},
    };
    for (const auto& f : builtIn)
        m_formats.push_back({QString::fromLatin1(f.extension), tr(f.description), f.codec});
}

FormatRegistry& FormatRegistry::instance() {
    // A function-local static, built on first call; C++11 makes that initialisation thread-safe.
    static FormatRegistry registry;
    return registry;
}

// The first registration of an extension wins. A built-in TIF, for example, cannot be replaced. An
// empty key, such as from "." or "", is refused.
bool FormatRegistry::registerFormat(const QString& extension, const QString& description,
                                    Codec codec) {
    const QString key = normalizedExtension(extension);
    if (key.isEmpty() || hasReader(key))
        return false;
    m_formats.push_back({key, description, codec});
    return true;
}

bool FormatRegistry::hasReader(const QString& extension) const {
    return find(extension) != nullptr;
}

// A linear scan in registration order. The returned pointer points into m_formats, so a later
// registerFormat can invalidate it by growing the vector.
const FileFormat* FormatRegistry::find(const QString& extension) const {
    const QString key = normalizedExtension(extension);
    for (const FileFormat& f : m_formats)
        if (f.extension == key)
            return &f;
    return nullptr;
}

const FileFormat* FormatRegistry::findForFile(const QString& path) const {
    // The suffix is the part after the last dot: "a.tar.gz" gives "gz". A name without a suffix
    // gives null.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? nullptr : find(suffix);
}

namespace {

// Descriptions keep the order in which they are first seen. ";;" separates entries, as Qt's file
// dialogs expect.
QString filterOf(const std::vector<const FileFormat*>& formats, bool withAll) {
    // One entry per description, listing all its extensions: "TIFF picture (*.tif *.tiff)".
    QStringList descriptions, all;
    QHash<QString, QStringList> patterns;
    for (const FileFormat* f : formats) {
        const QString pattern = QStringLiteral("*.") + f->extension.toLower();
        if (!patterns.contains(f->description))
            descriptions << f->description;
        patterns[f->description] << pattern;
        all << pattern;
    }
    QStringList entries;
    if (withAll && !all.isEmpty())
        entries << tr("All pictures") + QStringLiteral(" (") + all.join(u' ') + u')';
    for (const QString& d : descriptions)
        entries << d + QStringLiteral(" (") + patterns[d].join(u' ') + u')';
    return entries.join(QStringLiteral(";;"));
}

}  // namespace

QString FormatRegistry::readFilter() const {
    std::vector<const FileFormat*> all;
    for (const FileFormat& f : m_formats) all.push_back(&f);
    return filterOf(all, true);
}

// Has no leading "All pictures" entry. Only formats whose codec canWrite accepts are listed.
QString FormatRegistry::writeFilter() const {
    std::vector<const FileFormat*> writable;
    for (const FileFormat& f : m_formats)
        if (canWrite(f.codec))
            writable.push_back(&f);
    return filterOf(writable, false);
}

Picture pictureFromImage(const QImage& source) {
    if (source.isNull())
        return {};
    // Read before any conversion, whose result may not carry the source's resolution.
    const int xDpi = dpiFromDpm(source.dotsPerMeterX());
    const int yDpi = dpiFromDpm(source.dotsPerMeterY());
    QImage image = source;
    // Converted first so that the 8-bit image can pass through the checks below unchanged.
    if (image.format() == QImage::Format_Grayscale16)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        // A translucent palette entry is laid on white.
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table) {
            const int a = qAlpha(c);
            c = qRgb((qRed(c) * a + 255 * (255 - a)) / 255, (qGreen(c) * a + 255 * (255 - a)) / 255,
                     (qBlue(c) * a + 255 * (255 - a)) / 255);
        }
        image.setColorTable(table);
    } else if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    return Picture(image, xDpi, yDpi);
}

int imageCount(const QString& path) {
    const std::optional<Codec> codec = codecOf(path);
    if (!codec)
        return 1;
    // A DCX file is read whole to count its table. GIF and ICO files are counted by Qt.
    switch (*codec) {
        case Codec::Tiff:
            return tiffPageCount(path);
        case Codec::Dcx:
            return dcxPageCount(readFile(path));
        case Codec::Gif:
        case Codec::Ico:
            return qtImageCount(path, *codec);
        default:
            return 1;
    }
}

Picture readImage(const QString& path, int index) {
    const std::optional<Codec> codec = codecOf(path);
    // Index 0 is refused, as is any index above 1 for a codec known to hold one image. For
    // example, page 2 of a .png file fails before the file is opened. An unknown codec is left for
    // Qt to judge.
    if (index < 1 || (index > 1 && codec && *codec != Codec::Tiff && *codec != Codec::Dcx &&
                      *codec != Codec::Gif && *codec != Codec::Ico))
        fail(tr("The file has no page %1.").arg(index));
    if (!codec)
        return readWithQt(path, std::nullopt, index);
    switch (*codec) {
        case Codec::Bmp:
            return readBmp(readFile(path));
        case Codec::Pcx:
            return readPcx(readFile(path));
        case Codec::Dcx:
            return readDcxPage(readFile(path), index);
        case Codec::Targa:
            return readTarga(readFile(path));
        case Codec::Tiff:
            return readTiffPage(path, index);
        default:
            return readWithQt(path, codec, index);
    }
}

std::vector<Picture> readAllImages(const QString& path) {
    const std::optional<Codec> codec = codecOf(path);
    if (codec == Codec::Tiff)
        return readTiffPages(path);
    if (codec == Codec::Dcx)
        return readDcxPages(readFile(path));
    // The count comes from imageCount, which opens a second reader before the one that decodes.
    if (codec == Codec::Gif || codec == Codec::Ico)
        return readAllWithQt(path, *codec, imageCount(path));
    return {readImage(path, 1)};
}

void writeImage(const QString& path, const Picture& picture, const SaveOptions& options) {
    if (picture.isEmpty())
        fail(tr("An empty picture cannot be saved."));
    // BMP and DIB are accepted even when unregistered, as codecOf also accepts them. ICO is not,
    // because it cannot be written.
    const QString extension = normalizedExtension(QFileInfo(path).suffix());
    const FileFormat* format = FormatRegistry::instance().find(extension);
    std::optional<Codec> codec;
    if (format)
        codec = format->codec;
    else if (extension == u"BMP" || extension == u"DIB")
        codec = Codec::Bmp;
    if (!codec || !canWrite(*codec))
        fail(tr("Pictures cannot be saved as %1 files.").arg(extension));
    switch (*codec) {
        case Codec::Bmp:
            return save(path, writeBmp(picture));
        case Codec::Pcx:
            return save(path, writePcx(picture));
        case Codec::Targa:
            return save(path, writeTarga(picture));
        case Codec::Tiff:
            // The TIFF writer writes to the path itself, using the requested compression. Every
            // other codec is encoded to bytes and saved.
            return writeTiff(path, picture, options.tiffCompression);
        default:
            return save(path, writeWithQt(picture, *codec));
    }
}

}  // namespace imaging

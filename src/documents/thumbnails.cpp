#include "documents/thumbnails.h"

#include "documents/documentstore.h"
#include "platform/imaging/bmp.h"
#include "platform/imaging/budget.h"
#include "platform/imaging/pcx.h"
#include "platform/imaging/picture.h"
#include "platform/imaging/tiff.h"
#include "platform/system/durablefiles.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QSaveFile>

#include <poppler-qt6.h>

#include <algorithm>
#include <mutex>

namespace documents {

namespace {

// The bytes of a regular file of at most `cap` bytes; nullopt for anything else.
std::optional<QByteArray> readCapped(const QString& path, qint64 cap) {
    sys::RegularFileReader file;
    if (file.open(path) != sys::RegularFileReader::Result::Opened || file.size() > cap)
        return std::nullopt;
    QByteArray data(file.size(), Qt::Uninitialized);
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.read(data.data() + done, data.size() - done);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(done);
    return data;
}

// The image scaled to fit the box, never enlarged.
QImage fitted(const QImage& image, int edge) {
    if (image.isNull() || (image.width() <= edge && image.height() <= edge))
        return image;
    return image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isPdf(const QByteArray& data) {
    // Readers accept the header anywhere in the first kilobyte.
    return data.left(1024).contains("%PDF-");
}

void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    });
}

bool renderTooLong(const QVariant& deadline) {
    return QDeadlineTimer::current().deadlineNSecs() > deadline.toLongLong();
}

QImage pdfThumbnail(const QByteArray& data, int edge) {
    quietPoppler();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document || document->isLocked() || document->numPages() < 1)
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    const double longest = std::max(points.width(), points.height());
    if (!(longest > 0))
        return {};
    const double dpi = 72.0 * edge / longest;
    const QDeadlineTimer deadline(kMaxRenderMilliseconds);
    const QImage image =
        page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                            renderTooLong, QVariant::fromValue(deadline.deadlineNSecs()));
    if (image.isNull() || renderTooLong(QVariant::fromValue(deadline.deadlineNSecs())))
        return {};
    return fitted(image, edge);
}

// A format Qt reads that the imaging layer reads too, with the most pixels a byte of it can
// give (budget.h).
std::optional<imaging::Expansion> qtCoding(const QByteArray& format) {
    if (format == "png")
        return imaging::coding::kPng;
    if (format == "jpeg")
        return imaging::coding::kJpeg;
    if (format == "gif")
        return imaging::coding::kGif;
    if (format == "ico")
        return imaging::coding::kIco;
    return std::nullopt;
}

QImage qtThumbnail(QByteArray data, int edge) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const std::optional<imaging::Expansion> coding = qtCoding(reader.format());
    if (!coding)
        return {};
    QSize size = reader.size();
    // Qt decodes a GIF frame onto the file's whole canvas, which its frame size does not show.
    if (reader.format() == "gif" && data.size() >= 10) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        size = size.expandedTo(QSize(p[6] | (p[7] << 8), p[8] | (p[9] << 8)));
    }
    if (!size.isValid())
        return {};
    imaging::checkDimensions(size.width(), size.height(), 32);
    imaging::ReadAccount account(data.size());
    account.admit(
        {.width = size.width(),
         .height = size.height(),
         .held = QImage::Format_ARGB32,
         .codedBytes = data.size(),
         .coding = *coding,
         .workingBytes = imaging::imageBytes(size.width(), size.height(), QImage::Format_ARGB32)});
    // JPEG is decoded at the size asked for, a fraction of the work.
    if (reader.format() == "jpeg" && (size.width() > edge || size.height() > edge))
        reader.setScaledSize(size.scaled(edge, edge, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image))
        return {};
    return fitted(image, edge);
}

struct Outcome {
    QImage image;
    bool read = false;  // the file was read: its outcome is the same every time
};

Outcome thumbnailOf(const QString& path, int edge) {
    if (edge < 1)
        return {};
    const std::optional<QByteArray> data = readCapped(path, kMaxThumbnailSource);
    if (!data) {
        // Too large is an answer that does not change; anything else may.
        const QFileInfo info(path);
        return {QImage(), info.isFile() && info.size() > kMaxThumbnailSource};
    }
    Outcome out{QImage(), true};
    try {
        const QByteArray& bytes = *data;
        if (bytes.isEmpty())
            return out;
        if (isPdf(bytes)) {
            out.image = pdfThumbnail(bytes, edge);
        } else if (bytes.startsWith("BM")) {
            out.image = fitted(imaging::readBmp(bytes).image(), edge);
        } else if (bytes.startsWith(QByteArrayView("II*\0", 4)) ||
                   bytes.startsWith(QByteArrayView("MM\0*", 4))) {
            // The file was a regular one just now, and documents' bytes are never replaced.
            out.image = fitted(imaging::readTiffPage(path, 1).image(), edge);
        } else if (bytes.startsWith("\xB1\x68\xDE\x3A")) {
            out.image = fitted(imaging::readDcxPage(bytes, 1).image(), edge);
        } else if (bytes.startsWith('\x0A')) {
            out.image = fitted(imaging::readPcx(bytes).image(), edge);
        } else {
            out.image = qtThumbnail(bytes, edge);
        }
    } catch (...) {
        out.image = QImage();
    }
    if (!out.image.isNull() && out.image.format() != QImage::Format_ARGB32_Premultiplied &&
        out.image.format() != QImage::Format_ARGB32)
        out.image = out.image.convertToFormat(QImage::Format_RGB32);
    return out;
}

// A thumbnail kept on the disk: the image, or a null image when the document has none; nullopt
// when none is kept or the kept one is not fit to be used.
std::optional<QImage> readKept(const QString& folder, const QString& sha256, int edge) {
    const QString base = folder + QLatin1Char('/') + sha256;
    if (QFileInfo(base + QStringLiteral(".none")).isFile())
        return QImage();
    // A kept thumbnail is a PNG of at most edge x edge pixels; more is not ours.
    const qint64 cap = qint64(edge) * edge * 8 + 65536;
    const std::optional<QByteArray> data = readCapped(base + QStringLiteral(".png"), cap);
    if (!data || data->isEmpty())
        return std::nullopt;
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > edge || size.height() > edge)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image))
        return std::nullopt;
    return image;
}

void keep(const QString& folder, const QString& sha256, const QImage& image) {
    // Made again when it went away meanwhile (a restore replaces the documents' folder).
    if (!QDir().mkpath(folder))
        return;
    const QString base = folder + QLatin1Char('/') + sha256;
    QSaveFile file(base + (image.isNull() ? QStringLiteral(".none") : QStringLiteral(".png")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (!image.isNull() && !image.save(&file, "png")) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

}  // namespace

QImage makeThumbnail(const QString& path, int edge) {
    return thumbnailOf(path, edge).image;
}

// The requests not yet started, each with the ticket of its request: a job whose ticket is no
// longer there was cancelled or is a copy of one already done.
struct Thumbnails::Pending {
    QMutex mutex;
    QHash<QString, quint64> tickets;
};

Thumbnails::Thumbnails(const QString& folder, int edge, QObject* parent)
    : QObject(parent),
      m_folder(folder),
      m_edge(edge),
      m_memory(64 * 1024),  // KiB
      m_pending(std::make_shared<Pending>()) {
    m_pool.setMaxThreadCount(1);
    QDir().mkpath(m_folder);
}

Thumbnails::~Thumbnails() {
    cancelPending();
    m_pool.waitForDone();
}

std::optional<QImage> Thumbnails::cached(const QString& sha256) const {
    if (const QImage* image = m_memory.object(sha256))
        return *image;
    return std::nullopt;
}

void Thumbnails::request(const QString& sha256, const QString& path) {
    if (const QImage* image = m_memory.object(sha256)) {
        QMetaObject::invokeMethod(
            this, [this, sha256, image = *image] { emit ready(sha256, image); },
            Qt::QueuedConnection);
        return;
    }
    if (m_asked.contains(sha256))
        return;
    m_asked.insert(sha256);
    const quint64 ticket = m_nextTicket++;
    {
        const QMutexLocker lock(&m_pending->mutex);
        m_pending->tickets.insert(sha256, ticket);
    }
    // The hash names files in the folder: only a hash's own form may.
    const QString folder = isBytesFileName(sha256) ? m_folder : QString();
    m_pool.start([this, pending = m_pending, ticket, sha256, path, folder, edge = m_edge] {
        {
            const QMutexLocker lock(&pending->mutex);
            const auto it = pending->tickets.constFind(sha256);
            if (it == pending->tickets.cend() || *it != ticket)
                return;
            pending->tickets.erase(it);
        }
        QImage image;
        std::optional<QImage> kept;
        if (!folder.isEmpty())
            kept = readKept(folder, sha256, edge);
        if (kept) {
            image = *kept;
        } else {
            const Outcome made = thumbnailOf(path, edge);
            image = made.image;
            if (!folder.isEmpty() && (made.read || !image.isNull()))
                keep(folder, sha256, image);
        }
        QMetaObject::invokeMethod(
            this, [this, sha256, image] { finish(sha256, image); }, Qt::QueuedConnection);
    });
}

void Thumbnails::cancelPending() {
    {
        const QMutexLocker lock(&m_pending->mutex);
        for (auto it = m_pending->tickets.cbegin(); it != m_pending->tickets.cend(); ++it)
            m_asked.remove(it.key());
        m_pending->tickets.clear();
    }
    m_pool.clear();
}

void Thumbnails::finish(const QString& sha256, const QImage& image) {
    m_asked.remove(sha256);
    m_memory.insert(sha256, new QImage(image),
                    int(std::max<qint64>(image.sizeInBytes() / 1024, 1)));
    emit ready(sha256, image);
}

}  // namespace documents

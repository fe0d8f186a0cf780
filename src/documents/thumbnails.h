#pragma once

// The small pictures the documents are shown by: a picture scaled down, or a PDF's first page.
//
// A document's bytes never change under its hash, so its thumbnail is made once and kept: in
// memory and as a file in a folder of their own beside the bytes (kThumbnailsFolderName in the
// documents folder), named by the hash: "<sha256>.png", or an empty "<sha256>.none" for a
// document that has none. Thumbnails are made on a worker thread of their own, one at a time, so
// the memory a large file takes while it is read is held once.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace documents {

// The thumbnail of a file: a picture in a format the imaging layer reads (PNG, JPEG, GIF, ICO,
// BMP, TIFF, PCX, DCX), or a PDF's first page, scaled to fit an edge x edge box, its aspect kept;
// a picture is never enlarged. A null image when the file is neither, cannot be read or is larger
// than kMaxThumbnailSource: a damaged or locked PDF, a picture whose pixels the imaging layer's
// limits refuse, an empty or vanished file, anything but a regular file. Never throws; a FIFO is
// not waited on, and a PDF page that takes longer than kMaxRenderMilliseconds is given up.
QImage makeThumbnail(const QString& path, int edge);

inline constexpr qint64 kMaxThumbnailSource = qint64(256) * 1024 * 1024;
inline constexpr int kMaxRenderMilliseconds = 10000;

class Thumbnails : public QObject {
    Q_OBJECT
public:
    // Keeps the thumbnails on the disk in `folder`, created when missing; a folder that cannot be
    // made or written leaves them in memory only.
    Thumbnails(const QString& folder, int edge, QObject* parent = nullptr);
    // Waits for the thumbnail being made; those not started are dropped.
    ~Thumbnails() override;

    int edge() const { return m_edge; }
    // The thumbnail at hand in memory, without touching the disk: nullopt when not yet known, a
    // null image when the document has none.
    std::optional<QImage> cached(const QString& sha256) const;
    // Makes the thumbnail of the document whose bytes are at `path`, or reads it from the disk,
    // and emits ready on this object's thread. A hash already in memory is answered at once (by a
    // queued ready); one already asked for and not yet answered is not asked for again.
    void request(const QString& sha256, const QString& path);
    // Drops the requests not yet started.
    void cancelPending();

signals:
    void ready(const QString& sha256, const QImage& image);

private:
    struct Pending;
    void finish(const QString& sha256, const QImage& image);

    QString m_folder;
    int m_edge;
    QCache<QString, QImage> m_memory;
    QSet<QString> m_asked;  // requested and not yet answered
    std::shared_ptr<Pending> m_pending;
    quint64 m_nextTicket = 1;
    QThreadPool m_pool;
};

}  // namespace documents

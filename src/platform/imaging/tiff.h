#pragma once

// TIFF pictures through libtiff: every page read, single pages written, and pages appended to a
// multi-page file (scanning). The compression follows the colour format: black and white CCITT
// Group 4, true colour JPEG, every other format PackBits.

#include "platform/imaging/picture.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace imaging {

// The libtiff compression scheme (COMPRESSION_*) a picture of this format is written with.
int tiffCompressionFor(ColorFormat format);

// The number of pages (images) in a TIFF file.
int tiffPageCount(const QString& path);
// Page `page` (1-based) of a TIFF file.
Picture readTiffPage(const QString& path, int page);
// Every page of a TIFF file, in order, together held to the read budget (see budget.h).
std::vector<Picture> readTiffPages(const QString& path);

// Writes the picture as a one-page TIFF file, replacing the file only once it is complete; the
// compression is the given libtiff scheme, else the one of the picture's colour format.
void writeTiff(const QString& path, const Picture& picture,
               std::optional<int> compression = std::nullopt);
// Adds the picture as a further page of a TIFF file (an absent or empty file gets it as page 1).
void appendTiffPage(const QString& path, const Picture& picture);

// A multi-page TIFF file written page by page, as a scan delivers them. The file is created
// (empty) at once; the first page makes it a TIFF file; every later page is added after it.
class TiffWriter {
public:
    explicit TiffWriter(const QString& path);
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    void addPage(const Picture& picture);
    int pages() const { return m_pages; }
    // Finishes the file; later pages are refused. Also done by the destructor.
    void close();

    struct Handle;

private:
    QString m_path;
    std::unique_ptr<QIODevice> m_file;
    std::unique_ptr<Handle> m_handle;
    int m_pages = 0;
    bool m_closed = false;
};

}  // namespace imaging

#pragma once

// Writes pictures as the pages of a TIFF file, each page compressed by its colour format: black
// and white with CCITT Group 4, true colour with JPEG, every other format with PackBits.

#include "platform/imaging/picture.h"

#include <QString>

typedef struct tiff TIFF;

namespace imaging {

enum class TiffCompression { CcittGroup4, Jpeg, PackBits };

// The compression a page of this colour format is written with.
TiffCompression tiffCompressionFor(ColorFormat format);

class TiffWriter {
public:
    // Creates the file at once, replacing one that exists. Throws ImagingError when it cannot.
    explicit TiffWriter(const QString& path);
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    // Writes the picture as the next page with its resolution: the first page of the file, then
    // further pages after it. Throws ImagingError for an empty picture or a failed write.
    void addPage(const Picture& picture);
    int pageCount() const { return m_pages; }
    // Finishes the file; later pages are refused. The destructor closes a file left open.
    void close();

private:
    QString m_path;
    TIFF* m_tiff = nullptr;
    int m_pages = 0;
};

}  // namespace imaging

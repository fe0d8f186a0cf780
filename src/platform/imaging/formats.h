#pragma once

// The picture file formats: a registry from file extension to description and reader (and writer
// where there is one), the open and save dialogs' filters, and reading and writing picture files
// (several images per file for TIFF, DCX, GIF and ICO).
//
// Readers: BMP, ICO, TIFF (every page), PCX, DCX (every page), PNG, JPEG, Targa, GIF. Writers:
// BMP, TIFF (compression by colour format), PCX, PNG, JPEG, Targa. Windows metafiles are not
// read: no maintained library reads them safely from untrusted files.
//
// Every picture comes out in one of the two held forms of Picture with its colour format, and its
// resolution where the file keeps one (Qt's readers give a PNG or JPEG file that names none the
// screen's 96 dpi; a Targa file has none: 0). Every reader holds to the allocation rule of
// budget.h: no more pixels than the file's bytes can code, and never more than the read budget
// (1 GiB) held at once, checked before the pixels are allocated.

#include "platform/imaging/picture.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace imaging {

enum class Codec { Bmp, Ico, Tiff, Pcx, Dcx, Png, Jpeg, Targa, Gif };

// Whether pictures can be written in the codec's format.
bool canWrite(Codec codec);

struct FileFormat {
    QString extension;  // upper case, without the dot
    QString description;
    Codec codec;
};

class FormatRegistry {
public:
    // The one registry of the program, holding the formats of this layer: TIF, TIFF, PCX, PCC,
    // DCX, PNG, JPG, JPEG, TGA, VST, AFI and GIF. The picture editor adds BMP and ICO itself.
    static FormatRegistry& instance();

    // Registers the extension (with or without a dot, any case) read by the codec; does nothing
    // and returns false when the extension already has a reader.
    bool registerFormat(const QString& extension, const QString& description, Codec codec);
    bool hasReader(const QString& extension) const;
    // The format of an extension or of a file name by its extension; null when not registered.
    const FileFormat* find(const QString& extension) const;
    const FileFormat* findForFile(const QString& path) const;
    const std::vector<FileFormat>& formats() const { return m_formats; }

    // File-dialog filters: every registered format, led by one entry for all of them; and the
    // registered formats a picture can be written as.
    QString readFilter() const;
    QString writeFilter() const;

    // A registry with the formats of this layer (for tests; the program uses instance()).
    FormatRegistry();

private:
    std::vector<FileFormat> m_formats;
};

// The number of images in a picture file: the pages of a TIFF or DCX file, the frames of a GIF,
// the icons of an ICO file; 1 for every other file.
int imageCount(const QString& path);
// Image `index` (1-based) of a picture file. A file whose extension is not registered is read by
// its content with Qt's image readers. Throws ImagingError with the user's text.
Picture readImage(const QString& path, int index = 1);
// Every image of a picture file, together held to the read budget.
std::vector<Picture> readAllImages(const QString& path);
// What a writer is told before it writes a file (the picture editor's before-save event fills it).
struct SaveOptions {
    // The libtiff compression scheme (COMPRESSION_*) of a TIFF file; when unset, the one of the
    // picture's colour format (tiffCompressionFor).
    std::optional<int> tiffCompression;
};

// Writes the picture in the format its file name's extension names, replacing the file only once
// the new one is complete. Throws ImagingError when the extension names no format that can be
// written.
void writeImage(const QString& path, const Picture& picture, const SaveOptions& options = {});

// A picture from any QImage (clipboard, Qt's readers): translucent pixels are laid on white,
// 16-bit gray becomes 8-bit, and the resolution is taken from the image.
Picture pictureFromImage(const QImage& image);

}  // namespace imaging

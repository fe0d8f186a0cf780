#pragma once

// A picture of the picture editor: its pixels, one of the six colour formats the editor and its
// dialogs number 0 to 5, and a horizontal and vertical resolution in dots per inch (0 when
// unknown, as for a picture taken from the clipboard).
//
// Pixels are held in one of two QImage forms, so every transform meets only these:
// - true colour: QImage::Format_RGB32 (the alpha byte is always 0xFF);
// - the other five: QImage::Format_Indexed8 with a colour table of at most 2, 16 or 256 entries
//   (black and white: black and white; the gray formats: their shades, darkest first).

#include "platform/error/usererror.h"

#include <QImage>

#include <cstdint>

namespace imaging {

enum class ColorFormat : int {
    BlackWhite = 0,  // 1 bit per pixel
    Gray16 = 1,      // 16 shades of gray
    Gray256 = 2,     // 256 shades of gray
    Palette16 = 3,   // 16 colours
    Palette256 = 4,  // 256 colours
    TrueColor = 5,   // 24 bits per pixel
};

// A picture that cannot be read, written or transformed: the text is for the user.
class ImagingError : public error::UserError {
public:
    using error::UserError::UserError;
};

// Pictures whose pixels would need more than this are refused before anything is allocated.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t(1) << 30;

// Throws ImagingError when a picture of this size and bits per pixel would be too large or has no
// pixels at all.
void checkDimensions(std::int64_t width, std::int64_t height, int bitsPerPixel);

// A new image of this size and pixel form, its pixels not yet set: checked as checkDimensions
// does, and an ImagingError when the memory cannot be had.
QImage newImage(std::int64_t width, std::int64_t height, QImage::Format format);

class Picture {
public:
    Picture() = default;
    // Takes any QImage: its colour format is decided from its pixels' form (see formatOf) and it is
    // brought to one of the two held forms.
    explicit Picture(const QImage& image, int xDpi = 0, int yDpi = 0);
    // An image already in its held form for the given format.
    Picture(QImage image, ColorFormat format, int xDpi = 0, int yDpi = 0);

    bool isEmpty() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    ColorFormat format() const { return m_format; }
    int xDpi() const { return m_xDpi; }
    int yDpi() const { return m_yDpi; }
    void setResolution(int xDpi, int yDpi) {
        m_xDpi = xDpi;
        m_yDpi = yDpi;
    }

    const QImage& image() const { return m_image; }
    // The pixels for drawing or handing to the clipboard (a true-colour or indexed QImage).
    QImage toImage() const { return m_image; }

    // The colour format a QImage's pixels stand for: 1-bit -> black and white; 8-bit indexed with
    // only gray entries -> 16 or 256 shades of gray by the table's size; other indexed -> 16 or
    // 256 colours by the table's size; anything else -> true colour.
    static ColorFormat formatOf(const QImage& image);
    // The image in the held form of the format: RGB32 for true colour, else Indexed8. Throws
    // ImagingError when the converted pixels cannot have their memory.
    static QImage normalized(const QImage& image, ColorFormat format);

    bool operator==(const Picture& other) const;

private:
    QImage m_image;
    ColorFormat m_format = ColorFormat::TrueColor;
    int m_xDpi = 0;
    int m_yDpi = 0;
};

}  // namespace imaging

#pragma once

// The stored form of an item's picture (the Graphic field): an 8-byte header - a count (16-bit,
// always 1), a type (16-bit, always 0x0100) and the size of the BMP data that follows (32-bit,
// signed), all little-endian - and then a complete BMP file image. The one reader and writer of
// that form, for the item page's picture box, the reports and the picture editor.

#include "platform/imaging/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace imaging {

// The BMP file image inside a stored picture: the header is skipped only when the field is longer
// than 7 bytes, count is 1, type is 0x0100 and size plus 8 equals the field's length; otherwise
// the whole field is taken as the BMP file image.
QByteArrayView storedBmp(QByteArrayView stored);

// Reads a stored picture (with or without the header). Throws ImagingError when it is not a
// readable BMP file image.
Picture readStoredPicture(QByteArrayView stored);

// The stored form of the picture, header included; black and white is kept at 1 bit per pixel.
// Empty for an empty picture.
QByteArray writeStoredPicture(const Picture& picture);

// The same for those who show or print the picture: a field that does not hold a readable
// picture gives a null image.
QImage decodeStoredImage(QByteArrayView stored);
// The stored form of the image (black and white at 1 bit per pixel); empty for a null image.
QByteArray encodeStoredImage(const QImage& image);

}  // namespace imaging

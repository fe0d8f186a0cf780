#pragma once

// Windows bitmap files (.bmp), read and written here rather than by Qt, so that every field of the
// header is checked before anything is allocated and the colour format survives a round trip.

#include "platform/imaging/picture.h"

#include <QByteArray>
#include <QByteArrayView>

namespace imaging {

// Reads a complete BMP file image: 1, 4 and 8 bits per pixel with a palette (uncompressed or run-
// length encoded), 16, 24 and 32 bits per pixel (with or without bit-field masks), bottom-up or
// top-down, the Windows and the OS/2 headers. Throws ImagingError for anything else or anything
// damaged.
Picture readBmp(QByteArrayView data);

// The picture as a BMP file image: black and white at 1 bit per pixel, 16 shades or colours at 4,
// 256 shades or colours at 8 (each with its own palette), true colour at 24; the resolution in
// the header. Empty for an empty picture.
QByteArray writeBmp(const Picture& picture);

}  // namespace imaging

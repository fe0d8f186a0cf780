#pragma once

// Truevision Targa pictures (.tga, .vst, .afi).

#include "platform/imaging/picture.h"

#include <QByteArray>
#include <QByteArrayView>

namespace imaging {

// Reads a Targa picture: colour-mapped with 8-bit indexes, true colour at 15, 16, 24 or 32 bits,
// gray at 8 bits; uncompressed or run-length encoded; any of the four origins. Throws
// ImagingError for anything else or anything damaged. Targa keeps no resolution: it reads as 0.
Picture readTarga(QByteArrayView data);

// The picture as a run-length encoded Targa file: the five indexed formats colour-mapped with
// their own table (so gray and black-and-white pictures keep their format), true colour at 24
// bits.
QByteArray writeTarga(const Picture& picture);

}  // namespace imaging

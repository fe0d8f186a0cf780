#pragma once

// PC Paintbrush pictures (.pcx, .pcc) and their multi-page container DCX (a table of up to 1023
// page offsets, each page a PCX picture).

#include "platform/imaging/picture.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace imaging {

// Reads a PCX picture: 1 bit in 1 to 4 planes, 2, 4 or 8 bits in one plane (the 256-colour
// palette at the file's end, 256 shades of gray without it), 8 bits in 3 or 4 planes (true
// colour), run-length encoded or not. Throws ImagingError for anything else or anything damaged.
Picture readPcx(QByteArrayView data);

// The picture as a PCX file: black and white at 1 bit, 16 shades or colours in 4 planes of 1 bit,
// 256 shades or colours at 8 bits with the palette at the end, true colour in 3 planes; the
// resolution in the header. Empty for an empty picture.
QByteArray writePcx(const Picture& picture);

// The number of pages of a DCX file (at least 1); throws ImagingError when it is not one, or when
// its table names a page twice.
int dcxPageCount(QByteArrayView data);
// Page `page` (1-based) of a DCX file.
Picture readDcxPage(QByteArrayView data, int page);
// Every page of a DCX file, together held to the read budget (see budget.h).
std::vector<Picture> readDcxPages(QByteArrayView data);
// The pictures as the pages of a DCX file (at most 1023).
QByteArray writeDcx(const std::vector<Picture>& pages);

}  // namespace imaging

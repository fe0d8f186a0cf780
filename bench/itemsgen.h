#pragma once

#include <QString>

namespace bench {

// Fills a new items table in the folder with count realistic items: household names, models and
// serial numbers, rooms, categories, prices and dates, rich-text notes on some and a picture (an
// 8-byte header and a BMP image, as the picture box stores it) on every fiftieth.
void generateItems(const QString& folder, int count, unsigned seed = 1);

// Milliseconds since an arbitrary start, with sub-millisecond resolution.
double nowMs();
// The process's resident memory in megabytes.
double residentMb();

}  // namespace bench

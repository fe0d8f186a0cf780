#pragma once

#include <QSize>
#include <QString>

namespace table {
class Table;
}

namespace bench {

// How many items carry a picture and notes, and the pictures' size.
struct Extras {
    int pictureEvery = 50;
    QSize pictureSize{120, 90};
    int notesEvery = 5;
};

// Fills a new items table in the folder with count realistic items: household names, models and
// serial numbers, rooms, categories, prices and dates, rich-text notes on some and a picture (an
// 8-byte header and a BMP image, as the picture box stores it) on others, as extras says.
void generateItems(const QString& folder, int count, unsigned seed = 1, const Extras& extras = {});

// Opens the items table in the folder.
void openItems(table::Table& t, const QString& folder);
// Stamps a record about to be posted with the date and time, as the program's before-post step
// does.
void stamp(table::Table& t);

// Milliseconds since an arbitrary start, with sub-millisecond resolution.
double nowMs();
// The process's resident memory in megabytes.
double residentMb();
// Prints one figure line, "name value unit", as bench/run.sh reads them.
void figure(const char* name, double value, const char* unit);

// The process's peak resident memory in MB so far, and starting it anew, so that what came before
// (making the table) is not counted.
double peakMb();
bool resetPeak();

}  // namespace bench

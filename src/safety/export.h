#pragma once

// The comma-delimited export of the items the main window shows.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace table {
class Table;
}

namespace safety {

// The 29 exported fields, in file order: every field of the item but the notes and the picture.
const QStringList& exportFields();

// A line of the program's comma-delimited files: each value's UTF-8 text in double quotes, with
// nothing escaped, commas between them, and CR LF at the end.
QByteArray csvLine(const QStringList& values);

// The header line, ending in CR LF. Each item's line holds the fields' plain texts in double
// quotes, with nothing escaped; a field without a value is an empty pair of quotes.
QByteArray exportHeader();

// Writes the header and every row the cursor shows, in its order, to the file, replacing it.
// The cursor ends on its last row. The display is held back during the walk and resumed on
// every exit; a file that cannot be created or written raises table::Error with the reason.
void writeExport(table::Table& items, const QString& path);

// "Export Data": asks for the file, writes it and tells where it is.
void ExportData(table::Table& items);

}  // namespace safety

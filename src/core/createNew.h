#pragma once

#include "platform/table/table.h"

namespace core {

// The table name the main window's cursors use.
inline const char* const kItemsTable = "items.dat";

// Creates an empty items table in the executable's folder when its data file is not there; an
// existing table, whole or broken, is left exactly as it is. What remains of an earlier table
// without its data file (the index and blob files, their journals, a broken link in place of the
// data file) is never replaced: it is renamed aside first and listed in the result, so that the
// user can be told (KeptFilesNote). Engine failures reach the caller as table::Error, with that
// note when files had been renamed.
QVector<table::files::MovedFile> CreateNewDataset();

// Tells the user where the files an earlier table left were kept, and how to get the data back.
QString KeptFilesNote(const QVector<table::files::MovedFile>& kept);

}  // namespace core

#pragma once

#include "platform/table/table.h"

namespace core {

// The item record: 32 fields, the primary index on item name and model (unique, ignoring letter
// case) and the indexes by location and by original cost (highest first). With engine defaults
// when asked for.
table::TableDef ItemsTableDef(bool withDefaults);

// The table name the main window's cursors use.
inline const char* const kItemsTable = "items.dat";

// Creates an empty items table in the executable's folder when none is there; an existing
// table, whole or broken, is left exactly as it is. Engine failures reach the caller.
void CreateNewDataset();

}  // namespace core

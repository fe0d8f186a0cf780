#pragma once

// Item tables for tests: an open item table in a temporary folder, items added to the table in
// a folder, and pinned formats.

#include "core/createNew.h"
#include "inventory/fields.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <QTemporaryDir>
#include <QVariantMap>

namespace fixture {

// Inserts and posts a record with the values; fields given an invalid QVariant are left empty
// (null), defaults included.
void addRecord(table::Table& table, const QVariantMap& values);

// Adds an item to the item table in the folder, through a cursor of its own.
void addItem(const QString& folder, const QVariantMap& values);

// A stored value of the item named name, read through a cursor of its own; "<missing>" when the
// item is gone.
QVariant stored(const QString& folder, const QString& name, const char* field);

// An empty item table in a temporary folder, open on a cursor.
class Items {
public:
    Items();

    void add(const QVariantMap& values) { addRecord(table, values); }
    int field(const char* name) const { return table.fieldIndex(QString::fromLatin1(name)); }
    QString folder() const { return m_dir.path(); }

    table::Table table;

private:
    QTemporaryDir m_dir;
};

// Pins the date format and decimal separator for a test and restores them afterwards.
class Formats {
public:
    explicit Formats(const QString& shortDate = QStringLiteral("M/d/yyyy"), QChar separator = u'.');
    ~Formats() { sys::formatSettings() = m_saved; }
    Formats(const Formats&) = delete;
    Formats& operator=(const Formats&) = delete;

private:
    sys::FormatSettings m_saved;
};

// An item table with the formats pinned for as long as it lives.
struct PinnedItems : Formats, Items {};

}  // namespace fixture

/*
 * Adds and reads items in the item table of a folder, for tests. addItem and stored each open a
 * cursor of their own, so a cursor the test holds is not moved; addRecord is their shared insert,
 * set, post step. Formats copies the global format settings before changing them, for its
 * destructor to restore.
 */
#include "items.h"

#include <QtTest>

namespace fixture {

void addRecord(table::Table& table, const QVariantMap& values) {
    table.insert();
    for (auto it = values.begin(); it != values.end(); ++it) table.setValue(it.key(), it.value());
    table.post();
}

void addItem(const QString& folder, const QVariantMap& values) {
    table::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QString::fromLatin1(core::kItemsTable));
    t.open();
    addRecord(t, values);
}

QVariant stored(const QString& folder, const QString& name, const char* field) {
    table::Table check;
    check.setDatabaseName(folder);
    check.setTableName(QString::fromLatin1(core::kItemsTable));
    check.open();
    if (!check.findKey({name}))
        return QStringLiteral("<missing>");
    return check.value(QString::fromLatin1(field));
}

Items::Items() {
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    // The table file must exist before the cursor can open it.
    table::files::create(m_dir.path(), QString::fromLatin1(core::kItemsTable),
                         inventory::ItemsTableDef(true));
    table.setDatabaseName(m_dir.path());
    table.setTableName(QString::fromLatin1(core::kItemsTable));
    table.open();
}

Formats::Formats(const QString& shortDate, QChar separator) : m_saved(sys::formatSettings()) {
    sys::formatSettings().shortDateFormat = shortDate;
    sys::formatSettings().decimalSeparator = separator;
}

}  // namespace fixture

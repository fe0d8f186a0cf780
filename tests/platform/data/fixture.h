#pragma once

#include "core/createNew.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

namespace fixture {

// An empty item table in a temporary folder, open on a cursor.
class Items {
public:
    Items() {
        QVERIFY(m_dir.isValid());
        table::files::create(m_dir.path(), QString::fromLatin1(core::kItemsTable),
                             core::ItemsTableDef(true));
        table.setDatabaseName(m_dir.path());
        table.setTableName(QString::fromLatin1(core::kItemsTable));
        table.open();
    }

    void add(const QVariantMap& values) {
        table.insert();
        for (auto it = values.begin(); it != values.end(); ++it)
            table.setValue(it.key(), it.value());
        table.post();
    }

    int field(const char* name) const { return table.fieldIndex(QString::fromLatin1(name)); }

    table::Table table;

private:
    QTemporaryDir m_dir;
};

// Pins the date format and decimal separator for a test and restores them afterwards.
class Formats {
public:
    explicit Formats(const QString& shortDate = QStringLiteral("M/d/yyyy"), QChar separator = u'.')
        : m_saved(sys::formatSettings()) {
        sys::formatSettings().shortDateFormat = shortDate;
        sys::formatSettings().decimalSeparator = separator;
    }
    ~Formats() { sys::formatSettings() = m_saved; }
    Formats(const Formats&) = delete;
    Formats& operator=(const Formats&) = delete;

private:
    sys::FormatSettings m_saved;
};

}  // namespace fixture

/*
 * Writes and reads translation tables in a folder for tests. makeTable creates the table file from
 * the language table definition, then inserts and posts one record per entry through its own
 * cursor and closes it; readTable opens a separate cursor and walks it from first to eof, pairing
 * each record's key and text fields.
 */
#pragma once

#include "core/translation.h"
#include "platform/table/table.h"

#include <QList>
#include <QPair>
#include <QString>

namespace fixture {

using Entries = QList<QPair<QString, QString>>;

// Creates a translation table in the folder: English text, translation (empty: untranslated).
inline void makeTable(const QString& folder, const Entries& entries,
                      const QString& name = QStringLiteral("lang.dat")) {
    table::files::create(folder, name, core::LangTableDef());
    table::Table lang;
    lang.setDatabaseName(folder);
    lang.setTableName(name);
    lang.open();
    for (const auto& [english, other] : entries) {
        lang.insert();
        lang.setValue(QString::fromLatin1(core::kLangKeyField), english);
        lang.setValue(QString::fromLatin1(core::kLangTextField), other);
        lang.post();
    }
    lang.close();
}

// Every record of a translation table, in key order.
inline Entries readTable(const QString& folder, const QString& name) {
    table::Table lang;
    lang.setDatabaseName(folder);
    lang.setTableName(name);
    lang.open();
    Entries out;
    // Reading stops at eof, so an empty table yields an empty list.
    for (lang.first(); !lang.eof(); lang.next())
        out.append({lang.asString(QString::fromLatin1(core::kLangKeyField)),
                    lang.asString(QString::fromLatin1(core::kLangTextField))});
    return out;
}

}  // namespace fixture

#pragma once

#include "platform/table/table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace fixture {

// A small table shaped like the inventory: a case-insensitive unique primary index on name and
// model, a case-insensitive index by location, a descending index by cost, engine defaults and
// two blobs.
inline table::TableDef goodsDef() {
    using table::FieldType;
    table::TableDef def;
    auto add = [&](const char* name, FieldType type, int size = 0, QVariant dflt = {}) {
        table::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        f.required = f.name == QLatin1String("ItemName");
        f.defaultValue = dflt;
        def.fields.append(f);
    };
    add("ItemName", FieldType::String, 30);
    add("Model", FieldType::String, 30);
    add("Location", FieldType::String, 30);
    add("Cost", FieldType::Currency);
    add("Qty", FieldType::Float);
    add("Warranty", FieldType::Integer);
    add("Insured", FieldType::Boolean, 0, QStringLiteral("False"));
    add("Personal", FieldType::Boolean, 0, QStringLiteral("True"));
    add("Bought", FieldType::Date);
    add("At", FieldType::Time);
    add("Notes", FieldType::Memo);
    add("Graphic", FieldType::Graphic);
    table::IndexDef primary;
    primary.fields = {QStringLiteral("ItemName"), QStringLiteral("Model")};
    primary.primary = primary.unique = primary.caseInsensitive = true;
    table::IndexDef location;
    location.name = QStringLiteral("LocationIndex");
    location.fields = {QStringLiteral("Location")};
    location.caseInsensitive = true;
    table::IndexDef cost;
    cost.name = QStringLiteral("CostIndex");
    cost.fields = {QStringLiteral("Cost")};
    cost.descending = true;
    def.indexes = {primary, location, cost};
    return def;
}

// Hashes of every file in a folder, to show that nothing was touched.
inline QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(fi.filePath());
        if (f.open(QIODevice::ReadOnly))
            out.insert(fi.fileName(),
                       QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

}  // namespace fixture

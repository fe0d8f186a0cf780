/*
 * Turns the kFields rows into stored names and into the items table's definition. fieldName builds
 * every name once, into a static array indexed by field number. fieldNames and ItemsTableDef read
 * names through it, while fieldNamed compares against the rows' own C strings.
 */
#include "fields.h"

namespace inventory {

const QString& fieldName(Field field) {
    // The lambda runs only on the first call. Because the header's static_assert keeps row i for
    // field number i, names[field] is that field's name.
    static const std::array<QString, kFieldCount> names = [] {
        std::array<QString, kFieldCount> made;
        for (int i = 0; i < kFieldCount; ++i) made[i] = QString::fromLatin1(kFields[i].name);
        return made;
    }();
    return names[static_cast<int>(field)];
}

QStringList fieldNames(std::initializer_list<Field> fields) {
    QStringList names;
    names.reserve(qsizetype(fields.size()));
    for (const Field f : fields) names.append(fieldName(f));
    return names;
}

std::optional<Field> fieldNamed(const QString& name) {
    // This is a linear search over the 32 rows. For example, "itemname" or "ITEMNAME" gives
    // Field::ItemName, and an unknown name gives nullopt.
    for (const FieldSpec& row : kFields)
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.field;
    return std::nullopt;
}

table::TableDef ItemsTableDef(bool withDefaults) {
    table::TableDef def;
    for (const FieldSpec& row : kFields) {
        table::FieldDef fd;
        fd.name = fieldName(row.field);
        fd.type = row.type;
        fd.size = row.width;
        fd.required = row.field == Field::ItemName;
        // Without defaults, no field gets a default value. With them, only Insured, Marked and
        // Personal get one.
        if (withDefaults) {
            if (row.field == Field::Insured || row.field == Field::Marked)
                fd.defaultValue = QStringLiteral("False");
            else if (row.field == Field::Personal)
                fd.defaultValue = QStringLiteral("True");
        }
        def.fields.append(fd);
    }
    table::IndexDef primary;
    primary.fields = fieldNames({Field::ItemName, Field::Model});
    // The primary index is the only one left without a name.
    primary.primary = primary.unique = primary.caseInsensitive = true;
    table::IndexDef location;
    location.name = QStringLiteral("LocationIndex");
    location.fields = fieldNames({Field::Location});
    location.caseInsensitive = true;
    table::IndexDef cost;
    cost.name = QStringLiteral("CostIndex");
    cost.fields = fieldNames({Field::OriginalCost});
    cost.descending = true;
    def.indexes = {primary, location, cost};
    return def;
}

}  // namespace inventory

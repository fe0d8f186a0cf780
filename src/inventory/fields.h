#pragma once

// The fields of the item record in field-number order, each with its stored name, type and width.
// The rows of kFields are the only spelling of a stored field name: the items table, the report
// selection's query and the export's header are made from them.

#include "platform/table/table.h"

#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <optional>

namespace inventory {

enum class Field {
    ItemName,
    Model,
    SerialNo,
    Location,
    PurchaseMethod,
    Category,
    DatePurchased,
    OriginalCost,
    ReplaceCost,
    Condition,
    SalvageValue,
    Lifetime,
    Paid,
    Insured,
    WarrantyLife,
    Quantity,
    Weight,
    Personal,
    WherePurchased,
    Owner,
    Heir,
    Marked,
    Notes,
    Graphic,
    AppraisedBy,
    AppraisalNotes,
    AppraisalDate,
    AppraisalValue,
    DateAdded,
    TimeAdded,
    DateChanged,
    TimeChanged
};
inline constexpr int kFieldCount = 32;

struct FieldSpec {
    Field field;
    const char* name;  // as stored in the table
    table::FieldType type;
    int width;  // characters, for a String field
};

inline constexpr std::array<FieldSpec, kFieldCount> kFields{{
    {Field::ItemName, "ItemName", table::FieldType::String, 30},
    {Field::Model, "Model", table::FieldType::String, 30},
    {Field::SerialNo, "SerialNo", table::FieldType::String, 30},
    {Field::Location, "Location", table::FieldType::String, 30},
    {Field::PurchaseMethod, "PurchaseMethod", table::FieldType::String, 20},
    {Field::Category, "Category", table::FieldType::String, 30},
    {Field::DatePurchased, "DatePurchased", table::FieldType::Date, 0},
    {Field::OriginalCost, "OriginalCost", table::FieldType::Currency, 0},
    {Field::ReplaceCost, "ReplaceCost", table::FieldType::Currency, 0},
    {Field::Condition, "Condition", table::FieldType::String, 30},
    {Field::SalvageValue, "SalvageValue", table::FieldType::Currency, 0},
    {Field::Lifetime, "Lifetime", table::FieldType::Float, 0},
    {Field::Paid, "Paid", table::FieldType::Boolean, 0},
    {Field::Insured, "Insured", table::FieldType::Boolean, 0},
    {Field::WarrantyLife, "WarrantyLife", table::FieldType::Integer, 0},
    {Field::Quantity, "Quantity", table::FieldType::Float, 0},
    {Field::Weight, "Weight", table::FieldType::Float, 0},
    {Field::Personal, "Personal", table::FieldType::Boolean, 0},
    {Field::WherePurchased, "WherePurchased", table::FieldType::String, 30},
    {Field::Owner, "Owner", table::FieldType::String, 40},
    {Field::Heir, "Heir", table::FieldType::String, 40},
    {Field::Marked, "Marked", table::FieldType::Boolean, 0},
    {Field::Notes, "Notes", table::FieldType::Memo, 0},
    {Field::Graphic, "Graphic", table::FieldType::Graphic, 0},
    {Field::AppraisedBy, "AppraisedBy", table::FieldType::String, 40},
    {Field::AppraisalNotes, "AppraisalNotes", table::FieldType::Memo, 0},
    {Field::AppraisalDate, "AppraisalDate", table::FieldType::Date, 0},
    {Field::AppraisalValue, "AppraisalValue", table::FieldType::Currency, 0},
    {Field::DateAdded, "DateAdded", table::FieldType::Date, 0},
    {Field::TimeAdded, "TimeAdded", table::FieldType::Time, 0},
    {Field::DateChanged, "DateChanged", table::FieldType::Date, 0},
    {Field::TimeChanged, "TimeChanged", table::FieldType::Time, 0},
}};

constexpr bool rowsInFieldOrder() {
    for (int i = 0; i < kFieldCount; ++i)
        if (static_cast<int>(kFields[i].field) != i)
            return false;
    return true;
}
static_assert(rowsInFieldOrder(), "kFields holds one row per field, in field-number order");

constexpr const FieldSpec& spec(Field field) {
    return kFields[static_cast<int>(field)];
}

// The stored name (made once, so naming a field in a loop allocates nothing).
const QString& fieldName(Field field);
QStringList fieldNames(std::initializer_list<Field> fields);
// The field of a stored name, ignoring letter case as the table engine does.
std::optional<Field> fieldNamed(const QString& name);

// The items table: every field of kFields, the item name required; the primary index on item name
// and model (unique, ignoring letter case) and the indexes by location and by original cost
// (highest first). With the engine defaults a new record takes when asked for.
table::TableDef ItemsTableDef(bool withDefaults);

}  // namespace inventory

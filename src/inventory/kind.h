#pragma once

// The eight choice lists that offer values to the item's fields: which list file feeds which
// field.

#include "inventory/fields.h"

#include <QString>

#include <array>

namespace inventory {

// In the order the main window loads them at start-up.
enum class Kind {
    Category,
    PurchaseMethod,
    Location,
    PurchaseLocation,
    Owner,
    Heir,
    Condition,
    Appraiser
};
inline constexpr std::array<Kind, 8> kKinds{
    Kind::Category, Kind::PurchaseMethod, Kind::Location,  Kind::PurchaseLocation,
    Kind::Owner,    Kind::Heir,           Kind::Condition, Kind::Appraiser};

// The list file's name in the executable's folder ("CCATEG.TXT", "CPURCH.TXT", ...).
QString ListFileName(Kind kind);
// The field the list offers values for.
Field ListField(Kind kind);

}  // namespace inventory

/*
 * Maps each choice-list kind to its list file and its field through one private table indexed by
 * the Kind's number. The static_assert checks only the table's length, so the rows must stay in
 * the enum's order.
 */
#include "kind.h"

namespace inventory {

namespace {

struct KindRow {
    const char* fileName;
    Field field;
};

const KindRow& row(Kind kind) {
    static constexpr KindRow rows[] = {
        {"CCATEG.TXT", Field::Category}, {"CPURCH.TXT", Field::PurchaseMethod},
        {"CLOCAT.TXT", Field::Location}, {"CPAT.TXT", Field::WherePurchased},
        {"COWNER.TXT", Field::Owner},    {"CHEIR.TXT", Field::Heir},
        {"CCOND.TXT", Field::Condition}, {"CAPPR.TXT", Field::AppraisedBy},
    };
    static_assert(std::size(rows) == kKinds.size());
    return rows[static_cast<int>(kind)];
}

}  // namespace

QString ListFileName(Kind kind) {
    return QString::fromLatin1(row(kind).fileName);
}

Field ListField(Kind kind) {
    return row(kind).field;
}

}  // namespace inventory

#pragma once

// The sums behind the pie charts: the total original cost of the items in each group of one
// grouping, where the groups are the lines of the grouping's choice list.

#include "inventory/kind.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace table {
class Table;
}

namespace views {

// The six groupings, in the order of the window's choices.
struct PieGrouping {
    const char* caption;   // English; the window translates it
    inventory::Kind list;  // its field is compared with the list's entries
};
inline constexpr PieGrouping kPieGroupings[] = {
    {"Location", inventory::Kind::Location},
    {"Purchase Method", inventory::Kind::PurchaseMethod},
    {"Category", inventory::Kind::Category},
    {"Purchase Location", inventory::Kind::PurchaseLocation},
    {"Owner", inventory::Kind::Owner},
    {"Heir", inventory::Kind::Heir},
};
inline constexpr int kPieGroupingCount = int(std::size(kPieGroupings));

// The colour of the slice of the group in row `row` (from 0) of the sorted list: rows 1 to 51
// go round fifteen colours, row 0 and rows from 52 on are aqua. A group keeps its colour when an
// earlier group gets no slice.
QColor PieSliceColor(int row);

// The group list: the list file's lines, alphabetical ignoring letter case. A missing or empty
// file gives none. Throws lists::Error when the file cannot be read.
QStringList PieGroups(const QString& path);

// A running total kept as text: the sum written in the general number form (15 significant
// digits) and read back, so that many small costs add up to what the user reads (0.1 ten times
// is 1, not 0.9999999999999999).
double AddToTotal(double total, double cost);

// The total OriginalCost per group, in the order of `groups`, over the items the table shows
// (its filter applies), in one pass: an item counts towards the groups whose text equals its
// field exactly (letter case counts, nothing trimmed); its quantity is not used. Each total adds
// its items in the table's order. With groups, the table is left on its last item (a pending
// edit is posted first); without, it is not touched.
QList<double> SumCostsByGroup(table::Table& items, const QString& field, const QStringList& groups);

struct PieSlice {
    double value = 0;
    QString label;
    QColor color;
    bool operator==(const PieSlice&) const = default;
};

// One slice per group whose total is above 0, in the order of the groups, coloured by the
// group's row.
QList<PieSlice> PieSlices(const QStringList& groups, const QList<double>& totals);

}  // namespace views

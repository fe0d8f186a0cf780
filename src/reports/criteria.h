#pragma once

// What the report selection window decides, kept apart from its widgets: the catalogue, the
// query text, the row filter and the description every report prints under its title.

#include "inventory/fields.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace table {
class Record;
}

namespace reports {

struct CatalogueEntry {
    const char* text;                           // English; translated when the list is filled
    std::optional<inventory::Field> sortField;  // the sort field a click chooses
};
inline constexpr int kReportCount = 10;
const std::array<CatalogueEntry, kReportCount>& catalogue();

// The index in `fields` of the sort field that clicking catalogue entry `report` chooses (found
// ignoring letter case); -1 when the entry chooses none or the table has no such field.
int SortFieldFor(int report, const QStringList& fields);

// "Select * from items" and the order line; both keys descend together.
QStringList ReportQueryText(const QString& sort1, const QString& sort2, bool descending);

// One pick list of values with its check box.
struct PickCriterion {
    bool checked = false;
    QStringList entries;
    std::vector<bool> selected;  // one per entry

    bool isSelected(int index) const { return index < int(selected.size()) && selected[index]; }
    void setAll(bool on) { selected.assign(entries.size(), on); }
};

// The six criteria in the order the filter and the description apply them.
enum Criterion { Categories, Locations, PurchaseMethod, WherePurchased, Owner, Heir };
inline constexpr int kCriterionCount = 6;
// The item field a criterion tests, and its word in the description (English).
inventory::Field CriterionField(int criterion);
const char* CriterionWord(int criterion);

// Radio choices of the three attributes: all, only true, only false.
enum Attribute { All = 0, OnlyTrue = 1, OnlyFalse = 2 };

struct ReportCriteria {
    QString sort1;
    QString sort2;
    bool sort2Visible = false;  // "Then" chosen
    bool descending = false;
    bool filter = false;  // "Select items?"
    std::array<PickCriterion, kCriterionCount> lists;
    int insured = All;
    int personal = All;
    int marked = All;
};

// Whether a row goes into the report. A field text that no entry equals exactly never rejects
// the row; only an equal entry that is not selected does.
bool AcceptsRow(const ReportCriteria& criteria, const table::Record& row);

// The lines that describe the order and the restrictions; texts go through translate.
void DescribeReportCriteria(const ReportCriteria& criteria, QStringList& lines);

}  // namespace reports

/*
 * Holds the logic behind the report selection window: the fixed catalogue of ten reports, the
 * query and ordering text, the per-row filter and the criteria description printed under each
 * report title. The filter and the description both walk the six pick lists in Criterion order,
 * mapping each through CriterionField and CriterionWord, and then test the insured, personal and
 * marked choices. Both return early when filtering is off, so only the sort order is described
 * then.
 */
#include "criteria.h"

#include "core/translation.h"
#include "inventory/item.h"
#include "platform/table/table.h"

namespace reports {

using inventory::Field;

const std::array<CatalogueEntry, kReportCount>& catalogue() {
    // Built once on first call. Its order is the report index SortFieldFor uses, and only the
    // Location, Category and Condition entries name a sort field.
    static const std::array<CatalogueEntry, kReportCount> entries{{
        {"Item Detail Report", std::nullopt},
        {"Location Report", Field::Location},
        {"Item Summary Report", std::nullopt},
        {"Appraisal Report", std::nullopt},
        {"Notes Report (items with notes only)", std::nullopt},
        {"Picture Report (items with pictures only)", std::nullopt},
        {"Simple Listing Report", std::nullopt},
        {"Category Report", Field::Category},
        {"Condition Report", Field::Condition},
        {"Value Report", std::nullopt},
    }};
    return entries;
}

int SortFieldFor(int report, const QStringList& fields) {
    // An out-of-range index and an entry without a sort field both give -1, the same result as a
    // field the table lacks.
    if (report < 0 || report >= kReportCount || !catalogue()[report].sortField)
        return -1;
    const QString& name = inventory::fieldName(*catalogue()[report].sortField);
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList ReportQueryText(const QString& sort1, const QString& sort2, bool descending) {
    // Both keys take the same direction. For example, sort1 Name, sort2 Model and descending give
    // "order by Name desc, Model desc".
    const QString order = descending ? QStringLiteral("order by %1 desc, %2 desc").arg(sort1, sort2)
                                     : QStringLiteral("order by %1, %2").arg(sort1, sort2);
    return {QStringLiteral("Select * from items"), order};
}

Field CriterionField(int criterion) {
    static constexpr Field fields[kCriterionCount] = {Field::Category,       Field::Location,
                                                      Field::PurchaseMethod, Field::WherePurchased,
                                                      Field::Owner,          Field::Heir};
    return fields[criterion];
}

const char* CriterionWord(int criterion) {
    static const char* const words[kCriterionCount] = {
        "Categories", "Locations", "Purchase Method", "Where purchased", "Owner", "Heir"};
    return words[criterion];
}

namespace {

bool attributePasses(int choice, const inventory::Item& row, Field field) {
    const bool value = row.flag(field);  // no value counts as false
    // Any choice other than OnlyTrue or OnlyFalse, All included, lets every row through.
    return choice == OnlyTrue ? value : choice == OnlyFalse ? !value : true;
}

}  // namespace

bool AcceptsRow(const ReportCriteria& criteria, const table::Record& row) {
    // With filtering off, no list or attribute is consulted.
    if (!criteria.filter)
        return true;
    const inventory::Item item(row);
    for (int c = 0; c < kCriterionCount; ++c) {
        const PickCriterion& list = criteria.lists[c];
        if (!list.checked)
            continue;
        const QString text = item.text(CriterionField(c));
        // Any unselected entry equal to the text rejects the row, so when a value is listed twice,
        // every copy must be selected for the row to pass.
        for (int i = 0; i < list.entries.size(); ++i)
            if (list.entries[i] == text && !list.isSelected(i))
                return false;
    }
    return attributePasses(criteria.insured, item, Field::Insured) &&
           attributePasses(criteria.personal, item, Field::Personal) &&
           attributePasses(criteria.marked, item, Field::Marked);
}

void DescribeReportCriteria(const ReportCriteria& criteria, QStringList& lines) {
    using core::translate;
    lines.clear();
    // Only the two-key sentence, chosen when sort2Visible is set, has a place for sort2.
    QString sortLine = criteria.sort2Visible
                           ? translate(QStringLiteral("Report is sorted by %s then by %s"))
                                 .replace(QStringLiteral("%s"), QStringLiteral("\x01"))
                           : translate(QStringLiteral("Report is sorted by %s"))
                                 .replace(QStringLiteral("%s"), QStringLiteral("\x01"));
    // Filled one placeholder at a time, so a field name holding "%s" stays as it is.
    for (const QString& name : {criteria.sort1, criteria.sort2}) {
        const qsizetype at = sortLine.indexOf(QChar(1));
        // Stops when the translated text runs out of markers before the names run out; the
        // remaining names are left out.
        if (at < 0)
            break;
        sortLine.replace(at, 1, name);
    }
    // The direction applies to both keys, so it is stated once, after them.
    if (criteria.descending)
        sortLine += QLatin1Char(' ') + translate(QStringLiteral("(descending order)"));
    lines.append(sortLine);
    if (!criteria.filter)
        return;

    for (int c = 0; c < kCriterionCount; ++c) {
        const PickCriterion& list = criteria.lists[c];
        if (!list.checked)
            continue;
        const QString head =
            translate(QString::fromLatin1(CriterionWord(c))) + QStringLiteral(" : ");
        const int n = int(list.entries.size());
        QString chosen, unchosen;
        int s = 0;
        for (int i = 0; i < n; ++i) {
            if (list.isSelected(i)) {
                ++s;
                chosen += list.entries[i] + QLatin1Char(' ');
            } else {
                unchosen += list.entries[i] + QLatin1Char(' ');
            }
        }
        const int u = n - s;
        const QString selectedWord = translate(QStringLiteral("selected"));
        const QString notSelectedWord = translate(QStringLiteral("NOT selected"));
        // An empty list counts as all selected, which also keeps n from being zero in the
        // divisions below.
        if (s == n) {
            lines.append(head + translate(QStringLiteral("all selected")));
        } else if (u == n) {
            lines.append(head + translate(QStringLiteral("nothing selected")));
        } else if (s * 100 / n < 25) {
            lines.append(head + chosen + selectedWord);
        } else if (u * 100 / n < 25) {
            lines.append(head + unchosen + notSelectedWord);
        } else {
            lines.append(head + chosen + selectedWord);
            lines.append(head + unchosen + notSelectedWord);
        }
    }

    // Adds nothing for All, so only restricted attributes appear.
    const auto attribute = [&](int choice, const char* yes, const char* no) {
        if (choice == OnlyTrue)
            lines.append(translate(QString::fromLatin1(yes)));
        else if (choice == OnlyFalse)
            lines.append(translate(QString::fromLatin1(no)));
    };
    attribute(criteria.insured, "Insured items", "Non-Insured items");
    attribute(criteria.personal, "Personal items", "Non-personal items");
    attribute(criteria.marked, "Marked items", "Non-marked items");
}

}  // namespace reports

/*
 * Lays out the value report as one line per item with its three cost fields. A summary under a
 * rule follows, giving the item count and one grouped-dollar sum per cost field.
 */
#include "qValrep.h"

namespace reports {

TfrmValueReport::TfrmValueReport() : ReportLayout(26.2, QStringLiteral("Value Report")) {
    addCaptions({{"Item Name", 1.1},
                 {"Orig Cost", 54.0},
                 {"Replace Cost", 98.4},
                 {"Salvage Value", 147.1},
                 {"Condition", 191.6},
                 {"Date purchased", 225.4}});
    report::Band& detail = m_report.detail(6.6);
    addValues(detail,
              {{Field::ItemName, 1.1},
               {Field::OriginalCost, 54.0},
               {Field::ReplaceCost, 98.4},
               {Field::SalvageValue, 147.1},
               {Field::Condition, 191.6},
               {Field::DatePurchased, 225.4}},
              1.3);
    m_report.addCount(QStringLiteral("Count"), detail);
    report::Band& summary = m_report.summary(6.9);
    summary.ruleOnTop = true;
    summary.addLabel(QStringLiteral("Count:"), 0.8, 1.0).style = OwnFont(9, true);
    summary.addTotal(QStringLiteral("Count"), 13.0, 1.0).style = OwnFont(9, true);
    for (const auto& [field, left] :
         {std::pair{Field::OriginalCost, 54.0}, std::pair{Field::ReplaceCost, 98.4},
          std::pair{Field::SalvageValue, 147.1}}) {
        const QString& name = inventory::fieldName(field);
        // Each sum is registered under its field's name, which the summary total then looks up.
        // The total is printed at that column's own left edge, so it sits under the column.
        m_report.addSum(name, name, detail);
        summary.addTotal(name, left, 1.0, report::Mask::DollarsGrouped).style = OwnFont(9, true);
    }
    addPageFooter();
}

}  // namespace reports

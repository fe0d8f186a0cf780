/*
 * Lays out the simple listing: one line per item in six columns, and a summary under a rule giving
 * the number of items.
 */
#include "qlistrep.h"

namespace reports {

TfrmListingReport::TfrmListingReport() : ReportLayout(26.2, QStringLiteral("Listing Report")) {
    addCaptions({{"Item Name", 1.1},
                 {"Model", 54.0},
                 {"Location", 98.4},
                 {"Category", 147.1},
                 {"Condition", 191.6},
                 {"Date purchased", 225.4}});
    report::Band& detail = m_report.detail(6.6);
    addValues(detail,
              {{Field::ItemName, 1.1},
               {Field::Model, 54.0},
               {Field::Location, 98.4},
               {Field::Category, 147.1},
               {Field::Condition, 191.6},
               {Field::DatePurchased, 225.4}},
              1.3);
    // The count runs over the detail band, so every printed line adds one. The summary total reads
    // it back by the name Count.
    m_report.addCount(QStringLiteral("Count"), detail);
    report::Band& summary = m_report.summary(7.7);
    summary.ruleOnTop = true;
    summary.addLabel(QStringLiteral("Number of items:"), 0.8, 1.0).style = OwnFont(9, true);
    summary.addTotal(QStringLiteral("Count"), 29.9, 1.0).style = OwnFont(9, true);
    addPageFooter();
}

}  // namespace reports

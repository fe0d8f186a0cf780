/*
 * Lays out the summary report, with an empty design title, as plain item cards and totals under a
 * rule.
 */
#include "qsummrep.h"

namespace reports {

TfrmSummaryReport::TfrmSummaryReport() : ReportLayout(24.1, QString()) {
    addCaptions({{"Item Name", 3.2},
                 {"Model", 39.2},
                 {"Location", 70.9},
                 {"Category", 109.0},
                 {"Condition", 151.3},
                 {"Date purchased", 212.7}});
    report::Band& detail = m_report.detail(41.3);
    addValues(detail,
              {{Field::ItemName, 3.2},
               {Field::Model, 39.2},
               {Field::Location, 70.9},
               {Field::Category, 109.0},
               {Field::Condition, 151.3},
               {Field::DatePurchased, 212.7}},
              1.3);
    addCard(detail, false);
    // The second list gives each total label its own left edge, so each label is fitted between
    // that edge and its value instead of being right-aligned.
    addReportTotals(
        25.7,
        {{47.1, 119.1, 46.8, 119.1, 20.1, 77.3, 140.8}, {8.2, 84.4, 7.9, 84.4, 7.9, 54.5, 120.1}},
        true);
    addPageFooter();
}

}  // namespace reports

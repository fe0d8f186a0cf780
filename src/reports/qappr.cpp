#include "qappr.h"

namespace reports {

TfrmAppraisalReport::TfrmAppraisalReport()
    : ReportLayout(24.1, QStringLiteral("Items Appraisal Report")) {
    addCaptions({{"Item Name", 3.2},
                 {"Model", 39.2},
                 {"Location", 70.9},
                 {"Category", 109.0},
                 {"Condition", 151.3},
                 {"Date purchased", 212.7}});
    report::Band& detail = m_report.detail(39.7);
    detail.printIf = HasAppraisal;  // QRBand2BeforePrint; the count goes over this band
    addValues(detail,
              {{Field::ItemName, 3.2},
               {Field::Model, 39.2},
               {Field::Location, 70.9},
               {Field::Category, 109.0},
               {Field::Condition, 151.3},
               {Field::DatePurchased, 212.7}},
              1.3);
    addCard(detail, false);
    addAppraisalBand(detail, 20.4);
    // Exactly one of the two ends the report: the totals of the appraised items, or the line
    // saying there were none.
    report::Band& totals =
        addReportTotals(24.3, {{61.9, 157.2, 61.6, 157.2, 28.6, 85.7, 157.2}, {}}, true);
    totals.printIf = [](const report::Context& c) { return c.total(QStringLiteral("Count")) > 0; };
    addNothingPrinted("There was nothing printed since there were no items that were appraised.",
                      false);
    addPageFooter();
}

}  // namespace reports

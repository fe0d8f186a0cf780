/*
 * Lays out the full detail report: one card per item with its added and changed stamps, then
 * picture, notes and appraisal bands. Each of these bands is a child of the band before it and
 * prints only for items having that content. Report totals close the report.
 */
#include "qinvrep.h"

namespace reports {

TfrmDetailReport::TfrmDetailReport() : ReportLayout(24.1, QStringLiteral("Items Detail Report")) {
    const Values columns{{Field::ItemName, 3.2},    {Field::Model, 45.5},
                         {Field::Location, 81.5},   {Field::Category, 123.8},
                         {Field::Condition, 174.6}, {Field::DatePurchased, 229.7}};
    addCaptions({{"Item Name", 3.2},
                 {"Model", 45.5},
                 {"Location", 81.5},
                 {"Category", 123.8},
                 {"Condition", 174.6},
                 {"Date purchased", 229.7}});
    report::Band& detail = m_report.detail(46.0);
    addValues(detail, columns, 1.3);
    addCard(detail, true);
    report::Band& picture = addPictureBand(detail, 49.5, 97.6, 48.9, false);
    report::Band& notes = addNotesBand(picture, 28.6, 23.3, 233.1, false);
    addAppraisalBand(notes, 20.9);
    addReportTotals(25.7, {{61.9, 163.5, 61.6, 163.5, 32.8, 85.7, 163.5}, {}}, false);
    addPageFooter();
}

}  // namespace reports

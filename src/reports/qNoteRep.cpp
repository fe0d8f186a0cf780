/*
 * Lays out the note report: column captions, then a detail card per item, printed only for items
 * with notes, with a notes band attached as its child. The count runs over the notes band, and
 * that count decides whether the closing nothing-printed line appears.
 */
#include "qNoteRep.h"

namespace reports {

TfrmNoteReport::TfrmNoteReport() : ReportLayout(24.1, QStringLiteral("Items Note Report")) {
    addCaptions({{"Item Name", 3.2},
                 {"Model", 45.5},
                 {"Location", 77.3},
                 {"Category", 117.5},
                 {"Condition", 161.9},
                 {"Date purchased", 219.1}});
    report::Band& detail = m_report.detail(39.2);
    detail.printIf = HasNotes;
    addValues(detail,
              {{Field::ItemName, 3.2},
               {Field::Model, 45.5},
               {Field::Location, 77.3},
               {Field::Category, 117.5},
               {Field::Condition, 161.9},
               {Field::DatePurchased, 219.1}},
              1.3);
    addCard(detail, false);
    report::Band& notes = addNotesBand(detail, 28.0, 25.4, 230.5, true);
    m_report.addCount(QStringLiteral("Count"), notes);
    addNothingPrinted("There was nothing printed since there were no items that had notes.", true);
    addPageFooter();
}

}  // namespace reports

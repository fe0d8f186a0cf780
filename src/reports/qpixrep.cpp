/*
 * Lays out the picture report: a card for each item with a picture, then a larger picture band
 * with a bold label. A nothing-printed line appears when no card printed.
 */
#include "qpixrep.h"

namespace reports {

TfrmPictureReport::TfrmPictureReport() : ReportLayout(24.1, QStringLiteral("Picture Report")) {
    addCaptions({{"Item Name", 3.2},
                 {"Model", 45.5},
                 {"Location", 77.3},
                 {"Category", 115.4},
                 {"Condition", 161.9},
                 {"Date purchased", 219.1}});
    report::Band& detail = m_report.detail(41.3);
    detail.printIf = HasPicture;
    addValues(detail,
              {{Field::ItemName, 3.2},
               {Field::Model, 45.5},
               {Field::Location, 77.3},
               {Field::Category, 115.4},
               {Field::Condition, 161.9},
               {Field::DatePurchased, 219.1}},
              1.3);
    addCard(detail, false);
    // The card keeps Arial 9 pt whatever the report font.
    for (report::Element& e : detail.elements()) e.style = OwnFont(9);
    // Counted over the detail band, which prints only for items with a picture. A count of zero
    // shows the nothing-printed line.
    m_report.addCount(QStringLiteral("Count"), detail);
    addPictureBand(detail, 64.8, 135.7, 63.8, true);
    addNothingPrinted("There was nothing printed since there were no items that had pictures.",
                      true);
    addPageFooter();
}

}  // namespace reports

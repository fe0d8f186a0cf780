/*
 * Lays out the location report through the shared grouped layout: a location heading, then item
 * lines starting at 24.3, which leaves the Location caption column to the heading, and a total
 * count.
 */
#include "qroomrep.h"

namespace reports {

TfrmRoomReport::TfrmRoomReport() : ReportLayout(24.1, QStringLiteral("Location Report")) {
    addGroupedBody(Field::Location,
                   {{"Location", 3.2},
                    {"Item Name", 24.3},
                    {"Model", 66.7},
                    {"Category", 109.0},
                    {"Condition", 151.3},
                    {"Date purchased", 212.7}},
                   {{Field::ItemName, 24.3},
                    {Field::Model, 66.7},
                    {Field::Category, 109.0},
                    {Field::Condition, 151.3},
                    {Field::DatePurchased, 212.7}});
}

}  // namespace reports

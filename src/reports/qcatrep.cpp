/*
 * Lays out the category report through the shared grouped layout: a category heading, then item
 * lines starting at 24.3, which leaves the Category caption column to the heading, and a total
 * count.
 */
#include "qcatrep.h"

namespace reports {

TfrmCategoryReport::TfrmCategoryReport() : ReportLayout(24.1, QStringLiteral("Category Report")) {
    addGroupedBody(Field::Category,
                   {{"Category", 2.1},
                    {"Item Name", 24.3},
                    {"Model", 77.3},
                    {"Location", 119.6},
                    {"Condition", 174.6},
                    {"Date purchased", 225.4}},
                   {{Field::ItemName, 24.3},
                    {Field::Model, 77.3},
                    {Field::Location, 119.6},
                    {Field::Condition, 174.6},
                    {Field::DatePurchased, 225.4}});
}

}  // namespace reports

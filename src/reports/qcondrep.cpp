/*
 * Lays out the condition report through the shared grouped layout: a condition heading, then item
 * lines starting at 24.3, which leaves the Condition caption column to the heading, and a total
 * count.
 */
#include "qcondrep.h"

namespace reports {

TfrmConditionReport::TfrmConditionReport()
    : ReportLayout(24.1, QStringLiteral("Condition Report")) {
    addGroupedBody(Field::Condition,
                   {{"Condition", 1.1},
                    {"Item Name", 24.3},
                    {"Model", 77.3},
                    {"Location", 119.6},
                    {"Category", 165.1},
                    {"Date purchased", 225.4}},
                   {{Field::ItemName, 24.3},
                    {Field::Model, 77.3},
                    {Field::Location, 119.6},
                    {Field::Category, 166.2},
                    {Field::DatePurchased, 225.4}});
}

}  // namespace reports

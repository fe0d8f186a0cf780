#include "qcatrep.h"

namespace reports {

TfrmCategoryReport::TfrmCategoryReport() : ReportLayout(24.1, QStringLiteral("Category Report")) {
    addGroupedBody("Category",
                   {{"Category", 2.1},
                    {"Item Name", 24.3},
                    {"Model", 77.3},
                    {"Location", 119.6},
                    {"Condition", 174.6},
                    {"Date purchased", 225.4}},
                   {{"ItemName", 24.3},
                    {"Model", 77.3},
                    {"Location", 119.6},
                    {"Condition", 174.6},
                    {"DatePurchased", 225.4}});
}

}  // namespace reports

#include "qroomrep.h"

namespace reports {

TfrmRoomReport::TfrmRoomReport() : ReportLayout(24.1, QStringLiteral("Location Report")) {
    addGroupedBody("Location",
                   {{"Location", 3.2},
                    {"Item Name", 24.3},
                    {"Model", 66.7},
                    {"Category", 109.0},
                    {"Condition", 151.3},
                    {"Date purchased", 212.7}},
                   {{"ItemName", 24.3},
                    {"Model", 66.7},
                    {"Category", 109.0},
                    {"Condition", 151.3},
                    {"DatePurchased", 212.7}});
}

}  // namespace reports

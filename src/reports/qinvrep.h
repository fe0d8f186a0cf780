#pragma once

#include "reports/reportframe.h"

namespace reports {

// Item cards with their picture, notes and appraisal when the item has them, and totals.
class TfrmDetailReport final : public ReportLayout {
public:
    TfrmDetailReport();
};

}  // namespace reports

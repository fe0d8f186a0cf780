#pragma once

#include "reports/reportframe.h"

namespace reports {

// Item cards without picture or notes, and totals under a rule.
class TfrmSummaryReport final : public ReportLayout {
public:
    TfrmSummaryReport();
};

}  // namespace reports

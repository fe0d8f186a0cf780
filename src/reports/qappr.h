#pragma once

#include "reports/reportframe.h"

namespace reports {

// Cards of the appraised items only; their totals, or a line saying none was printed.
class TfrmAppraisalReport final : public ReportLayout {
public:
    TfrmAppraisalReport();
};

}  // namespace reports

#pragma once

#include "reports/reportframe.h"

namespace reports {

// Items grouped under a heading per condition.
class TfrmConditionReport final : public ReportLayout {
public:
    TfrmConditionReport();
};

}  // namespace reports

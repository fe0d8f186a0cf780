#pragma once

#include "reports/reportframe.h"

namespace reports {

// One line per item with its costs, and their sums.
class TfrmValueReport final : public ReportLayout {
public:
    TfrmValueReport();
};

}  // namespace reports

#pragma once

#include "reports/reportframe.h"

namespace reports {

// Items grouped under a heading per category.
class TfrmCategoryReport final : public ReportLayout {
public:
    TfrmCategoryReport();
};

}  // namespace reports

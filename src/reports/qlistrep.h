#pragma once

#include "reports/reportframe.h"

namespace reports {

// One line per item and the number of items.
class TfrmListingReport final : public ReportLayout {
public:
    TfrmListingReport();
};

}  // namespace reports

#pragma once

#include "reports/reportframe.h"

namespace reports {

// Items grouped under a heading per location.
class TfrmRoomReport final : public ReportLayout {
public:
    TfrmRoomReport();
};

}  // namespace reports

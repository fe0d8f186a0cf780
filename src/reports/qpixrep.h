#pragma once

#include "reports/reportframe.h"

namespace reports {

// Cards of the items with a picture, and the picture.
class TfrmPictureReport final : public ReportLayout {
public:
    TfrmPictureReport();
};

}  // namespace reports

#pragma once

#include "reports/reportframe.h"

namespace reports {

// Cards of the items with notes, and the notes.
class TfrmNoteReport final : public ReportLayout {
public:
    TfrmNoteReport();
};

}  // namespace reports

#pragma once

// The Print Options dialog: the print size mode of the picture printer and the width and height
// in inches that two of the modes use. The fields accept any text; the editor reads them as
// decimal numbers after OK, whatever the mode.

#include "pictures/optionform.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace pictures {
class UpDown;
}

class TPrintOptionForm : public pictures::OptionForm {
    Q_OBJECT

public:
    explicit TPrintOptionForm(QWidget* owner = nullptr);

    // The arrows of both fields run over these whole inches.
    static constexpr int kMinInches = 1;
    static constexpr int kMaxInches = 24;

    // The print size mode of the first chosen button in the order full page (1), original size
    // (0), stretch (5), specific width (2), specific height (3), specific width and height (4);
    // 1 when none is chosen.
    int SelectedPrintSize() const;

    void FormCreate();
    // Enables the width field, its label and arrows for the two modes that give a width, and the
    // height's for the two that give a height.
    void RBClick();

    QGroupBox* SizeGroup;
    QRadioButton* FullPageRB;
    QRadioButton* OriginalSizeRB;
    QRadioButton* StetchToPageRB;
    QRadioButton* SpecificWidthRB;
    QRadioButton* SpecificHeightRB;
    QRadioButton* SpecificWidthAndHeightRB;
    QLabel* WidthLbl;
    QLineEdit* WidthFld;
    pictures::UpDown* WidthUpDown;
    QLabel* HeightLbl;
    QLineEdit* HeightFld;
    pictures::UpDown* HeightUpDown;
};

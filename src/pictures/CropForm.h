#pragma once

// The Crop dialog: how many pixels to cut off each edge. It checks nothing; the editor reads the
// four fields as whole numbers after OK.

#include "pictures/optionform.h"

class QLabel;
class QLineEdit;

class TCropForm : public pictures::OptionForm {
    Q_OBJECT

public:
    explicit TCropForm(QWidget* owner = nullptr);

    QLabel* LeftLbl;
    QLineEdit* LeftFld;
    QLabel* TopLbl;
    QLineEdit* TopFld;
    QLabel* RightLbl;
    QLineEdit* RightFld;
    QLabel* BottomLbl;
    QLineEdit* BottomFld;
};

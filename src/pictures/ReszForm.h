#pragma once

// The Resize dialog: the new width and height, whether to resample with a filter, the filter and
// the colour format of the result. The editor fills it (Propose) and reads it after OK.

#include "pictures/optionform.h"
#include "platform/imaging/picture.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TResizeForm : public pictures::OptionForm {
    Q_OBJECT

public:
    explicit TResizeForm(QWidget* owner = nullptr);

    // The size proposed for a picture: its own width up to 300, else 300, and its own height up
    // to 200, else 200, each on its own, so proportions are not kept.
    static constexpr int kProposedWidth = 300;
    static constexpr int kProposedHeight = 200;

    // Fills the dialog for a picture of this size and format, with "Interpolated" checked.
    void Propose(int width, int height, imaging::ColorFormat format);

    // The filter list's index: 0 Triangle, 1 Hermite, 2 Bell, 3 B-Spline, 4 Lanczos3, 5 Mitchell.
    int FilterIndex() const;
    // The chosen destination format's number, or -1 when none is chosen.
    int DestinationFormat() const;
    bool Interpolated() const;

    void FormCreate();
    void InterpolatedCBClick();

    QLabel* WidthLbl;
    QLineEdit* WidthFld;
    QLabel* HeightLbl;
    QLineEdit* HeightFld;
    QCheckBox* InterpolatedCB;
    QGroupBox* FilterGroup;
    QLabel* FilterLbl;
    QComboBox* FilterCB;
    QLabel* DestFormatLbl;
    QComboBox* DestFormatCB;
};

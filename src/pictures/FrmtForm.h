#pragma once

// The Format Conversion dialog: the colour format to convert to, and whether to quantize and to
// dither. The editor disables the picture's own format before showing it.

#include "pictures/optionform.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

class TFormatConversionForm : public pictures::OptionForm {
    Q_OBJECT

public:
    explicit TFormatConversionForm(QWidget* owner = nullptr);

    // Disables the radio button of that colour format number (0 to 5), so that a picture is not
    // converted to the format it has.
    void DisableCurrentFormat(int format);
    // The first chosen format in the order 0 to 4; 5 (true colour) when none of these is chosen,
    // also when no format was chosen at all.
    int SelectedFormat() const;
    bool Dither() const;
    bool Quantize() const;

    QGroupBox* FormatGroup;
    QRadioButton* BlackWhiteRB;
    QRadioButton* Gray16RB;
    QRadioButton* Gray256RB;
    QRadioButton* Color16RB;
    QRadioButton* Color256RB;
    QRadioButton* TrueColorRB;
    QGroupBox* OptionGroup;
    QCheckBox* DitherCB;
    QCheckBox* QuantizeCB;

private:
    // The six buttons by colour format number.
    QList<QRadioButton*> buttons() const;
};

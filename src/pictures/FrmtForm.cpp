/*
 * Builds the Format Conversion dialog: six radio buttons in one group, whose list order gives each
 * button its colour format number, and two check boxes in a second group. The editor calls
 * DisableCurrentFormat before exec and reads SelectedFormat, Dither and Quantize afterwards.
 */
#include "pictures/FrmtForm.h"

#include "core/translation.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

QRadioButton* radio(QGroupBox* group, const QString& name, const QString& caption, int row) {
    auto* button = new QRadioButton(caption, group);
    button->setObjectName(name);
    // Rows are 22 pixels apart: row 3 starts at y 76.
    button->setGeometry(12, 10 + row * 22, 200, 20);
    return button;
}

}  // namespace

TFormatConversionForm::TFormatConversionForm(QWidget* owner)
    : OptionForm(QStringLiteral("FormatConversionForm"),
                 core::translate(QStringLiteral("Format Conversion")), {253, 255}, owner) {
    FormatGroup = new QGroupBox(this);
    FormatGroup->setObjectName(QStringLiteral("FormatGroup"));
    FormatGroup->setGeometry(8, 8, 237, 148);
    BlackWhiteRB = radio(FormatGroup, QStringLiteral("BlackWhiteRB"),
                         core::translate(QStringLiteral("&Black and White")), 0);
    Gray16RB = radio(FormatGroup, QStringLiteral("Gray16RB"),
                     core::translate(QStringLiteral("16 &Shades of Gray")), 1);
    Gray256RB = radio(FormatGroup, QStringLiteral("Gray256RB"),
                      core::translate(QStringLiteral("256 S&hades of Gray")), 2);
    Color16RB = radio(FormatGroup, QStringLiteral("Color16RB"),
                      core::translate(QStringLiteral("16 &Colors")), 3);
    Color256RB = radio(FormatGroup, QStringLiteral("Color256RB"),
                       core::translate(QStringLiteral("256 C&olors")), 4);
    TrueColorRB = radio(FormatGroup, QStringLiteral("TrueColorRB"),
                        core::translate(QStringLiteral("&True Color")), 5);

    OptionGroup = new QGroupBox(this);
    OptionGroup->setObjectName(QStringLiteral("OptionGroup"));
    OptionGroup->setGeometry(8, 162, 237, 56);
    DitherCB =
        new QCheckBox(core::translate(QStringLiteral("Floyd Steinberg &Dither")), OptionGroup);
    DitherCB->setObjectName(QStringLiteral("DitherCB"));
    DitherCB->setGeometry(12, 8, 210, 20);
    QuantizeCB = new QCheckBox(core::translate(QStringLiteral("&Quantize")), OptionGroup);
    QuantizeCB->setObjectName(QStringLiteral("QuantizeCB"));
    QuantizeCB->setGeometry(12, 30, 210, 20);

    placeButtons({48, 224}, {134, 224});
    // The tab order puts the two check boxes ahead of the format buttons.
    setFieldOrder({DitherCB, QuantizeCB, BlackWhiteRB, Gray16RB, Gray256RB, Color16RB, Color256RB,
                   TrueColorRB});
}

QList<QRadioButton*> TFormatConversionForm::buttons() const {
    // The list index is the number the editor casts to and from its colour format, so reordering
    // this list changes which format each button stands for.
    return {BlackWhiteRB, Gray16RB, Gray256RB, Color16RB, Color256RB, TrueColorRB};
}

void TFormatConversionForm::DisableCurrentFormat(int format) {
    const QList<QRadioButton*> all = buttons();
    // A number outside 0 to 5 disables nothing.
    if (format >= 0 && format < all.size())
        all[format]->setEnabled(false);
}

int TFormatConversionForm::SelectedFormat() const {
    const QList<QRadioButton*> all = buttons();
    // Only buttons 0 to 4 are tested; with Gray256RB checked the loop returns 2 on its third pass,
    // and true colour is what is left when none of them is checked.
    for (int format = 0; format < 5; ++format)
        if (all[format]->isChecked())
            return format;
    return 5;
}

bool TFormatConversionForm::Dither() const {
    return DitherCB->isChecked();
}

bool TFormatConversionForm::Quantize() const {
    return QuantizeCB->isChecked();
}

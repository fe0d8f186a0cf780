/*
 * Builds the Resize dialog on the OptionForm frame: width and height fields, an Interpolated check
 * box, and a group holding the filter and destination format lists. Toggling the box runs
 * InterpolatedCBClick, which enables the group's labels and lists only while it is checked. The
 * constructor ends with FormCreate, which selects the first filter and applies the box's unchecked
 * start. The editor then fills the dialog with Propose and reads the accessors after OK.
 */
#include "pictures/ReszForm.h"

#include "core/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TResizeForm::TResizeForm(QWidget* owner)
    : OptionForm(QStringLiteral("ResizeForm"), core::translate(QStringLiteral("Resize")),
                 {223, 256}, owner) {
    WidthLbl = new QLabel(core::translate(QStringLiteral("&Width")), this);
    WidthLbl->setObjectName(QStringLiteral("WidthLbl"));
    WidthLbl->setGeometry(12, 15, 60, 17);
    WidthFld = new QLineEdit(QStringLiteral("100"), this);
    WidthFld->setObjectName(QStringLiteral("WidthFld"));
    WidthFld->setGeometry(80, 12, 65, 22);
    WidthLbl->setBuddy(WidthFld);

    HeightLbl = new QLabel(core::translate(QStringLiteral("&Height")), this);
    HeightLbl->setObjectName(QStringLiteral("HeightLbl"));
    HeightLbl->setGeometry(12, 45, 60, 17);
    HeightFld = new QLineEdit(QStringLiteral("100"), this);
    HeightFld->setObjectName(QStringLiteral("HeightFld"));
    HeightFld->setGeometry(80, 42, 65, 22);
    HeightLbl->setBuddy(HeightFld);

    InterpolatedCB = new QCheckBox(core::translate(QStringLiteral("&Interpolated")), this);
    InterpolatedCB->setObjectName(QStringLiteral("InterpolatedCB"));
    InterpolatedCB->setGeometry(12, 74, 200, 20);

    FilterGroup = new QGroupBox(this);
    FilterGroup->setObjectName(QStringLiteral("FilterGroup"));
    FilterGroup->setGeometry(8, 98, 207, 114);

    FilterLbl = new QLabel(core::translate(QStringLiteral("&Filter")), FilterGroup);
    FilterLbl->setObjectName(QStringLiteral("FilterLbl"));
    FilterLbl->setGeometry(10, 8, 180, 17);
    FilterCB = new QComboBox(FilterGroup);
    FilterCB->setObjectName(QStringLiteral("FilterCB"));
    FilterCB->setGeometry(10, 26, 185, 24);
    // The order of this list fixes the numbers FilterIndex returns.
    FilterCB->addItems(
        {core::translate(QStringLiteral("Triangle")), core::translate(QStringLiteral("Hermite")),
         core::translate(QStringLiteral("Bell")), core::translate(QStringLiteral("B-Spline")),
         core::translate(QStringLiteral("Lanczos3")), core::translate(QStringLiteral("Mitchell"))});
    FilterLbl->setBuddy(FilterCB);

    DestFormatLbl = new QLabel(core::translate(QStringLiteral("&Destination format")), FilterGroup);
    DestFormatLbl->setObjectName(QStringLiteral("DestFormatLbl"));
    DestFormatLbl->setGeometry(10, 58, 180, 17);
    DestFormatCB = new QComboBox(FilterGroup);
    DestFormatCB->setObjectName(QStringLiteral("DestFormatCB"));
    DestFormatCB->setGeometry(10, 76, 185, 24);
    // The order of this list fixes DestinationFormat's numbers; Propose uses a colour format's
    // number directly as an index into it.
    DestFormatCB->addItems({core::translate(QStringLiteral("Black and white")),
                            core::translate(QStringLiteral("Gray scale 16")),
                            core::translate(QStringLiteral("Gray scale 256")),
                            core::translate(QStringLiteral("Color 16")),
                            core::translate(QStringLiteral("Color 256")),
                            core::translate(QStringLiteral("True Color"))});
    // No format is chosen at first, so DestinationFormat gives -1 until Propose or the user picks
    // one.
    DestFormatCB->setCurrentIndex(-1);
    DestFormatLbl->setBuddy(DestFormatCB);

    placeButtons({34, 222}, {120, 222});
    setFieldOrder({WidthFld, HeightFld, InterpolatedCB, FilterCB, DestFormatCB});

    connect(InterpolatedCB, &QCheckBox::toggled, this, &TResizeForm::InterpolatedCBClick);
    FormCreate();
}

// Triangle is chosen, and because the box starts unchecked the filter and format controls start
// disabled.
void TResizeForm::FormCreate() {
    FilterCB->setCurrentIndex(0);
    InterpolatedCBClick();
}

void TResizeForm::InterpolatedCBClick() {
    const bool on = InterpolatedCB->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(FilterLbl), static_cast<QWidget*>(FilterCB),
                       static_cast<QWidget*>(DestFormatLbl), static_cast<QWidget*>(DestFormatCB)})
        w->setEnabled(on);
}

// Each side is capped on its own: a 640 by 150 picture is proposed as 300 by 150.
void TResizeForm::Propose(int width, int height, imaging::ColorFormat format) {
    WidthFld->setText(QString::number(width <= kProposedWidth ? width : kProposedWidth));
    HeightFld->setText(QString::number(height <= kProposedHeight ? height : kProposedHeight));
    // The format enum's number is used as the list index unchanged.
    DestFormatCB->setCurrentIndex(int(format));
    InterpolatedCB->setChecked(true);
    // A box already checked sends no change; the lists follow it all the same.
    InterpolatedCBClick();
}

int TResizeForm::FilterIndex() const {
    return FilterCB->currentIndex();
}

int TResizeForm::DestinationFormat() const {
    return DestFormatCB->currentIndex();
}

bool TResizeForm::Interpolated() const {
    return InterpolatedCB->isChecked();
}

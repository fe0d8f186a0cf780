/*
 * Builds the Print Options dialog on the OptionForm frame: a group of six print size buttons, then
 * width and height fields in inches, each with arrows beside it. Every toggle of a size button
 * runs RBClick, which enables only the fields the checked mode uses. The constructor connects the
 * toggles after checking full page and calls FormCreate last, so that starting state is applied
 * once before the dialog shows. SelectedPrintSize turns the checked button into the printer's mode
 * number.
 */
#include "pictures/POptForm.h"

#include "core/translation.h"
#include "pictures/updown.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Stacks the buttons 22 pixels apart in the group: row 2 starts at y 10 + 44 = 54, and row 5 ends
// at 10 + 110 + 20 = 140, inside the group's height of 148.
QRadioButton* radio(QGroupBox* group, const QString& name, const QString& caption, int row) {
    auto* button = new QRadioButton(caption, group);
    button->setObjectName(name);
    button->setGeometry(8, 10 + row * 22, 334, 20);
    return button;
}

// Puts the arrows just right of the field, so the field's geometry must be set first: WidthFld at
// x 12 and 60 wide has right() 71, so its arrows start at x 72, 17 wide, with the field's top and
// height.
pictures::UpDown* arrows(QWidget* parent, const QString& name, QLineEdit* field, int position) {
    auto* upDown = new pictures::UpDown(parent);
    upDown->setObjectName(name);
    upDown->setGeometry(field->geometry().right() + 1, field->y(), 17, field->height());
    // Only the arrows keep to 1 to 24 inches; text typed into the field is not checked here.
    upDown->setRange(TPrintOptionForm::kMinInches, TPrintOptionForm::kMaxInches);
    upDown->setPosition(position);
    upDown->setWrap(false);
    upDown->setAssociate(field);
    return upDown;
}

}  // namespace

TPrintOptionForm::TPrintOptionForm(QWidget* owner)
    : OptionForm(QStringLiteral("PrintOptionForm"),
                 core::translate(QStringLiteral("Print Options")), {358, 255}, owner) {
    SizeGroup = new QGroupBox(this);
    SizeGroup->setObjectName(QStringLiteral("SizeGroup"));
    SizeGroup->setGeometry(6, 8, 346, 148);
    FullPageRB = radio(SizeGroup, QStringLiteral("FullPageRB"),
                       core::translate(QStringLiteral("Full &Page (respect aspect ratio)")), 0);
    OriginalSizeRB =
        radio(SizeGroup, QStringLiteral("OriginalSizeRB"),
              core::translate(QStringLiteral("&Original Size (based on graphic resolution)")), 1);
    StetchToPageRB =
        radio(SizeGroup, QStringLiteral("StetchToPageRB"),
              core::translate(QStringLiteral("&Stretch to page (ignore aspect ratio)")), 2);
    SpecificWidthRB =
        radio(SizeGroup, QStringLiteral("SpecificWidthRB"),
              core::translate(QStringLiteral("Specific &Width (respect aspect ratio)")), 3);
    SpecificHeightRB =
        radio(SizeGroup, QStringLiteral("SpecificHeightRB"),
              core::translate(QStringLiteral("Specific &Height (respect aspect ratio)")), 4);
    SpecificWidthAndHeightRB = radio(
        SizeGroup, QStringLiteral("SpecificWidthAndHeightRB"),
        core::translate(QStringLiteral("Specific Width &and Height (ignore aspect ratio)")), 5);
    // This is checked before the toggles are connected, so no RBClick runs yet; FormCreate applies
    // the state at the end.
    FullPageRB->setChecked(true);

    WidthLbl = new QLabel(core::translate(QStringLiteral("Width (inches)")), this);
    WidthLbl->setObjectName(QStringLiteral("WidthLbl"));
    WidthLbl->setGeometry(12, 166, 150, 17);
    WidthFld = new QLineEdit(QStringLiteral("5"), this);
    WidthFld->setObjectName(QStringLiteral("WidthFld"));
    WidthFld->setGeometry(12, 184, 60, 22);
    WidthLbl->setBuddy(WidthFld);
    // The position 5 matches the field's starting text "5", as 3 does for the height below.
    WidthUpDown = arrows(this, QStringLiteral("WidthUpDown"), WidthFld, 5);

    HeightLbl = new QLabel(core::translate(QStringLiteral("Height (inches)")), this);
    HeightLbl->setObjectName(QStringLiteral("HeightLbl"));
    HeightLbl->setGeometry(180, 166, 150, 17);
    HeightFld = new QLineEdit(QStringLiteral("3"), this);
    HeightFld->setObjectName(QStringLiteral("HeightFld"));
    HeightFld->setGeometry(180, 184, 60, 22);
    HeightLbl->setBuddy(HeightFld);
    HeightUpDown = arrows(this, QStringLiteral("HeightUpDown"), HeightFld, 3);

    // Tab order: OK, Cancel, the six buttons from top to bottom, then width and height.
    placeButtons({186, 222}, {272, 222});
    setFieldOrder({FullPageRB, OriginalSizeRB, StetchToPageRB, SpecificWidthRB, SpecificHeightRB,
                   SpecificWidthAndHeightRB, WidthFld, HeightFld});

    // A change of choice toggles two buttons, the one turned off and the one turned on, so RBClick
    // may run twice; it reads only the current checks, so the last run leaves the right state.
    for (QRadioButton* b : {FullPageRB, OriginalSizeRB, StetchToPageRB, SpecificWidthRB,
                            SpecificHeightRB, SpecificWidthAndHeightRB})
        connect(b, &QRadioButton::toggled, this, &TPrintOptionForm::RBClick);
    FormCreate();
}

void TPrintOptionForm::FormCreate() {
    RBClick();
}

// Example: specific width and height enables both sets; full page, original size and stretch
// disable both.
void TPrintOptionForm::RBClick() {
    const bool width = SpecificWidthRB->isChecked() || SpecificWidthAndHeightRB->isChecked();
    const bool height = SpecificHeightRB->isChecked() || SpecificWidthAndHeightRB->isChecked();
    WidthLbl->setEnabled(width);
    WidthFld->setEnabled(width);
    WidthUpDown->setEnabled(width);
    HeightLbl->setEnabled(height);
    HeightFld->setEnabled(height);
    HeightUpDown->setEnabled(height);
}

int TPrintOptionForm::SelectedPrintSize() const {
    // The mode numbers do not follow the buttons' order on screen: original size, the second
    // button, is mode 0, and stretch, the third, is mode 5.
    const std::pair<QRadioButton*, int> order[] = {
        {FullPageRB, 1},      {OriginalSizeRB, 0},   {StetchToPageRB, 5},
        {SpecificWidthRB, 2}, {SpecificHeightRB, 3}, {SpecificWidthAndHeightRB, 4}};
    for (const auto& [button, mode] : order)
        if (button->isChecked())
            return mode;
    // Reached only when no button is checked; the fallback is full page's number.
    return 1;
}

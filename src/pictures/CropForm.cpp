/*
 * Builds the Crop dialog: four labelled fields, each starting at 0, in two columns of two, then
 * the shared buttons and a tab order of left, top, right, bottom.
 */
#include "pictures/CropForm.h"

#include "core/translation.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Creates a label and its field and hands the label back through the reference. The name gives
// both object names, "Left" making LeftLbl and LeftFld. The label sits 3 pixels lower than the
// taller field so their text lines up, and as the field's buddy its & key moves focus to the
// field.
QLineEdit* field(QWidget* parent, const QString& name, QLabel*& label, const QString& caption,
                 QPoint at) {
    label = new QLabel(caption, parent);
    label->setObjectName(name + QStringLiteral("Lbl"));
    label->setGeometry(at.x(), at.y() + 3, 50, 17);
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(name + QStringLiteral("Fld"));
    edit->setGeometry(at.x() + 54, at.y(), 73, 22);
    label->setBuddy(edit);
    return edit;
}

}  // namespace

TCropForm::TCropForm(QWidget* owner)
    : OptionForm(QStringLiteral("CropForm"), core::translate(QStringLiteral("Crop")), {283, 134},
                 owner) {
    LeftFld = field(this, QStringLiteral("Left"), LeftLbl, core::translate(QStringLiteral("&Left")),
                    {8, 16});
    TopFld = field(this, QStringLiteral("Top"), TopLbl, core::translate(QStringLiteral("&Top")),
                   {8, 52});
    RightFld = field(this, QStringLiteral("Right"), RightLbl,
                     core::translate(QStringLiteral("&Right")), {148, 16});
    BottomFld = field(this, QStringLiteral("Bottom"), BottomLbl,
                      core::translate(QStringLiteral("&Bottom")), {148, 52});
    placeButtons({112, 98}, {198, 98});
    setFieldOrder({LeftFld, TopFld, RightFld, BottomFld});
}

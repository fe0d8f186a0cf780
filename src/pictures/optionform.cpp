/*
 * Gives every option dialog its frame: the constructor sets the window flags, title, font, fixed
 * size and the two buttons, and a subclass then places the buttons and orders its fields.
 * showEvent centres the dialog and focuses OK whenever the program shows it.
 */
#include "pictures/optionform.h"

#include "core/translation.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace pictures {

namespace {

constexpr QSize kButton{75, 25};

}  // namespace

OptionForm::OptionForm(const QString& objectName, const QString& caption, QSize client,
                       QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(objectName);
    setWindowTitle(caption);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    OKBtn = new QPushButton(core::translate(QStringLiteral("OK")), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    // OK stays the default button while autoDefault is off on both, so Enter runs OK whichever
    // field has focus.
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(core::translate(QStringLiteral("Cancel")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog already answers Esc and the close box with reject().
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(client);
}

void OptionForm::placeButtons(QPoint ok, QPoint cancel) {
    OKBtn->setGeometry(QRect(ok, kButton));
    CancelBtn->setGeometry(QRect(cancel, kButton));
}

void OptionForm::setFieldOrder(const QList<QWidget*>& fields) {
    // The chain runs OK, Cancel, then each field in the order given.
    QWidget* previous = CancelBtn;
    setTabOrder(OKBtn, CancelBtn);
    for (QWidget* field : fields) {
        setTabOrder(previous, field);
        previous = field;
    }
}

void OptionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show from the window system, such as restoring a minimized window, neither moves the
    // dialog nor changes focus.
    if (event->spontaneous())
        return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Centres the dialog: a 358 by 255 dialog (rect centre 178,127) on an available area at 0,0 of
    // 1920 by 1040 (centre 959,519) moves to 781,392. With no screen at all it stays put.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    OKBtn->setFocus();
}

}  // namespace pictures

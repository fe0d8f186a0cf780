/*
 * Runs a password change as a small state machine driven by the OK button: each press calls
 * advance(), which acts on m_step and moves it on. FormShow picks the first step each time the
 * program shows the window: AskCurrent when a stored hash was given, otherwise AskNew. The first
 * new entry waits, trimmed, in m_firstEntry until the second is compared, and is wiped when
 * replaced, on success and in the destructor. ChangeThePassword reads the stored password first,
 * runs the window and stores the hash and hint it produced.
 */
#include "Chgpass.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "password.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

constexpr QSize kClient{273, 113};
constexpr QSize kButton{75, 25};

// Blanks and control characters at both ends removed.
QString trimmed(const QString& text) {
    // Every code unit up to the space counts as blank, so " ab\t" gives from = 1 and to = 3, and
    // the result is "ab".
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= u' ') ++from;
    while (to > from && text.at(to - 1).unicode() <= u' ') --to;
    return text.mid(from, to - from);
}

}  // namespace

TfrmNewPassword::TfrmNewPassword(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmNewPassword"));
    setWindowTitle(QStringLiteral("Change your password"));
    QFont font(QStringLiteral("MS Sans Serif"), 8, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    Label1 = new QLabel(QStringLiteral("&Type in your original password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 257, 16);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 27, 257, 21);
    safety::SetupPasswordBox(Edit1, kPasswordLength);
    Label1->setBuddy(Edit1);

    lblBlank = new QLabel(QStringLiteral("Leave blank for no password"), this);
    lblBlank->setObjectName(QStringLiteral("lblBlank"));
    lblBlank->setGeometry(8, 52, 257, 16);
    // Shown only once the current password has matched.
    lblBlank->hide();

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(QRect(QPoint(52, 80), kButton));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(QRect(QPoint(146, 80), kButton));

    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(kClient);
}

TfrmNewPassword::~TfrmNewPassword() {
    safety::Wipe(m_firstEntry);
}

void TfrmNewPassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Non-spontaneous show events come from the program's own show() or exec(), not from the
    // window system (a restore from minimized), so the steps restart only on a real opening.
    if (!event->spontaneous())
        FormShow();
}

void TfrmNewPassword::FormShow() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());

    // Cleared so that a new opening returns no hash left from an earlier run.
    m_newPassword.clear();
    if (!m_current.isEmpty()) {
        m_step = AskCurrent;
    } else {
        Label1->setText(core::translate(QStringLiteral("Type in your new password")));
        m_step = AskNew;
    }
    Edit1->setFocus();
}

void TfrmNewPassword::nextEntry() {
    safety::ClearPasswordBox(Edit1);
    Edit1->setFocus();
}

void TfrmNewPassword::askNew() {
    Label1->setText(core::translate(QStringLiteral("Type in your new password")));
    nextEntry();
    m_step = AskNew;
}

void TfrmNewPassword::OKBtnClick() {
    // A refused entry (safety::PasswordError) leaves the step as it was; OK may be pressed again.
    advance();
}

void TfrmNewPassword::advance() {
    switch (m_step) {
        case AskCurrent:
            // On Mismatch or Unverifiable the step stays AskCurrent and the box is emptied for
            // another try.
            switch (safety::VerifyPassword(Edit1->text(), m_current)) {
                case safety::Verdict::Match:
                    lblBlank->show();
                    askNew();
                    return;
                case safety::Verdict::Mismatch:
                    core::ErrorBox(
                        core::translate(QStringLiteral("Invalid original password.  Try again.")));
                    break;
                case safety::Verdict::Unverifiable:
                    core::ErrorBox(safety::UnverifiableMessage());
                    break;
            }
            nextEntry();
            return;

        case AskNew:
            safety::Wipe(m_firstEntry);
            // The empty test below reads the box as typed, so an entry of blanks only is not a
            // removal and goes on to AskAgain.
            m_firstEntry = trimmed(Edit1->text());
            if (Edit1->text().isEmpty()) {
                // No password from now on, and so no hint either.
                m_current.clear();
                m_newPassword.clear();
                m_newHint.clear();
                accept();
                return;
            }
            Label1->setText(core::translate(QStringLiteral("Type it in again")));
            nextEntry();
            m_step = AskAgain;
            return;

        case AskAgain: {
            QString secondEntry = trimmed(Edit1->text());
            // The entries are compared trimmed, so "ab" and then "ab " match, and the hash is then
            // taken of "ab ".
            const bool same = secondEntry == m_firstEntry;
            safety::Wipe(secondEntry);
            if (!same) {
                core::ErrorBox(
                    core::translate(QStringLiteral("Passwords did not match.  Try again.")));
                // Returns to AskNew; the kept first entry is wiped when the next one replaces it.
                askNew();
                return;
            }
            // The box as typed: blanks the comparison ignored stay part of the password.
            m_newPassword = safety::HashPassword(Edit1->text());
            safety::Wipe(m_firstEntry);
            safety::ClearPasswordBox(Edit1);
            // The hint is asked only after the box is cleared; whatever it returns is kept, empty
            // included.
            m_newHint = ui::dialogs().inputBox(
                core::translate(QStringLiteral("Password hint in case you forget")),
                core::translate(QStringLiteral("Optional hint (in case you forget the password):")),
                QString(), nullptr);
            accept();
            return;
        }
    }
}

namespace safety {

bool ChangeThePassword(QWidget* owner) {
    QString hint;
    QString current;
    // Without the current password nobody may replace it.
    if (!ui::guarded([&] { GetThePassword(hint, current); }))
        return false;
    TfrmNewPassword window(owner);
    core::translateForm(&window);
    // Must come before exec(): showing the window runs FormShow, which reads m_current to choose
    // the first step.
    window.setCurrentPassword(current);
    if (window.exec() != QDialog::Accepted)
        return false;
    // On removal both values are empty, and that is what gets stored.
    return ui::guarded([&] { StoreThePassword(window.newPassword(), window.newHint()); });
}

}  // namespace safety

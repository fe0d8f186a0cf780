#pragma once

// The "Change your password" window: asks for the current password when one is set, then for
// the new one twice, then for an optional hint. Leaving the new password empty removes it.
// safety::ChangeThePassword runs it and stores what it returns.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmNewPassword : public QDialog {
    Q_OBJECT

public:
    explicit TfrmNewPassword(QWidget* owner = nullptr);
    ~TfrmNewPassword() override;

    // The password box accepts at most this many characters.
    static constexpr int kPasswordLength = 20;

    enum Step {
        AskCurrent = 1,  // the current password
        AskNew = 2,      // the new password
        AskAgain = 3,    // the new password again
    };

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* lblBlank;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The stored hash of the current password, empty when none is set; given before showing.
    void setCurrentPassword(const QString& storedHash) { m_current = storedHash; }
    QString currentPassword() const { return m_current; }

    // After the window closed with OK: the hash to store for the new password, empty when the
    // password is removed, and the hint typed for it.
    QString newPassword() const { return m_newPassword; }
    QString newHint() const { return m_newHint; }

    Step step() const { return m_step; }

    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What OK does at the current step.
    void advance();
    // Empties the box and gives it the focus for the next entry.
    void nextEntry();
    // Asks for the new password (again, after a mismatch).
    void askNew();

    Step m_step = AskNew;
    QString m_current;
    QString m_firstEntry;
    QString m_newPassword;
    QString m_newHint;
};

namespace safety {

// Runs the change-password window over the owner, passed through translateForm, on the
// password stored now. On OK stores the window's hash and hint, both empty when the password
// was removed; on Cancel, Escape or the close box stores nothing. A failing settings store is
// reported in an error box. Returns whether a new password (or none) was stored. The running
// program's lock does not change: a new password takes effect at the next start.
bool ChangeThePassword(QWidget* owner);

}  // namespace safety

#pragma once

// The password lock: how the password is kept in the settings store, how a typed password is
// checked, and the rules of the lock panel that covers the main window until it is typed.
//
// The store never holds the password itself: "Master"/"Passwd" holds a salted Argon2id hash in
// libsodium's text form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), or is empty when no
// password is set. A fresh random salt each time makes two stores of the same password two
// different texts. "Master"/"Hint" holds the hint as plain text.

#include "platform/error/usererror.h"

#include <QString>

#include <stdexcept>

class QLineEdit;

namespace safety {

// A hashing failure (libsodium unusable, memory exhausted), carrying the text shown to the user.
class PasswordError : public error::UserError {
public:
    using UserError::UserError;
};

inline constexpr char kPasswordSection[] = "Master";
inline constexpr char kPasswordValue[] = "Passwd";
inline constexpr char kHintValue[] = "Hint";

// The stored form of a password: a salted Argon2id hash, different on every call. The empty
// password gives the empty text, which means "no password". Throws PasswordError.
QString HashPassword(const QString& password);

// Whether the stored text is a password hash this program can check: libsodium's Argon2 text
// form, at most 1 GiB of memory and 8 passes (a larger cost would stall the program on every
// try). Old enciphered texts, damaged hashes and the empty text are not.
bool IsPasswordHash(const QString& stored);

enum class Verdict {
    Match,
    Mismatch,
    Unverifiable,  // the stored text is not a hash IsPasswordHash accepts: no typed text matches
};

// Checks a typed password, exactly as typed, against the stored text. The empty stored text
// matches the empty typed text only.
Verdict VerifyPassword(const QString& typed, const QString& stored);

// Reads the stored hash and hint; the hash is empty when "Passwd" is empty or missing.
// Throws settings::Error.
void GetThePassword(QString& hint, QString& storedHash);
// Writes the hash (empty: no password) and the hint. Throws settings::Error.
void StoreThePassword(const QString& storedHash, const QString& hint);

// The hint line of the lock panel: the translated "Hint:", a blank and the hint; the empty text
// for an empty hint.
QString HintText(const QString& hint);

// What a user reads when the stored password cannot be checked: where to remove it.
QString UnverifiableMessage();

// Turns a line edit into a password box: every character shows as '*', typed and pasted letters
// become lower case, and at most maxLength characters are accepted (0: no limit of our own).
void SetupPasswordBox(QLineEdit* box, int maxLength = 0);
// Empties a password box together with its undo history.
void ClearPasswordBox(QLineEdit* box);

// Overwrites the characters of a text this code alone holds, then empties it. A text shared
// with another copy is only emptied: the other copy keeps the characters.
void Wipe(QString& text);

// The rules of the lock panel, for the main window to drive:
//
//   at start-up   if (lock.lockAtStart()) { show the panel; lblHint = lock.hintText(); ... }
//   OK            switch (lock.check(edPassword->text())) {
//                     Unlock: hide the panel, enable the menus;
//                     TryAgain: ClearPasswordBox(edPassword), focus it;
//                     EndProgram: ClearPasswordBox(edPassword), close the main window; }
//   Cancel        close the main window.
//
// check() shows the error message itself, so every wrong try is reported the same way.
class PasswordLock {
public:
    enum class Action { Unlock, TryAgain, EndProgram };

    // Wrong tries tolerated in one run; the next one ends the program.
    static constexpr int kToleratedFailures = 5;

    // Reads the store: whether the program must start locked, and the hint. It must when a
    // password is stored, and also when "Passwd" cannot be read: a damaged store must not open
    // the program, and check() tells why nothing unlocks it.
    bool lockAtStart();
    // The hint line read by lockAtStart(), ready for the panel.
    QString hintText() const { return m_hintText; }

    // Checks a typed password against the password stored now. A try that does not unlock
    // shows why ("Invalid password", the store's error, or UnverifiableMessage()) and counts as
    // a failure; the sixth failure of the run ends the program. The count is never reset.
    Action check(const QString& typed);

    int failures() const { return m_failures; }

private:
    // Shows the message and counts the wrong try.
    Action fail(const QString& message);
    Action countFailure();

    int m_failures = 0;
    QString m_hintText;
};

}  // namespace safety

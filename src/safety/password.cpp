/*
 * Keeps the password in the settings store as a libsodium Argon2 hash and checks typed text
 * against it. HashPassword and VerifyPassword wrap crypto_pwhash_str and its verify call. Before
 * any stored text reaches libsodium, IsPasswordHash requires it to be printable, well formed and
 * within a bounded cost. SecretBytes wipes the UTF-8 copy of a password when it goes. The store
 * helpers read and write the Master section, and PasswordLock builds the start-up lock on them:
 * lockAtStart decides whether to lock, and check verifies each try and counts failures through
 * fail and countFailure.
 */
#include "password.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "platform/settings/reginifile.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <sodium.h>

namespace safety {

namespace {

// The cost of the hashes this program makes; verifying takes the cost written in the hash.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// The most a stored hash may ask for before it counts as damaged.
constexpr unsigned long long kMaxPasses = crypto_pwhash_argon2i_OPSLIMIT_SENSITIVE;
// A hash's m= field is in KiB, so the byte limit is divided by 1024 to compare with it.
constexpr unsigned long long kMaxKiB = crypto_pwhash_MEMLIMIT_SENSITIVE / 1024;

void requireSodium() {
    // sodium_init runs once, on the first call, and its result is kept. It returns 0 on success
    // and 1 when already started, both of which count as ready. After a failure every later call
    // throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw PasswordError(QCoreApplication::translate(
            "password", "The password functions could not be started."));
}

// The password's bytes, wiped when they go.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() {
        // The buffer is zeroed before it is released, so the password's bytes do not stay behind
        // in freed memory.
        if (!m_bytes.isEmpty())
            sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

class LowerCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;

    // Every input is accepted; only its letter case changes. Typing "A" before the cursor gives
    // "a" with the cursor still after it.
    State validate(QString& input, int& pos) const override {
        const QString lower = input.toLower();
        if (lower != input) {
            // A few letters grow when lowered ('İ'); the cursor stays behind the same letters.
            pos = int(input.left(pos).toLower().size());
            input = lower;
        }
        return Acceptable;
    }
};

}  // namespace

QString HashPassword(const QString& password) {
    // The empty password needs no hash, so libsodium is not even started.
    if (password.isEmpty())
        return {};
    requireSodium();
    const SecretBytes bytes(password);
    // Zeroed so that the text fromLatin1 reads ends at the terminating NUL written by
    // crypto_pwhash_str.
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, bytes.data(), bytes.size(), kOpsLimit, kMemLimit) != 0)
        throw PasswordError(QCoreApplication::translate(
            "password",
            "There is not enough memory to store the password.  Close other "
            "programs and try again."));
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& stored) {
    // The hash and its terminating NUL must fit in crypto_pwhash_STRBYTES, so a text of that
    // length or longer cannot be one.
    if (stored.isEmpty() || stored.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    // The text form is printable ASCII; anything else (a NUL above all, where libsodium would
    // stop reading) is not ours.
    for (const QChar c : stored)
        if (c.unicode() <= u' ' || c.unicode() > u'~')
            return false;
    // For "$argon2id$v=19$m=65536,t=2,p=1$..." group 1 is 65536 (KiB) and group 2 is 2 (passes);
    // both must lie within the limits above.
    static const QRegularExpression cost(
        QStringLiteral(R"(^\$argon2id?\$v=\d+\$m=(\d+),t=(\d+),p=\d+\$)"));
    const QRegularExpressionMatch match = cost.match(stored);
    if (!match.hasMatch())
        return false;
    bool kibOk = false;
    bool passesOk = false;
    // A number too large for qulonglong fails to convert, and the text is then refused rather than
    // wrapped to a small value.
    const qulonglong kib = match.captured(1).toULongLong(&kibOk);
    const qulonglong passes = match.captured(2).toULongLong(&passesOk);
    if (!kibOk || !passesOk || kib > kMaxKiB || passes > kMaxPasses)
        return false;
    requireSodium();
    const QByteArray text = stored.toLatin1();
    // -1: not a hash libsodium can read; 0 or 1: readable, made with our cost or another.
    return crypto_pwhash_str_needs_rehash(text.constData(), kOpsLimit, kMemLimit) >= 0;
}

Verdict VerifyPassword(const QString& typed, const QString& stored) {
    if (stored.isEmpty())
        return typed.isEmpty() ? Verdict::Match : Verdict::Mismatch;
    if (!IsPasswordHash(stored))
        return Verdict::Unverifiable;
    // IsPasswordHash has shown the text to be printable ASCII, so nothing is lost in Latin-1.
    const QByteArray hash = stored.toLatin1();
    const SecretBytes bytes(typed);
    // Any result other than 0, an internal failure included, counts as a mismatch.
    return crypto_pwhash_str_verify(hash.constData(), bytes.data(), bytes.size()) == 0
               ? Verdict::Match
               : Verdict::Mismatch;
}

void GetThePassword(QString& hint, QString& storedHash) {
    const settings::RegIniFile ini(core::RegKeyPath());
    const QString section = QString::fromLatin1(kPasswordSection);
    // A missing value reads as the empty default, which means no password.
    storedHash = ini.readString(section, QString::fromLatin1(kPasswordValue), QString());
    hint = ini.readString(section, QString::fromLatin1(kHintValue), QString());
}

void StoreThePassword(const QString& storedHash, const QString& hint) {
    settings::RegIniFile ini(core::RegKeyPath());
    const QString section = QString::fromLatin1(kPasswordSection);
    ini.writeString(section, QString::fromLatin1(kPasswordValue), storedHash);
    ini.writeString(section, QString::fromLatin1(kHintValue), hint);
}

QString HintText(const QString& hint) {
    if (hint.isEmpty())
        return {};
    return core::translate(QStringLiteral("Hint:")) + u' ' + hint;
}

QString UnverifiableMessage() {
    // The message carries %s rather than %1; only its first occurrence is replaced with the
    // store's file name.
    QString text = core::translate(
        QStringLiteral("The stored password cannot be checked: it is damaged or was set by "
                       "another version of the program.  To open the program, remove the Passwd "
                       "line of the [Master] section in %s and start the program again."));
    const QString file =
        QDir::toNativeSeparators(settings::RegIniFile(core::RegKeyPath()).fileName());
    if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
        text.replace(at, 2, file);
    return text;
}

void SetupPasswordBox(QLineEdit* box, int maxLength) {
    box->setEchoMode(QLineEdit::Password);
    // Qt's style property takes the mask character as a code point; 42 is '*'.
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The validator is parented to the box and goes with it.
    box->setValidator(new LowerCaseValidator(box));
    // Zero or a negative value leaves QLineEdit's own limit in place.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
}

void ClearPasswordBox(QLineEdit* box) {
    // setText() drops the undo history as well; clear() would keep the text there.
    box->setText(QString());
}

void Wipe(QString& text) {
    // Only a buffer this string alone holds is zeroed: on a shared one, data() would detach and
    // wipe a fresh copy while the shared characters stayed. Five characters are 10 bytes.
    if (text.isDetached() && !text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

bool PasswordLock::lockAtStart() {
    // Cleared first, so a later call never keeps the hint of an earlier one.
    m_hintText.clear();
    const settings::RegIniFile ini(core::RegKeyPath());
    const QString section = QString::fromLatin1(kPasswordSection);
    try {
        if (ini.readString(section, QString::fromLatin1(kPasswordValue), QString()).isEmpty())
            return false;
    } catch (const settings::Error&) {
        // A store that cannot be read locks the program with no hint.
        return true;
    }
    try {
        m_hintText = HintText(ini.readString(section, QString::fromLatin1(kHintValue), QString()));
    } catch (const settings::Error&) {
        // The hint only helps; the lock stands without it.
    }
    return true;
}

PasswordLock::Action PasswordLock::check(const QString& typed) {
    // Starts as Unverifiable, but when the guard catches an error the switch is never reached: the
    // guard has reported it, and only the try is counted.
    Verdict verdict = Verdict::Unverifiable;
    // A store that cannot be read, or a platform that cannot hash, is reported by the guard and
    // counts as a wrong try.
    if (!ui::guarded([&] {
            // The store is read again on every try, so a password set since start-up is the one
            // checked.
            const QString stored = settings::RegIniFile(core::RegKeyPath())
                                       .readString(QString::fromLatin1(kPasswordSection),
                                                   QString::fromLatin1(kPasswordValue), QString());
            verdict = VerifyPassword(typed, stored);
        }))
        return countFailure();
    switch (verdict) {
        case Verdict::Match:
            return Action::Unlock;
        case Verdict::Mismatch:
            return fail(core::translate(QStringLiteral("Invalid password")));
        case Verdict::Unverifiable:
            break;
    }
    return fail(UnverifiableMessage());
}

PasswordLock::Action PasswordLock::fail(const QString& message) {
    core::ErrorBox(message);
    return countFailure();
}

PasswordLock::Action PasswordLock::countFailure() {
    ++m_failures;
    // Failures 1 to 5 give TryAgain; the sixth, and every one after it, gives EndProgram.
    return m_failures > kToleratedFailures ? Action::EndProgram : Action::TryAgain;
}

}  // namespace safety

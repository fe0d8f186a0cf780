/*
 * Tests the password module end to end: Argon2 hashing and checking through libsodium, the
 * [Master] Passwd and Hint values in the settings file, the start-up lock that counts wrong tries,
 * the lower-casing password boxes, and the change-password window run modally by
 * ChangeThePassword. Before each test, init points the settings root at one shared temporary
 * directory and deletes the settings file, and cleanup switches translation off again, so no test
 * sees another's file or language. ui::ScriptedDialogs records each message box and answers input
 * boxes from a queue of expected calls, and its transcript and events are checked afterwards.
 * WhileOpen drives the modal window from a zero-delay timer, because ChangeThePassword does not
 * return until the window closes.
 */
#include "core/Utility.h"
#include "core/translation.h"
#include "platform/settings/reginifile.h"
#include "platform/system/folders.h"
#include "platform/ui/scripteddialogs.h"
#include "safety/Chgpass.h"
#include "safety/password.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sodium.h>

#include <functional>
#include <optional>

using safety::PasswordLock;
using safety::Verdict;

// Data-driven tests carry Verdict and Action values in QTest columns and QFETCH, which need these
// metatype declarations.
Q_DECLARE_METATYPE(safety::Verdict)
Q_DECLARE_METATYPE(PasswordLock::Action)

namespace {

// The expected English texts are compared literally with labels and message boxes and also serve
// as keys in the German tables, so they must match the program's source strings exactly, double
// blanks included.
const QString kInvalid = QStringLiteral("Invalid password");
const QString kInvalidOriginal = QStringLiteral("Invalid original password.  Try again.");
const QString kNoMatch = QStringLiteral("Passwords did not match.  Try again.");
const QString kDesignPrompt = QStringLiteral("&Type in your original password:");
const QString kNewPrompt = QStringLiteral("Type in your new password");
const QString kAgainPrompt = QStringLiteral("Type it in again");
const QString kHintCaption = QStringLiteral("Password hint in case you forget");
const QString kHintPrompt = QStringLiteral("Optional hint (in case you forget the password):");

// Types the text key by key, as a keyboard would; QTest::keyClicks takes Latin-1 only.
void type(QLineEdit* edit, const QString& text) {
    // Each character goes out as a key click whose key code is its upper-case value and whose text
    // is the character itself, so lower-casing, where it happens, comes from the box and not from
    // the event.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Builds a new store object on every call; its file follows the current settings root, which init
// sets to the temporary directory before removing the file.
settings::RegIniFile store() {
    return settings::RegIniFile(core::RegKeyPath());
}

// Writes through the store itself, so the values are encoded exactly as the program would write
// them, quoting included.
void writeStore(const QString& passwd, const QString& hint) {
    store().writeString(QStringLiteral("Master"), QStringLiteral("Passwd"), passwd);
    store().writeString(QStringLiteral("Master"), QStringLiteral("Hint"), hint);
}

// Writes the settings file as given, for values the store itself would never write.
void writeRawStore(const QByteArray& content) {
    // The folder may not exist yet in a fresh temporary root, so it is created before the file is
    // opened.
    const QString path = store().fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate replaces any earlier content, so the file holds exactly the given bytes.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A missing file reads as an empty array, so before-and-after comparisons treat "no file" as one
// fixed value.
QByteArray rawStore() {
    QFile file(store().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Stored {
    QString hint;
    QString hash;
};

// GetThePassword fills both fields by reference; for a value the store cannot read it throws
// settings::Error, which several tests catch in order to learn the platform's message.
Stored readStore() {
    Stored s;
    safety::GetThePassword(s.hint, s.hash);
    return s;
}

void installGerman(const QHash<QString, QString>& table) {
    // The lookup translates only exact source texts found in the table and answers nullopt for
    // every other text.
    core::setTranslationLookup([table](const QString& text) -> std::optional<QString> {
        const auto found = table.find(text);
        return found == table.end() ? std::nullopt : std::optional<QString>(*found);
    });
    // Translation takes effect only once the language is marked open; cleanup closes it again
    // after every test.
    core::setLangOpen(true);
}

void uninstallTranslation() {
    // The language is closed before the lookup is dropped, so no lookup runs against a null
    // function in between.
    core::setLangOpen(false);
    core::setTranslationLookup(nullptr);
}

// Acts on the change-password window while ChangeThePassword holds it open. A window the
// action leaves open is cancelled, so that a failed check cannot hang the test.
class WhileOpen {
public:
    // A zero-interval single-shot timer fires at the first event loop pass, which is the modal
    // loop inside ChangeThePassword, so a WhileOpen must be built before that call and lives until
    // the end of the test's scope.
    explicit WhileOpen(std::function<void(TfrmNewPassword&)> act) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [act = std::move(act)] {
            // The window is found as the active modal widget; it is null if no change-password
            // window is modal at that moment.
            auto* window = qobject_cast<TfrmNewPassword*>(QApplication::activeModalWidget());
            if (!window) {
                // Before failing, every visible change-password window is rejected so that the
                // modal call returns and the test can end instead of waiting forever.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* open = qobject_cast<TfrmNewPassword*>(w); open && open->isVisible())
                        open->reject();
                QFAIL("the change-password window is not the modal window");
            }
            // The guard runs after the action returns, including an early return from a failed
            // check inside it, and rejects the window if it is still open.
            const auto closeAnyway = qScopeGuard([window] {
                if (window->isVisible())
                    window->reject();
            });
            act(*window);
        });
        m_timer.start(0);
    }

private:
    // The timer belongs to this object, so leaving the scope stops it if it has not fired yet.
    QTimer m_timer;
};

// Types one entry and presses OK.
void enter(TfrmNewPassword& window, const QString& text) {
    // After OK the window empties the box for the next step, as the steps test checks after each
    // entry.
    type(window.Edit1, text);
    click(window.OKBtn);
}

// NotAsked means no hint box is scripted; Cancelled makes the scripted input box return nullopt;
// Typed makes it return the row's hint.
enum HintAnswer { NotAsked, Cancelled, Typed };

}  // namespace

class TestPassword : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test of this object and is deleted with the object;
    // init only points the settings root at it.
    QTemporaryDir m_dir;

private slots:
    // Runs before every test function and every data row, so each starts with no settings file.
    void init() {
        QVERIFY(m_dir.isValid());
        sys::setSettingsRoot(m_dir.path());
        QFile::remove(store().fileName());
    }
    // Runs after every test, even a failed one, so a German table or a moved settings root never
    // leaks into the next test.
    void cleanup() {
        uninstallTranslation();
        sys::setSettingsRoot(QString());
    }

    // The stored form

    void sameTwiceGivesTwoTexts() {
        const QString password = QStringLiteral("correct horse");
        // Two hashes of the same password must differ, yet each must verify and carry the Argon2id
        // prefix, and neither may contain the plain word.
        const QString first = safety::HashPassword(password);
        const QString second = safety::HashPassword(password);
        QVERIFY(first != second);
        for (const QString& hash : {first, second}) {
            QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$")), qPrintable(hash));
            QVERIFY(safety::IsPasswordHash(hash));
            QVERIFY(!hash.contains(QStringLiteral("horse")));
            QCOMPARE(safety::VerifyPassword(password, hash), Verdict::Match);
        }
    }

    void emptyPasswordIsNoPassword() {
        // An empty password hashes to an empty string, which stands for "no password": only an
        // empty entry matches it, and even a single blank does not.
        QCOMPARE(safety::HashPassword(QString()), QString());
        QVERIFY(!safety::IsPasswordHash(QString()));
        QCOMPARE(safety::VerifyPassword(QString(), QString()), Verdict::Match);
        QCOMPARE(safety::VerifyPassword(QStringLiteral("x"), QString()), Verdict::Mismatch);
        QCOMPARE(safety::VerifyPassword(QStringLiteral(" "), QString()), Verdict::Mismatch);
    }

    // The comparison is exact: letter case, blanks and every character count.
    void verify_data() {
        // Each row hashes "password" afresh and checks "typed" against it; "verdict" is the result
        // the row requires.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Verdict>("verdict");
        const QString abc = QStringLiteral("abc");
        QTest::newRow("same") << abc << abc << Verdict::Match;
        QTest::newRow("capitals") << abc << QStringLiteral("ABC") << Verdict::Mismatch;
        QTest::newRow("blank before") << abc << QStringLiteral(" abc") << Verdict::Mismatch;
        QTest::newRow("blank after") << abc << QStringLiteral("abc ") << Verdict::Mismatch;
        QTest::newRow("blanks kept")
            << QStringLiteral(" abc ") << QStringLiteral(" abc ") << Verdict::Match;
        QTest::newRow("blanks missing") << QStringLiteral(" abc ") << abc << Verdict::Mismatch;
        QTest::newRow("prefix") << abc << QStringLiteral("ab") << Verdict::Mismatch;
        QTest::newRow("longer") << abc << QStringLiteral("abcd") << Verdict::Mismatch;
        QTest::newRow("empty typed") << abc << QString() << Verdict::Mismatch;
        QTest::newRow("umlauts") << QStringLiteral("küche") << QStringLiteral("küche")
                                 << Verdict::Match;
        QTest::newRow("umlaut and plain letter")
            << QStringLiteral("küche") << QStringLiteral("kuche") << Verdict::Mismatch;
        // Twenty characters is the change-password box's length limit, so the longest password the
        // window can store must verify in full.
        QTest::newRow("twenty characters")
            << QStringLiteral("abcdefghij0123456789") << QStringLiteral("abcdefghij0123456789")
            << Verdict::Match;
        // A C string would end at the NUL and take both for "ab".
        QTest::newRow("after a NUL") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                     << QStringLiteral("ab") << Verdict::Mismatch;
        QTest::newRow("NUL kept") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                  << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                  << Verdict::Match;
    }
    void verify() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(Verdict, verdict);
        // Every row runs a full hash, so these rows cost one Argon2 run each.
        QCOMPARE(safety::VerifyPassword(typed, safety::HashPassword(password)), verdict);
    }

    // A stored text that is not one of our hashes opens for nothing, the right password
    // included, and says so instead of reporting a wrong password.
    void unverifiable_data() {
        QTest::addColumn<QString>("stored");
        // A real hash is the base from which the damaged rows below are cut or edited.
        const QString hash = safety::HashPassword(QStringLiteral("secret"));
        QTest::newRow("old enciphered text") << QStringLiteral("8A3F1C0D7E2B6A");
        QTest::newRow("the password itself") << QStringLiteral("secret");
        QTest::newRow("blank") << QStringLiteral(" ");
        QTest::newRow("cut short") << hash.left(hash.size() - 10);
        // Keeps the text up to the first '$' found at index 30 or later, so the header and cost
        // part stay while salt and digest are dropped.
        QTest::newRow("cut after the cost") << hash.left(hash.indexOf(u'$', 30));
        QTest::newRow("blank in front") << QStringLiteral(" ") + hash;
        QTest::newRow("line break behind") << hash + QStringLiteral("\n");
        QTest::newRow("NUL and more behind") << hash + QChar(0) + QStringLiteral("junk");
        // Only the kind name changes; the rest is a well-formed hash text.
        QTest::newRow("unknown kind")
            << QString(hash).replace(QStringLiteral("argon2id"), QStringLiteral("scrypt"));
        // The cost fields are edited to the values the row names say; such texts must be refused
        // as unverifiable rather than checked at that cost.
        QTest::newRow("4 GiB of memory")
            << QString(hash).replace(QStringLiteral("m=65536"), QStringLiteral("m=4194304"));
        QTest::newRow("a million passes")
            << QString(hash).replace(QStringLiteral("t=2,"), QStringLiteral("t=1000000,"));
        QTest::newRow("cost past 64 bits") << QString(hash).replace(
            QStringLiteral("m=65536"), QStringLiteral("m=99999999999999999999999"));
        // Sixty extra 'A' characters make the text longer than any hash the library writes.
        QTest::newRow("longer than any hash") << hash + QString(60, u'A');
        // The leading '$' is replaced by a euro sign, so the text is no longer ASCII.
        QTest::newRow("non-ASCII") << QString(hash).replace(0, 1, QStringLiteral("€"));
    }
    void unverifiable() {
        QFETCH(QString, stored);
        // None of these texts may pass as a hash, and checking against them gives Unverifiable for
        // the right password, for the stored text itself and for an empty entry alike.
        QVERIFY(!safety::IsPasswordHash(stored));
        for (const QString& typed : {QStringLiteral("secret"), stored, QString()})
            QCOMPARE(safety::VerifyPassword(typed, stored), Verdict::Unverifiable);
    }

    // Hashes of another cost or of the older Argon2i kind still open.
    void otherCostsStillVerify_data() {
        // The libsodium algorithm identifiers are int constants, so the column holds an int.
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<qulonglong>("passes");
        QTest::addColumn<qulonglong>("bytes");
        QTest::newRow("argon2id, cheaper")
            << crypto_pwhash_ALG_ARGON2ID13 << qulonglong(1) << qulonglong(8 << 20);
        QTest::newRow("argon2id, more passes")
            << crypto_pwhash_ALG_ARGON2ID13 << qulonglong(4) << qulonglong(16 << 20);
        QTest::newRow("argon2i") << crypto_pwhash_ALG_ARGON2I13 << qulonglong(3)
                                 << qulonglong(8 << 20);
    }
    void otherCostsStillVerify() {
        QFETCH(int, algorithm);
        QFETCH(qulonglong, passes);
        QFETCH(qulonglong, bytes);
        // sodium_init returns 0 on first success, 1 when already initialised and -1 on failure, so
        // any value from 0 up is fine.
        QVERIFY(sodium_init() >= 0);
        // crypto_pwhash_STRBYTES is the buffer size libsodium requires for the NUL-terminated hash
        // string.
        char out[crypto_pwhash_STRBYTES];
        const QByteArray password("pantry");
        QCOMPARE(crypto_pwhash_str_alg(out, password.constData(), password.size(), passes,
                                       size_t(bytes), algorithm),
                 0);
        // The hash string is plain ASCII, so Latin-1 decoding keeps it unchanged.
        const QString hash = QString::fromLatin1(out);
        QVERIFY(safety::IsPasswordHash(hash));
        QCOMPARE(safety::VerifyPassword(QStringLiteral("pantry"), hash), Verdict::Match);
        // Case still counts for hashes made outside this module.
        QCOMPARE(safety::VerifyPassword(QStringLiteral("Pantry"), hash), Verdict::Mismatch);
    }

    // The settings store

    void storeRoundTrip() {
        // Commas and equals signs mean something to an ini file; the hash has both.
        const QString password = QStringLiteral("a,b=c");
        const QString hash = safety::HashPassword(password);
        // The hint holds quotes, a semicolon, brackets and an equals sign, all of which an ini
        // file could read as syntax if written unquoted.
        const QString hint = QStringLiteral("first pet, \"Rex\"; [x]=y");
        safety::StoreThePassword(hash, hint);
        const Stored s = readStore();
        QCOMPARE(s.hash, hash);
        QCOMPARE(s.hint, hint);
        QCOMPARE(safety::VerifyPassword(password, s.hash), Verdict::Match);
        // The file holds only the hash, never the plain password.
        QVERIFY(!rawStore().contains("a,b=c"));
    }

    void missingStoreHasNoPassword() {
        // A file is written and then deleted, so the test proves that a missing file gives empty
        // values, not leftovers, and raises no error.
        writeStore(QStringLiteral("left"), QStringLiteral("over"));
        QFile::remove(store().fileName());
        const Stored s = readStore();
        QCOMPARE(s.hash, QString());
        QCOMPARE(s.hint, QString());
    }

    // The lock panel

    void lockAtStart_data() {
        // An empty array writes no file at all; init has already removed any earlier one.
        QTest::addColumn<QByteArray>("settings");  // the settings file; empty: none
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("hintText");
        // The hash is ASCII, so Latin-1 bytes can go straight into the raw file text.
        const QByteArray hash = safety::HashPassword(QStringLiteral("secret")).toLatin1();
        QTest::newRow("no settings") << QByteArray() << false << QString();
        QTest::newRow("no Passwd") << QByteArray("[Master]\nHint=dog\n") << false << QString();
        QTest::newRow("empty Passwd, a hint")
            << QByteArray("[Master]\nPasswd=\nHint=dog\n") << false << QString();
        // The hash is quoted in the raw file so its commas and equals signs stay inside one text
        // value.
        QTest::newRow("hash and hint") << "[Master]\nPasswd=\"" + hash + "\"\nHint=dog's name\n"
                                       << true << QStringLiteral("Hint: dog's name");
        // An empty hint gives an empty hint text, not "Hint: " followed by nothing.
        QTest::newRow("hash, empty hint") << "[Master]\nPasswd=\"" + hash + "\"\nHint=\n"
                                          << true << QString();
        QTest::newRow("hash, no hint") << "[Master]\nPasswd=\"" + hash + "\"\n"
                                       << true << QString();
        // An unquoted value that is not a hash still counts as a set password, so the lock stays
        // shut and the hint is still shown.
        QTest::newRow("old enciphered text") << QByteArray("[Master]\nPasswd=8A3F1C0D7E\nHint=x\n")
                                             << true << QStringLiteral("Hint: x");
        // Not a text value: the store cannot say whether a password is set.
        QTest::newRow("unreadable Passwd")
            << QByteArray("[Master]\nPasswd=a,b\nHint=x\n") << true << QString();
        // A hint the store cannot read leaves the lock shut but blanks the hint text.
        QTest::newRow("unreadable hint") << "[Master]\nPasswd=\"" + hash + "\"\nHint=a,b\n"
                                         << true << QString();
        // With an empty password an unreadable hint does not matter and the program stays
        // unlocked.
        QTest::newRow("unreadable hint, no password")
            << QByteArray("[Master]\nPasswd=\nHint=a,b\n") << false << QString();
    }
    void lockAtStart() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, locked);
        QFETCH(QString, hintText);
        if (!settings.isEmpty())
            writeRawStore(settings);
        // No message is scripted, so reading the store at start-up must not raise any box.
        ui::ScriptedDialogs dialogs;  // nothing is shown
        PasswordLock lock;
        QCOMPARE(lock.lockAtStart(), locked);
        QCOMPARE(lock.hintText(), hintText);
        // Reading the store at start-up never counts as a failed try.
        QCOMPARE(lock.failures(), 0);
    }

    // Five wrong tries are tolerated; the sixth ends the program. The count is for the whole
    // run and never starts again.
    void sixTries_data() {
        QTest::addColumn<QStringList>("tries");
        QTest::addColumn<QList<PasswordLock::Action>>("actions");
        using A = PasswordLock::Action;
        const QString right = QStringLiteral("secret");
        const QString wrong = QStringLiteral("wrong");
        QTest::newRow("right at once") << QStringList{right} << QList<A>{A::Unlock};
        QTest::newRow("capitals are wrong")
            << QStringList{QStringLiteral("Secret")} << QList<A>{A::TryAgain};
        QTest::newRow("blanks are wrong")
            << QStringList{QStringLiteral(" secret")} << QList<A>{A::TryAgain};
        QTest::newRow("empty is wrong") << QStringList{QString()} << QList<A>{A::TryAgain};
        QTest::newRow("five wrong, then right")
            << QStringList{wrong, wrong, wrong, wrong, wrong, right}
            << QList<A>{A::TryAgain, A::TryAgain, A::TryAgain, A::TryAgain, A::TryAgain, A::Unlock};
        QTest::newRow("six wrong") << QStringList{wrong, wrong, wrong, wrong, wrong, wrong}
                                   << QList<A>{A::TryAgain, A::TryAgain, A::TryAgain,
                                               A::TryAgain, A::TryAgain, A::EndProgram};
        // Three wrong, one right, then three more wrong: the sixth wrong try overall ends the
        // program even though an unlock came in between.
        QTest::newRow("an unlock does not reset the count")
            << QStringList{wrong, wrong, wrong, right, wrong, wrong, wrong}
            << QList<A>{A::TryAgain, A::TryAgain, A::TryAgain,  A::Unlock,
                        A::TryAgain, A::TryAgain, A::EndProgram};
    }
    void sixTries() {
        QFETCH(QStringList, tries);
        QFETCH(QList<PasswordLock::Action>, actions);
        // The hash goes through the store with a hint, so the lock reads a well-formed file.
        writeStore(safety::HashPassword(QStringLiteral("secret")), QStringLiteral("kitchen"));
        ui::ScriptedDialogs dialogs;
        QStringList expected;
        PasswordLock lock;
        QVERIFY(lock.lockAtStart());
        QCOMPARE(lock.hintText(), QStringLiteral("Hint: kitchen"));
        int failures = 0;
        // Each try that does not unlock, the ending one included, must beep, then show the
        // "Invalid password" box, and adds one to the failure count; an unlock adds nothing to the
        // transcript or the count.
        for (qsizetype i = 0; i < tries.size(); ++i) {
            if (actions[i] != PasswordLock::Action::Unlock) {
                dialogs.expectMessage(ui::MessageKind::Error, kInvalid);
                expected << QStringLiteral("beep Warning")
                         << QStringLiteral("Error [Ok]: ") + kInvalid;
                ++failures;
            }
            QCOMPARE(lock.check(tries[i]), actions[i]);
            QCOMPARE(lock.failures(), failures);
        }
        // The full transcript is compared at the end, so any extra beep or box fails the test.
        QCOMPARE(dialogs.transcript(), expected);
    }

    // A stored text that cannot be checked keeps the lock shut but says where to remove it;
    // the tries count as wrong ones, so Cancel or the sixth try ends the program as usual.
    void unverifiableStoredText() {
        // The value is written unquoted and is not a hash; the lock reads it as a set password it
        // cannot check.
        writeRawStore("[Master]\nPasswd=8A3F1C0D7E2B6A\n");
        // The message must name the settings file in native separators, plus the key and the
        // section, so the user can find the line to remove.
        const QString message = safety::UnverifiableMessage();
        QVERIFY2(message.contains(QDir::toNativeSeparators(store().fileName())),
                 qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("Passwd")));
        QVERIFY(message.contains(QStringLiteral("[Master]")));
        ui::ScriptedDialogs dialogs;
        PasswordLock lock;
        QVERIFY(lock.lockAtStart());
        // The stored text in both cases, an empty entry and the apparent password all count as
        // wrong tries, and each shows the unverifiable message.
        const QStringList tries{QStringLiteral("8a3f1c0d7e2b6a"), QString(), QStringLiteral("x"),
                                QStringLiteral("secret"), QStringLiteral("8A3F1C0D7E2B6A")};
        for (const QString& typed : tries) {
            dialogs.expectMessage(ui::MessageKind::Error, message);
            QCOMPARE(lock.check(typed), PasswordLock::Action::TryAgain);
        }
        // The sixth try ends the program, exactly as six wrong passwords would.
        dialogs.expectMessage(ui::MessageKind::Error, message);
        QCOMPARE(lock.check(QStringLiteral("y")), PasswordLock::Action::EndProgram);
        QCOMPARE(lock.failures(), 6);
    }

    // Removing the stored text, as the message says, empties the lock: the empty entry opens.
    void removedWhileLocked() {
        writeRawStore("[Master]\nPasswd=8A3F1C0D7E2B6A\n");
        ui::ScriptedDialogs dialogs;
        PasswordLock lock;
        QVERIFY(lock.lockAtStart());
        // The store is emptied after the lock has closed; each check reads the store again, so the
        // change takes effect at the next try.
        writeStore(QString(), QString());
        dialogs.expectMessage(ui::MessageKind::Error, kInvalid);
        // With no stored password, a non-empty entry is an ordinary wrong password with the usual
        // message.
        QCOMPARE(lock.check(QStringLiteral("x")), PasswordLock::Action::TryAgain);
        QCOMPARE(lock.check(QString()), PasswordLock::Action::Unlock);
    }

    // A value the store cannot read is the platform's error, shown as it comes, no beep.
    void unreadableStoredValue() {
        writeRawStore("[Master]\nPasswd=a,b\n");
        QString error;
        // The store is read once directly to learn the platform's error text, which the lock must
        // show unchanged.
        try {
            readStore();
        } catch (const settings::Error& e) {
            error = e.text();
        }
        // An empty text here would mean no exception was thrown, and the rest of the test would
        // prove nothing.
        QVERIFY(!error.isEmpty());
        ui::ScriptedDialogs dialogs;
        PasswordLock lock;
        QVERIFY(lock.lockAtStart());
        dialogs.expectMessage(ui::MessageKind::Error, error);
        // Typing the raw stored value does not open the lock; the try counts as wrong.
        QCOMPARE(lock.check(QStringLiteral("a,b")), PasswordLock::Action::TryAgain);
        // Only the error box appears, with no beep before it, unlike the ordinary wrong-password
        // path.
        QCOMPARE(dialogs.transcript(), QStringList{QStringLiteral("Error [Ok]: ") + error});
        QCOMPARE(lock.failures(), 1);
    }

    void lockTexts_data() {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }
    void lockTexts() {
        QFETCH(bool, german);
        // The unverifiable message is looked up with a %s placeholder, which the code replaces
        // with the native settings file path after translation.
        if (german)
            installGerman({{QStringLiteral("Hint:"), QStringLiteral("Hinweis:")},
                           {kInvalid, QStringLiteral("Falsches Kennwort")},
                           {QStringLiteral("The stored password cannot be checked: it is damaged "
                                           "or was set by another version of the program.  To "
                                           "open the program, remove the Passwd line of the "
                                           "[Master] section in %s and start the program "
                                           "again."),
                            QStringLiteral("Kennwort unlesbar, Zeile in %s entfernen.")}});
        const QString file = QDir::toNativeSeparators(store().fileName());
        QCOMPARE(safety::HintText(QStringLiteral("Rex")),
                 german ? QStringLiteral("Hinweis: Rex") : QStringLiteral("Hint: Rex"));
        // An empty hint gives an empty text in either language.
        QCOMPARE(safety::HintText(QString()), QString());
        QCOMPARE(safety::UnverifiableMessage(),
                 german ? QStringLiteral("Kennwort unlesbar, Zeile in ") + file +
                              QStringLiteral(" entfernen.")
                        : QStringLiteral("The stored password cannot be checked: it is damaged "
                                         "or was set by another version of the program.  To "
                                         "open the program, remove the Passwd line of the "
                                         "[Master] section in ") +
                              file + QStringLiteral(" and start the program again."));
        // The lock is checked without calling lockAtStart first; check reads the stored hash
        // itself.
        writeStore(safety::HashPassword(QStringLiteral("secret")), QString());
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Error,
                              german ? QStringLiteral("Falsches Kennwort") : kInvalid);
        PasswordLock lock;
        QCOMPARE(lock.check(QStringLiteral("x")), PasswordLock::Action::TryAgain);
    }

    // The password boxes

    void passwordBox_data() {
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        // The box lower-cases letters, umlauts included, and keeps digits, signs and blanks as
        // typed.
        QTest::newRow("capitals") << 20 << QStringLiteral("SeCreT") << QStringLiteral("secret");
        QTest::newRow("umlauts") << 20 << QStringLiteral("ÄRGER über")
                                 << QStringLiteral("ärger über");
        QTest::newRow("digits and signs")
            << 20 << QStringLiteral("AB12!? _") << QStringLiteral("ab12!? _");
        QTest::newRow("blanks kept") << 20 << QStringLiteral("  x  ") << QStringLiteral("  x  ");
        QTest::newRow("twenty at most") << 20 << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                        << QStringLiteral("abcdefghijklmnopqrst");
        // A limit of 0 means no limit, as for the lock's box: all forty characters are kept.
        QTest::newRow("lock box without limit") << 0 << QString(40, u'Q') << QString(40, u'q');
    }
    void passwordBox() {
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QLineEdit box;
        safety::SetupPasswordBox(&box, maxLength);
        box.show();
        type(&box, typed);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.echoMode(), QLineEdit::Password);
        // Password echo shows one asterisk per character of the lower-cased text.
        QCOMPARE(box.displayText(), QString(text.size(), u'*'));
        // The cursor stays at the end after every key.
        QCOMPARE(box.cursorPosition(), text.size());
    }

    // Letters become lower case wherever they are put in, at the cursor.
    void pastedAndInsertedLetters() {
        QLineEdit box;
        safety::SetupPasswordBox(&box, 20);
        box.show();
        type(&box, QStringLiteral("ad"));
        // The cursor sits between 'a' and 'd', so the paste goes in at that point and not at the
        // end.
        box.setCursorPosition(1);
        QApplication::clipboard()->setText(QStringLiteral("BC"));
        box.paste();
        QCOMPARE(box.text(), QStringLiteral("abcd"));
        // After the paste the cursor sits just behind the two inserted letters, so the next key
        // lands there.
        QCOMPARE(box.cursorPosition(), 3);
        type(&box, QStringLiteral("X"));
        QCOMPARE(box.text(), QStringLiteral("abcxd"));
    }

    void clearingForgetsTheText() {
        QLineEdit box;
        safety::SetupPasswordBox(&box, 20);
        box.show();
        type(&box, QStringLiteral("secret"));
        // ClearPasswordBox must empty the box so completely that undo has nothing to bring back.
        safety::ClearPasswordBox(&box);
        QCOMPARE(box.text(), QString());
        // Echo is switched back to Normal before undo, so the check does not depend on how
        // password mode treats undo.
        box.setEchoMode(QLineEdit::Normal);
        box.undo();
        QCOMPARE(box.text(), QString());
    }

    void wipe() {
        // Built by concatenation, so this string owns its data alone.
        QString alone = QStringLiteral("sec") + QStringLiteral("ret");
        safety::Wipe(alone);
        QVERIFY(alone.isEmpty());
        QString shared = QStringLiteral("secret");
        // The copy shares the data through Qt's implicit sharing until one of them is changed.
        QString copy = shared;
        safety::Wipe(shared);
        QVERIFY(shared.isEmpty());
        QCOMPARE(copy, QStringLiteral("secret"));  // another owner's copy stays whole
    }

    // The change-password window

    void window() {
        TfrmNewPassword window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Change your password"));
        // The tests reach these widgets through public members, so each must also exist as a named
        // child.
        for (const char* name : {"Label1", "Edit1", "lblBlank", "OKBtn", "CancelBtn"})
            QVERIFY2(window.findChild<QWidget*>(QString::fromLatin1(name)), name);
        QCOMPARE(window.Label1->text(), kDesignPrompt);
        // The '&' in the label makes a mnemonic key, and the buddy sends its focus to the entry
        // box.
        QCOMPARE(window.Label1->buddy(), window.Edit1);
        QCOMPARE(window.lblBlank->text(), QStringLiteral("Leave blank for no password"));
        QVERIFY(window.lblBlank->isHidden());
        QCOMPARE(window.OKBtn->text(), QStringLiteral("OK"));
        QVERIFY(window.OKBtn->isDefault());
        QCOMPARE(window.CancelBtn->text(), QStringLiteral("Cancel"));
        QCOMPARE(window.Edit1->maxLength(), 20);
        QCOMPARE(window.Edit1->echoMode(), QLineEdit::Password);
        QVERIFY(window.font().bold());
        QCOMPARE(window.font().pointSize(), 8);
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void firstStep_data() {
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("a password is set")
            << true << int(TfrmNewPassword::AskCurrent) << kDesignPrompt;
        QTest::newRow("no password") << false << int(TfrmNewPassword::AskNew) << kNewPrompt;
    }
    void firstStep() {
        QFETCH(bool, current);
        QFETCH(int, step);
        QFETCH(QString, prompt);
        TfrmNewPassword window;
        // An empty string means no password is set, so the window starts by asking for a new one.
        window.setCurrentPassword(current ? safety::HashPassword(QStringLiteral("old"))
                                          : QString());
        window.show();
        QCOMPARE(int(window.step()), step);
        QCOMPARE(window.Label1->text(), prompt);
        QVERIFY(window.lblBlank->isHidden());
        QCOMPARE(window.newPassword(), QString());
        // After show, the focus must start in the entry box so typing goes there at once.
        QCOMPARE(window.focusWidget(), window.Edit1);
    }

    // The entries typed one after the other, each followed by OK, and what the window makes of
    // them.
    void steps_data() {
        // Each row gives its current password in plain text; the test hashes it, and an empty text
        // hashes to "no password".
        QTest::addColumn<QString>("current");       // plain; empty: none set
        QTest::addColumn<QStringList>("entries");   // typed key by key, then OK
        QTest::addColumn<QStringList>("messages");  // error boxes, in order
        QTest::addColumn<int>("hintAnswer");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>(
            "password");  // accepted: what the new hash opens for; empty: none
        QTest::addColumn<QStringList>("refused");  // accepted: what it must not open for
        QTest::addColumn<int>("step");             // still open: the step it waits at
        QTest::addColumn<QString>("prompt");       // still open
        QTest::addColumn<bool>("blankShown");      // still open

        // Empty list used where a row expects no messages or refused passwords.
        const QStringList none;
        // The step enums are stored as ints because the column is declared as int.
        const int ask = int(TfrmNewPassword::AskCurrent);
        const int fresh = int(TfrmNewPassword::AskNew);
        const int again = int(TfrmNewPassword::AskAgain);

        // With no current password, two equal entries set it and the hint box follows; capitals
        // and the empty entry must not open the new hash.
        QTest::newRow("first password")
            << QString() << QStringList{"pantry", "pantry"} << none << int(Typed)
            << QStringLiteral("where the jam is") << true << QStringLiteral("pantry")
            << QStringList{"Pantry", ""} << 0 << QString() << false;
        QTest::newRow("change") << QStringLiteral("oldpass")
                                << QStringList{"oldpass", "newpass", "newpass"} << none
                                << int(Typed) << QStringLiteral("new") << true
                                << QStringLiteral("newpass") << QStringList{"oldpass"} << 0
                                << QString() << false;
        // The box lower-cases the keys as they are typed, so both entries become "secret" and
        // match; the stored hash refuses the capital forms because checking is exact.
        QTest::newRow("capitals are stored in lower case")
            << QString() << QStringList{"SeCret", "SECRET"} << none << int(Typed) << QString()
            << true << QStringLiteral("secret") << QStringList{"SeCret", "SECRET"} << 0 << QString()
            << false;
        // The current password typed in capitals reaches the check in lower case and is accepted.
        QTest::newRow("capitals typed for a lower-case current password")
            << QStringLiteral("oldpass") << QStringList{"OLDPASS", "newpass", "newpass"} << none
            << int(Typed) << QString() << true << QStringLiteral("newpass") << none << 0
            << QString() << false;
        // The two entries are compared trimmed, but the second entry is what gets stored, as
        // typed.
        QTest::newRow("blanks around the first entry: the second is stored")
            << QString() << QStringList{" abcde ", "abcde"} << none << int(Typed) << QString()
            << true << QStringLiteral("abcde") << QStringList{" abcde "} << 0 << QString() << false;
        // Blanks in the second entry are kept in the stored password.
        QTest::newRow("blanks around the second entry: they are stored")
            << QString() << QStringList{"abcde", " abcde "} << none << int(Typed) << QString()
            << true << QStringLiteral(" abcde ") << QStringList{"abcde"} << 0 << QString() << false;
        // The 26 typed letters are cut to 20 by the box, so both entries are the same 20 letters.
        QTest::newRow("twenty characters at most")
            << QString() << QStringList{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"}
            << none << int(Typed) << QString() << true << QStringLiteral("abcdefghijklmnopqrst")
            << QStringList{"abcdefghijklmnopqrstuvwxyz"} << 0 << QString() << false;
        QTest::newRow("letters beyond ASCII")
            << QString() << QStringList{"ÄRGERLICH", "ärgerlich"} << none << int(Typed) << QString()
            << true << QStringLiteral("ärgerlich") << QStringList{"ÄRGERLICH"} << 0 << QString()
            << false;
        // Cancelling the hint box still accepts the window, with an empty hint.
        QTest::newRow("hint cancelled: no hint")
            << QString() << QStringList{"pantry", "pantry"} << none << int(Cancelled) << QString()
            << true << QStringLiteral("pantry") << none << 0 << QString() << false;
        // A mismatch shows one message and goes back to asking for the new password; the next two
        // equal entries are then accepted.
        QTest::newRow("mismatch asks for the new password again")
            << QString() << QStringList{"pantry", "pastry", "cellar", "cellar"}
            << QStringList{kNoMatch} << int(Typed) << QStringLiteral("down") << true
            << QStringLiteral("cellar") << QStringList{"pantry", "pastry"} << 0 << QString()
            << false;
        // Every wrong current password shows the same message and asks again, with no limit;
        // "OLDPASS1" arrives as "oldpass1" and is still wrong.
        QTest::newRow("wrong current password, as often as typed")
            << QStringLiteral("oldpass")
            << QStringList{"badpass", "", "OLDPASS1", "oldpass", "newpass", "newpass"}
            << QStringList{kInvalidOriginal, kInvalidOriginal, kInvalidOriginal} << int(Typed)
            << QString() << true << QStringLiteral("newpass") << none << 0 << QString() << false;
        // A blank new password after the right current one is accepted at once: nothing is stored
        // and no hint is asked.
        QTest::newRow("blank new password removes it")
            << QStringLiteral("oldpass") << QStringList{"oldpass", ""} << none << int(NotAsked)
            << QString() << true << QString() << QStringList{"oldpass"} << 0 << QString() << false;
        QTest::newRow("blank new password without a current one")
            << QString() << QStringList{""} << none << int(NotAsked) << QString() << true
            << QString() << none << 0 << QString() << false;
        // Blanks alone are a real password; the empty entry and a single blank do not open it.
        QTest::newRow("blanks only are a password")
            << QString() << QStringList{"   ", "   "} << none << int(Typed) << QString() << true
            << QStringLiteral("   ") << QStringList{"", " "} << 0 << QString() << false;
        // Both trim to nothing, so they match; the box is empty, so nothing is stored.
        QTest::newRow("blanks, then nothing")
            << QString() << QStringList{"  ", ""} << none << int(Typed) << QString() << true
            << QString() << none << 0 << QString() << false;

        // The rows from here leave the window open; the last three columns say at which step it
        // waits, with which prompt, and whether the blank-means-none label shows.
        QTest::newRow("waits for the current password")
            << QStringLiteral("oldpass") << QStringList{"badpass"} << QStringList{kInvalidOriginal}
            << int(NotAsked) << QString() << false << QString() << none << ask << kDesignPrompt
            << false;
        // After the right current password, the window asks for the new one and shows the
        // blank-means-none label.
        QTest::newRow("current password right: asks for the new one")
            << QStringLiteral("oldpass") << QStringList{"oldpass"} << none << int(NotAsked)
            << QString() << false << QString() << none << fresh << kNewPrompt << true;
        QTest::newRow("asks again")
            << QStringLiteral("oldpass") << QStringList{"oldpass", "newpass"} << none
            << int(NotAsked) << QString() << false << QString() << none << again << kAgainPrompt
            << true;
        // Without a current password a mismatch goes back to asking for the new one, and the label
        // stays hidden.
        QTest::newRow("mismatch without a current password")
            << QString() << QStringList{"pantry", "pastry"} << QStringList{kNoMatch}
            << int(NotAsked) << QString() << false << QString() << none << fresh << kNewPrompt
            << false;
    }
    void steps() {
        QFETCH(QString, current);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, messages);
        QFETCH(int, hintAnswer);
        QFETCH(QString, hint);
        QFETCH(bool, accepted);
        QFETCH(QString, password);
        QFETCH(QStringList, refused);
        QFETCH(int, step);
        QFETCH(QString, prompt);
        QFETCH(bool, blankShown);

        // An empty "current" hashes to an empty string, which the window takes as no password set.
        const QString currentHash = safety::HashPassword(current);
        ui::ScriptedDialogs dialogs;
        // Error boxes are scripted in the row's order, and the hint box is added only when the row
        // expects it to be asked.
        for (const QString& message : messages)
            dialogs.expectMessage(ui::MessageKind::Error, message);
        if (hintAnswer != NotAsked)
            dialogs.expectInput(kHintCaption,
                                hintAnswer == Typed ? std::optional<QString>(hint) : std::nullopt);

        TfrmNewPassword window;
        window.setCurrentPassword(currentHash);
        window.show();
        // Every entry must find the window still open; after each OK the box is emptied and, while
        // the window stays open, the focus goes back to it.
        for (const QString& entry : entries) {
            QVERIFY2(window.isVisible(), "the window closed before the last entry");
            enter(window, entry);
            QCOMPARE(window.Edit1->text(), QString());
            if (window.isVisible())
                QCOMPARE(window.focusWidget(), window.Edit1);
        }

        // The window closes exactly when it accepts; no row covers closing by any other route.
        QCOMPARE(window.isVisible(), !accepted);
        if (accepted) {
            QCOMPARE(window.result(), int(QDialog::Accepted));
            if (password.isEmpty()) {
                QCOMPARE(window.newPassword(), QString());
            } else {
                // The new password comes back as a hash that opens for the row's password and does
                // not contain its trimmed plain text.
                QVERIFY(safety::IsPasswordHash(window.newPassword()));
                QCOMPARE(safety::VerifyPassword(password, window.newPassword()), Verdict::Match);
                if (!password.trimmed().isEmpty())
                    QVERIFY(!window.newPassword().contains(password.trimmed()));
            }
            // Each refused text must not open the new hash; Mismatch or Unverifiable both satisfy
            // this.
            for (const QString& other : refused)
                QVERIFY2(safety::VerifyPassword(other, window.newPassword()) != Verdict::Match,
                         qPrintable(other));
            QCOMPARE(window.newHint(), hint);
        } else {
            QCOMPARE(int(window.step()), step);
            QCOMPARE(window.Label1->text(), prompt);
            QCOMPARE(window.lblBlank->isVisible(), blankShown);
            QCOMPARE(window.newPassword(), QString());
        }

        // Every dialog's text and detail is gathered, so the check below covers titles, messages
        // and prompts alike.
        QStringList shown;
        for (const auto& event : dialogs.events()) shown << event.text << event.detail;
        // The hint box must always show the hint prompt as its detail text.
        for (const auto& event : dialogs.events())
            if (event.type == ui::ScriptedDialogs::Type::Input)
                QCOMPARE(event.detail, kHintPrompt);
        // No entry may appear in any dialog text, in any case; entries shorter than five
        // characters after trimming are skipped, since an empty entry would be found inside every
        // text.
        for (const QString& entry : entries)
            if (entry.trimmed().size() >= 5)
                QVERIFY2(!shown.join(u'\n').contains(entry.trimmed(), Qt::CaseInsensitive),
                         qPrintable(entry));
    }

    void enterAndEscape() {
        {
            ui::ScriptedDialogs dialogs;
            // With no current password two entries are enough, so one hint answer is scripted.
            dialogs.expectInput(kHintCaption, QStringLiteral("h"));
            TfrmNewPassword window;
            window.show();
            type(window.Edit1, QStringLiteral("pantry"));
            // Return presses the default OK button and moves on to asking again.
            QTest::keyClick(window.Edit1, Qt::Key_Return);
            QCOMPARE(int(window.step()), int(TfrmNewPassword::AskAgain));
            type(window.Edit1, QStringLiteral("pantry"));
            // The keypad Enter key accepts just as Return does.
            QTest::keyClick(window.Edit1, Qt::Key_Enter);
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Accepted));
        }
        {
            ui::ScriptedDialogs dialogs;
            TfrmNewPassword window;
            window.show();
            type(window.Edit1, QStringLiteral("pantry"));
            // Escape rejects the window even with text in the box.
            QTest::keyClick(window.Edit1, Qt::Key_Escape);
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
    }

    void unverifiableCurrentPassword() {
        // The raw file is written so that the expected message names the same settings file the
        // window will report.
        writeRawStore("[Master]\nPasswd=8A3F1C0D7E2B6A\n");
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Error, safety::UnverifiableMessage());
        TfrmNewPassword window;
        // The current password is the same non-hash text, so checking any entry against it is
        // unverifiable.
        window.setCurrentPassword(QStringLiteral("8A3F1C0D7E2B6A"));
        window.show();
        enter(window, QStringLiteral("8a3f1c0d7e2b6a"));
        // The window shows the unverifiable message and keeps asking for the current password.
        QCOMPARE(int(window.step()), int(TfrmNewPassword::AskCurrent));
        QVERIFY(window.isVisible());
    }

    // Running the window on the stored password

    void changeAndStore() {
        writeStore(safety::HashPassword(QStringLiteral("oldpass")), QStringLiteral("old hint"));
        ui::ScriptedDialogs dialogs;
        dialogs.expectInput(kHintCaption, QStringLiteral("new hint"));
        // The action is set up before the modal call, so the timer fires inside its event loop and
        // types the three entries.
        WhileOpen act([](TfrmNewPassword& w) {
            enter(w, QStringLiteral("oldpass"));
            enter(w, QStringLiteral("newpass"));
            enter(w, QStringLiteral("newpass"));
        });
        // ChangeThePassword returns true once the window is accepted and the new hash and hint are
        // stored.
        QVERIFY(safety::ChangeThePassword(nullptr));
        const Stored s = readStore();
        QCOMPARE(safety::VerifyPassword(QStringLiteral("newpass"), s.hash), Verdict::Match);
        QCOMPARE(safety::VerifyPassword(QStringLiteral("oldpass"), s.hash), Verdict::Mismatch);
        QCOMPARE(s.hint, QStringLiteral("new hint"));
        // Neither the old nor the new password appears in plain text in the file.
        QVERIFY(!rawStore().contains("newpass"));
        QVERIFY(!rawStore().contains("oldpass"));
    }

    // Setting the same password twice stores two different texts; both open.
    void sameTwiceThroughTheWindow() {
        ui::ScriptedDialogs dialogs;
        QStringList stored;
        for (int run = 0; run < 2; ++run) {
            // Each run scripts one hint box answered with an empty text.
            dialogs.expectInput(kHintCaption, QString());
            WhileOpen act([run](TfrmNewPassword& w) {
                // The first run starts with no password, so it needs only the new entry twice;
                // from the second run on, a password exists and the first entry is the current
                // one.
                if (run > 0)
                    enter(w, QStringLiteral("pantry"));
                enter(w, QStringLiteral("pantry"));
                enter(w, QStringLiteral("pantry"));
            });
            QVERIFY(safety::ChangeThePassword(nullptr));
            stored << readStore().hash;
        }
        // The same password stored twice gives two different texts in the file.
        QVERIFY(stored[0] != stored[1]);
        for (const QString& hash : stored)
            QCOMPARE(safety::VerifyPassword(QStringLiteral("pantry"), hash), Verdict::Match);
    }

    void removeThroughTheWindow() {
        writeStore(safety::HashPassword(QStringLiteral("oldpass")), QStringLiteral("old hint"));
        ui::ScriptedDialogs dialogs;
        WhileOpen act([](TfrmNewPassword& w) {
            enter(w, QStringLiteral("oldpass"));
            // The blank-means-none label shows once the current password is confirmed.
            QVERIFY(w.lblBlank->isVisible());
            // OK on an empty box removes the password; the stored hint is removed with it, and no
            // hint box is asked.
            click(w.OKBtn);
        });
        QVERIFY(safety::ChangeThePassword(nullptr));
        const Stored s = readStore();
        QCOMPARE(s.hash, QString());
        QCOMPARE(s.hint, QString());
        PasswordLock lock;
        // With the password removed, the lock does not close at start-up.
        QVERIFY(!lock.lockAtStart());
    }

    // However the window is left without OK, and at whatever step, nothing is stored.
    void cancelStoresNothing_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("how");  // 0 Cancel, 1 Escape, 2 close box
        for (int how = 0; how < 3; ++how) {
            const char* name[] = {"Cancel", "Escape", "close box"};
            // Step 1 leaves before any entry, step 2 after the current password, and step 3 after
            // the first new one.
            QTest::addRow("%s at step 1", name[how]) << QStringList{} << how;
            QTest::addRow("%s at step 2", name[how]) << QStringList{"oldpass"} << how;
            QTest::addRow("%s at step 3", name[how]) << QStringList{"oldpass", "newpass"} << how;
        }
        // After a mismatch the window waits for a new password again, and Cancel from there must
        // store nothing either.
        QTest::addRow("Cancel after a mismatch")
            << QStringList{"oldpass", "newpass", "newpast"} << 0;
    }
    void cancelStoresNothing() {
        QFETCH(QStringList, entries);
        QFETCH(int, how);
        writeStore(safety::HashPassword(QStringLiteral("oldpass")), QStringLiteral("old hint"));
        // The raw bytes are kept so that any change to the file, even a rewrite of the same
        // values, fails the test.
        const QByteArray before = rawStore();
        ui::ScriptedDialogs dialogs;
        // Only the mismatch row has three entries, and its third entry causes the "did not match"
        // box.
        if (entries.size() == 3)
            dialogs.expectMessage(ui::MessageKind::Error, kNoMatch);
        WhileOpen act([&](TfrmNewPassword& w) {
            for (const QString& entry : entries) enter(w, entry);
            QVERIFY(w.isVisible());
            // Text is typed before leaving, so the window is left with an entry pending.
            type(w.Edit1, QStringLiteral("newpass"));
            if (how == 0)
                click(w.CancelBtn);
            else if (how == 1)
                QTest::keyClick(w.Edit1, Qt::Key_Escape);
            else
                w.close();
            QVERIFY(!w.isVisible());
        });
        // Leaving without OK makes ChangeThePassword return false and leaves the file byte for
        // byte as before.
        QVERIFY(!safety::ChangeThePassword(nullptr));
        QCOMPARE(rawStore(), before);
    }

    // The window comes translated; so do its prompts, messages and the hint box.
    void translatedWindow() {
        // The table is installed before the window is built, so its labels and buttons come up
        // translated.
        installGerman({{kDesignPrompt, QStringLiteral("&Bisheriges Kennwort:")},
                       {QStringLiteral("Leave blank for no password"),
                        QStringLiteral("Leer lassen für kein Kennwort")},
                       {QStringLiteral("Cancel"), QStringLiteral("Abbrechen")},
                       {kInvalidOriginal, QStringLiteral("Falsches bisheriges Kennwort.")},
                       {kNewPrompt, QStringLiteral("Neues Kennwort")},
                       {kAgainPrompt, QStringLiteral("Noch einmal")},
                       {kNoMatch, QStringLiteral("Ungleich.")},
                       {kHintCaption, QStringLiteral("Kennworthinweis")},
                       {kHintPrompt, QStringLiteral("Hinweis (freiwillig):")}});
        writeStore(safety::HashPassword(QStringLiteral("oldpass")), QString());
        ui::ScriptedDialogs dialogs;
        // The wrong current password, then the mismatch, each show their translated box, in this
        // order.
        dialogs.expectMessage(ui::MessageKind::Error,
                              QStringLiteral("Falsches bisheriges Kennwort."));
        dialogs.expectMessage(ui::MessageKind::Error, QStringLiteral("Ungleich."));
        dialogs.expectInput(QStringLiteral("Kennworthinweis"), QStringLiteral("Keller"));
        WhileOpen act([](TfrmNewPassword& w) {
            QCOMPARE(w.Label1->text(), QStringLiteral("&Bisheriges Kennwort:"));
            QCOMPARE(w.CancelBtn->text(), QStringLiteral("Abbrechen"));
            enter(w, QStringLiteral("badpass"));
            enter(w, QStringLiteral("oldpass"));
            QCOMPARE(w.Label1->text(), QStringLiteral("Neues Kennwort"));
            QCOMPARE(w.lblBlank->text(), QStringLiteral("Leer lassen für kein Kennwort"));
            enter(w, QStringLiteral("cellar"));
            QCOMPARE(w.Label1->text(), QStringLiteral("Noch einmal"));
            enter(w, QStringLiteral("cellars"));
            QCOMPARE(w.Label1->text(), QStringLiteral("Neues Kennwort"));
            enter(w, QStringLiteral("cellar"));
            enter(w, QStringLiteral("cellar"));
        });
        QVERIFY(safety::ChangeThePassword(nullptr));
        // The hint box is the last dialog event, and its prompt comes translated as well.
        QCOMPARE(dialogs.events().last().detail, QStringLiteral("Hinweis (freiwillig):"));
        QCOMPARE(readStore().hint, QStringLiteral("Keller"));
    }

    // Without the stored password nobody may replace it.
    void unreadableStoreOpensNothing() {
        // Unquoted, this value cannot be read as a text, so reading the store throws.
        writeRawStore("[Master]\nPasswd=a,b\n");
        const QByteArray before = rawStore();
        ui::ScriptedDialogs dialogs;
        QString error;
        try {
            readStore();
        } catch (const settings::Error& e) {
            error = e.text();
        }
        // Nothing drives a window here: ChangeThePassword shows the platform error from reading
        // the store and returns false.
        dialogs.expectMessage(ui::MessageKind::Error, error);
        QVERIFY(!safety::ChangeThePassword(nullptr));
        // The file stays exactly as it was.
        QCOMPARE(rawStore(), before);
    }
};

// QTEST_MAIN creates the application object the widget tests need, then runs every private slot in
// turn.
QTEST_MAIN(TestPassword)
#include "tst_password.moc"

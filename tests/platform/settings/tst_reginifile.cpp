/*
 * Tests the settings store that maps a backslash key path to an ini file below a settings root.
 * Before each test, init points sys::setSettingsRoot at a "config" folder inside a fresh temporary
 * directory, which does not exist yet; cleanup clears the root and then deletes the directory.
 * Values are usually written by one RegIniFile object and read by another, so a value has to reach
 * the file. The tests cover path mapping, exact round trips, strict integer parsing, reads that
 * create nothing, writes made from outside, and settings::Error for foreign value forms,
 * unwritable paths and a named pipe.
 */
#include "core/Utility.h"
#include "platform/settings/reginifile.h"
#include "platform/system/folders.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <limits>
#include <memory>

namespace {

const QString keyPath = core::RegKeyPath();

// Gives an empty array when the file cannot be opened, so a missing file and an empty file compare
// equal here.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so it can write where the store has never been. If the open
// fails, QVERIFY records the failure and returns from this helper only, and the calling test
// carries on.
void writeRaw(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

class TestRegIniFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;  // does not exist until something is written

private slots:
    // Runs before each test function, so every row starts with an empty root that has not been
    // created.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->filePath(QStringLiteral("config"));
        sys::setSettingsRoot(m_root);
    }
    // The root is cleared before the directory behind it is deleted.
    void cleanup() {
        sys::setSettingsRoot(QString());
        m_dir.reset();
    }

    // The rows show that a leading "Software" segment is dropped in any letter case, backslashes
    // become folders, and the last segment gets ".ini". For example, "SOFTWARE\\Maker\\App" maps
    // to m_root + "/Maker/App.ini".
    void keyPathMapsToFile_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("file");
        QTest::newRow("program key") << keyPath << "Tarvelle Corporation/Belongo/1.0.ini";
        QTest::newRow("any case of Software") << "SOFTWARE\\Maker\\App"
                                              << "Maker/App.ini";
        QTest::newRow("no Software") << "Maker\\App"
                                     << "Maker/App.ini";
    }
    void keyPathMapsToFile() {
        QFETCH(QString, key);
        QFETCH(QString, file);
        QCOMPARE(settings::RegIniFile(key).fileName(), m_root + u'/' + file);
    }

    // Written by one object, read by another: texts come back exactly, including the ones
    // QSettings would otherwise turn into lists, trim or take for its own markers.
    void stringRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Arial";
        QTest::newRow("empty") << "";
        QTest::newRow("comma") << "Times, bold";
        QTest::newRow("comma, no blank") << "1,2";
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("equals sign") << "a=b";
        QTest::newRow("outer blanks") << "  padded  ";
        QTest::newRow("only blanks") << "   ";
        QTest::newRow("non-ASCII") << "Лампа";
        QTest::newRow("quotes and backslash") << "say \"hi\" C:\\dir";
        QTest::newRow("two lines") << "one\ntwo";
        QTest::newRow("QSettings marker") << "@ByteArray(12)";
        QTest::newRow("hex cipher text") << "3F0A9BC2";
    }
    void stringRoundTrip() {
        QFETCH(QString, value);
        // The writer is a temporary that is gone before the reader is built, so the read goes
        // through a second object.
        settings::RegIniFile(keyPath).writeString(QStringLiteral("Master"), QStringLiteral("Hint"),
                                                  value);
        QCOMPARE(settings::RegIniFile(keyPath).readString(
                     QStringLiteral("Master"), QStringLiteral("Hint"), QStringLiteral("default")),
                 value);
    }

    void integerRoundTrip_data() {
        QTest::addColumn<int>("value");
        // "stored" is the exact text the integer must leave in the file, checked below with
        // readString.
        QTest::addColumn<QString>("stored");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("positive") << 45456 << "45456";
        QTest::newRow("negative") << -1 << "-1";
        QTest::newRow("largest") << std::numeric_limits<int>::max() << "2147483647";
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << "-2147483648";
    }
    void integerRoundTrip() {
        QFETCH(int, value);
        QFETCH(QString, stored);
        settings::RegIniFile(keyPath).writeInteger(QStringLiteral("Options"),
                                                   QStringLiteral("Days"), value);
        const settings::RegIniFile reader(keyPath);
        QCOMPARE(reader.readInteger(QStringLiteral("Options"), QStringLiteral("Days"), 7), value);
        // readString on an integer key returns its decimal text, so integers and strings share one
        // form in the file.
        QCOMPARE(reader.readString(QStringLiteral("Options"), QStringLiteral("Days"), {}), stored);
    }

    // Only an optional + or - followed by digits, within int range, counts as an integer, so "+7"
    // and "007" read as 7. Blanks, hex, fractions, a bare sign and overflow all give the default
    // of -1.
    void textThatIsNoIntegerReadsDefault_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("leading blank") << " 12" << -1;
        QTest::newRow("trailing blank") << "12 " << -1;
        QTest::newRow("trailing letters") << "12abc" << -1;
        QTest::newRow("word") << "Arial" << -1;
        QTest::newRow("fraction") << "1.5" << -1;
        QTest::newRow("hex") << "0x10" << -1;
        QTest::newRow("sign alone") << "-" << -1;
        QTest::newRow("blank after sign") << "- 1" << -1;
        QTest::newRow("above range") << "2147483648" << -1;
        QTest::newRow("below range") << "-2147483649" << -1;
        QTest::newRow("far above range") << "99999999999999999999999" << -1;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("leading zeros") << "007" << 7;
    }
    void textThatIsNoIntegerReadsDefault() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        settings::RegIniFile store(keyPath);
        store.writeString(QStringLiteral("Options"), QStringLiteral("Days"), stored);
        QCOMPARE(store.readInteger(QStringLiteral("Options"), QStringLiteral("Days"), -1),
                 expected);
    }

    // Reads from a store that has never been written must not create the root. After a write,
    // reading missing keys and sections must leave the file's bytes unchanged and add no other
    // entry beside the file.
    void readingCreatesNothing() {
        settings::RegIniFile store(keyPath);
        QCOMPARE(store.readString(QStringLiteral("Master"), QStringLiteral("Passwd"), {}),
                 QString());
        QCOMPARE(store.readInteger(QStringLiteral("font"), QStringLiteral("labelsize"), 9), 9);
        QVERIFY(!QFileInfo::exists(m_root));

        store.writeInteger(QStringLiteral("Options"), QStringLiteral("Days"), 45000);
        QVERIFY(QFileInfo::exists(store.fileName()));
        const QByteArray before = contents(store.fileName());
        QCOMPARE(store.readString(QStringLiteral("Options"), QStringLiteral("Missing"), "d"), "d");
        QCOMPARE(store.readInteger(QStringLiteral("reportfont"), QStringLiteral("labelsize"), 9),
                 9);
        QCOMPARE(contents(store.fileName()), before);
        QCOMPARE(QDir(QFileInfo(store.fileName()).absolutePath())
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("1.0.ini")});
    }

    // Another program writing the file between two reads of this one.
    void readSeesWriteFromOutside() {
        // The reading object exists before the first write and is reused after the outside write.
        // This shows a later read does not return what an earlier read loaded.
        const settings::RegIniFile store(keyPath);
        settings::RegIniFile(keyPath).writeString(QStringLiteral("Master"), QStringLiteral("Hint"),
                                                  QStringLiteral("first"));
        QCOMPARE(store.readString(QStringLiteral("Master"), QStringLiteral("Hint"), {}), "first");
        writeRaw(store.fileName(), "[Master]\nHint=written elsewhere\n");
        QCOMPARE(store.readString(QStringLiteral("Master"), QStringLiteral("Hint"), {}),
                 "written elsewhere");
    }

    // Values another program stored in a form other than a plain string.
    void valueThatIsNoStringRaises_data() {
        // Each row is a line that QSettings would turn into something other than a single string:
        // an @-marked byte array, variant, rectangle or invalid value, or a comma list. The
        // variant bytes are used as given.
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("byte array") << QByteArray("Days=@ByteArray(12)");
        QTest::newRow("variant") << QByteArray("Days=@Variant(\\0\\0\\0\\xe\\0%\\x8b:)");
        QTest::newRow("rectangle") << QByteArray("Days=@Rect(1 2 3 4)");
        QTest::newRow("invalid") << QByteArray("Days=@Invalid()");
        QTest::newRow("list") << QByteArray("Days=12, 13");
    }
    void valueThatIsNoStringRaises() {
        QFETCH(QByteArray, line);
        const settings::RegIniFile store(keyPath);
        writeRaw(store.fileName(), "[Options]\n" + line + "\nOther=5\n");
        // A good key in the same section is still readable, so the error is raised only for the
        // bad key.
        QCOMPARE(store.readInteger(QStringLiteral("Options"), QStringLiteral("Other"), 0), 5);
        try {
            store.readInteger(QStringLiteral("Options"), QStringLiteral("Days"), -1);
            QFAIL("no error raised");
        } catch (const settings::Error& e) {
            // The message must name both the key and the section, each in double quotes.
            QVERIFY2(e.text().contains(QLatin1String("\"Days\"")) &&
                         e.text().contains(QLatin1String("\"Options\"")),
                     qPrintable(e.text()));
        }
        // readString raises on the same value too, not just readInteger.
        QVERIFY_THROWS_EXCEPTION(settings::Error, store.readString(QStringLiteral("Options"),
                                                                   QStringLiteral("Days"), {}));
    }

    void unwritableStoreRaises_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a file where a folder belongs") << "file in the way";
        QTest::newRow("a folder where the file belongs") << "folder in the way";
        QTest::newRow("read-only folder") << "read-only folder";
        QTest::newRow("read-only file") << "read-only file";
    }
    void unwritableStoreRaises() {
        QFETCH(QString, how);
        QString readBack;  // what a read gives after the failed write
        // Stays a no-op unless a case changes permissions. The guard below runs it on every way
        // out of the test, including QFAIL and failed checks.
        std::function<void()> restore = [] {};
        if (how == QLatin1String("file in the way")) {
            // A regular file at the root path stops the folders from being created.
            writeRaw(m_root, "not a folder");
        } else if (how == QLatin1String("folder in the way")) {
            // A folder at the ini file's own path stops the file from being written.
            QVERIFY(QDir().mkpath(settings::RegIniFile(keyPath).fileName()));
        } else {
            // Permissions do not bind the superuser.
            BELONGO_RUN_UNPRIVILEGED();
            // Writing "old" first makes the file exist and sets what a read must still return
            // after the failed write.
            settings::RegIniFile(keyPath).writeString(
                QStringLiteral("Master"), QStringLiteral("Hint"), QStringLiteral("old"));
            readBack = QStringLiteral("old");
            const QString target =
                how == QLatin1String("read-only file")
                    ? settings::RegIniFile(keyPath).fileName()
                    : QFileInfo(settings::RegIniFile(keyPath).fileName()).absolutePath();
            // Owner read and execute without write: a folder then refuses new entries, and a file
            // refuses changes.
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
            // Restores owner write, so QTemporaryDir can delete the tree when cleanup resets it.
            restore = [target] {
                QFile::setPermissions(target,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            };
        }
        const auto guard = qScopeGuard([&restore] { restore(); });

        settings::RegIniFile store(keyPath);
        try {
            store.writeString(QStringLiteral("Master"), QStringLiteral("Hint"),
                              QStringLiteral("new"));
            QFAIL("no error raised");
        } catch (const settings::Error& e) {
            // The error text must include the store's full file path.
            QVERIFY2(e.text().contains(store.fileName()), qPrintable(e.text()));
        }
        QVERIFY_THROWS_EXCEPTION(settings::Error, store.writeInteger(QStringLiteral("Options"),
                                                                     QStringLiteral("Days"), 1));
        // readBack is empty when a file blocks the folder, and "old" in the two read-only cases.
        if (how != QLatin1String("folder in the way")) {
            // The failed value must not linger in this process either.
            QCOMPARE(store.readString(QStringLiteral("Master"), QStringLiteral("Hint"), {}),
                     readBack);
        }
    }

    // A pipe in place of the store would block QSettings as it opens the file.
    void pipeInPlaceOfTheStoreRaisesWithoutOpeningIt() {
        const QString file = settings::RegIniFile(keyPath).fileName();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        // mkfifo returns 0 when it has made the named pipe, with read and write for the owner
        // only.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        settings::RegIniFile store(keyPath);
        QVERIFY_THROWS_EXCEPTION(settings::Error, store.readString(QStringLiteral("Options"),
                                                                   QStringLiteral("Days"), {}));
        QVERIFY_THROWS_EXCEPTION(
            settings::Error, store.writeString(QStringLiteral("Options"), QStringLiteral("Days"),
                                               QStringLiteral("1")));
        // After both calls, the path must still not be a regular file, so neither call replaced
        // the pipe.
        QVERIFY(!QFileInfo(file).isFile());
    }
};

// QTEST_GUILESS_MAIN creates only a core application, which is enough for these file and settings
// tests.
QTEST_GUILESS_MAIN(TestRegIniFile)
#include "tst_reginifile.moc"

/*
 * Tests language selection: the language prefix table, lists::ChooseLanguage, and the copy of a
 * language table over lang.dat. Each test builds a Folder, a temporary executable folder with a
 * German lang.dat in force and an English table under lang/. Folder::choose passes ChooseLanguage
 * two callbacks that close and reopen the program's translation table, and each logs to m_log, so
 * tests can check the table is closed before lang.dat is replaced and reopened afterwards, even
 * after a failure. ui::ScriptedDialogs scripts or silences the messages the choice raises.
 */
#include "core/translation.h"
#include "lists/language.h"
#include "platform/table/table.h"
#include "platform/ui/scripteddialogs.h"
#include "support/langfixture.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Also a key in both fixture tables, so tests can tell which table translated the restart message.
const QString kRestart =
    QStringLiteral("You must restart the program for the changes to take effect.");

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    // QVERIFY works here because the function returns void; on failure it only returns from this
    // helper.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// An executable's folder with a German lang.dat in force and the language tables under lang/.
class Folder {
public:
    Folder() {
        QDir(m_dir.path()).mkdir(QStringLiteral("lang"));
        // The German table is lang.dat itself, in the executable folder.
        fixture::makeTable(m_dir.path(), {{"E&xit", "&Beenden"}, {kRestart, "Neu starten!"}});
        // The English table maps each text to an empty string; englishReplacesLangDat shows
        // translate then returns the text unchanged.
        fixture::makeTable(lang(), {{"E&xit", ""}, {kRestart, ""}}, QStringLiteral("engli.dat"));
    }
    // Closing here detaches the table from core before the temporary folder and its files go away.
    ~Folder() { closeTable(); }

    QString path() const { return m_dir.path(); }
    QString lang() const { return m_dir.filePath(QStringLiteral("lang")); }
    QString langDat() const { return m_dir.filePath(QStringLiteral("lang.dat")); }

    // The program's translation table, open as at start-up.
    void openTable() {
        m_table = std::make_unique<table::Table>();
        // The database name is the folder, and the table name is the file inside it.
        m_table->setDatabaseName(m_dir.path());
        m_table->setTableName(QStringLiteral("lang.dat"));
        m_table->open();
        // From here on, core::translate uses this table.
        core::attachTranslationTable(m_table.get());
        core::setLangOpen(true);
        m_log << QStringLiteral("open");
    }
    void closeTable() {
        // Nothing is logged when no table is open, so m_log records only real closes.
        if (!m_table)
            return;
        m_table->close();
        m_table.reset();
        core::attachTranslationTable(nullptr);
        core::setLangOpen(false);
        m_log << QStringLiteral("close");
    }

    lists::LanguageChoice choose(int tag) {
        return lists::ChooseLanguage(
            tag, m_dir.path(), [this] { closeTable(); }, [this] { openTable(); });
    }

    // Public so tests can compare the sequence of opens and closes.
    QStringList m_log;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<table::Table> m_table;
};

}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void entries() {
        QStringList prefixes;
        // Tags 0 and 10 give an empty prefix; tags 1 to 9 give the nine language prefixes in
        // order.
        for (int tag = 0; tag <= 10; ++tag) prefixes << lists::LanguagePrefix(tag);
        QCOMPARE(prefixes, (QStringList{"", "dutch.", "engli.", "frenc.", "germa.", "itali.",
                                        "portu.", "russi.", "spani.", "catal.", ""}));
        // Entry 2 of Languages() carries component French1, while LanguagePrefix gives "frenc."
        // for tag 3.
        QCOMPARE(QString::fromLatin1(lists::Languages().at(2).component),
                 QStringLiteral("French1"));
        // cleanPath removes any doubled separator the path joining may leave.
        QCOMPARE(QDir::cleanPath(
                     lists::LanguageFilePath(QStringLiteral("/opt/b"), QStringLiteral("russi."))),
                 QStringLiteral("/opt/b/lang/russi.dat"));
    }

    // English over German: the restart message still in German, the table reopened in English,
    // as the next start will find it.
    void englishReplacesLangDat() {
        Folder folder;
        folder.openTable();
        QCOMPARE(core::translate(QStringLiteral("E&xit")), QStringLiteral("&Beenden"));
        // A journal of the old table must not be played into the new one.
        writeFile(folder.langDat() + QStringLiteral("-journal"), QByteArray());
        ui::ScriptedDialogs dialogs;
        // The restart message is still shown in German, translated through the table in force
        // before the switch.
        dialogs.expectMessage(ui::MessageKind::Information, QStringLiteral("Neu starten!"));
        QCOMPARE(folder.choose(2), lists::LanguageChoice::Copied);
        // The test's own open, the close before the copy, and the reopen after it.
        QCOMPARE(folder.m_log, (QStringList{"open", "close", "open"}));
        QCOMPARE(readFile(folder.langDat()),
                 readFile(folder.lang() + QStringLiteral("/engli.dat")));
        QCOMPARE(core::translate(QStringLiteral("E&xit")), QStringLiteral("E&xit"));
        // The journal left beside lang.dat is gone after the switch.
        QVERIFY(!QFile::exists(folder.langDat() + QStringLiteral("-journal")));
        // Only lang.dat remains in the folder: no temporary copy or journal is left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"lang.dat"});
    }

    // The tables the build ships, each chosen in turn and read as the next start reads it.
    void shippedTables_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("exit");
        QTest::newRow("Dutch") << 1 << "&Afsluiten";
        QTest::newRow("English") << 2 << "E&xit";
        QTest::newRow("French") << 3 << "&Quitter";
        QTest::newRow("German") << 4 << "&Beenden";
        QTest::newRow("Italian") << 5 << "&Esci";
        QTest::newRow("Portuguese") << 6 << "&Sair";
        QTest::newRow("Russian") << 7 << "В&ыход";
        QTest::newRow("Spanish") << 8 << "&Salir";
        QTest::newRow("Catalan") << 9 << "&Surt";
    }
    void shippedTables() {
        QFETCH(int, tag);
        QFETCH(QString, exit);
        Folder folder;
        // The prefix already ends in a full stop, so only "dat" is appended.
        const QString name = lists::LanguagePrefix(tag) + QStringLiteral("dat");
        // The fixture's own English table is removed first, because QFile::copy does not overwrite
        // an existing file.
        QFile::remove(folder.lang() + u'/' + name);
        QVERIFY(
            QFile::copy(QStringLiteral(BELONGO_LANG_DIR "/") + name, folder.lang() + u'/' + name));
        ui::ScriptedDialogs dialogs;
        // Messages are not scripted, since their wording depends on the table chosen; the handler
        // ignores them.
        dialogs.setFailureHandler([](const QString&) {});
        QCOMPARE(folder.choose(tag), lists::LanguageChoice::Copied);
        QCOMPARE(core::translate(QStringLiteral("E&xit")), exit);
        // Each shipped table keeps exactly one %s in this format string.
        QCOMPARE(core::translate(QStringLiteral("Notes - %s")).count(QStringLiteral("%s")), 1);
    }

    void largeTableCopiedWhole() {
        Folder folder;
        fixture::Entries many;
        for (int i = 0; i < 400; ++i)
            many.append({QStringLiteral("Text number %1 of the program").arg(i, 3, 10, QChar(u'0')),
                         QStringLiteral("Текст номер %1").arg(i)});
        fixture::makeTable(folder.lang(), many, QStringLiteral("russi.dat"));
        const QByteArray source = readFile(folder.lang() + QStringLiteral("/russi.dat"));
        // The source exceeds 8192 bytes, so a copy cut short at any smaller size would show up in
        // the comparison.
        QVERIFY(source.size() > 4 * 2048);
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Information, kRestart);
        QCOMPARE(folder.choose(7), lists::LanguageChoice::Copied);
        QCOMPARE(readFile(folder.langDat()), source);
        // The copy also reads back as the same table, entry for entry.
        QCOMPARE(fixture::readTable(folder.path(), QStringLiteral("lang.dat")), many);
    }

    void failedCopyKeepsLangDat() {
        // Folder permissions do not stop a privileged user, so the test must run unprivileged.
        BELONGO_RUN_UNPRIVILEGED();
        Folder folder;
        folder.openTable();
        const QByteArray before = readFile(folder.langDat());
        // Nothing can be created beside lang.dat, not even the temporary copy.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([](const QString&) {});
        const lists::LanguageChoice choice = folder.choose(2);
        // Write access is restored before any check, so a failing QCOMPARE still leaves a folder
        // the temporary directory can delete.
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(choice, lists::LanguageChoice::Failed);
        // The table is reopened even though the copy failed.
        QCOMPARE(folder.m_log, (QStringList{"open", "close", "open"}));
        QCOMPARE(readFile(folder.langDat()), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"lang.dat"});
        // The program's one error report, and nothing else.
        QCOMPARE(dialogs.events().size(), 1);
        QCOMPARE(dialogs.events().at(0).kind, ui::MessageKind::Error);
        QVERIFY2(dialogs.events().at(0).text.startsWith(
                     QStringLiteral("The language could not be changed: ")),
                 qPrintable(dialogs.events().at(0).text));
        // The table in force still works.
        QCOMPARE(core::translate(QStringLiteral("E&xit")), QStringLiteral("&Beenden"));
    }

    void missingLanguage() {
        Folder folder;
        folder.openTable();
        const QByteArray before = readFile(folder.langDat());
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(
            ui::MessageKind::Information,
            "The language selected is not yet available at this time. We are looking for "
            "translators that will offer their services for free.  We will publish your "
            "name/e-mail/webpage in the credits.");
        dialogs.expectMessage(
            ui::MessageKind::Information,
            "If you are interested in translating \"Belongo\" into a western language, please "
            "send an e-mail message to " +
                QString::fromLatin1(lists::kSupportMailbox) +
                " ... we will send you the tools you need to translate the program strings.  "
                "There are about 320 lines to translate.");
        // Tag 9 has no catal.dat under lang/, so two information messages are shown and nothing is
        // copied.
        QCOMPARE(folder.choose(9), lists::LanguageChoice::Unavailable);
        // The table is never closed when the language is unavailable.
        QCOMPARE(folder.m_log, QStringList{"open"});
        QCOMPARE(readFile(folder.langDat()), before);
        QCOMPARE(core::translate(QStringLiteral("E&xit")), QStringLiteral("&Beenden"));
    }

    void invalidLanguageFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("truncated table") << "truncated";
        QTest::newRow("another table") << "other";
        QTest::newRow("a folder") << "folder";
    }
    void invalidLanguageFile() {
        QFETCH(QString, kind);
        Folder folder;
        folder.openTable();
        const QString file = folder.lang() + QStringLiteral("/frenc.dat");
        if (kind == u"text") {
            writeFile(file, "E&xit\t&Quitter\n");
        } else if (kind == u"empty") {
            writeFile(file, QByteArray());
        } else if (kind == u"truncated") {
            // The first 3000 bytes of a real table: a file with a valid start but a truncated
            // body.
            writeFile(file, readFile(folder.lang() + QStringLiteral("/engli.dat")).left(3000));
        } else if (kind == u"other") {
            // A well-formed table whose one-field layout differs from a language table.
            table::FieldDef name;
            name.name = QStringLiteral("Name");
            name.type = table::FieldType::String;
            name.size = 40;
            table::IndexDef primary;
            primary.fields = {name.name};
            primary.primary = true;
            table::TableDef def;
            def.fields = {name};
            def.indexes = {primary};
            def.singleFile = true;
            table::files::create(folder.lang(), QStringLiteral("frenc.dat"), def);
        } else {
            // A folder named like the table file.
            QVERIFY(QDir(folder.lang()).mkdir(QStringLiteral("frenc.dat")));
        }
        const QByteArray before = readFile(folder.langDat());
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([](const QString&) {});
        const lists::LanguageChoice choice = folder.choose(3);
        if (kind == u"folder") {
            // Not a file at all: no language there.
            QCOMPARE(choice, lists::LanguageChoice::Unavailable);
        } else {
            // Every file-based case is refused with one error naming the file in native
            // separators.
            QCOMPARE(choice, lists::LanguageChoice::Refused);
            QCOMPARE(dialogs.events().size(), 1);
            QCOMPARE(dialogs.events().at(0).kind, ui::MessageKind::Error);
            const QString text = dialogs.events().at(0).text;
            QVERIFY2(text.startsWith(QStringLiteral("The language file ") +
                                     QDir::toNativeSeparators(file) +
                                     QStringLiteral(" is not a valid language table.")),
                     qPrintable(text));
        }
        // A refused or unavailable language is detected before the table in force is closed.
        QCOMPARE(folder.m_log, QStringList{"open"});
        QCOMPARE(readFile(folder.langDat()), before);
        QCOMPARE(core::translate(QStringLiteral("E&xit")), QStringLiteral("&Beenden"));
    }

    // The copy alone: a missing source is an error and leaves the target alone.
    void copyFromMissingSource() {
        Folder folder;
        const QByteArray before = readFile(folder.langDat());
        try {
            // The fixture has no itali.dat under lang/, so the source is missing.
            lists::fastcopyLangFiles(folder.path(), QStringLiteral("itali."),
                                     QStringLiteral("dat"));
            QFAIL("no error");
        } catch (const lists::LanguageError& e) {
            // The error text names the missing file.
            QVERIFY2(e.text().contains(QStringLiteral("itali.dat")), qPrintable(e.text()));
        }
        QCOMPARE(readFile(folder.langDat()), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"lang.dat"});
    }
};

// The language tests use no widgets, so no QApplication is created.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"

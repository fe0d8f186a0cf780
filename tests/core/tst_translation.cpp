/*
 * Tests core::translate with two kinds of source: a lookup function installed with
 * setTranslationLookup, and a lang.dat table that the fixture builds once in a temporary folder
 * and that is attached with attachTranslationTable. Each test turns translation on with
 * setLangOpen and gives it a source. cleanup turns translation off and clears the lookup after
 * every test and every data row, so no test inherits another's state. Most cases fix when the
 * English text must come back unchanged: translation off, no source, a key not found, an empty
 * translation, and a table that is closed, destroyed, detached or of the wrong shape.
 */
#include "core/translation.h"
#include "platform/table/table.h"
#include "support/langfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Exactly core::kLangKeySize characters long: width minus one 'x' followed by one 'y'. With a
// width of 4 it would read "xxxy". One character appended makes a text that matches the key only
// if the search cuts the text to the key width.
const QString kWidestKey = QString(core::kLangKeySize - 1, u'x') + u'y';

}  // namespace

// QTest runs each private slot as its own test, with initTestCase first and cleanup after each
// test and each data row.
class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    // lang.dat is built once for the whole run in m_dir, and each table test opens it again. The
    // QVERIFY stops the run before any file is written if the temporary folder could not be made.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The rows cover an accelerator mark, an empty translation, a key that ends in a blank, a
        // key that is not ASCII, and a key of the full width.
        fixture::makeTable(m_dir.path(), {
                                             {QStringLiteral("E&xit"), QStringLiteral("&Beenden")},
                                             {QStringLiteral("Save"), QStringLiteral("Speichern")},
                                             {QStringLiteral("Notes - %s"), QString()},
                                             {QStringLiteral("Picture "), QStringLiteral("Bild ")},
                                             {QStringLiteral("Größe:"), QStringLiteral("Size:")},
                                             {kWidestKey, QStringLiteral("widest")},
                                         });
    }

    // Resetting both settings means a later row that installs no lookup really runs without one,
    // which the last row of translate_data depends on.
    void cleanup() {
        core::setLangOpen(false);
        core::setTranslationLookup(nullptr);
    }

    // The open column is what setLangOpen receives, and withLookup decides whether a lookup is
    // installed. The "found" row is the only one whose text changes. The text also comes back
    // unchanged when translation is off, even though the lookup would find the text.
    void translate_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("withLookup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("translated");
        QTest::newRow("closed") << false << true << "Notes - %s"
                                << "Notes - %s";
        QTest::newRow("found") << true << true << "Notes - %s"
                               << "Notizen - %s";
        QTest::newRow("empty translation") << true << true << "Blank"
                                           << "Blank";
        QTest::newRow("not in the table") << true << true << "Lamp"
                                          << "Lamp";
        QTest::newRow("open, no lookup yet") << true << false << "Notes - %s"
                                             << "Notes - %s";
    }
    void translate() {
        QFETCH(bool, open);
        QFETCH(bool, withLookup);
        QFETCH(QString, text);
        QFETCH(QString, translated);
        // Rows with withLookup false keep the null lookup that cleanup left.
        if (withLookup) {
            // The lambda gives three kinds of answer: a translation, an empty string for "Blank",
            // and nullopt for anything else. translate must treat the last two alike and return
            // the English text.
            core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
                if (english == QLatin1String("Notes - %s"))
                    return QStringLiteral("Notizen - %s");
                if (english == QLatin1String("Blank"))
                    return QString();
                return std::nullopt;
            });
        }
        core::setLangOpen(open);
        QCOMPARE(core::translate(text), translated);
    }

    // Keys are exact: accelerator marks, letter case and blanks all count.
    void tableLookup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("translated");
        QTest::newRow("menu entry") << "E&xit"
                                    << "&Beenden";
        QTest::newRow("without its & mark") << "Exit"
                                            << "Exit";
        QTest::newRow("other letter case") << "save"
                                           << "save";
        QTest::newRow("empty translation") << "Notes - %s"
                                           << "Notes - %s";
        QTest::newRow("key ends in a blank") << "Picture "
                                             << "Bild ";
        QTest::newRow("trailing blank missing") << "Picture"
                                                << "Picture";
        QTest::newRow("trailing blank added") << "Save "
                                              << "Save ";
        QTest::newRow("leading blank added") << " Save"
                                             << " Save";
        QTest::newRow("beginning of a key") << "Sav"
                                            << "Sav";
        // A key that is not ASCII is matched like any other: "Größe:" finds "Size:".
        QTest::newRow("not a letter of ASCII") << "Größe:"
                                               << "Size:";
        QTest::newRow("widest key") << kWidestKey << "widest";
        // The search would cut this text to the key's width and find the key above.
        QTest::newRow("wider than the key") << kWidestKey + u'z' << kWidestKey + u'z';
        // An empty text comes back empty and does not match any row.
        QTest::newRow("empty text") << ""
                                    << "";
    }
    // Each row opens its own Table, which is destroyed when the row returns.
    void tableLookup() {
        QFETCH(QString, text);
        QFETCH(QString, translated);
        table::Table lang;
        openLang(lang);
        QCOMPARE(core::translate(text), translated);
    }

    // translate follows the attached table's current state. A closed table gives the English text,
    // the same table reopened translates again, and once the Table object is destroyed translate
    // still returns the text unchanged.
    void unusableTableGivesTheText() {
        // The table is on the heap so that reset can destroy it in the middle of the test while
        // translation stays on.
        auto lang = std::make_unique<table::Table>();
        openLang(*lang);
        QCOMPARE(core::translate(QStringLiteral("Save")), QStringLiteral("Speichern"));
        lang->close();
        QCOMPARE(core::translate(QStringLiteral("Save")), QStringLiteral("Save"));
        lang->open();
        QCOMPARE(core::translate(QStringLiteral("Save")), QStringLiteral("Speichern"));
        lang.reset();
        QCOMPARE(core::translate(QStringLiteral("Save")), QStringLiteral("Save"));
    }

    // Attaching nullptr removes the table while translation is still on, so "Save" comes back as
    // it was given.
    void detaching() {
        table::Table lang;
        openLang(lang);
        core::attachTranslationTable(nullptr);
        QCOMPARE(core::translate(QStringLiteral("Save")), QStringLiteral("Save"));
    }

    // A table that opens but is not a translation table translates nothing.
    void foreignTableGivesTheText() {
        QTemporaryDir dir;
        // The table has a single English field, 30 wide, with a unique primary index on it, and no
        // field for the translation. Its one record holds "Save", the same text the test then asks
        // for.
        table::TableDef def;
        table::FieldDef name;
        name.name = QStringLiteral("English");
        name.size = 30;
        def.fields = {name};
        table::IndexDef primary;
        primary.fields = {name.name};
        primary.primary = primary.unique = true;
        def.indexes = {primary};
        def.singleFile = true;
        table::files::create(dir.path(), QStringLiteral("lang.dat"), def);
        table::Table lang;
        lang.setDatabaseName(dir.path());
        lang.setTableName(QStringLiteral("lang.dat"));
        lang.open();
        lang.insert();
        lang.setValue(QStringLiteral("English"), QStringLiteral("Save"));
        lang.post();
        core::attachTranslationTable(&lang);
        core::setLangOpen(true);
        QCOMPARE(core::translate(QStringLiteral("Save")), QStringLiteral("Save"));
    }

    // Start-up turns translation off when lang.dat cannot be opened.
    void unreadableLangDat_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        // The explicit length keeps the control bytes that follow the text.
        QTest::newRow("garbage") << QByteArray("Belongo lang.dat\r\n\x01\x02\x03", 21) << true;
        // A 16-byte header string that includes its final zero byte, then 84 more zero bytes, 100
        // bytes in all: a header with nothing after it.
        QTest::newRow("cut SQLite header")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0') << true;
    }
    // The rows "missing" and "empty file" both have empty content; present decides whether the
    // file is written at all. In every row open must throw table::Error and leave the table
    // inactive.
    void unreadableLangDat() {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QTemporaryDir dir;
        if (present) {
            QFile f(dir.filePath(QStringLiteral("lang.dat")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        table::Table lang;
        lang.setDatabaseName(dir.path());
        lang.setTableName(QStringLiteral("lang.dat"));
        QVERIFY_THROWS_EXCEPTION(table::Error, lang.open());
        QVERIFY(!lang.active());
    }

private:
    // Opens lang.dat from m_dir, attaches the table and turns translation on. The caller keeps
    // ownership of lang.
    void openLang(table::Table& lang) {
        lang.setDatabaseName(m_dir.path());
        lang.setTableName(QStringLiteral("lang.dat"));
        lang.open();
        core::attachTranslationTable(&lang);
        core::setLangOpen(true);
    }

    // Holds lang.dat for the whole run; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

// Creates a QCoreApplication without a GUI and runs every slot of TestTranslation.
QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"

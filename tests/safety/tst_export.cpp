/*
 * Tests the comma-delimited export of the items table. writeExport writes a header line and then
 * one line per row the table currently shows, and ExportData asks for a path and reports it.
 * Before each test, init builds an empty items table in a temporary folder and fixes the date,
 * time and decimal formats, so the expected text can be exact. cleanup puts the shared format
 * settings back afterwards.
 */
#include "safety/export.h"

#include "core/createNew.h"
#include "inventory/fields.h"
#include "platform/system/folders.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestExport : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves the whole object; init empties and recreates it before each
    // test, so files from earlier tests never linger.
    QTemporaryDir m_dir;
    // The tests overwrite the global format settings, so init saves them here and cleanup restores
    // them.
    sys::FormatSettings m_saved;

    // Needs the table files that init creates in the temporary folder, so it can only be called
    // from inside a test.
    void openItems(table::Table& t) {
        t.setDatabaseName(m_dir.path());
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // Removing and recreating the folder leaves it empty but keeps the path m_dir owns.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        sys::setExeFolder(m_dir.path());
        table::files::create(m_dir.path(), QString::fromLatin1(core::kItemsTable),
                             inventory::ItemsTableDef(true));
        m_saved = sys::formatSettings();
        // With these formats, 2024-06-12 prints as "6/12/2024" and 13:45 as "1:45 PM", which the
        // expected bytes below rely on.
        sys::formatSettings().shortDateFormat = QStringLiteral("M/d/yyyy");
        sys::formatSettings().longTimeFormat = QStringLiteral("h:mm AP");
        sys::formatSettings().decimalSeparator = QChar('.');
    }
    void cleanup() { sys::formatSettings() = m_saved; }

    void fileMatchesByteForByte() {
        table::Table t;
        openItems(t);
        t.insert();
        // These 22 values follow the first 22 header columns in order, from ItemName through
        // Marked, because the loop below sets them by field position.
        const QVariantList values{QStringLiteral("Say \"cheese\" camera"),
                                  QStringLiteral("X1"),
                                  QStringLiteral("S9"),
                                  QStringLiteral("Attic"),
                                  QStringLiteral("Cash"),
                                  QStringLiteral("Photo"),
                                  QDate(2024, 6, 12),
                                  12.5,
                                  1200.0,
                                  QStringLiteral("Good"),
                                  1.0 / 3.0,
                                  5.0,
                                  true,
                                  false,
                                  24,
                                  1.0,
                                  0.5,
                                  true,
                                  QStringLiteral("Shop, Main St"),
                                  QStringLiteral("Anna"),
                                  QStringLiteral("Ben"),
                                  true};
        for (int i = 0; i < values.size(); ++i) t.setValue(i, values[i]);
        // Notes is filled but has no header column, so the expected text shows it is left out of
        // the export.
        t.setValue("Notes", QStringLiteral("{\\rtf1 not exported}"));
        t.setValue("AppraisedBy", QStringLiteral("Cara"));
        t.setValue("AppraisalDate", QDate(2024, 1, 2));
        t.setValue("AppraisalValue", 99.99);
        t.setValue("DateAdded", QDate(2024, 6, 12));
        t.setValue("TimeAdded", QTime(13, 45));
        t.setValue("DateChanged", QDate(2024, 6, 13));
        t.setValue("TimeChanged", QTime(9, 5));
        t.post();
        for (const char* name : {"Vase", "Zebra"}) {
            t.insert();
            t.setValue("ItemName", QString::fromLatin1(name));
            t.post();
        }
        // Zebra is hidden by the filter, so only Vase may follow the first row; rows the filter
        // rejects must not be written.
        t.setOnFilterRecord([](const table::Record& r) {
            return r.asString("ItemName") != QLatin1String("Zebra");
        });
        t.setFiltered(true);

        const QString path = m_dir.path() + QStringLiteral("/ITEMS.CSV");
        // The old file is longer than the expected output, so any leftover tail would break the
        // byte comparison.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'o'));  // replaced, not appended to
        old.close();
        safety::writeExport(t, path);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every field is quoted and lines end in CRLF. Inner quotes are written as they stand, not
        // doubled. Booleans print as True or False, and 1200.0 prints as "1200". One third prints
        // with 15 significant digits as "0.333333333333333". In the Vase row, only Insured,
        // Personal and Marked are non-empty besides the name.
        const QByteArray expected =
            "\"ItemName\",\"Model\",\"SerialNo\",\"Location\",\"PurchaseMethod\",\"Category\","
            "\"DatePurchased\","
            "\"OriginalCost\",\"ReplaceCost\",\"Condition\",\"SalvageValue\",\"Lifetime\",\"Paid\","
            "\"Insured\","
            "\"WarrantyLife\",\"Quantity\",\"Weight\",\"Personal\",\"WherePurchased\",\"Owner\","
            "\"Heir\",\"Marked\","
            "\"AppraisedBy\",\"AppraisalDate\",\"AppraisalValue\",\"DateAdded\",\"TimeAdded\","
            "\"DateChanged\","
            "\"TimeChanged\"\r\n"
            "\"Say \"cheese\" "
            "camera\",\"X1\",\"S9\",\"Attic\",\"Cash\",\"Photo\",\"6/12/2024\",\"12.5\",\"1200\","
            "\"Good\",\"0.333333333333333\",\"5\",\"True\",\"False\",\"24\",\"1\",\"0.5\",\"True\","
            "\"Shop, Main St\","
            "\"Anna\",\"Ben\",\"True\",\"Cara\",\"1/2/2024\",\"99.99\",\"6/12/2024\",\"1:45 "
            "PM\",\"6/13/2024\","
            "\"9:05 AM\"\r\n"
            "\"Vase\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"False\",\"\","
            "\"\",\"\",\"True\","
            "\"\",\"\",\"\",\"False\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        QCOMPARE(f.readAll(), expected);
        // The cursor ends on the last row shown.
        QCOMPARE(t.asString("ItemName"), QStringLiteral("Vase"));
        // The export has to leave the table's controls enabled once it finishes.
        QVERIFY(!t.controlsDisabled());
    }

    // Numbers in the general form, the same text as the item's own text form.
    void numbersInTheGeneralForm_data() {
        // The rows show the general form. 1.25e9 stays fixed, while 12345678901234567 becomes 15
        // significant digits with an exponent, and -1e15 becomes "-1E15". The configured separator
        // also applies inside exponent forms.
        QTest::addColumn<double>("value");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("long integer") << 12345678901234567.0 << QChar('.') << "1.23456789012346E16";
        QTest::newRow("ten digits stay fixed") << 1.25e9 << QChar('.') << "1250000000";
        QTest::newRow("sixteen digits") << -1e15 << QChar('.') << "-1E15";
        QTest::newRow("small") << 1e-5 << QChar('.') << "1E-5";
        QTest::newRow("ten thousandth") << 0.0001 << QChar('.') << "0.0001";
        QTest::newRow("comma") << 1.5e-7 << QChar(',') << "1,5E-7";
        QTest::newRow("Arabic separator") << 2.5e20 << QChar(0x066B) << "2\u066B5E20";
    }
    void numbersInTheGeneralForm() {
        QFETCH(double, value);
        QFETCH(QChar, separator);
        QFETCH(QString, text);
        // The separator is set before posting, so both the table's text and the export see it.
        sys::formatSettings().decimalSeparator = separator;
        table::Table t;
        openItems(t);
        t.insert();
        t.setValue("ItemName", QStringLiteral("Lamp"));
        t.setValue("OriginalCost", value);
        t.post();
        // The table's own text form is checked first, so the export is compared against that same
        // text.
        QCOMPARE(t.asString("OriginalCost"), text);

        const QString path = m_dir.path() + QStringLiteral("/numbers.csv");
        safety::writeExport(t, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Splitting on '\n' leaves the '\r' on each line; lines[1] is the first data row.
        const QList<QByteArray> lines = f.readAll().split('\n');
        QVERIFY(lines.size() > 1);
        // The cost follows the empty texts and the date before it.
        QVERIFY2(lines[1].startsWith("\"Lamp\",\"\",\"\",\"\",\"\",\"\",\"\",\"" + text.toUtf8() +
                                     "\","),
                 lines[1].constData());
    }

    void emptyViewGivesTheHeaderOnly() {
        table::Table t;
        openItems(t);
        const QString path = m_dir.path() + QStringLiteral("/empty.csv");
        safety::writeExport(t, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // With no rows, the whole file is exactly the header text.
        QCOMPARE(f.readAll(), safety::exportHeader());
    }

    void failingTargetRestoresTheDisplay_data() {
        QTest::addColumn<QString>("target");
        // A folder cannot be opened as a file. /dev/full opens but fails every write, so that
        // error comes during the walk over the rows.
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a full disk") << "/dev/full";
    }

    void failingTargetRestoresTheDisplay() {
        QFETCH(QString, target);
        if (target == QLatin1String("/dev/full") && !QFileInfo::exists(target))
            QSKIP("no /dev/full here");
        table::Table t;
        openItems(t);
        // All 400 inserts go into one transaction and are committed together before the export.
        t.startTransaction();
        for (int i = 0; i < 400; ++i) {  // more than a write buffer, so the walk itself fails
            t.insert();
            t.setValue("ItemName", QStringLiteral("Item number %1 with a long enough name").arg(i));
            t.setValue("Location", QStringLiteral("Somewhere in the house"));
            t.post();
        }
        t.commit();
        // The "folder" case exports onto the temporary folder itself.
        const QString path = target == QLatin1String("folder") ? m_dir.path() : target;
        try {
            safety::writeExport(t, path);
            QFAIL("the export reported success");
        } catch (const table::Error& e) {
            // The error must name the failing target in the platform's native separator form.
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(path)), qPrintable(e.text()));
        }
        // Even when writeExport throws, the controls must be enabled again and no override cursor
        // may remain.
        QVERIFY(!t.controlsDisabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(QFileInfo(path).exists());  // neither the folder nor the device is removed
    }

    void commandAsksAndReportsThePath() {
        table::Table t;
        openItems(t);
        ui::ScriptedDialogs dialogs;
        const QString path = m_dir.path() + QStringLiteral("/ITEMS.CSV");
        // The expected dialogs are queued in the order ExportData shows them: the save dialog
        // returns the path, then an information message reports it.
        dialogs.expectSaveFile(QStringLiteral("Export Data"), path);
        dialogs.expectMessage(ui::MessageKind::Information,
                              QStringLiteral("Comma-delimited file created:\n\n") + path);
        safety::ExportData(t);
        QVERIFY(QFile::exists(path));
        // An empty answer from the save dialog stands for cancelling. No message is queued for it,
        // and ExportData must return without writing.
        dialogs.expectSaveFile(QStringLiteral("Export Data"),
                               QString());  // cancelled: nothing happens
        safety::ExportData(t);
    }
};

// Runs every private slot as a test, calling init before each one and cleanup after it.
QTEST_MAIN(TestExport)
#include "tst_export.moc"

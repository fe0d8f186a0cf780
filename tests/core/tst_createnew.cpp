/*
 * Checks core::CreateNewDataset in a fresh QTemporaryDir that each test sets as the executable
 * folder, so the dataset's files land there and vanish with the folder. The tests look at the
 * items table it creates: its files, field list, indexes and engine defaults. They also check the
 * record order that the primary index gives and its refusal of duplicates. A second call must
 * leave an existing table alone, byte for byte. Index and blob files that have lost their data
 * file must be moved aside under stamped names. fixture::snapshot captures folder contents so a
 * state before a call can be compared with the state after.
 */
#include "support/tables.h"

#include "core/createNew.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class TestCreateNew : public QObject {
    Q_OBJECT

private slots:
    // An empty folder must end with exactly the three table files. The stored definition must list
    // these 32 fields in this order, with their sizes, types and three indexes as created.
    void freshTableHasTheItemRecord() {
        QTemporaryDir dir;
        sys::setExeFolder(dir.path());
        core::CreateNewDataset();
        // entryList sorts by name and lists every file, so any extra file such as a journal or
        // lock left by the creation would fail this comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"items.blb", "items.dat", "items.idx"}));

        const table::TableDef def =
            table::files::definition(dir.path(), QString::fromLatin1(core::kItemsTable));
        const QStringList names{
            "ItemName",       "Model",         "SerialNo",       "Location",       "PurchaseMethod",
            "Category",       "DatePurchased", "OriginalCost",   "ReplaceCost",    "Condition",
            "SalvageValue",   "Lifetime",      "Paid",           "Insured",        "WarrantyLife",
            "Quantity",       "Weight",        "Personal",       "WherePurchased", "Owner",
            "Heir",           "Marked",        "Notes",          "Graphic",        "AppraisedBy",
            "AppraisalNotes", "AppraisalDate", "AppraisalValue", "DateAdded",      "TimeAdded",
            "DateChanged",    "TimeChanged"};
        QStringList actual;
        for (const table::FieldDef& f : def.fields) actual << f.name;
        QCOMPARE(actual, names);
        // The indices below follow the names list: 4 is PurchaseMethod, 7 OriginalCost, 14
        // WarrantyLife, 19 Owner, 23 Graphic and 29 TimeAdded.
        QCOMPARE(def.fields[4].size, 20);   // PurchaseMethod
        QCOMPARE(def.fields[19].size, 40);  // Owner
        QCOMPARE(def.fields[23].type, table::FieldType::Graphic);
        QCOMPARE(def.fields[7].type, table::FieldType::Currency);
        QCOMPARE(def.fields[14].type, table::FieldType::Integer);
        QCOMPARE(def.fields[29].type, table::FieldType::Time);
        // Only ItemName, at index 0, is required. Every other field must accept a record that
        // leaves it out.
        for (int i = 0; i < def.fields.size(); ++i) QCOMPARE(def.fields[i].required, i == 0);
        QCOMPARE(def.indexes.size(), 3);
        // The primary key is case-insensitive over ItemName plus Model. This is what makes
        // "LAMP"/"a" a duplicate of "Lamp"/"A" in the next test.
        QVERIFY(def.indexes[0].primary && def.indexes[0].unique && def.indexes[0].caseInsensitive);
        QCOMPARE(def.indexes[0].fields, (QStringList{"ItemName", "Model"}));
        QCOMPARE(def.indexes[1].name, QStringLiteral("LocationIndex"));
        QVERIFY(def.indexes[1].caseInsensitive);
        QCOMPARE(def.indexes[2].name, QStringLiteral("CostIndex"));
        QVERIFY(def.indexes[2].descending);

        // A record the engine inserts alone gets the engine defaults.
        table::Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
        // Only ItemName is set, so every other value read back comes from the table definition
        // itself and not from application code.
        t.insert();
        t.setValue("ItemName", "Lamp");
        t.post();
        QCOMPARE(t.asString("Insured"), QStringLiteral("False"));
        QCOMPARE(t.asString("Personal"), QStringLiteral("True"));
        QCOMPARE(t.asString("Marked"), QStringLiteral("False"));
        // Paid has no engine default, so it stays null rather than reading as False.
        QVERIFY(t.isNull("Paid"));
    }

    // Records must walk in primary-key order, ignoring case, no matter the order they were
    // inserted in. A key that differs only in case must be refused.
    void itemsKeepNameOrderAndRefuseDuplicates() {
        QTemporaryDir dir;
        sys::setExeFolder(dir.path());
        core::CreateNewDataset();
        table::Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
        auto add = [&](const char* name, const char* model) {
            t.insert();
            t.setValue("ItemName", QString::fromUtf8(name));
            t.setValue("Model", QString::fromUtf8(model));
            t.post();
        };
        add("cherry", "");
        add("Banana", "");
        add("apple", "");
        add("Lamp", "A");
        add("Lamp", "B");
        // "LAMP"+"a" matches "Lamp"+"A" under the case-insensitive unique primary key, so post
        // throws table::Error.
        QVERIFY_THROWS_EXCEPTION(table::Error, add("LAMP", "a"));
        // The failed post leaves the insert pending. Cancelling drops it so the walk below sees
        // only the five stored records.
        t.cancel();
        QStringList order;
        // Name and model are joined per record, so "Lamp"+"A" reads "LampA" and an empty model
        // leaves just the name, as in "apple".
        for (t.first(); !t.eof(); t.next()) order << t.asString("ItemName") + t.asString("Model");
        QCOMPARE(order, (QStringList{"apple", "Banana", "cherry", "LampA", "LampB"}));
    }

    // Runs the same check against an intact table and against one whose data file has been
    // overwritten.
    void existingTableWholeOrBrokenIsLeftAlone_data() {
        QTest::addColumn<bool>("broken");
        QTest::newRow("whole") << false;
        QTest::newRow("broken") << true;
    }

    void existingTableWholeOrBrokenIsLeftAlone() {
        QFETCH(bool, broken);
        QTemporaryDir dir;
        sys::setExeFolder(dir.path());
        // The scope closes the table before the data file is damaged and the folder is
        // snapshotted, so no open handle can change the files afterwards.
        core::CreateNewDataset();
        {
            table::Table t;
            t.setDatabaseName(dir.path());
            t.setTableName(QString::fromLatin1(core::kItemsTable));
            t.open();
            t.insert();
            t.setValue("ItemName", "Lamp");
            t.post();
        }
        // 4000 bytes of 0xFF from offset 100 corrupt items.dat while leaving it present. This
        // shows that a data file that is there but unreadable still keeps CreateNewDataset away.
        if (broken) {
            QFile f(dir.path() + "/items.dat");
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(100);
            f.write(QByteArray(4000, '\xff'));
        }
        const auto before = fixture::snapshot(dir.path());
        core::CreateNewDataset();
        // Every file, names and contents, must match the state before the second call.
        QCOMPARE(fixture::snapshot(dir.path()), before);
    }

    // Index and blob files whose data file is gone (deleted, moved, a broken link) still hold
    // every note and picture: a new dataset keeps them under dated names and says where.
    void filesLeftWithoutTheDataFileAreKept_data() {
        QTest::addColumn<QStringList>("left");      // what remains of the earlier table
        QTest::addColumn<QStringList>("occupied");  // kept names already in use
        // In the broken-link row, items.dat remains only as a symbolic link to a missing target.
        // In the last row, the name the move would choose already exists, forcing the numbered
        // fallback.
        QTest::newRow("index and blob files")
            << QStringList{"items.idx", "items.blb"} << QStringList();
        QTest::newRow("blob file alone") << QStringList{"items.blb"} << QStringList();
        QTest::newRow("broken link in place of the data file")
            << QStringList{"items.dat", "items.idx", "items.blb"} << QStringList();
        QTest::newRow("blob file with its journal")
            << QStringList{"items.blb", "items.blb-journal"} << QStringList();
        QTest::newRow("kept name in use since an earlier start this second")
            << QStringList{"items.idx", "items.blb"}
            << QStringList{"items.blb.kept-20240612-103000"};
    }

    void filesLeftWithoutTheDataFileAreKept() {
        QFETCH(QStringList, left);
        QFETCH(QStringList, occupied);
        QTemporaryDir dir;
        const QDir folder(dir.path());
        sys::setExeFolder(dir.path());
        // The clock is fixed to a known moment so the stamp in each kept name is predictable.
        sys::ScopedClock clock(QDateTime(QDate(2024, 6, 12), QTime(10, 30)));
        core::CreateNewDataset();
        {
            table::Table t;
            t.setDatabaseName(dir.path());
            t.setTableName(QString::fromLatin1(core::kItemsTable));
            t.open();
            // Forty records, each with a notes text and a 2000-byte picture filled with its own
            // byte, give the index and blob files real content. Content comparisons after the move
            // can then tell them apart.
            for (int i = 0; i < 40; ++i) {
                t.insert();
                t.setValue("ItemName", QStringLiteral("Item %1").arg(i));
                t.setValue("Notes", QStringLiteral("{\\rtf1 notes %1}").arg(i));
                t.setValue("Graphic", QByteArray(2000, char(i)));
                t.post();
            }
        }
        // The journal is written after the table is closed, so it is a leftover beside the blob
        // file and not one the engine manages.
        if (left.contains("items.blb-journal")) {
            QFile j(folder.filePath("items.blb-journal"));
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write("a journal of the earlier data");
        }
        // Deletes each table file the row does not keep, and always deletes the real items.dat. In
        // the link row, that name is then taken by a dangling link.
        for (const QString name : {"items.dat", "items.idx", "items.blb"})
            if (!left.contains(name) || name == "items.dat")
                QVERIFY(QFile::remove(folder.filePath(name)));
        // The "moved" subfolder is never created, so the link points nowhere.
        if (left.contains("items.dat"))
            QVERIFY(QFile::link(folder.filePath("moved/items.dat"), folder.filePath("items.dat")));
        // Pre-creates files under the names the move would pick, so those names are taken before
        // CreateNewDataset runs.
        for (const QString& name : occupied) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept by an earlier start");
        }
        const auto before = fixture::snapshot(dir.path());

        // The returned list pairs each moved file's old path with its new one.
        const QVector<table::files::MovedFile> kept = core::CreateNewDataset();

        // Each file under its dated name, its journal beside it, a name in use taking a number.
        QStringList expected;
        // Worked example: "items.blb-journal" has base "items.blb" and becomes
        // "items.blb.kept-<stamp>" with "-journal" appended. A taken name gets "-2" before the
        // journal suffix, so a journal follows its own file's name.
        for (const QString& name : left) {
            QString base = name;
            base.remove(QStringLiteral("-journal"));
            QString to = base + ".kept-20240612-103000";
            if (occupied.contains(to))
                to += "-2";
            if (name.endsWith("-journal"))
                to += "-journal";
            expected << name + " -> " + to;
        }
        QStringList moved;
        for (const table::files::MovedFile& f : kept)
            moved << QFileInfo(f.from).fileName() + " -> " + QFileInfo(f.to).fileName();
        // The order of the moves is not part of the contract, so both lists are sorted before
        // comparing.
        std::sort(expected.begin(), expected.end());
        std::sort(moved.begin(), moved.end());
        QCOMPARE(moved, expected);
        const auto after = fixture::snapshot(dir.path());
        // Each file stays in the same folder. The dangling link is moved as a link, keeping its
        // target, while the other files keep their contents.
        for (const table::files::MovedFile& f : kept) {
            const QString from = QFileInfo(f.from).fileName(), to = QFileInfo(f.to).fileName();
            QCOMPARE(QFileInfo(f.to).path(), dir.path());
            if (from == "items.dat")
                QCOMPARE(QFileInfo(f.to).symLinkTarget(), folder.filePath("moved/items.dat"));
            else
                QCOMPARE(after.value(to), before.value(from));
        }
        // Files already holding a kept name must not be overwritten.
        for (const QString& name : occupied) QCOMPARE(after.value(name), before.value(name));

        // After the moves, a new empty table must open under the usual names, with no journal left
        // under the old name.
        table::Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
        QVERIFY(t.isEmpty());
        QVERIFY(!QFileInfo::exists(folder.filePath("items.blb-journal")));

        // The user's note must name the folder in native separators and each new file name, and
        // must mention restoring a backup.
        const QString note = core::KeptFilesNote(kept);
        QVERIFY2(note.contains(QDir::toNativeSeparators(dir.path())), qPrintable(note));
        for (const table::files::MovedFile& f : kept)
            QVERIFY2(note.contains(QFileInfo(f.to).fileName()), qPrintable(note));
        QVERIFY(note.contains("restore a backup"));
    }
};

QTEST_GUILESS_MAIN(TestCreateNew)
#include "tst_createnew.moc"

#include "support/tables.h"

#include "core/createNew.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

class TestCreateNew : public QObject {
    Q_OBJECT

private slots:
    void freshTableHasTheItemRecord() {
        QTemporaryDir dir;
        sys::setExeFolder(dir.path());
        core::CreateNewDataset();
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
        QCOMPARE(def.fields[4].size, 20);   // PurchaseMethod
        QCOMPARE(def.fields[19].size, 40);  // Owner
        QCOMPARE(def.fields[23].type, table::FieldType::Graphic);
        QCOMPARE(def.fields[7].type, table::FieldType::Currency);
        QCOMPARE(def.fields[14].type, table::FieldType::Integer);
        QCOMPARE(def.fields[29].type, table::FieldType::Time);
        for (int i = 0; i < def.fields.size(); ++i) QCOMPARE(def.fields[i].required, i == 0);
        QCOMPARE(def.indexes.size(), 3);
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
        t.insert();
        t.setValue("ItemName", "Lamp");
        t.post();
        QCOMPARE(t.asString("Insured"), QStringLiteral("False"));
        QCOMPARE(t.asString("Personal"), QStringLiteral("True"));
        QCOMPARE(t.asString("Marked"), QStringLiteral("False"));
        QVERIFY(t.isNull("Paid"));
    }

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
        QVERIFY_THROWS_EXCEPTION(table::Error, add("LAMP", "a"));
        t.cancel();
        QStringList order;
        for (t.first(); !t.eof(); t.next()) order << t.asString("ItemName") + t.asString("Model");
        QCOMPARE(order, (QStringList{"apple", "Banana", "cherry", "LampA", "LampB"}));
    }

    void existingTableWholeOrBrokenIsLeftAlone_data() {
        QTest::addColumn<bool>("broken");
        QTest::newRow("whole") << false;
        QTest::newRow("broken") << true;
    }

    void existingTableWholeOrBrokenIsLeftAlone() {
        QFETCH(bool, broken);
        QTemporaryDir dir;
        sys::setExeFolder(dir.path());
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
        if (broken) {
            QFile f(dir.path() + "/items.dat");
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(100);
            f.write(QByteArray(4000, '\xff'));
        }
        const auto before = fixture::snapshot(dir.path());
        core::CreateNewDataset();
        QCOMPARE(fixture::snapshot(dir.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestCreateNew)
#include "tst_createnew.moc"

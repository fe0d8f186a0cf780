/*
 * Tests the items table and the Item reader. A new dataset's table must match ItemsTableDef field
 * for field and index for index, and field names must resolve to the Field enum whatever their
 * case. Each list kind must feed its own text field and file, and Item must turn a stored record
 * into typed values, giving empty, zero or false where a field is null. The describe helpers
 * flatten definitions into one line per field and per index, so a mismatch shows the line that
 * differs.
 */
#include "support/items.h"

#include "inventory/item.h"
#include "inventory/kind.h"
#include "platform/imaging/graphic.h"
#include "platform/system/folders.h"

#include <QImage>
#include <QSet>
#include <QtTest>

using inventory::Field;

namespace {

// Writes one line per field: its name, type name, size, required flag and default, with - for a
// field that has no default.
QString describe(const table::FieldDef& f) {
    // The engine keeps a flag's default as a boolean, whatever text it was given as.
    const QString defaultValue = !f.defaultValue.isValid() ? QStringLiteral("-")
                                 : f.type == table::FieldType::Boolean
                                     ? QVariant(f.defaultValue.toBool()).toString()
                                     : f.defaultValue.toString();
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(f.name, table::fieldTypeName(f.type))
        .arg(f.size)
        .arg(f.required)
        .arg(defaultValue);
}

// Writes one line per index: its name, its fields joined by commas, then the primary, unique,
// case-insensitive and descending flags side by side.
QString describe(const table::IndexDef& i) {
    return QStringLiteral("%1 (%2) %3%4%5%6")
        .arg(i.name, i.fields.join(u','))
        .arg(i.primary)
        .arg(i.unique)
        .arg(i.caseInsensitive)
        .arg(i.descending);
}

QStringList describe(const table::TableDef& def) {
    QStringList lines;
    for (const table::FieldDef& f : def.fields) lines << describe(f);
    for (const table::IndexDef& i : def.indexes) lines << describe(i);
    return lines;
}

}  // namespace

class TestInventory : public QObject {
    Q_OBJECT

private slots:
    // The table a new dataset gets is the definition, field for field, and a cursor finds every
    // field of the enum at its field number.
    void tableIsTheDefinition() {
        QTemporaryDir dir;
        // Pointing the executable folder at the temporary one makes CreateNewDataset write there.
        // The folder is cleared again at the end of the test.
        sys::setExeFolder(dir.path());
        core::CreateNewDataset();
        const QString name = QString::fromLatin1(core::kItemsTable);
        // The definition read back from the files is compared with ItemsTableDef(true).
        QCOMPARE(describe(table::files::definition(dir.path(), name)),
                 describe(inventory::ItemsTableDef(true)));

        table::Table items;
        items.setDatabaseName(dir.path());
        items.setTableName(name);
        items.setExpectedDefinition(inventory::ItemsTableDef(false));
        items.open();
        QCOMPARE(items.fieldCount(), inventory::kFieldCount);
        // Each field's index in the open table must equal its enum value, so the enum and the
        // stored order of fields must agree.
        for (const inventory::FieldSpec& row : inventory::kFields)
            QCOMPARE(items.fieldIndex(inventory::fieldName(row.field)), int(row.field));
        sys::setExeFolder(QString());
    }

    void namesFindTheirFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");  // -1: none
        QTest::newRow("as stored") << "ItemName" << int(Field::ItemName);
        // Matching ignores case but needs the whole name, so a caption with a space, a prefix and
        // an empty name find nothing.
        QTest::newRow("other case") << "originalcost" << int(Field::OriginalCost);
        QTest::newRow("last field") << "TIMECHANGED" << int(Field::TimeChanged);
        QTest::newRow("caption, not a field") << "Item Name" << -1;
        QTest::newRow("prefix of a field") << "Date" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void namesFindTheirFields() {
        QFETCH(QString, name);
        QFETCH(int, field);
        const std::optional<Field> found = inventory::fieldNamed(name);
        QCOMPARE(found ? int(*found) : -1, field);
    }

    // Each list feeds a text field of its own.
    void listsFeedTextFields() {
        QSet<Field> fed;
        QSet<QString> files;
        for (const inventory::Kind kind : inventory::kKinds) {
            const Field field = inventory::ListField(kind);
            QCOMPARE(inventory::spec(field).type, table::FieldType::String);
            fed.insert(field);
            files.insert(inventory::ListFileName(kind).toUpper());
        }
        // Equal sizes prove that no two kinds share a field or a file name. The names are compared
        // upper-cased, so two names that differ only in case count as one.
        QCOMPARE(fed.size(), qsizetype(inventory::kKinds.size()));
        QCOMPARE(files.size(), qsizetype(inventory::kKinds.size()));
    }

    void emptyRecordReadsAsEmptyValues() {
        fixture::Items items;
        // The flags are stored as null values, and each must still read back as false.
        items.add({{"ItemName", "Lamp"},
                   {"Insured", QVariant()},
                   {"Marked", QVariant()},
                   {"Personal", QVariant()}});
        const inventory::Item item(items.table.record());
        QCOMPARE(item.name(), QStringLiteral("Lamp"));
        QCOMPARE(item.location(), QString());
        QCOMPARE(item.cost(), 0.0);
        QCOMPARE(item.lifetime(), 0.0);
        QCOMPARE(item.warrantyMonths(), 0);
        QVERIFY(!item.purchased().isValid());
        QVERIFY(!item.insured() && !item.personal() && !item.marked());
        QVERIFY(!item.hasNotes() && !item.hasPicture());
        QVERIFY(item.picture().isNull());
    }

    void recordReadsTyped() {
        fixture::Items items;
        QImage red(3, 2, QImage::Format_RGB32);
        red.fill(qRgb(200, 10, 10));
        items.add({{"ItemName", "Clock"},
                   {"Location", "Hall"},
                   {"OriginalCost", 1234.5},
                   {"SalvageValue", 10},
                   {"Lifetime", 7.5},
                   {"WarrantyLife", 18},
                   {"DatePurchased", QDate(2001, 2, 3)},
                   {"DateAdded", QDate(2002, 3, 4)},
                   {"DateChanged", QDate(2003, 4, 5)},
                   {"Insured", true},
                   {"Personal", false},
                   {"Marked", true},
                   {"Notes", "{\\rtf1 wound weekly}"},
                   {"Graphic", inventory::storedPicture(red)}});
        const inventory::Item item(items.table.record());
        QCOMPARE(item.location(), QStringLiteral("Hall"));
        QCOMPARE(item.cost(), 1234.5);
        QCOMPARE(item.salvage(), 10.0);
        QCOMPARE(item.lifetime(), 7.5);
        QCOMPARE(item.warrantyMonths(), 18);
        QCOMPARE(item.purchased(), QDate(2001, 2, 3));
        QCOMPARE(item.added(), QDate(2002, 3, 4));
        QCOMPARE(item.changed(), QDate(2003, 4, 5));
        QVERIFY(item.insured() && !item.personal() && item.marked());
        QVERIFY(item.hasNotes());
        QCOMPARE(item.picture().size(), QSize(3, 2));
        // The exact colour at the last pixel shows the stored picture keeps this image unchanged.
        QCOMPARE(item.picture().pixel(2, 1), qRgb(200, 10, 10));
    }

    // A field that holds bytes but no readable picture counts as a picture that shows nothing.
    void unreadablePictureIsNull() {
        fixture::Items items;
        // hasPicture depends only on bytes being stored, while picture() gives a null image when
        // those bytes cannot be read.
        items.add({{"ItemName", "Vase"}, {"Graphic", QByteArray("BM not a bitmap")}});
        const inventory::Item item(items.table.record());
        QVERIFY(item.hasPicture());
        QVERIFY(item.picture().isNull());
    }
};

QTEST_GUILESS_MAIN(TestInventory)
#include "tst_inventory.moc"

/*
 * Exercises table::Table, table::Query and table::files against a three-file goods table that
 * init() creates afresh from fixture::goodsDef() before every case. The cases cover creation, type
 * conversion, key order and uniqueness, navigation, filters, several cursors on one table, events,
 * blobs, transactions, bulk edits and scans, restructuring and queries. Other cases damage files,
 * swap in another table's files, hold the table from another process, or plant pipes and journals.
 * Those compare fixture::snapshot() of the folder before and after, to show that a refused open or
 * check wrote nothing. The damage helpers overwrite pages and write rollback journals by hand;
 * table_holder keeps the table open from a second process.
 */
#include "damage.h"
#include "support/tables.h"

#include "platform/system/formatsettings.h"
#include "platform/table/database.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using table::Table;

class TestTable : public QObject {
    Q_OBJECT

private:
    // The folder lives as long as the test object; init() empties it before each case.
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

    // Names the table by its data file. An empty index name means primary order.
    void open(Table& t, const QString& index = {}) {
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("goods.dat"));
        t.setIndexName(index);
        t.open();
    }

    // Arguments left out stay as null QVariants, so those fields are stored null. A refused post
    // throws out of post() and leaves the cursor in Insert.
    static void add(Table& t, const QString& name, const QVariant& model = {},
                    const QVariant& location = {}, const QVariant& cost = {}) {
        t.insert();
        t.setValue(QStringLiteral("ItemName"), name);
        t.setValue(QStringLiteral("Model"), model);
        t.setValue(QStringLiteral("Location"), location);
        t.setValue(QStringLiteral("Cost"), cost);
        t.post();
    }

    // Ends at eof. Moving to the first record first posts a typed pending insert, as the position
    // case shows.
    static QStringList walk(Table& t, const QString& field = QStringLiteral("ItemName")) {
        QStringList out;
        for (t.first(); !t.eof(); t.next()) out << t.asString(field);
        return out;
    }

private slots:
    // QtTest runs this before every case, so each case starts on an empty table with the goods
    // definition.
    void init() {
        QVERIFY(m_dir.isValid());
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        table::files::create(folder(), QStringLiteral("goods"), fixture::goodsDef());
    }

    void createsThreeFilesAndRefusesToOverwrite() {
        // fileNames maps the data file's name to all three files of the set, in data, index, blob
        // order.
        QCOMPARE(table::files::fileNames(folder(), QStringLiteral("goods.dat")),
                 (QStringList{"goods.dat", "goods.idx", "goods.blb"}));
        for (const char* f : {"goods.dat", "goods.idx", "goods.blb"})
            QVERIFY(QFile::exists(folder() + "/" + QLatin1String(f)));
        const auto before = fixture::snapshot(folder());
        // A second create must throw and leave the three files byte for byte as they were.
        QVERIFY_THROWS_EXCEPTION(
            table::Error,
            table::files::create(folder(), QStringLiteral("goods"), fixture::goodsDef()));
        QCOMPARE(fixture::snapshot(folder()), before);

        const table::TableDef def = table::files::definition(folder(), QStringLiteral("goods"));
        // These counts and flags describe goodsDef(): ItemName is required and 30 characters long,
        // and the third index sorts descending. Later cases rely on that descending index, where
        // CostIndex lists the highest cost first.
        QCOMPARE(def.fields.size(), 12);
        QCOMPARE(def.fields[0].name, QStringLiteral("ItemName"));
        QVERIFY(def.fields[0].required);
        QCOMPARE(def.fields[0].size, 30);
        QCOMPARE(def.fields[10].type, table::FieldType::Memo);
        QCOMPARE(def.indexes.size(), 3);
        QVERIFY(def.indexes[0].primary && def.indexes[0].unique && def.indexes[0].caseInsensitive);
        QVERIFY(def.indexes[2].descending);
    }

    // What is left of an earlier table without its data file may be the only copy of its notes
    // and pictures: creating the table anew refuses rather than rename over it.
    void createNeverReplacesAFileOfTheSet_data() {
        // Each row keeps one file of the set, or puts a dangling symlink in its place, with the
        // others removed.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("link");  // a broken link in its place
        QTest::newRow("index file") << "goods.idx" << false;
        QTest::newRow("blob file") << "goods.blb" << false;
        QTest::newRow("index file as a broken link") << "goods.idx" << true;
        QTest::newRow("blob file as a broken link") << "goods.blb" << true;
        QTest::newRow("data file as a broken link") << "goods.dat" << true;
    }

    // Deletes every file except the one under test (all three when a link replaces it), then
    // expects create to refuse without touching what is left.
    void createNeverReplacesAFileOfTheSet() {
        QFETCH(QString, file);
        QFETCH(bool, link);
        const QString path = folder() + "/" + file;
        for (const char* f : {"goods.dat", "goods.idx", "goods.blb"})
            if (f != file || link)
                QVERIFY(QFile::remove(folder() + "/" + QLatin1String(f)));
        if (link)
            QVERIFY(QFile::link(folder() + "/gone", path));
        const auto before = fixture::snapshot(folder());
        QVERIFY_THROWS_EXCEPTION(
            table::Error,
            table::files::create(folder(), QStringLiteral("goods"), fixture::goodsDef()));
        QCOMPARE(fixture::snapshot(folder()), before);
        // Creation must neither follow the broken link nor replace it.
        QCOMPARE(QFileInfo(path).isSymLink(), link);
        if (link)
            QCOMPARE(QFileInfo(path).symLinkTarget(), folder() + "/gone");
        // QDir::System is needed for a broken link to be listed.
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{file});
    }

    // Insured defaults to false and Personal to true, and a true boolean reads back as the text
    // True.
    void engineDefaultsAndConversions() {
        Table t;
        open(t);
        t.insert();
        QCOMPARE(t.asBoolean("Insured"), false);
        QCOMPARE(t.asBoolean("Personal"), true);
        QCOMPARE(t.asString("Personal"), QStringLiteral("True"));
        // Forty-nine characters are cut to the field size of 30 when stored.
        t.setValue("ItemName", QStringLiteral("A name that is much longer than thirty characters"));
        t.setValue("Model", QString());  // empty text is null
        // One third reads back with 15 significant digits.
        t.setValue("Qty", 1.0 / 3.0);
        // Text holding a number is converted for an integer field.
        t.setValue("Warranty", QStringLiteral("24"));
        t.setValue("Bought", QDate(2024, 6, 12));
        t.setValue("At", QTime(13, 45, 30));
        // A value the field cannot take throws and leaves the field null, as the checks after the
        // post show.
        QVERIFY_THROWS_EXCEPTION(table::Error, t.setValue("Cost", QStringLiteral("forty")));
        // An unknown field name also throws.
        QVERIFY_THROWS_EXCEPTION(table::Error, t.setValue("Nope", 1));
        t.post();
        t.first();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("A name that is much longer tha"));
        QVERIFY(t.isNull("Model"));
        QCOMPARE(t.asString("Model"), QString());
        QCOMPARE(t.asString("Qty"), QStringLiteral("0.333333333333333"));
        QCOMPARE(t.asInteger("Warranty"), 24);
        QCOMPARE(t.asDate("Bought"), QDate(2024, 6, 12));
        QCOMPARE(t.asTime("At"), QTime(13, 45, 30));
        QVERIFY(t.isNull("Cost"));
        QCOMPARE(t.asString("Cost"), QString());
        QCOMPARE(t.asFloat("Cost"), 0.0);
    }

    // A walk reads records in batches and makes a value only when one is read; what it shows
    // must be what reading the one record shows, for every type, null and text.
    void walkedRecordsReadAsSingleRecordsDo() {
        // 150 records, with each field left null on its own cycle (every third, fourth, sixth and
        // so on), so the walk meets many mixes of null and set values. The zero-padded number
        // keeps primary order equal to i; the non-Latin letters put multi-byte text in every name.
        Table t;
        open(t);
        for (int i = 0; i < 150; ++i) {
            t.insert();
            t.setValue("ItemName",
                       QStringLiteral("Ding %1 ÄÖü 漢字").arg(i, 3, 10, QLatin1Char('0')));
            if (i % 3)
                t.setValue("Model", QStringLiteral("M-%1").arg(i));
            if (i % 4)
                t.setValue("Cost", i * 10.25);
            t.setValue("Qty", i % 5 ? QVariant(i / 7.0) : QVariant());
            t.setValue("Warranty", i % 6 ? QVariant(i) : QVariant());
            t.setValue("Insured", i % 2 == 0);
            if (i % 7)
                t.setValue("Bought", QDate(2000 + i % 30, 1 + i % 12, 1 + i % 28));
            if (i % 8)
                t.setValue("At", QTime(i % 24, i % 60, i % 59, i % 1000));
            if (i % 9)
                t.setValue("Personal", i % 2 == 0);
            t.post();
        }
        // One record's non-blob fields in field order, as values and as display texts, with its id
        // so it can be found again.
        struct Seen {
            qint64 id;
            QVariantList values;
            QStringList texts;
        };
        // Reads every non-blob field of the current record, text first or value first as asked.
        const auto read = [&t](bool asText) {
            QVariantList values;
            QStringList texts;
            for (int f = 0; f < t.fieldCount(); ++f) {
                if (table::isBlobType(t.fieldDef(f).type))
                    continue;
                // Text first on one pass and values first on the other: either order agrees.
                if (asText)
                    texts << t.record().asString(f);
                values << t.record().value(f);
                if (!asText)
                    texts << t.record().asString(f);
            }
            return std::pair(values, texts);
        };
        std::vector<Seen> walked;
        for (t.first(); !t.eof(); t.next()) {
            // Even records read text first and odd ones value first, so neither order of lazy
            // creation can hide a difference.
            auto [values, texts] = read(walked.size() % 2 == 0);
            walked.push_back({t.recordId(), values, texts});
        }
        QCOMPARE(walked.size(), std::size_t(150));
        // A text read straight from the row is its value's display text.
        for (const Seen& seen : walked) {
            // k counts only non-blob fields, since the saved lists skip blobs while f runs over
            // all fields.
            int k = 0;
            for (int f = 0; f < t.fieldCount(); ++f) {
                if (table::isBlobType(t.fieldDef(f).type))
                    continue;
                QCOMPARE(seen.texts[k], table::displayText(t.fieldDef(f), seen.values[k]));
                ++k;
            }
        }
        // Backwards, then each record on its own, reached by a jump.
        std::size_t back = walked.size();
        // Walking backwards must meet the same ids in reverse, with the same values.
        for (t.last(); !t.bof(); t.prior()) {
            --back;
            QCOMPARE(t.recordId(), walked[back].id);
            QCOMPARE(read(true).first, walked[back].values);
        }
        // Every seventh record (0, 7, ..., 147, 22 in all) is reached by id instead of by a walk.
        for (std::size_t i = 0; i < walked.size(); i += 7) {
            QVERIFY(t.gotoRecordId(walked[i].id));
            const auto [values, texts] = read(false);
            QCOMPARE(values, walked[i].values);
            QCOMPARE(texts, walked[i].texts);
        }
        // An edit begun in a walk and cancelled shows the record as it was read.
        t.first();
        // Lands on the second record, the one held in walked[1].
        t.next();
        t.edit();
        t.setValue("Model", QStringLiteral("changed"));
        t.cancel();
        QCOMPARE(read(true).second, walked[1].texts);
    }

    // With the primary index ignoring case, apple, Banana, cherry come out in that order even
    // though B is upper case.
    void orderIgnoresCaseAndUniqueKeyHoldsForEveryLetter() {
        Table t;
        open(t);
        add(t, "cherry");
        add(t, "apple");
        add(t, "Banana");
        QCOMPARE(walk(t), (QStringList{"apple", "Banana", "cherry"}));

        add(t, "Lamp", "A");
        add(t, "Lamp", "B");
        add(t, "Лампа", "x");
        add(t, "Vase");  // no model
        struct Dup {
            const char* name;
            QVariant model;
        };
        // Each pair clashes, ignoring case, with a stored ItemName and Model pair, including
        // Cyrillic letters. The two Vase rows show that a null model and an empty one count as the
        // same key, since empty text is stored as null.
        for (const Dup& d :
             {Dup{"LAMP", "a"}, Dup{"ЛАМПА", "X"}, Dup{"vase", QVariant()}, Dup{"VASE", ""}}) {
            t.insert();
            t.setValue("ItemName", QString::fromUtf8(d.name));
            t.setValue("Model", d.model);
            // A refused post leaves the insert open with the typed name, so the user can correct
            // it. cancel() then drops it.
            QVERIFY_THROWS_EXCEPTION(table::Error, t.post());
            QCOMPARE(t.state(), table::State::Insert);
            QCOMPARE(t.asString("ItemName"), QString::fromUtf8(d.name));
            t.cancel();
        }
        // Three fruits and four further records were stored; none of the duplicates was.
        QCOMPARE(t.recordCount(), 7);

        // A required field left empty is refused by the engine.
        t.insert();
        // ItemName is required, so an insert with nothing typed is refused.
        QVERIFY_THROWS_EXCEPTION(table::Error, t.post());
        t.cancel();
    }

    // On an empty table bof and eof are both true and recNo is 0; next and prior must not throw.
    void navigationEndsAndPositions() {
        Table t;
        open(t);
        QVERIFY(t.isEmpty());
        QVERIFY(t.bof() && t.eof());
        QCOMPARE(t.recNo(), 0);
        t.next();
        t.prior();
        QVERIFY(t.eof());
        for (const char* n : {"d", "b", "a", "c"}) add(t, n);
        // first() sets bof. The records were added as d, b, a, c, so the key order gives a first.
        t.first();
        QVERIFY(t.bof());
        QVERIFY(!t.eof());
        QCOMPARE(t.asString("ItemName"), QStringLiteral("a"));
        // prior at the first record stays put with bof still set.
        t.prior();
        QVERIFY(t.bof());
        QCOMPARE(t.asString("ItemName"), QStringLiteral("a"));
        t.next();
        QVERIFY(!t.bof());
        // recNo counts from 1.
        QCOMPARE(t.recNo(), 2);
        // last() sets eof while standing on the last record, unlike a move past the end.
        t.last();
        QVERIFY(t.eof());
        QCOMPARE(t.asString("ItemName"), QStringLiteral("d"));
        t.next();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("d"));
        // moveBy returns how many records it actually moved: from d at 4, back 2 to b; then
        // forward 10 from b, only 2 are possible.
        QCOMPARE(t.moveBy(-2), 2);
        QCOMPARE(t.asString("ItemName"), QStringLiteral("b"));
        QCOMPARE(t.moveBy(10), 2);
        QVERIFY(t.eof());
    }

    void editCancelDeleteAndInsertPositions() {
        Table t;
        open(t);
        for (const char* n : {"a", "b", "c"}) add(t, n);
        // A posted record stands where its key puts it.
        t.first();
        // The record renamed from a to z is reordered to the end, and the cursor follows it to
        // position 3.
        t.edit();
        t.setValue("ItemName", QStringLiteral("z"));
        t.post();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("z"));
        QCOMPARE(t.recNo(), 3);
        QCOMPARE(walk(t), (QStringList{"b", "c", "z"}));

        // Cancel brings the stored values back; a cancelled insert returns to where it started.
        t.first();
        // Cancelling an edit brings back b's stored name.
        t.edit();
        t.setValue("ItemName", QStringLiteral("q"));
        t.cancel();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("b"));
        t.next();
        t.insert();
        t.setValue("ItemName", QStringLiteral("new"));
        t.cancel();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("c"));
        QCOMPARE(t.recordCount(), 3);

        // An insert nobody typed into is dropped by a move; a typed one is posted by it.
        t.insert();
        // An untyped insert is dropped by the move, so the count stays 3. The typed m below is
        // posted by the same kind of move.
        t.first();
        QCOMPARE(t.recordCount(), 3);
        t.insert();
        t.setValue("ItemName", QStringLiteral("m"));
        t.first();
        QCOMPARE(walk(t), (QStringList{"b", "c", "m", "z"}));

        // Delete: the following record becomes current, or the previous one at the end.
        t.first();
        // Order is b, c, m, z. Deleting c makes the following record, m, current. Deleting the
        // last record, z, falls back to m. Two more deletes empty the table, and a delete on an
        // empty table throws.
        t.next();
        t.deleteRecord();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("m"));
        t.last();
        t.deleteRecord();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("m"));
        t.deleteRecord();
        t.deleteRecord();
        QVERIFY(t.isEmpty());
        QVERIFY_THROWS_EXCEPTION(table::Error, t.deleteRecord());
    }

    // The primary key is ItemName then Model, both ignoring case.
    void findKeyOnPartialAndWholeKeys() {
        Table t;
        open(t);
        add(t, "Lamp", "B");
        add(t, "lamp", "A");
        add(t, "Desk");
        add(t, "Zebra");
        t.last();
        // A key of one value matches on ItemName alone and lands on the first match in key order:
        // lamp/A sorts before Lamp/B.
        QVERIFY(t.findKey({QStringLiteral("LAMP")}));
        QCOMPARE(t.asString("Model"), QStringLiteral("A"));  // the first of that name
        QVERIFY(t.findKey({QStringLiteral("lamp"), QStringLiteral("b")}));
        QCOMPARE(t.asString("Model"), QStringLiteral("B"));
        // Lam only begins Lamp; findKey matches whole values, so this misses.
        QVERIFY(!t.findKey({QStringLiteral("Lam")}));
        QCOMPARE(t.asString("Model"), QStringLiteral("B"));  // a miss does not move
        QVERIFY(t.findKey({QStringLiteral("desk")}));
        // findNearest lands on the first key at or after M. Desk, Lamp and lamp all come before
        // it, so it reaches Zebra.
        QVERIFY(t.findNearest({QStringLiteral("M")}));
        QCOMPARE(t.asString("ItemName"), QStringLiteral("Zebra"));
    }

    void secondaryIndexesOrderEveryLaterMove() {
        Table t;
        open(t);
        add(t, "a", {}, "kitchen", 10);
        add(t, "b", {}, "Attic", 300);
        add(t, "c", {}, "bedroom", {});
        add(t, "d", {}, "ATTIC", 45.5);
        t.first();
        t.next();  // on "b"
        // Changing the index keeps the current record, even though its position changes.
        t.setIndexName("LocationIndex");
        QCOMPARE(t.asString("ItemName"), QStringLiteral("b"));  // the same record stays current
        // Attic and ATTIC compare equal ignoring case, so both come before bedroom.
        QCOMPARE(walk(t, "Location"), (QStringList{"Attic", "ATTIC", "bedroom", "kitchen"}));
        t.setIndexName("CostIndex");
        // CostIndex is descending, with a null cost after every value: 300, 45.5, 10, null.
        QCOMPARE(walk(t), (QStringList{"b", "d", "a", "c"}));  // highest first, no cost last
        // A record whose cost changes moves to its new place in the current order.
        t.last();
        // On CostIndex the last record is c, with no cost. Giving it 1000 moves it to the front,
        // and the cursor to position 1.
        t.edit();
        t.setValue("Cost", 1000);
        t.post();
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(walk(t), (QStringList{"c", "b", "d", "a"}));
        // On a secondary index, findKey takes values of that index's field.
        QVERIFY(t.findKey({45.5}));
        QCOMPARE(t.asString("ItemName"), QStringLiteral("d"));
        QVERIFY_THROWS_EXCEPTION(table::Error, t.setIndexName("NoSuchIndex"));
        t.setIndexName(QString());
        QCOMPARE(walk(t), (QStringList{"a", "b", "c", "d"}));
    }

    // Costs are 0 to 9, and the filter passes the odd ones.
    void filterAppliesWhileWalking() {
        Table t;
        open(t);
        for (int i = 0; i < 10; ++i) add(t, QStringLiteral("item%1").arg(i), {}, {}, i);
        int calls = 0;
        t.setOnFilterRecord([&](const table::Record& r) {
            ++calls;
            return int(r.asFloat("Cost")) % 2 == 1;
        });
        // Turning the filter on moves the cursor to the first passing record.
        t.setFiltered(true);
        QCOMPARE(t.asString("ItemName"), QStringLiteral("item1"));
        QCOMPARE(walk(t), (QStringList{"item1", "item3", "item5", "item7", "item9"}));
        // recordCount counts only records that pass.
        QCOMPARE(t.recordCount(), 5);
        t.first();
        t.next();
        QCOMPARE(t.recNo(), 2);
        const int before = calls;
        walk(t);
        // The second walk calls the filter no more times than before, so verdicts are cached.
        QCOMPARE(calls, before);  // verdicts are kept until the table or the filter changes
        // A record changed so that it fails stays current until the next move.
        t.first();
        // item1's cost becomes 2 and now fails the filter. It stays current after the post, but
        // later walks skip it.
        t.edit();
        t.setValue("Cost", 2);
        t.post();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("item1"));
        QCOMPARE(walk(t), (QStringList{"item3", "item5", "item7", "item9"}));
        // A new filter callback drops the cached verdicts; with one that passes nothing the table
        // reads as empty.
        t.setOnFilterRecord([](const table::Record&) { return false; });
        QVERIFY(t.isEmpty());
        QVERIFY(t.eof() && t.bof());
        t.setFiltered(false);
        QCOMPARE(t.recordCount(), 10);
    }

    // a writes and b reads the same table through separate cursors.
    void secondCursorSeesWhatTheFirstPosted() {
        Table a, b;
        open(a);
        open(b);
        add(a, "m");
        b.first();
        QCOMPARE(b.asString("ItemName"), QStringLiteral("m"));
        add(a, "a");
        add(a, "z");
        // Posts made by a do not move b, although a and z now lie on either side of m.
        QCOMPARE(b.asString("ItemName"), QStringLiteral("m"));  // b stays where it stood
        b.next();
        QCOMPARE(b.asString("ItemName"), QStringLiteral("z"));
        QCOMPARE(b.recordCount(), 3);
        b.edit();
        b.setValue("Location", QStringLiteral("hall"));
        b.post();
        QVERIFY(a.findKey({QStringLiteral("z")}));
        QCOMPARE(a.asString("Location"), QStringLiteral("hall"));
        // b deletes z. a's walk misses it without any refresh, and refresh() then agrees on the
        // count.
        b.deleteRecord();
        QCOMPARE(walk(a), (QStringList{"a", "m"}));
        a.refresh();
        QCOMPARE(a.recordCount(), 2);
    }

    // A cursor reads its row set as far as it needs it. Writes by another cursor, a rollback or
    // a cursor that goes away while rows are still unread must leave every cursor right.
    void rowSetsReadAsNeededStayRightAcrossWrites() {
        // 3000 records, inserted in one transaction. Zero-padded names keep primary order equal to
        // i, and Cost equals i.
        const int count = 3000;
        {
            Table w;
            open(w);
            w.startTransaction();
            for (int i = 0; i < count; ++i) {
                w.insert();
                w.setValue("ItemName", QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0')));
                w.setValue("Cost", i);
                w.post();
            }
            w.commit();
        }
        const auto name = [](int i) {
            return QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0'));
        };

        // A filter that passes nothing among the first rows read, then only the last record.
        Table f;
        open(f);
        // Only n02999, the last record, passes. Finding it means reading far past the first rows
        // without a match.
        f.setOnFilterRecord([](const table::Record& r) { return r.asFloat("Cost") >= 2999; });
        f.setFiltered(true);
        QVERIFY(!f.isEmpty());
        QCOMPARE(f.asString("ItemName"), name(2999));
        f.setFiltered(false);

        Table a, b;
        open(a);
        open(b);
        // a stands in its first rows; b walks past where a has read, then writes.
        QVERIFY(b.moveBy(2000) == 2000);
        // b has walked 2000 records ahead of a, past any rows a has read.
        QCOMPARE(b.asString("ItemName"), name(2000));
        b.edit();
        // "a first" sorts before n00000, so the renamed record moves to the front and b follows it
        // to position 1.
        b.setValue("ItemName", QStringLiteral("a first"));  // moves to the front
        b.post();
        QCOMPARE(b.recNo(), 1);
        QCOMPARE(a.asString("ItemName"), name(0));
        a.next();
        QCOMPARE(a.asString("ItemName"), name(1));
        // a still stands on its own record. After one step it is on n00001, which is now third
        // because "a first" and n00000 come before it.
        QCOMPARE(a.recNo(), 3);  // "a first" now comes before it
        // From position 3 only 2997 moves remain among 3000 records. n02000 is renamed, but n02999
        // is still last.
        QCOMPARE(a.moveBy(count), count - 3);
        QVERIFY(a.eof());
        QCOMPARE(a.asString("ItemName"), name(count - 1));
        QCOMPARE(a.recordCount(), count);

        // A rollback while a fresh cursor has read only its first rows: a post refused (the key
        // is taken), then the user's transaction undone.
        Table c;
        // c is freshly opened and has read only its first rows when the writes below happen.
        open(c);
        a.insert();
        // n00005 with a null model already exists, so the post is refused.
        a.setValue("ItemName", name(5));
        QVERIFY_THROWS_EXCEPTION(table::Error, a.post());
        a.cancel();
        // Deletes "a first" inside a transaction and rolls it back, so c must still see all 3000
        // records with "a first" at the front.
        a.startTransaction();
        a.first();
        a.deleteRecord();
        a.rollback();
        QStringList seen;
        for (c.first(); !c.eof(); c.next()) seen << c.asString("ItemName");
        QCOMPARE(seen.size(), count);
        QCOMPARE(seen.first(), QStringLiteral("a first"));
        QCOMPARE(seen.last(), name(count - 1));

        // A cursor gone while its rows were still being read; the others write on.
        {
            // This cursor reads a little, then is destroyed with rows still unread; a and c must
            // go on working.
            Table gone;
            open(gone);
            gone.next();
        }
        // Deleting n02999 leaves n02998 last and c's count at 2999.
        a.last();
        a.deleteRecord();
        QCOMPARE(c.recordCount(), count - 1);
        c.last();
        QCOMPARE(c.asString("ItemName"), name(count - 2));

        // A second view takes a whole, current row set in the same order instead of reading it.
        Table cost, v;
        // cost orders by CostIndex, so its rows are in another order.
        open(cost, QStringLiteral("CostIndex"));
        open(v);
        // takeRowsFrom refuses rows from another order and reports false.
        QVERIFY(!v.takeRowsFrom(cost));  // another order
        // c is in primary order and up to date, so v takes its rows. v stays on the record it
        // stood on, not where c stands.
        QVERIFY(v.takeRowsFrom(c));
        QCOMPARE(v.asString("ItemName"), QStringLiteral("a first"));  // it stays on its record
        QCOMPARE(v.recordCount(), count - 1);
        v.last();
        QCOMPARE(v.asString("ItemName"), name(count - 2));
        // v deletes n02998. c has not seen that, so a later cursor must read its own rows, and
        // finds 2997 records ending at n02997.
        v.deleteRecord();
        Table late;
        open(late);
        QVERIFY(!late.takeRowsFrom(c));  // c has not seen v's delete yet
        QCOMPARE(late.recordCount(), count - 2);
        late.last();
        QCOMPARE(late.asString("ItemName"), name(count - 3));
    }

    void eventsStampAbortAndReport() {
        Table t;
        open(t);
        int newRecords = 0;
        // The new-record handler runs once per insert and sets defaults.
        t.onNewRecord = [&](Table& tt) {
            ++newRecords;
            tt.setValue("Qty", 0);
            tt.setValue("Insured", false);
        };
        // Throwing Abort from the handler stops the post; otherwise it stamps Bought on every
        // post.
        t.onBeforePost = [](Table& tt) {
            if (tt.asString("ItemName") == QLatin1String("veto"))
                throw table::Abort();
            tt.setValue("Bought", QDate(2024, 6, 12));
        };
        QString reported;
        // Returning Abort makes post() throw table::Abort instead of the engine's Error, after the
        // message has been reported.
        t.onPostError = [&](Table&, const table::Error& e) {
            reported = e.text();
            return table::PostErrorAction::Abort;
        };
        add(t, "Lamp", "A");
        QCOMPARE(newRecords, 1);
        QCOMPARE(t.asDate("Bought"), QDate(2024, 6, 12));
        // After a post the record counts as unmodified.
        QVERIFY(!t.modified());

        t.insert();
        // Values set by the new-record handler do not make the insert modified.
        QVERIFY(!t.modified());  // defaults set by the handler are not the user's changes
        t.setValue("ItemName", QStringLiteral("lamp"));
        // lamp/a duplicates Lamp/A ignoring case, so the engine refuses it. The report names the
        // field, and the insert stays open with its values.
        t.setValue("Model", QStringLiteral("a"));
        QVERIFY_THROWS_EXCEPTION(table::Abort, t.post());
        QVERIFY(reported.contains("ItemName"));
        QCOMPARE(t.state(), table::State::Insert);
        QCOMPARE(t.asString("ItemName"), QStringLiteral("lamp"));
        t.setValue("ItemName", QStringLiteral("veto"));
        // The veto comes from onBeforePost; the insert stays open for another try.
        QVERIFY_THROWS_EXCEPTION(table::Abort, t.post());
        QCOMPARE(t.state(), table::State::Insert);
        t.setValue("ItemName", QStringLiteral("fine"));
        t.post();
        QCOMPARE(t.recordCount(), 2);
    }

    void notificationsAndSuspension() {
        Table t;
        open(t);
        add(t, "a");
        add(t, "b");
        // dataChanged carries a field index, or -1 when the whole record changed.
        QSignalSpy data(&t, &Table::dataChanged);
        QSignalSpy state(&t, &Table::stateChanged);
        // A move emits one dataChanged with -1.
        t.first();
        QCOMPARE(data.count(), 1);
        QCOMPARE(data.takeFirst().at(0).toInt(), -1);
        t.edit();
        t.setValue("Location", QStringLiteral("x"));
        // Setting a value emits dataChanged with that field's index.
        QCOMPARE(data.takeFirst().at(0).toInt(), t.fieldIndex("Location"));
        t.post();
        // edit and post each change state once: browse to edit, then edit to browse.
        QCOMPARE(state.count(), 2);  // browse -> edit -> browse
        data.clear();
        // Disabling nests: two disables need two enables, and only the last enable emits one
        // dataChanged.
        t.disableControls();
        t.disableControls();
        walk(t);
        t.enableControls();
        QCOMPARE(data.count(), 0);
        t.enableControls();
        QCOMPARE(data.count(), 1);
        // The walk left the cursor at eof on the last record, b.
        QCOMPARE(t.asString("ItemName"), QStringLiteral("b"));
    }

    void blobsRoundTripAndLoadOnlyWhenAsked() {
        Table t;
        open(t);
        // 200000 bytes, where byte i is i * 7 cut to 8 bits.
        QByteArray picture(200000, '\0');
        for (int i = 0; i < picture.size(); ++i) picture[i] = char(i * 7);
        t.insert();
        t.setValue("ItemName", QStringLiteral("with picture"));
        t.setValue("Graphic", picture);
        t.setValue("Notes", QStringLiteral("{\\rtf1 notes}"));
        t.post();
        add(t, "without");
        Table u;
        open(u);
        // A second cursor reads the picture and notes that t stored.
        QVERIFY(u.findKey({QStringLiteral("with picture")}));
        QCOMPARE(u.asBlob("Graphic"), picture);
        QCOMPARE(u.asString("Notes"), QStringLiteral("{\\rtf1 notes}"));
        u.edit();
        // Nulling the memo through u clears it; t reads it as null on its next find, with the
        // picture unchanged.
        u.setValue("Notes", QVariant());
        u.post();
        QVERIFY(t.findKey({QStringLiteral("with picture")}));
        QVERIFY(t.isNull("Notes"));
        QCOMPARE(t.asBlob("Graphic"), picture);
        QVERIFY(t.findKey({QStringLiteral("without")}));
        // A record stored without a picture reads null.
        QVERIFY(t.isNull("Graphic"));
    }

    void transactionsCommitOrUndoEveryPost() {
        Table t;
        open(t);
        add(t, "keep");
        // The rollback undoes all 20 inserts and the edit to keep's location.
        t.startTransaction();
        for (int i = 0; i < 20; ++i) add(t, QStringLiteral("tx%1").arg(i));
        t.first();
        t.edit();
        t.setValue("Location", QStringLiteral("gone"));
        t.post();
        t.rollback();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(t.asString("Location"), QString());
        t.startTransaction();
        for (int i = 0; i < 20; ++i) add(t, QStringLiteral("tx%1").arg(i));
        // The committed inserts are visible to a new cursor: 1 plus 20.
        t.commit();
        Table u;
        open(u);
        QCOMPARE(u.recordCount(), 21);
    }

    void editEachChangesWhatTheWalkWouldAsOneUnit() {
        Table t;
        open(t);
        // More records than one stored batch, so the batches and their seams are crossed.
        t.startTransaction();
        // 700 records are more than one stored batch, and i % 3 spreads three locations over them.
        for (int i = 0; i < 700; ++i)
            add(t, QStringLiteral("item%1").arg(i, 3, 10, QLatin1Char('0')), {},
                QStringLiteral("room%1").arg(i % 3), i);
        t.commit();
        // room0 holds i % 3 == 0, which is 234 of the 700 records, so 466 pass.
        t.setOnFilterRecord(
            [](const table::Record& r) { return r.asString("Location") != "room0"; });
        t.setFiltered(true);
        const int kept = t.recordCount();

        // Each record gets its own values from what it holds: the location read lazily after a
        // field was written keeps the written one.
        int stamped = 0;
        // The post counter runs 1 to 466, so the warranty takes 0 for 1 to 99, 1 for 100 to 199,
        // and so on up to 4, which is five values. This is checked below as kept / 100 + 1.
        t.onBeforePost = [&](Table& r) {
            r.setValue("Warranty", ++stamped / 100);  // equal runs, then a change
        };
        // editEach runs the callback on each record that passes, posts it, returns the count, and
        // ends at eof in Browse.
        const int changed = t.editEach([](Table& r) {
            r.setValue("Model", QStringLiteral("m"));
            r.setValue("Qty", r.asFloat("Cost") * 2);
            QCOMPARE(r.asString("Model"), QStringLiteral("m"));
        });
        QCOMPARE(changed, kept);
        QCOMPARE(stamped, kept);
        QVERIFY(t.eof());
        QCOMPARE(t.state(), table::State::Browse);
        t.onBeforePost = nullptr;

        Table u;
        open(u);
        int seenChanged = 0;
        QSet<int> warranties;
        for (u.first(); !u.eof(); u.next()) {
            // An unfiltered cursor sees the change only on records that passed. Records in room0
            // keep a null model, and their Qty stays null, which reads 0.
            const bool passed = u.asString("Location") != "room0";
            QCOMPARE(u.asString("Model"), passed ? QStringLiteral("m") : QString());
            QCOMPARE(u.asFloat("Qty"), passed ? u.asFloat("Cost") * 2 : 0.0);
            if (passed) {
                ++seenChanged;
                warranties.insert(u.asInteger("Warranty"));
            }
        }
        QCOMPARE(seenChanged, kept);
        QCOMPARE(warranties.size(), kept / 100 + 1);

        // A failure part way leaves every record as it was, in its own transaction and inside
        // the caller's.
        for (bool callers : {false, true}) {
            // The callback throws on its 450th record, before the end of the 466. This runs once
            // with editEach's own transaction and once inside the caller's.
            int n = 0;
            if (callers)
                t.startTransaction();
            QVERIFY_THROWS_EXCEPTION(table::Error, t.editEach([&](Table& r) {
                r.setValue("Location", QStringLiteral("moved"));
                if (++n == 450)
                    throw table::Error(QStringLiteral("stop"));
            }));
            // Even after the caller commits its transaction, no record may show moved.
            if (callers)
                t.commit();
            QCOMPARE(t.state(), table::State::Browse);
            Table v;
            open(v);
            QVERIFY(!walk(v, "Location").contains(QStringLiteral("moved")));
        }

        // A required field written empty is refused and nothing changes.
        QVERIFY_THROWS_EXCEPTION(table::Error, t.editEach([](Table& r) {
            // Records costing over 600 get a null ItemName, which is required, so the whole call
            // is refused. u then still shows all 700 names, none of them empty.
            if (r.asFloat("Cost") > 600)
                r.setValue("ItemName", QVariant());
        }));
        QCOMPARE(walk(u).size(), 700);
        QVERIFY(!walk(u).contains(QString()));
    }

    // Over every record, neighbours given the same values are written as one range; a record
    // the change leaves alone in the middle of such a run stays as it was.
    void editEachOverEveryRecordLeavesUnchangedOnesAlone() {
        // 600 records with Cost 0 to 599. Models come in runs of 50 (m0 for 0 to 49), and records
        // with cost % 7 == 3, such as 3, 10 and 17, are left null inside each run.
        Table t;
        open(t);
        t.startTransaction();
        for (int i = 0; i < 600; ++i)
            add(t, QStringLiteral("item%1").arg(i, 3, 10, QLatin1Char('0')), {}, {}, i);
        t.commit();
        t.editEach([](Table& r) {
            const int cost = int(r.asFloat("Cost"));
            if (cost % 7 != 3)
                r.setValue("Model", QStringLiteral("m%1").arg(cost / 50));
        });
        Table u;
        open(u);
        int seen = 0;
        for (u.first(); !u.eof(); u.next(), ++seen) {
            const int cost = int(u.asFloat("Cost"));
            QCOMPARE(u.asString("Model"),
                     cost % 7 == 3 ? QString() : QStringLiteral("m%1").arg(cost / 50));
        }
        QCOMPARE(seen, 600);
    }

    void formatAllVisitsTheShownRecordsInOrderFromStoredValues() {
        Table t;
        open(t);
        QByteArray out;
        // A line holds ItemName, then Cost or - when it is null, then field 8, which the checks
        // show as Bought in yyyy-MM-dd form.
        const auto format = [&](const table::RawRecord& r, QByteArray& line) {
            line += r.text(0);
            line += r.isNull(3) ? QByteArray("-") : QByteArray::number(r.number(3));
            line += r.text(8);
            line += ';';
        };
        t.formatAll(format, [&](const QByteArray& b) { out += b; });
        // An empty table gives no output and leaves bof and eof set.
        QVERIFY(out.isEmpty());
        QVERIFY(t.eof() && t.bof());
        t.startTransaction();
        // Even-numbered records have a null cost.
        for (int i = 0; i < 150; ++i)
            add(t, QStringLiteral("n%1").arg(i, 3, 10, QChar('0')), {}, {},
                i % 2 ? QVariant(i) : QVariant());
        t.commit();
        t.last();
        t.edit();
        t.setValue("Bought", QDate(2024, 6, 12));
        // The last record is edited and left unposted with a new name and date; formatAll posts it
        // before it formats.
        t.setValue("ItemName", QStringLiteral("Лампа"));  // a pending edit is posted first
        t.setOnFilterRecord(
            [](const table::Record& r) { return r.asString("ItemName") != QLatin1String("n001"); });
        t.setFiltered(true);
        t.setIndexName("CostIndex");
        const quint64 blobs = table::stats().blobLoads;
        out.clear();
        t.formatAll(format, [&](const QByteArray& b) { out += b; });
        // No blob was loaded for the formatting.
        QCOMPARE(table::stats().blobLoads, blobs);
        const QList<QByteArray> lines = out.split(';');
        QCOMPARE(lines.size() - 1, 149);  // n001 is filtered out
        // The renamed record has the highest cost, 149, so it comes first: Лампа, 149, then
        // 2024-06-12.
        QCOMPARE(lines.first(), QByteArray("n1491492024-06-12").replace("n149", "Лампа"));
        // Next comes the next-highest odd cost, 147. That record has no date, so the line ends
        // after its cost.
        QCOMPARE(lines.at(1), QByteArray("n147147"));  // highest cost first
        QVERIFY(!out.contains("n001"));
        QVERIFY(t.eof());
        // The cursor stands on a real record: its cost reads as text or is null.
        QVERIFY(!t.asString("Cost").isEmpty() || t.isNull("Cost"));
        // 149 records are shown after filtering, and the cursor ends on the last of them, one with
        // a null cost.
        QCOMPARE(t.recNo(), 149);  // on the last record shown
    }

    // Each record shown comes once, with its place in the cursor's order (index and filter
    // applied); only the fields asked for are read, and the cursor ends on its last record.
    void scanShownHandsOverTheShownRecordsWithTheirPlaces() {
        Table t;
        open(t);
        int visits = 0;
        // On an empty table the callback never runs.
        t.scanShown({0, 3}, [&](qsizetype, const table::RawRecord&) { ++visits; });
        QCOMPARE(visits, 0);
        QVERIFY(t.eof() && t.bof());
        t.startTransaction();
        for (int i = 0; i < 150; ++i)
            add(t, QStringLiteral("n%1").arg(i, 3, 10, QChar('0')), {}, QStringLiteral("here"),
                i % 2 ? QVariant(i) : QVariant());
        t.commit();
        t.last();
        t.edit();
        t.setValue("ItemName", QStringLiteral("Лампа"));  // a pending edit is posted first
        t.setOnFilterRecord(
            [](const table::Record& r) { return r.asString("ItemName") != QLatin1String("n001"); });
        t.setFiltered(true);
        t.setIndexName("CostIndex");
        QByteArray expected;
        // formatAll gives the shown names in order, the reference for scanShown.
        t.formatAll(
            [](const table::RawRecord& r, QByteArray& line) { line = r.text(0).toByteArray(); },
            [&](const QByteArray& b) { expected += b + ';'; });
        t.first();
        const quint64 blobs = table::stats().blobLoads;
        QMap<qsizetype, QByteArray> byPlace;
        // The field list repeats 3 and names 42, past the twelve fields; each shown record must
        // still arrive exactly once.
        t.scanShown({0, 3, 3, 11, 42}, [&](qsizetype place, const table::RawRecord& r) {
            QVERIFY(!byPlace.contains(place));
            byPlace.insert(place, r.text(0).toByteArray());
            // Even-numbered records have a null cost, and a name's last digit has the same parity
            // as its character code ('8' is 56). So n148 is null, while Лампа carries 149.
            QCOMPARE(r.isNull(3), r.text(0) != "Лампа" && r.text(0).back() % 2 == 0);
            // Field 2 was not asked for, so it reads null.
            QVERIFY(r.isNull(2));  // not asked for
        });
        QCOMPARE(table::stats().blobLoads, blobs);
        // Places run from 0 to 148, one for each of the 149 shown records.
        QCOMPARE(byPlace.size(), 149);
        QCOMPARE(byPlace.lastKey(), 148);
        QCOMPARE(byPlace.values().join(';') + ';', expected);
        QVERIFY(t.eof());
        QCOMPARE(t.recNo(), 149);
    }

    void brokenFilesRefuseToOpenAndStayUntouched_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("garbage data file") << "garbage";
        QTest::newRow("empty data file") << "empty";
        QTest::newRow("truncated data file") << "truncate";
        QTest::newRow("missing index file") << "noidx";
        QTest::newRow("missing blob file") << "noblb";
        QTest::newRow("index file of another table") << "foreign";
        QTest::newRow("blob file that is garbage") << "badblb";
    }

    // 300 records make goods.dat larger than 8192 bytes, which the truncation row checks.
    void brokenFilesRefuseToOpenAndStayUntouched() {
        QFETCH(QString, damage);
        {
            Table t;
            open(t);
            t.startTransaction();
            for (int i = 0; i < 300; ++i)
                add(t, QStringLiteral("record number %1").arg(i), "model", "loc", i);
            t.commit();
        }
        const QString dat = folder() + "/goods.dat";
        auto rewrite = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (damage == "garbage")
            rewrite(dat, QByteArray(8192, 'x'));
        if (damage == "empty")
            rewrite(dat, {});
        if (damage == "truncate") {
            QFile f(dat);
            QVERIFY(f.size() > 8192);
            QVERIFY(f.resize(f.size() / 2));
        }
        if (damage == "noidx")
            QFile::remove(folder() + "/goods.idx");
        if (damage == "noblb")
            QFile::remove(folder() + "/goods.blb");
        if (damage == "foreign") {
            // Another table's index file has the same shape but belongs to other, and it replaces
            // goods.idx.
            table::files::create(folder(), QStringLiteral("other"), fixture::goodsDef());
            QFile::remove(folder() + "/goods.idx");
            QFile::copy(folder() + "/other.idx", folder() + "/goods.idx");
        }
        if (damage == "badblb")
            rewrite(folder() + "/goods.blb", QByteArray(4096, '\x7f'));
        const auto before = fixture::snapshot(folder());
        Table t;
        t.setDatabaseName(folder());
        t.setTableName("goods.dat");
        try {
            t.open();
            QFAIL("a damaged table opened");
        } catch (const table::Error& e) {
            // Every refusal names the table and its folder, whatever the damage was.
            QVERIFY2(e.text().startsWith("The table goods.dat in ") &&
                         e.text().contains(" cannot be opened: "),
                     qPrintable(e.text()));
        }
        QVERIFY(!t.active());
        // upgrade must refuse the damaged set too, and the snapshot shows that neither it nor the
        // open wrote anything.
        QVERIFY_THROWS_EXCEPTION(table::Error, table::files::upgrade(folder(), "goods"));
        QCOMPARE(fixture::snapshot(folder()), before);
    }

    void textIsCutAtWholeCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A character that needs two UTF-16 units.
        const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // two UTF-16 units
        QTest::newRow("plain text") << QString(35, 'a') << QString(30, 'a');
        // 29 units plus a pair would be 31 units, so the whole pair is dropped and 29 remain.
        QTest::newRow("pair across the limit") << QString(29, 'a') + clef + "b" << QString(29, 'a');
        // 28 units plus the pair is exactly 30 units, so the pair stays.
        QTest::newRow("pair ending at the limit")
            << QString(28, 'a') + clef + "b" << QString(28, 'a') + clef;
        // Twenty pairs are 40 units; 15 pairs fill the 30 units.
        QTest::newRow("only such characters") << clef.repeated(20) << clef.repeated(15);
    }

    void textIsCutAtWholeCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        {
            Table t;
            open(t);
            add(t, typed);
            QCOMPARE(t.asString("ItemName"), stored);
        }
        Table t;
        open(t);
        // Reopening shows the stored text, cut at a whole character with no replacement character.
        QCOMPARE(t.asString("ItemName"), stored);
        QVERIFY(!t.asString("ItemName").contains(QChar::ReplacementCharacter));
    }

    void damagedPagesAreEngineErrorsAndLeaveNothingOpen_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<bool>("scribble");
        QTest::addColumn<QString>(
            "shows");  // at open, when the records are read, or at the check only
        QTest::newRow("primary index of the data file") << "goods.dat"
                                                        << "index_primary" << false << "open";
        QTest::newRow("a few bytes of the records") << "goods.dat"
                                                    << "records" << true << "check";
        QTest::newRow("catalogue of the index file") << "goods.idx"
                                                     << "catalogue_fields" << false << "open";
        QTest::newRow("identity of the blob file") << "goods.blb"
                                                   << "table_meta" << false << "open";
        QTest::newRow("blobs of the blob file") << "goods.blb"
                                                << "blobs" << false << "read";
    }

    // The shows column says when the damage must surface: at open, when the blobs are read, or
    // only at the check.
    void damagedPagesAreEngineErrorsAndLeaveNothingOpen() {
        QFETCH(QString, file);
        QFETCH(QString, tree);
        QFETCH(bool, scribble);
        QFETCH(QString, shows);
        {
            Table t;
            open(t);
            t.startTransaction();
            for (int i = 0; i < 300; ++i) {
                // Each record also gets 300 bytes of notes, so the blob file has pages of its own.
                add(t, QStringLiteral("record number %1").arg(i), "model", "loc", i);
                t.edit();
                t.setValue("Notes", QByteArray(300, char('a' + i % 26)));
                t.post();
            }
            t.commit();
        }
        const QString path = folder() + "/" + file;
        // The tree's root page is found through SQLite's catalogue, then zeroed, or scribbled near
        // its end when scribble is set.
        QVERIFY(damage::spoilPage(path, damage::rootPage(path, tree), scribble));
        const auto before = fixture::snapshot(folder());
        Table t;
        t.setDatabaseName(folder());
        t.setTableName("goods.dat");
        // For read, the open succeeds, and the error comes when a walk reads the damaged blobs.
        if (shows == "read") {
            t.open();
            // The damage shows when the damaged page is read, as an engine error.
            QVERIFY_THROWS_EXCEPTION(table::Error, {
                for (t.first(); !t.eof(); t.next()) t.asBlob("Notes");
            });
            // The cursor is closed after the failure so that it holds nothing.
            t.close();
        } else if (shows == "open") {
            QVERIFY_THROWS_EXCEPTION(table::Error, t.open());
            QVERIFY(!t.active());
            t.close();
        }
        // Nothing of the failed cursor holds the files: the check reads them and finds the damage.
        try {
            // The check must find the damage, and report it as damage, not as a lock or as in use.
            // That shows that no failed cursor still holds the files.
            table::files::verify(folder(), "goods");
            QFAIL("the damage went unnoticed");
        } catch (const table::LockedError& e) {
            QFAIL(qPrintable(e.text()));
        } catch (const table::Error& e) {
            QVERIFY2(!e.text().contains("in use"), qPrintable(e.text()));
        }
        // Neither the failed opens nor the check wrote anything.
        QCOMPARE(fixture::snapshot(folder()), before);
    }

    void anotherTablesFileIsRefusedWhenTheShapeIsKnown() {
        table::TableDef other;
        table::FieldDef english;
        english.name = "English";
        english.size = 80;
        other.fields = {english, english};
        other.fields[1].name = "other";
        // Another table's single file with two text fields, unlike goods in shape.
        other.singleFile = true;
        table::files::create(folder(), "lang", other);
        {
            Table t;
            t.setExpectedDefinition(fixture::goodsDef());
            // With the goods definition expected, the table's own file still opens.
            open(t);  // its own file opens
        }
        QVERIFY(QFile::remove(folder() + "/goods.dat"));
        QVERIFY(QFile::copy(folder() + "/lang.dat", folder() + "/goods.dat"));
        Table t;
        t.setExpectedDefinition(fixture::goodsDef());
        try {
            open(t);
            QFAIL("another table's file opened");
        } catch (const table::Error& e) {
            // With another table's file under the goods name, the open is refused because the
            // shape differs.
            QVERIFY2(e.text().contains("not the table expected"), qPrintable(e.text()));
        }
        QVERIFY(!t.active());
        // verify runs without an expected definition and must not throw; it could not open the
        // files if the refused cursor still held them.
        table::files::verify(folder(), "goods");  // not held by the refused cursor
    }

    void nonRegularFilesAreRefusedWithoutOpeningThem_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("data file") << "goods.dat";
        QTest::newRow("index file") << "goods.idx";
        QTest::newRow("blob file") << "goods.blb";
    }

    void nonRegularFilesAreRefusedWithoutOpeningThem() {
        QFETCH(QString, file);
        const QString path = folder() + "/" + file;
        QVERIFY(QFile::remove(path));
        // The file is replaced by a named pipe of the same name.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        Table t;
        t.setDatabaseName(folder());
        t.setTableName("goods");
        QVERIFY_THROWS_EXCEPTION(table::Error, t.open());  // a pipe opened for reading would block
        QVERIFY(!t.active());
        // verify refuses the pipe as well.
        QVERIFY_THROWS_EXCEPTION(table::Error, table::files::verify(folder(), "goods"));
    }

    // SQLite opens a journal it finds to read its first byte; a pipe would block that forever.
    void nonRegularJournalsAreRefusedWithoutBlocking_data() {
        // Each row plants a pipe where one file's journal would be.
        QTest::addColumn<QString>("file");
        QTest::newRow("journal of the data file") << "goods.dat";
        QTest::newRow("journal of the index file") << "goods.idx";
        QTest::newRow("journal of the blob file") << "goods.blb";
    }

    void nonRegularJournalsAreRefusedWithoutBlocking() {
        QFETCH(QString, file);
        const QString journal = folder() + "/" + file + "-journal";
        QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        const auto before = fixture::snapshot(folder());
        QString refusal;
        bool opened = false;
        // The open runs on a thread, so a block on the pipe can be seen from here instead of
        // hanging the test.
        std::unique_ptr<QThread> opener(QThread::create([&] {
            Table t;
            t.setDatabaseName(folder());
            t.setTableName("goods");
            try {
                t.open();
                opened = true;
            } catch (const table::Error& e) {
                refusal = e.text();
            }
        }));
        opener->start();
        // ended records whether the open finished within 20 seconds.
        const bool ended = opener->wait(QDeadlineTimer(20000));
        // A reader stuck on the pipe is let go by a writer that closes at once, so that the test
        // ends with a failure instead of hanging.
        while (!opener->wait(QDeadlineTimer(50)))
            if (const int fd =
                    ::open(QFile::encodeName(journal).constData(), O_WRONLY | O_NONBLOCK);
                fd >= 0)
                ::close(fd);
        // With the opener finished, QThread can be destroyed; the loop above only ends when the
        // thread has stopped.
        QVERIFY2(ended, "opening blocked on the journal");
        QVERIFY(!opened);
        // The refusal must name the journal that is not a regular file.
        QVERIFY2(refusal.contains(file + "-journal is not a regular file"), qPrintable(refusal));
        QCOMPARE(fixture::snapshot(folder()), before);
    }

    void tableHeldByAnotherProcessIsInUseNotDamaged() {
        {
            Table t;
            open(t);
            add(t, "Lamp");
        }
        const auto before = fixture::snapshot(folder());
        QProcess holder;
        // table_holder is built beside the test and prints open once it holds the table.
        holder.start(QCoreApplication::applicationDirPath() + "/table_holder", {folder(), "goods"});
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("open"));
        Table t;
        t.setDatabaseName(folder());
        t.setTableName("goods");
        // While another process holds the table, open, verify and removeJournals all throw
        // LockedError, not a damage error.
        QVERIFY_THROWS_EXCEPTION(table::LockedError, t.open());
        QVERIFY(!t.active());
        QVERIFY_THROWS_EXCEPTION(table::LockedError, table::files::verify(folder(), "goods"));
        QVERIFY_THROWS_EXCEPTION(table::LockedError,
                                 table::files::removeJournals(folder(), "goods"));
        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        QCOMPARE(fixture::snapshot(folder()), before);
        // After the holder is killed, the table opens with its record intact.
        t.open();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("Lamp"));
    }

    // A journal as a write cut short leaves it: the pages of goods.dat that a post changed, as
    // they were before it. Only the file's own journal of its last write may be applied; one
    // left from an earlier state of the same table, or by another inventory, would damage it.
    void hotJournalIsAppliedOnlyWhenItIsTheFilesOwn_data() {
        QTest::addColumn<QString>("origin");
        QTest::newRow("the cut write's own") << "own";
        QTest::newRow("an earlier write of the same table") << "stale";
        QTest::newRow("another inventory's") << "foreign";
        QTest::newRow("one restoring nothing that records a smaller file") << "cutting";
    }

    void hotJournalIsAppliedOnlyWhenItIsTheFilesOwn() {
        QFETCH(QString, origin);
        // Opens its own cursor on the folder and adds each name, with cost set to the name's
        // length. The cursor closes when the lambda returns.
        const auto postAll = [](const QString& dir, const QStringList& names) {
            Table t;
            t.setDatabaseName(dir);
            t.setTableName("goods");
            t.open();
            for (const QString& name : names) add(t, name, "m", "loc", name.size());
        };
        // Copies every page of goods.dat, posts one record, and keeps the pages that changed with
        // their old content. The journal written from them restores what a write cut short would
        // leave.
        const auto journalOfWrite = [&](const QString& dir, const QString& name) {
            const QString file = dir + "/goods.dat";
            const int size = damage::pageSize(file);
            QList<QByteArray> before;
            for (int p = 1; p <= QFileInfo(file).size() / size; ++p)
                before << damage::readPage(file, p);
            postAll(dir, {name});
            QList<QPair<quint32, QByteArray>> pages;
            for (int p = 1; p <= before.size(); ++p)
                if (before[p - 1] != damage::readPage(file, p))
                    pages.append({quint32(p), before[p - 1]});
            // The old page count is recorded, so applying the journal also cuts off any pages the
            // post added.
            return damage::journal(size, quint32(before.size()), pages);
        };
        QStringList ours;
        for (int i = 0; i < 40; ++i) ours << QStringLiteral("ours %1").arg(i, 2, 10, QChar('0'));
        // 40 records named ours 00 to ours 39 come before any journal.
        postAll(folder(), ours);
        QByteArray journal;
        QStringList expected = ours;
        if (origin == "foreign") {
            QTemporaryDir other;
            // Another folder with its own goods table and a different history, whose journal
            // cannot match this file.
            table::files::create(other.path(), "goods", fixture::goodsDef());
            for (int s = 0; s < 3; ++s)
                postAll(other.path(),
                        {QStringLiteral("theirs %1").arg(s), QStringLiteral("more %1").arg(s)});
            journal = journalOfWrite(other.path(), "theirs late");
        } else if (origin == "cutting") {
            const QString file = folder() + "/goods.dat";
            const int size = damage::pageSize(file);
            // Restores no page but records one page fewer than the file has, so applying it would
            // only cut the file short.
            journal = damage::journal(size, quint32(QFileInfo(file).size() / size - 1), {});
        } else {
            journal = journalOfWrite(folder(), "late");
            // For stale, a later post changes the file after the journal was taken, so the journal
            // no longer matches. Both late and later must survive.
            if (origin == "stale") {
                postAll(folder(), {"later"});
                expected << "late"
                         << "later";
            }
        }
        const QString dat = folder() + "/goods.dat";
        // The snapshot is taken before the journal exists, so afterwards it shows the data files
        // untouched.
        const auto before = fixture::snapshot(folder());
        {
            QFile j(dat + "-journal");
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write(journal);
        }
        Table t;
        open(t);
        QStringList names;
        for (t.first(); !t.eof(); t.next()) names << t.asString("ItemName");
        // Sorting ignores case, like the primary key.
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(names, expected);
        const QVector<table::files::MovedJournal> moved = table::files::takeMovedJournals();
        if (origin == "own") {
            // The own journal is applied, undoing the late post, so only the 40 records remain.
            QVERIFY(moved.isEmpty());  // the cut write was undone
        } else {
            QCOMPARE(moved.size(), 1);
            QCOMPARE(moved[0].journal, dat + "-journal");
            // A journal that does not match is moved aside under a .foreign- name, with a reason,
            // and keeps its bytes.
            QVERIFY(moved[0].movedTo.startsWith(dat + "-journal.foreign-"));
            QVERIFY(!moved[0].why.isEmpty());
            QFile aside(moved[0].movedTo);  // kept as it was
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), journal);
            QFile::remove(moved[0].movedTo);
            // With the moved copy removed, the folder matches the snapshot: the data files were
            // not changed.
            QCOMPARE(fixture::snapshot(folder()), before);
        }
        t.close();
        // Closing leaves no journal behind, and the check passes.
        QVERIFY(!QFile::exists(dat + "-journal"));
        table::files::verify(folder(), "goods");
    }

    void staleJournalsGoOnOpenOrWhenTheFilesAreReplaced() {
        const QString dat = folder() + "/goods.dat";
        // Each file holds a journal path followed by a NUL, in the form SQLite gives its
        // multi-file journals.
        for (const char* name : {"goods.dat-mj0123ABCD", "goods.dat-mjFEDCBA98"}) {
            QFile f(folder() + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QFile::encodeName(dat + "-journal") + '\0');
        }
        {
            // A file of the same kind for another table, which must be left alone.
            QFile other(folder() + "/other.dat-mj01234567");  // another table's
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        {
            Table t;
            open(t);
            QVERIFY(!QFile::exists(folder() + "/goods.dat-mj0123ABCD"));
            QVERIFY(!QFile::exists(folder() + "/goods.dat-mjFEDCBA98"));
            QVERIFY(QFile::exists(folder() + "/other.dat-mj01234567"));
            // While a cursor holds the table, removeJournals refuses.
            QVERIFY_THROWS_EXCEPTION(table::Error, table::files::removeJournals(folder(), "goods"));
        }
        for (const char* name : {"goods.dat-journal", "goods.idx-journal", "goods.blb-journal",
                                 "goods.dat-mj76543210"}) {
            QFile f(folder() + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("stale");
        }
        // With no cursor open, removeJournals clears all three journals and the mj file of the
        // set. The data file and the other table's file stay.
        table::files::removeJournals(folder(), "goods.dat");
        for (const char* name : {"goods.dat-journal", "goods.idx-journal", "goods.blb-journal",
                                 "goods.dat-mj76543210"})
            QVERIFY2(!QFile::exists(folder() + "/" + name), name);
        QVERIFY(QFile::exists(dat));
        QVERIFY(QFile::exists(folder() + "/other.dat-mj01234567"));
    }

    void upgradeLeavesCurrentTableAloneAndVerifyPasses() {
        {
            Table t;
            open(t);
            add(t, "a");
        }
        const auto before = fixture::snapshot(folder());
        // upgrade on a current table and on one that does not exist changes nothing, as the
        // snapshot shows.
        table::files::upgrade(folder(), "goods.dat");
        table::files::upgrade(folder(), "absent.dat");  // nothing to upgrade
        table::files::verify(folder(), "goods");
        QCOMPARE(fixture::snapshot(folder()), before);
    }

    void restructureKeepsRecordsAndAppliesNewDefaults() {
        {
            Table t;
            open(t);
            add(t, "Lamp", "A", "attic", 40);
        }
        table::TableDef def = fixture::goodsDef();
        // Field 6 is Insured; its default changes from false to true.
        def.fields[6].defaultValue = QStringLiteral("True");  // Insured
        table::FieldDef extra;
        extra.name = "Colour";
        extra.size = 10;
        def.fields.append(extra);
        // Restructuring keeps the stored values and gives the new Colour field a null.
        table::files::restructure(folder(), "goods", def);
        Table t;
        open(t);
        QCOMPARE(t.asString("Location"), QStringLiteral("attic"));
        QCOMPARE(t.asFloat("Cost"), 40.0);
        QVERIFY(t.isNull("Colour"));
        t.insert();
        // A new record takes the new default.
        QCOMPARE(t.asBoolean("Insured"), true);
        t.cancel();
        // The case-insensitive key still finds LAMP/a, so the index was rebuilt along with the
        // table.
        QVERIFY(t.findKey({"LAMP", "a"}));  // the case-insensitive key was rebuilt
    }

    void queryOrdersByCheckedFieldsOnly() {
        {
            Table t;
            open(t);
            add(t, "b", "2", "Kitchen", 5);
            add(t, "a", "1", "attic", 5);
            add(t, "c", "3", "Bedroom", 7);
        }
        table::Query q;
        q.setDatabaseName(folder());
        // The SQL comes as a list of lines. Cost 7 comes first; a and b share cost 5 and are then
        // ordered by name.
        q.setSql({"Select * from goods", "order by Cost desc, ItemName"});
        q.open();
        QCOMPARE(walk(q), (QStringList{"c", "a", "b"}));
        q.setSql({"Select * from goods", "order by Location"});
        q.open();
        // Ordering by Location ignores case: attic, Bedroom, Kitchen.
        QCOMPARE(walk(q, "Location"), (QStringList{"attic", "Bedroom", "Kitchen"}));
        int seen = 0;
        q.setOnFilterRecord([&](const table::Record& r) {
            ++seen;
            return r.asString("Location") != QLatin1String("attic");
        });
        q.setFiltered(true);
        QCOMPARE(walk(q, "Location"), (QStringList{"Bedroom", "Kitchen"}));
        // The filter is called for each of the three records at least once.
        QVERIFY(seen >= 3);
        // A query is read-only, so insert throws.
        QVERIFY_THROWS_EXCEPTION(table::Error, q.insert());

        // Each is refused at open: an unknown field, a second statement, ordering by a memo field,
        // a where clause, and a delete.
        for (const QStringList& bad :
             {QStringList{"Select * from goods", "order by Nope"},
              QStringList{"Select * from goods", "order by ItemName; drop table records"},
              QStringList{"Select * from goods", "order by Notes"},
              QStringList{"Select * from goods where 1=1"}, QStringList{"Delete from goods"}}) {
            table::Query bq;
            bq.setDatabaseName(folder());
            bq.setSql(bad);
            QVERIFY_THROWS_EXCEPTION(table::Error, bq.open());
        }
        Table t;
        open(t);
        // The refused queries left all three records in place.
        QCOMPARE(t.recordCount(), 3);
    }
};

// A QCoreApplication is needed here, since applicationDirPath() locates table_holder.
QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"

#include "support/tables.h"

#include "platform/system/formatsettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using table::Table;

class TestTable : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

    void open(Table& t, const QString& index = {}) {
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("goods.dat"));
        t.setIndexName(index);
        t.open();
    }

    static void add(Table& t, const QString& name, const QVariant& model = {}, const QVariant& location = {},
                    const QVariant& cost = {}) {
        t.insert();
        t.setValue(QStringLiteral("ItemName"), name);
        t.setValue(QStringLiteral("Model"), model);
        t.setValue(QStringLiteral("Location"), location);
        t.setValue(QStringLiteral("Cost"), cost);
        t.post();
    }

    static QStringList walk(Table& t, const QString& field = QStringLiteral("ItemName")) {
        QStringList out;
        for (t.first(); !t.eof(); t.next()) out << t.asString(field);
        return out;
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        table::files::create(folder(), QStringLiteral("goods"), fixture::goodsDef());
    }

    void createsThreeFilesAndRefusesToOverwrite() {
        QCOMPARE(table::files::fileNames(folder(), QStringLiteral("goods.dat")),
                 (QStringList{"goods.dat", "goods.idx", "goods.blb"}));
        for (const char* f : {"goods.dat", "goods.idx", "goods.blb"}) QVERIFY(QFile::exists(folder() + "/" + QLatin1String(f)));
        const auto before = fixture::snapshot(folder());
        QVERIFY_THROWS_EXCEPTION(table::Error,
                                 table::files::create(folder(), QStringLiteral("goods"), fixture::goodsDef()));
        QCOMPARE(fixture::snapshot(folder()), before);

        const table::TableDef def = table::files::definition(folder(), QStringLiteral("goods"));
        QCOMPARE(def.fields.size(), 12);
        QCOMPARE(def.fields[0].name, QStringLiteral("ItemName"));
        QVERIFY(def.fields[0].required);
        QCOMPARE(def.fields[0].size, 30);
        QCOMPARE(def.fields[10].type, table::FieldType::Memo);
        QCOMPARE(def.indexes.size(), 3);
        QVERIFY(def.indexes[0].primary && def.indexes[0].unique && def.indexes[0].caseInsensitive);
        QVERIFY(def.indexes[2].descending);
    }

    void engineDefaultsAndConversions() {
        Table t;
        open(t);
        t.insert();
        QCOMPARE(t.asBoolean("Insured"), false);
        QCOMPARE(t.asBoolean("Personal"), true);
        QCOMPARE(t.asString("Personal"), QStringLiteral("True"));
        t.setValue("ItemName", QStringLiteral("A name that is much longer than thirty characters"));
        t.setValue("Model", QString());  // empty text is null
        t.setValue("Qty", 1.0 / 3.0);
        t.setValue("Warranty", QStringLiteral("24"));
        t.setValue("Bought", QDate(2024, 6, 12));
        t.setValue("At", QTime(13, 45, 30));
        QVERIFY_THROWS_EXCEPTION(table::Error, t.setValue("Cost", QStringLiteral("forty")));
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
        for (const Dup& d : {Dup{"LAMP", "a"}, Dup{"ЛАМПА", "X"}, Dup{"vase", QVariant()}, Dup{"VASE", ""}}) {
            t.insert();
            t.setValue("ItemName", QString::fromUtf8(d.name));
            t.setValue("Model", d.model);
            QVERIFY_THROWS_EXCEPTION(table::Error, t.post());
            QCOMPARE(t.state(), table::State::Insert);
            QCOMPARE(t.asString("ItemName"), QString::fromUtf8(d.name));
            t.cancel();
        }
        QCOMPARE(t.recordCount(), 7);

        // A required field left empty is refused by the engine.
        t.insert();
        QVERIFY_THROWS_EXCEPTION(table::Error, t.post());
        t.cancel();
    }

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
        t.first();
        QVERIFY(t.bof());
        QVERIFY(!t.eof());
        QCOMPARE(t.asString("ItemName"), QStringLiteral("a"));
        t.prior();
        QVERIFY(t.bof());
        QCOMPARE(t.asString("ItemName"), QStringLiteral("a"));
        t.next();
        QVERIFY(!t.bof());
        QCOMPARE(t.recNo(), 2);
        t.last();
        QVERIFY(t.eof());
        QCOMPARE(t.asString("ItemName"), QStringLiteral("d"));
        t.next();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("d"));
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
        t.edit();
        t.setValue("ItemName", QStringLiteral("z"));
        t.post();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("z"));
        QCOMPARE(t.recNo(), 3);
        QCOMPARE(walk(t), (QStringList{"b", "c", "z"}));

        // Cancel brings the stored values back; a cancelled insert returns to where it started.
        t.first();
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
        t.first();
        QCOMPARE(t.recordCount(), 3);
        t.insert();
        t.setValue("ItemName", QStringLiteral("m"));
        t.first();
        QCOMPARE(walk(t), (QStringList{"b", "c", "m", "z"}));

        // Delete: the following record becomes current, or the previous one at the end.
        t.first();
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

    void findKeyOnPartialAndWholeKeys() {
        Table t;
        open(t);
        add(t, "Lamp", "B");
        add(t, "lamp", "A");
        add(t, "Desk");
        add(t, "Zebra");
        t.last();
        QVERIFY(t.findKey({QStringLiteral("LAMP")}));
        QCOMPARE(t.asString("Model"), QStringLiteral("A"));  // the first of that name
        QVERIFY(t.findKey({QStringLiteral("lamp"), QStringLiteral("b")}));
        QCOMPARE(t.asString("Model"), QStringLiteral("B"));
        QVERIFY(!t.findKey({QStringLiteral("Lam")}));
        QCOMPARE(t.asString("Model"), QStringLiteral("B"));  // a miss does not move
        QVERIFY(t.findKey({QStringLiteral("desk")}));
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
        t.setIndexName("LocationIndex");
        QCOMPARE(t.asString("ItemName"), QStringLiteral("b"));  // the same record stays current
        QCOMPARE(walk(t, "Location"), (QStringList{"Attic", "ATTIC", "bedroom", "kitchen"}));
        t.setIndexName("CostIndex");
        QCOMPARE(walk(t), (QStringList{"b", "d", "a", "c"}));  // highest first, no cost last
        // A record whose cost changes moves to its new place in the current order.
        t.last();
        t.edit();
        t.setValue("Cost", 1000);
        t.post();
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(walk(t), (QStringList{"c", "b", "d", "a"}));
        QVERIFY(t.findKey({45.5}));
        QCOMPARE(t.asString("ItemName"), QStringLiteral("d"));
        QVERIFY_THROWS_EXCEPTION(table::Error, t.setIndexName("NoSuchIndex"));
        t.setIndexName(QString());
        QCOMPARE(walk(t), (QStringList{"a", "b", "c", "d"}));
    }

    void filterAppliesWhileWalking() {
        Table t;
        open(t);
        for (int i = 0; i < 10; ++i) add(t, QStringLiteral("item%1").arg(i), {}, {}, i);
        int calls = 0;
        t.setOnFilterRecord([&](const table::Record& r) {
            ++calls;
            return int(r.asFloat("Cost")) % 2 == 1;
        });
        t.setFiltered(true);
        QCOMPARE(t.asString("ItemName"), QStringLiteral("item1"));
        QCOMPARE(walk(t), (QStringList{"item1", "item3", "item5", "item7", "item9"}));
        QCOMPARE(t.recordCount(), 5);
        t.first();
        t.next();
        QCOMPARE(t.recNo(), 2);
        const int before = calls;
        walk(t);
        QCOMPARE(calls, before);  // verdicts are kept until the table or the filter changes
        // A record changed so that it fails stays current until the next move.
        t.first();
        t.edit();
        t.setValue("Cost", 2);
        t.post();
        QCOMPARE(t.asString("ItemName"), QStringLiteral("item1"));
        QCOMPARE(walk(t), (QStringList{"item3", "item5", "item7", "item9"}));
        t.setOnFilterRecord([](const table::Record&) { return false; });
        QVERIFY(t.isEmpty());
        QVERIFY(t.eof() && t.bof());
        t.setFiltered(false);
        QCOMPARE(t.recordCount(), 10);
    }

    void secondCursorSeesWhatTheFirstPosted() {
        Table a, b;
        open(a);
        open(b);
        add(a, "m");
        b.first();
        QCOMPARE(b.asString("ItemName"), QStringLiteral("m"));
        add(a, "a");
        add(a, "z");
        QCOMPARE(b.asString("ItemName"), QStringLiteral("m"));  // b stays where it stood
        b.next();
        QCOMPARE(b.asString("ItemName"), QStringLiteral("z"));
        QCOMPARE(b.recordCount(), 3);
        b.edit();
        b.setValue("Location", QStringLiteral("hall"));
        b.post();
        QVERIFY(a.findKey({QStringLiteral("z")}));
        QCOMPARE(a.asString("Location"), QStringLiteral("hall"));
        b.deleteRecord();
        QCOMPARE(walk(a), (QStringList{"a", "m"}));
        a.refresh();
        QCOMPARE(a.recordCount(), 2);
    }

    void eventsStampAbortAndReport() {
        Table t;
        open(t);
        int newRecords = 0;
        t.onNewRecord = [&](Table& tt) {
            ++newRecords;
            tt.setValue("Qty", 0);
            tt.setValue("Insured", false);
        };
        t.onBeforePost = [](Table& tt) {
            if (tt.asString("ItemName") == QLatin1String("veto")) throw table::Abort();
            tt.setValue("Bought", QDate(2024, 6, 12));
        };
        QString reported;
        t.onPostError = [&](Table&, const table::Error& e) {
            reported = e.text();
            return table::PostErrorAction::Abort;
        };
        add(t, "Lamp", "A");
        QCOMPARE(newRecords, 1);
        QCOMPARE(t.asDate("Bought"), QDate(2024, 6, 12));
        QVERIFY(!t.modified());

        t.insert();
        QVERIFY(!t.modified());  // defaults set by the handler are not the user's changes
        t.setValue("ItemName", QStringLiteral("lamp"));
        t.setValue("Model", QStringLiteral("a"));
        QVERIFY_THROWS_EXCEPTION(table::Abort, t.post());
        QVERIFY(reported.contains("ItemName"));
        QCOMPARE(t.state(), table::State::Insert);
        QCOMPARE(t.asString("ItemName"), QStringLiteral("lamp"));
        t.setValue("ItemName", QStringLiteral("veto"));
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
        QSignalSpy data(&t, &Table::dataChanged);
        QSignalSpy state(&t, &Table::stateChanged);
        t.first();
        QCOMPARE(data.count(), 1);
        QCOMPARE(data.takeFirst().at(0).toInt(), -1);
        t.edit();
        t.setValue("Location", QStringLiteral("x"));
        QCOMPARE(data.takeFirst().at(0).toInt(), t.fieldIndex("Location"));
        t.post();
        QCOMPARE(state.count(), 2);  // browse -> edit -> browse
        data.clear();
        t.disableControls();
        t.disableControls();
        walk(t);
        t.enableControls();
        QCOMPARE(data.count(), 0);
        t.enableControls();
        QCOMPARE(data.count(), 1);
        QCOMPARE(t.asString("ItemName"), QStringLiteral("b"));
    }

    void blobsRoundTripAndLoadOnlyWhenAsked() {
        Table t;
        open(t);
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
        QVERIFY(u.findKey({QStringLiteral("with picture")}));
        QCOMPARE(u.asBlob("Graphic"), picture);
        QCOMPARE(u.asString("Notes"), QStringLiteral("{\\rtf1 notes}"));
        u.edit();
        u.setValue("Notes", QVariant());
        u.post();
        QVERIFY(t.findKey({QStringLiteral("with picture")}));
        QVERIFY(t.isNull("Notes"));
        QCOMPARE(t.asBlob("Graphic"), picture);
        QVERIFY(t.findKey({QStringLiteral("without")}));
        QVERIFY(t.isNull("Graphic"));
    }

    void transactionsCommitOrUndoEveryPost() {
        Table t;
        open(t);
        add(t, "keep");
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
        t.commit();
        Table u;
        open(u);
        QCOMPARE(u.recordCount(), 21);
    }

    void formatAllVisitsTheShownRecordsInOrderFromStoredValues() {
        Table t;
        open(t);
        QByteArray out;
        const auto format = [&](const table::RawRecord& r, QByteArray& line) {
            line += r.text(0);
            line += r.isNull(3) ? QByteArray("-") : QByteArray::number(r.number(3));
            line += r.text(8);
            line += ';';
        };
        t.formatAll(format, [&](const QByteArray& b) { out += b; });
        QVERIFY(out.isEmpty());
        QVERIFY(t.eof() && t.bof());
        t.startTransaction();
        for (int i = 0; i < 150; ++i) add(t, QStringLiteral("n%1").arg(i, 3, 10, QChar('0')), {}, {}, i % 2 ? QVariant(i) : QVariant());
        t.commit();
        t.last();
        t.edit();
        t.setValue("Bought", QDate(2024, 6, 12));
        t.setValue("ItemName", QStringLiteral("Лампа"));  // a pending edit is posted first
        t.setOnFilterRecord([](const table::Record& r) { return r.asString("ItemName") != QLatin1String("n001"); });
        t.setFiltered(true);
        t.setIndexName("CostIndex");
        const quint64 blobs = table::stats().blobLoads;
        out.clear();
        t.formatAll(format, [&](const QByteArray& b) { out += b; });
        QCOMPARE(table::stats().blobLoads, blobs);
        const QList<QByteArray> lines = out.split(';');
        QCOMPARE(lines.size() - 1, 149);                 // n001 is filtered out
        QCOMPARE(lines.first(), QByteArray("n1491492024-06-12").replace("n149", "Лампа"));
        QCOMPARE(lines.at(1), QByteArray("n147147"));     // highest cost first
        QVERIFY(!out.contains("n001"));
        QVERIFY(t.eof());
        QVERIFY(!t.asString("Cost").isEmpty() || t.isNull("Cost"));
        QCOMPARE(t.recNo(), 149);                        // on the last record shown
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

    void brokenFilesRefuseToOpenAndStayUntouched() {
        QFETCH(QString, damage);
        {
            Table t;
            open(t);
            t.startTransaction();
            for (int i = 0; i < 300; ++i) add(t, QStringLiteral("record number %1").arg(i), "model", "loc", i);
            t.commit();
        }
        const QString dat = folder() + "/goods.dat";
        auto rewrite = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (damage == "garbage") rewrite(dat, QByteArray(8192, 'x'));
        if (damage == "empty") rewrite(dat, {});
        if (damage == "truncate") {
            QFile f(dat);
            QVERIFY(f.size() > 8192);
            QVERIFY(f.resize(f.size() / 2));
        }
        if (damage == "noidx") QFile::remove(folder() + "/goods.idx");
        if (damage == "noblb") QFile::remove(folder() + "/goods.blb");
        if (damage == "foreign") {
            table::files::create(folder(), QStringLiteral("other"), fixture::goodsDef());
            QFile::remove(folder() + "/goods.idx");
            QFile::copy(folder() + "/other.idx", folder() + "/goods.idx");
        }
        if (damage == "badblb") rewrite(folder() + "/goods.blb", QByteArray(4096, '\x7f'));
        const auto before = fixture::snapshot(folder());
        Table t;
        t.setDatabaseName(folder());
        t.setTableName("goods.dat");
        try {
            t.open();
            QFAIL("a damaged table opened");
        } catch (const table::Error& e) {
            QVERIFY2(e.text().startsWith("The table goods.dat in ") && e.text().contains(" cannot be opened: "),
                     qPrintable(e.text()));
        }
        QVERIFY(!t.active());
        QVERIFY_THROWS_EXCEPTION(table::Error, table::files::upgrade(folder(), "goods"));
        QCOMPARE(fixture::snapshot(folder()), before);
    }

    void upgradeLeavesCurrentTableAloneAndVerifyPasses() {
        {
            Table t;
            open(t);
            add(t, "a");
        }
        const auto before = fixture::snapshot(folder());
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
        def.fields[6].defaultValue = QStringLiteral("True");  // Insured
        table::FieldDef extra;
        extra.name = "Colour";
        extra.size = 10;
        def.fields.append(extra);
        table::files::restructure(folder(), "goods", def);
        Table t;
        open(t);
        QCOMPARE(t.asString("Location"), QStringLiteral("attic"));
        QCOMPARE(t.asFloat("Cost"), 40.0);
        QVERIFY(t.isNull("Colour"));
        t.insert();
        QCOMPARE(t.asBoolean("Insured"), true);
        t.cancel();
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
        q.setSql({"Select * from goods", "order by Cost desc, ItemName"});
        q.open();
        QCOMPARE(walk(q), (QStringList{"c", "a", "b"}));
        q.setSql({"Select * from goods", "order by Location"});
        q.open();
        QCOMPARE(walk(q, "Location"), (QStringList{"attic", "Bedroom", "Kitchen"}));
        int seen = 0;
        q.setOnFilterRecord([&](const table::Record& r) {
            ++seen;
            return r.asString("Location") != QLatin1String("attic");
        });
        q.setFiltered(true);
        QCOMPARE(walk(q, "Location"), (QStringList{"Bedroom", "Kitchen"}));
        QVERIFY(seen >= 3);
        QVERIFY_THROWS_EXCEPTION(table::Error, q.insert());

        for (const QStringList& bad : {QStringList{"Select * from goods", "order by Nope"},
                                       QStringList{"Select * from goods", "order by ItemName; drop table records"},
                                       QStringList{"Select * from goods", "order by Notes"},
                                       QStringList{"Select * from goods where 1=1"},
                                       QStringList{"Delete from goods"}}) {
            table::Query bq;
            bq.setDatabaseName(folder());
            bq.setSql(bad);
            QVERIFY_THROWS_EXCEPTION(table::Error, bq.open());
        }
        Table t;
        open(t);
        QCOMPARE(t.recordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"

/*
 * Tests documents::Store, which keeps files attached to inventory items. Each add copies a source
 * file into the data folder's documents folder under the hex SHA-256 of its bytes and records a
 * Document, so identical bytes are stored only once. The tests reopen stores on the same temporary
 * folder to check what lasts, use the step hook to change or remove a source in the middle of a
 * copy, and look at the documents folder directly through entries. Opening a store runs a
 * collection that removes leftover files, reports records whose bytes are gone and sets aside
 * bytes whose index is lost; a settled mark lets an opening skip the collection.
 */
#include "core/createNew.h"
#include "documents/documentstore.h"
#include "inventory/fields.h"
#include "platform/system/clock.h"
#include "platform/table/table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using documents::Document;
using documents::Kind;
using documents::Store;

namespace {

// The owner passed to every store except in the link test, which passes the items table's id
// instead.
const QString kOwner = QStringLiteral("3f0c6a52-7d0e-4f0a-9a57-2d1c1c0b9e11");

// Deterministic bytes: the same size and seed always give the same content. That is how the files
// "a" and "c" in deletingAnItemDeletesItsDocumentsOnlyWithIt share their bytes. Each byte is bits
// 16 to 23 of the state after each step.
QByteArray bytesOf(int size, int seed) {
    QByteArray out(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char(x >> 16);
    }
    return out;
}

// A failed write aborts the whole run through qFatal. Returning the path lets a call sit inside
// store.add.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file that cannot be opened reads as empty, so a later hash comparison fails instead of the
// test crashing.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lowercase hex, the form the tests compare against the file names and Document::sha256.
QString sha(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Every entry of the documents folder, hidden ones included.
QStringList entries(const QString& dataFolder) {
    QStringList out =
        QDir(dataFolder + QStringLiteral("/documents"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorted, so that comparisons with expected lists do not depend on the order of the folder
    // listing.
    out.sort();
    return out;
}

}  // namespace

class TestDocuments : public QObject {
    Q_OBJECT

private slots:
    void addedBytesReadBackAfterReopening_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("one byte") << 1;
        // The size is not a multiple of 1024, so the last part of the copy is a partial one.
        QTest::newRow("several copy parts") << 700 * 1024 + 3;
    }
    // The document is added in one store, that store is closed, and the source is deleted before a
    // second store opens. Everything checked afterwards must come from the store's own files. The
    // clock is pinned so that added can be compared exactly, and fileName keeps the source's base
    // name, blank and non-ASCII letter included.
    void addedBytesReadBackAfterReopening() {
        QFETCH(int, size);
        QTemporaryDir data, sources;
        const QByteArray bytes = bytesOf(size, size);
        const QString source =
            writeFile(sources.filePath(QStringLiteral("Kaufbeleg ü.pdf")), bytes);
        sys::ScopedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
        qint64 id = 0;
        {
            Store store(data.path(), kOwner);
            id = store.add(7, source, QStringLiteral("Till slip"), Kind::Receipt).id;
        }
        QFile::remove(source);
        Store store(data.path(), kOwner);
        const QList<Document> docs = store.documentsOf(7);
        QCOMPARE(docs.size(), 1);
        const Document& d = docs.first();
        QCOMPARE(d.id, id);
        QCOMPARE(d.item, 7);
        QCOMPARE(d.caption, QStringLiteral("Till slip"));
        QCOMPARE(d.kind, Kind::Receipt);
        QCOMPARE(d.fileName, QStringLiteral("Kaufbeleg ü.pdf"));
        QCOMPARE(d.size, qint64(size));
        QCOMPARE(d.sha256, sha(bytes));
        QCOMPARE(d.added, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
        QCOMPARE(sha(readFile(store.filePath(d))), d.sha256);
        QVERIFY(store.documentsOf(8).isEmpty());
        QVERIFY(store.collection().missingBytes.isEmpty());
        // The one file is named by the hash, with no temporary or other file left beside it.
        QCOMPARE(entries(data.path()), QStringList{d.sha256});
    }

    // Adding the same bytes to the same item again throws DuplicateError, which carries the
    // existing id and the second source's native path. The same bytes on another item are accepted
    // and share one file. Each removal drops only its own record, the file goes with the last
    // document that uses it, and a second removal of the same id throws documents::Error.
    void sameBytesAreOneFileAndDuplicatesOnOneItemAreRefused() {
        QTemporaryDir data, sources;
        const QByteArray bytes = bytesOf(5000, 1);
        const QString a = writeFile(sources.filePath(QStringLiteral("a.jpg")), bytes);
        const QString b = writeFile(sources.filePath(QStringLiteral("b.jpg")), bytes);
        Store store(data.path(), kOwner);
        const Document first = store.add(1, a, {}, Kind::Photo);
        try {
            store.add(1, b, {}, Kind::Photo);
            QFAIL("the same bytes were added twice to one item");
        } catch (const documents::DuplicateError& e) {
            QCOMPARE(e.existing(), first.id);
            QVERIFY(e.text().contains(QDir::toNativeSeparators(b)));
        }
        const Document other = store.add(2, b, {}, Kind::Other);
        QCOMPARE(store.count(), 2);
        QCOMPARE(entries(data.path()), QStringList{first.sha256});

        // The bytes stay while a document still has them.
        store.remove(first.id);
        QCOMPARE(entries(data.path()), QStringList{first.sha256});
        QCOMPARE(sha(readFile(store.filePath(other))), other.sha256);
        store.remove(other.id);
        QVERIFY(entries(data.path()).isEmpty());
        QCOMPARE(store.count(), 0);
        QVERIFY_THROWS_EXCEPTION(documents::Error, store.remove(other.id));
    }

    void unfitFilesAreRefusedLeavingNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        // 1001 bytes against a limit of 1000 set below. says is a fragment that the error text
        // must contain.
        QTest::newRow("over the limit") << QStringLiteral("large") << QStringLiteral("larger");
        QTest::newRow("empty") << QStringLiteral("empty") << QStringLiteral("empty");
        QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("not a regular");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("does not exist");
    }
    // The source is left missing for the "missing" row. In every row nothing is recorded and the
    // documents folder stays empty.
    void unfitFilesAreRefusedLeavingNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QTemporaryDir data, sources;
        const QString path = sources.filePath(QStringLiteral("x"));
        if (kind == QLatin1String("large"))
            writeFile(path, bytesOf(1001, 2));
        else if (kind == QLatin1String("empty"))
            writeFile(path, {});
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        Store store(data.path(), kOwner);
        store.setSizeLimit(1000);
        try {
            store.add(1, path, {}, Kind::Other);
            QFAIL("the file was added");
        } catch (const documents::Error& e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
            QVERIFY(e.text().contains(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(store.count(), 0);
        QVERIFY(entries(data.path()).isEmpty());
    }

    // The limit is inclusive: a file of exactly 1000 bytes is added.
    void fileAtTheLimitIsAdded() {
        QTemporaryDir data, sources;
        Store store(data.path(), kOwner);
        store.setSizeLimit(1000);
        store.add(1, writeFile(sources.filePath(QStringLiteral("x")), bytesOf(1000, 3)), {},
                  Kind::Other);
        QCOMPARE(store.count(), 1);
    }

    // The source is cut short or grows while it is read: the copy is refused and removed.
    void fileChangingDuringTheCopyIsRefused_data() {
        QTest::addColumn<bool>("shrink");
        QTest::newRow("shrinks") << true;
        QTest::newRow("grows") << false;
    }
    // The hook fires at the first Copying step only, because changed blocks repeats. It then
    // either cuts the 900 KiB source to 1000 bytes or appends 10 bytes to it. The add must fail
    // with a text that contains "changed" and leave no file behind.
    void fileChangingDuringTheCopyIsRefused() {
        QFETCH(bool, shrink);
        QTemporaryDir data, sources;
        const QString path =
            writeFile(sources.filePath(QStringLiteral("scan.tif")), bytesOf(900 * 1024, 4));
        Store store(data.path(), kOwner);
        bool changed = false;
        store.setStepHook([&](documents::Step step) {
            if (step != documents::Step::Copying || changed)
                return;
            changed = true;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (shrink)
                QVERIFY(f.resize(1000));
            else
                QVERIFY(f.seek(f.size()) && f.write(QByteArray(10, 'x')) == 10);
        });
        try {
            store.add(1, path, {}, Kind::Other);
            QFAIL("the file was added");
        } catch (const documents::Error& e) {
            QVERIFY2(e.text().contains(QStringLiteral("changed")), qPrintable(e.text()));
        }
        QVERIFY(changed);
        QCOMPARE(store.count(), 0);
        QVERIFY(entries(data.path()).isEmpty());
    }

    // A file deleted while it is copied is read whole through the handle already open: the
    // document holds the bytes the file had, never a part of them.
    void fileRemovedDuringTheCopyIsAddedWhole() {
        QTemporaryDir data, sources;
        const QByteArray bytes = bytesOf(900 * 1024, 5);
        const QString path = writeFile(sources.filePath(QStringLiteral("photo.jpg")), bytes);
        Store store(data.path(), kOwner);
        bool removed = false;
        // On POSIX systems unlinking a file that is open leaves its data readable through the open
        // handle. removed turns true only if the removal succeeded, which also stops further
        // attempts.
        store.setStepHook([&](documents::Step step) {
            if (step == documents::Step::Copying && !removed)
                removed = QFile::remove(path);
        });
        const documents::Document d = store.add(1, path, {}, Kind::Photo);
        QVERIFY(removed);
        QFile kept(store.filePath(d));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // The link is the items table's id and the item's record id: renaming the item and
    // restructuring the table keep it; a table made afresh in its place does not inherit it.
    void linkFollowsTheItemNotItsNameOrPosition() {
        QTemporaryDir data, sources;
        const QString items = QString::fromLatin1(core::kItemsTable);
        // The table is built with ItemsTableDef(false) and later restructured to
        // ItemsTableDef(true); the restructured table must keep its id.
        table::files::create(data.path(), items, inventory::ItemsTableDef(false));
        // Scans from the first record to eof and returns the record id of the one with that name,
        // or 0 if there is none.
        auto itemNamed = [&](table::Table& t, const QString& name) {
            for (t.first(); !t.eof(); t.next())
                if (t.asString(inventory::fieldName(inventory::Field::ItemName)) == name)
                    return t.recordId();
            return qint64(0);
        };
        const QString name = inventory::fieldName(inventory::Field::ItemName);
        const QString receipt =
            writeFile(sources.filePath(QStringLiteral("r.pdf")), bytesOf(3000, 5));
        QString tableId;
        {
            table::Table t;
            t.setDatabaseName(data.path());
            t.setTableName(items);
            t.open();
            tableId = t.tableId();
            // Three items, so "Lamp" is not the first record.
            for (const char* n : {"Zither", "Lamp", "Anvil"}) {
                t.insert();
                t.setValue(name, QString::fromLatin1(n));
                t.post();
            }
            // The store's owner is this table's id, so the documents belong to this table.
            Store store(data.path(), tableId);
            store.add(itemNamed(t, QStringLiteral("Lamp")), receipt, {}, Kind::Receipt);
            QVERIFY(t.findKey({QStringLiteral("Lamp")}));
            // The rename happens after the add, so only the record id can carry the link.
            t.edit();
            t.setValue(name, QStringLiteral("Brass lamp"));
            t.post();
        }
        table::files::restructure(data.path(), items, inventory::ItemsTableDef(true));
        {
            table::Table t;
            t.setDatabaseName(data.path());
            t.setTableName(items);
            t.open();
            QCOMPARE(t.tableId(), tableId);
            Store store(data.path(), t.tableId());
            const QList<Document> docs =
                store.documentsOf(itemNamed(t, QStringLiteral("Brass lamp")));
            QCOMPARE(docs.size(), 1);
            QCOMPARE(docs.first().kind, Kind::Receipt);
            QCOMPARE(store.itemsWith(Kind::Receipt),
                     QSet<qint64>{itemNamed(t, QStringLiteral("Brass lamp"))});
        }
        // A new inventory in place of the old one: its first items have the same record ids.
        table::files::setAside(data.path(), items);
        table::files::create(data.path(), items, inventory::ItemsTableDef(false));
        table::Table t;
        t.setDatabaseName(data.path());
        t.setTableName(items);
        t.open();
        QVERIFY(t.tableId() != tableId);
        for (const char* n : {"Zither", "Lamp"}) {
            t.insert();
            t.setValue(name, QString::fromLatin1(n));
            t.post();
        }
        Store store(data.path(), t.tableId());
        // The old receipt's record is counted as another table's, not shown for the new "Lamp",
        // and its bytes file is still there.
        QVERIFY(store.countsByItem().isEmpty());
        QCOMPARE(store.collection().foreignRecords, 1);
        QCOMPARE(entries(data.path()).size(), 1);  // the old inventory's bytes are kept
    }

    // a and c hold the same bytes on items 3 and 4.
    void deletingAnItemDeletesItsDocumentsOnlyWithIt() {
        QTemporaryDir data, sources;
        Store store(data.path(), kOwner);
        const Document a = store.add(
            3, writeFile(sources.filePath(QStringLiteral("a")), bytesOf(100, 6)), {}, Kind::Photo);
        store.add(3, writeFile(sources.filePath(QStringLiteral("b")), bytesOf(200, 7)), {},
                  Kind::Manual);
        const Document shared = store.add(
            4, writeFile(sources.filePath(QStringLiteral("c")), bytesOf(100, 6)), {}, Kind::Photo);
        // The callback deletes the item itself. When it throws, the exception passes through and
        // both documents and both files stay.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.removeItem(3, [] {
            throw std::runtime_error("the item could not be deleted");
        }));
        QCOMPARE(store.documentsOf(3).size(), 2);
        QCOMPARE(entries(data.path()).size(), 2);

        bool itemDeleted = false;
        // With a callback that succeeds, removeItem returns the number of documents removed, 2
        // here, and runs the callback.
        QCOMPARE(store.removeItem(3, [&] { itemDeleted = true; }), 2);
        QVERIFY(itemDeleted);
        QVERIFY(store.documentsOf(3).isEmpty());
        QCOMPARE(entries(data.path()), QStringList{a.sha256});  // item 4 still has those bytes
        QCOMPARE(store.countsByItem(), (QHash<qint64, int>{{4, 1}}));

        // Documents whose item makes the predicate return false are removed. Only item 4 is left,
        // and it gets false, so its one document and the last file go.
        QCOMPARE(store.removeOrphans([](qint64 item) { return item != 4; }), 1);
        QVERIFY_THROWS_EXCEPTION(documents::Error, store.document(shared.id));
        QVERIFY(entries(data.path()).isEmpty());
    }

    void captionKindAndQueries() {
        QTemporaryDir data, sources;
        Store store(data.path(), kOwner);
        const Document d =
            store.add(1, writeFile(sources.filePath(QStringLiteral("a")), bytesOf(10, 8)),
                      QStringLiteral("front"), Kind::Photo);
        store.add(2, writeFile(sources.filePath(QStringLiteral("b")), bytesOf(10, 9)), {},
                  Kind::Receipt);
        store.add(2, writeFile(sources.filePath(QStringLiteral("c")), bytesOf(10, 10)), {},
                  Kind::Photo);
        QCOMPARE(store.itemsWith(Kind::Receipt), QSet<qint64>{2});
        // setKind moves item 1 into itemsWith(Receipt) and caption changes persist in the record.
        store.setCaption(d.id, QStringLiteral("back"));
        store.setKind(d.id, Kind::Receipt);
        QCOMPARE(store.document(d.id).caption, QStringLiteral("back"));
        QCOMPARE(store.itemsWith(Kind::Receipt), (QSet<qint64>{1, 2}));
        QCOMPARE(store.countsByItem(), (QHash<qint64, int>{{1, 1}, {2, 2}}));
        QCOMPARE(store.documentsOf(2).size(), 2);
        // documentsOf returns an item's documents in ascending id order.
        QVERIFY(store.documentsOf(2)[0].id < store.documentsOf(2)[1].id);
    }

    // A tool's bulk import: the bytes it placed are documents like added ones after reopening;
    // one faulty document records none of the list.
    void importedPlacedBytesReadAsAddedOnes_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("none") << QString();
        QTest::newRow("bytes missing") << QStringLiteral("missing");
        QTest::newRow("size not the file's") << QStringLiteral("size");
        QTest::newRow("same bytes twice in the list") << QStringLiteral("twice");
        QTest::newRow("bytes the item has already") << QStringLiteral("had");
    }
    // Files are written straight into store.folder() under their hash names, and then importPlaced
    // records the list. The "missing" row leaves out the file for own. The other faults are a size
    // one too large on the last entry, shared listed twice for item 7, and item 9's existing
    // bytes. Any fault throws invalid_argument and leaves only the one earlier document.
    void importedPlacedBytesReadAsAddedOnes() {
        QFETCH(QString, fault);
        QTemporaryDir data, sources;
        const QByteArray shared = bytesOf(300, 20), own = bytesOf(40, 21), had = bytesOf(70, 22);
        const QDateTime when(QDate(2023, 2, 3), QTime(4, 5, 6));
        qint64 hadId = 0;
        QList<Document> list;
        {
            Store store(data.path(), kOwner);
            hadId =
                store.add(9, writeFile(sources.filePath(QStringLiteral("h")), had), {}, Kind::Other)
                    .id;
            const QString folder = store.folder() + QLatin1Char('/');
            for (const QByteArray& bytes : {shared, own})
                if (fault != QLatin1String("missing") || bytes != own)
                    writeFile(folder + sha(bytes), bytes);
            const auto doc = [&](qint64 item, const QByteArray& bytes, Kind kind) {
                Document d;
                d.item = item;
                // list.size() is read before append, so captions and file names are numbered from
                // 0.
                d.caption = QStringLiteral("caption %1").arg(list.size());
                d.kind = kind;
                d.fileName = QStringLiteral("file%1.jpg").arg(list.size());
                d.size = bytes.size();
                d.sha256 = sha(bytes);
                d.added = when;
                list.append(d);
            };
            doc(7, shared, Kind::Photo);
            doc(8, shared, Kind::Manual);
            doc(8, own, Kind::Receipt);
            if (fault == QLatin1String("size"))
                list.last().size += 1;
            if (fault == QLatin1String("twice"))
                doc(7, shared, Kind::Other);
            if (fault == QLatin1String("had"))
                doc(9, had, Kind::Other);
            if (!fault.isEmpty()) {
                QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.importPlaced(list));
                QCOMPARE(store.count(), 1);
                return;
            }
            // The ids come back in list order and are copied into list, so whole Documents can be
            // compared after reopening.
            const QList<qint64> ids = store.importPlaced(list);
            QCOMPARE(ids.size(), list.size());
            for (int i = 0; i < list.size(); ++i) list[i].id = ids[i];
        }
        Store store(data.path(), kOwner);
        // The reopened store finds every placed file and removes none of them as stray.
        QVERIFY(store.collection().missingBytes.isEmpty());
        QCOMPARE(store.collection().strayFilesRemoved, 0);
        QCOMPARE(store.documentsOf(7), list.mid(0, 1));
        QCOMPARE(store.documentsOf(8), list.mid(1, 2));
        QCOMPARE(store.itemsWith(Kind::Receipt), QSet<qint64>{8});
        QCOMPARE(store.document(hadId).item, 9);
        QCOMPARE(sha(readFile(store.filePath(list[2]))), list[2].sha256);
    }

    // What a crash or a hand leaves in the folder, found at the next opening.
    void openingCollectsLeftoversAndReportsMissingBytes() {
        QTemporaryDir data, sources;
        Document kept, lost;
        {
            Store store(data.path(), kOwner);
            kept = store.add(1, writeFile(sources.filePath(QStringLiteral("a")), bytesOf(50, 11)),
                             {}, Kind::Other);
            lost = store.add(1, writeFile(sources.filePath(QStringLiteral("b")), bytesOf(60, 12)),
                             {}, Kind::Other);
            // The record of lost stays while its bytes are deleted by hand.
            QVERIFY(QFile::remove(store.filePath(lost)));
        }
        const QString folder = data.filePath(QStringLiteral("documents"));
        // A file named like stored bytes but not in the index.
        const QString stray = sha(QByteArrayLiteral("stray"));
        writeFile(folder + QLatin1Char('/') + stray, QByteArrayLiteral("stray"));
        // A half-written add, named with the ".adding-" prefix.
        writeFile(folder + QStringLiteral("/.adding-Ab12Cd"), QByteArrayLiteral("half"));
        // A file not named by a hash, which the collection leaves alone.
        writeFile(folder + QStringLiteral("/notes.txt"), QByteArrayLiteral("not ours"));
        // Hash-named, but in the thumbnails' folder: not the store's to collect.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/.thumbnails")));
        const QString thumbnail = writeFile(folder + QStringLiteral("/.thumbnails/") + stray,
                                            QByteArrayLiteral("thumbnail"));

        // The collection removes the stray file and the temporary one, reports lost as missing,
        // and keeps notes.txt and the thumbnails folder.
        Store store(data.path(), kOwner);
        QCOMPARE(store.collection().strayFilesRemoved, 1);
        QCOMPARE(store.collection().temporariesRemoved, 1);
        QCOMPARE(store.collection().missingBytes.size(), 1);
        QCOMPARE(store.collection().missingBytes.first().id, lost.id);
        QCOMPARE(store.documentsOf(1).size(), 2);  // the record stays, for the user to decide
        QCOMPARE(entries(data.path()), (QStringList{QStringLiteral(".thumbnails"), kept.sha256,
                                                    QStringLiteral("notes.txt")}));
        QVERIFY(QFile::exists(thumbnail));
    }

    // A store closed with nothing under way opens without collecting, unless something it
    // watches changed since; the first change of a session takes the mark away first.
    void settledOpeningSkipsTheCollectionOnlyWhileNothingChanged_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("settled");
        QTest::newRow("nothing") << 0 << true;
        QTest::newRow("a watched file written") << 1 << false;
        QTest::newRow("a watched file replaced") << 2 << false;
        QTest::newRow("stray bytes put in the folder") << 3 << false;
        QTest::newRow("the mark removed") << 4 << false;
        QTest::newRow("the mark damaged") << 5 << false;
    }
    void settledOpeningSkipsTheCollectionOnlyWhileNothingChanged() {
        QFETCH(int, change);
        QFETCH(bool, settled);
        QTemporaryDir data, sources;
        // items.dat is the watched file, outside the documents folder.
        const QString items = writeFile(data.filePath(QStringLiteral("items.dat")), "items");
        const QStringList watched{QStringLiteral("items.dat")};
        const QString mark = data.filePath(documents::kSettledFile);
        Document kept;
        {
            // The first opening has no mark, so the store is not settled. The mark exists only
            // after the store is closed.
            Store store(data.path(), kOwner, watched);
            QVERIFY(!store.settled());
            kept = store.add(1, writeFile(sources.filePath(QStringLiteral("a")), bytesOf(40, 21)),
                             {}, Kind::Other);
        }
        QVERIFY(QFile::exists(mark));
        const QString stray = sha(QByteArrayLiteral("stray"));
        switch (change) {
            case 1: {
                QFile f(items);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // The write overwrites the file with content of the same length, so a change is
                // seen even when the size does not move.
                QVERIFY(f.write("ITEMS") == 5);  // the same size
                break;
            }
            case 2:
                QVERIFY(QFile::remove(items));
                // The file is replaced with identical content.
                writeFile(items, "items");
                break;
            case 3:
                writeFile(data.filePath(QStringLiteral("documents/")) + stray, "stray");
                break;
            case 4:
                QVERIFY(QFile::remove(mark));
                break;
            case 5: {
                QFile f(mark);
                QVERIFY(f.open(QIODevice::Append));
                f.write("x");
                break;
            }
        }
        Store store(data.path(), kOwner, watched);
        QCOMPARE(store.settled(), settled);
        // In every row only kept's file remains. In the stray row this shows that the collection
        // ran and removed the stray bytes.
        QCOMPARE(entries(data.path()), QStringList{kept.sha256});
        if (settled) {
            // The first change takes the mark away before it begins, so that a crash in it
            // leaves a store that collects at the next opening.
            store.add(2, writeFile(sources.filePath(QStringLiteral("b")), bytesOf(40, 22)), {},
                      Kind::Other);
            QVERIFY(!store.settled());
            QVERIFY(!QFile::exists(mark));
        }
    }

    // documents.dat is deleted while the bytes stay. The reopened store starts with no documents,
    // and the old files are moved into a "documents.kept-" folder beside it rather than deleted.
    void bytesWithoutTheirIndexAreKeptAside() {
        QTemporaryDir data, sources;
        QString sha256;
        {
            Store store(data.path(), kOwner);
            sha256 = store
                         .add(1, writeFile(sources.filePath(QStringLiteral("a")), bytesOf(50, 13)),
                              {}, Kind::Other)
                         .sha256;
        }
        QVERIFY(QFile::remove(data.filePath(QStringLiteral("documents.dat"))));
        Store store(data.path(), kOwner);
        QCOMPARE(store.count(), 0);
        QVERIFY(entries(data.path()).isEmpty());
        const QString kept = store.collection().keptFolder;
        QVERIFY(kept.startsWith(data.filePath(QStringLiteral("documents.kept-"))));
        QVERIFY(QFile::exists(kept + QLatin1Char('/') + sha256));
    }

    // A documents folder that holds only thumbnails and has no index sets nothing aside, and the
    // thumbnail stays where it was.
    void thumbnailsWithoutTheIndexAreNotKeptAside() {
        QTemporaryDir data;
        const QString thumbnails = data.filePath(QStringLiteral("documents/.thumbnails"));
        QVERIFY(QDir().mkpath(thumbnails));
        writeFile(thumbnails + QStringLiteral("/a.png"), QByteArrayLiteral("png"));
        Store store(data.path(), kOwner);
        QVERIFY(store.collection().keptFolder.isEmpty());
        QVERIFY(QFile::exists(thumbnails + QStringLiteral("/a.png")));
    }
};

// Creates a QCoreApplication without a GUI and runs every slot of TestDocuments.
QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"

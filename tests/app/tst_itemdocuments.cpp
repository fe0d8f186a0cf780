// The main window and the items' documents: the store opened at start-up only for a household
// that keeps documents, what a crash left collected and told, an item's documents deleted with
// it, and the advanced filter's documents tests.

#include "support/app.h"
#include "support/items.h"

#include "documents/documentstore.h"
#include "platform/table/table.h"
#include "platform/ui/clicklabel.h"
#include "platform/ui/scripteddialogs.h"
#include "views/filterdialog.h"
#include "views/lookup.h"
#include "views/lookupmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::items;
using ui::Button;
using ui::MessageKind;

namespace {

// Fixed clock for every AppEnvironment in this file.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

// Seeds an item that carries only its name.
void addItem(const QString& folder, const QString& name) {
    fixture::addItem(folder, {{QStringLiteral("ItemName"), name}});
}

// The item's record id and the items table's id.
std::pair<qint64, QString> itemKey(const QString& folder, const QString& name) {
    // Opens the items table directly on the household folder and finds the item by its key. A name
    // that is not found stops the whole run through qFatal. The returned table id is what
    // documents::Store is opened with below.
    table::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QString::fromLatin1(core::kItemsTable));
    t.open();
    if (!t.findKey({name}))
        qFatal("no item %s", qPrintable(name));
    return {t.recordId(), t.tableId()};
}

QString sourceFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    // Writes the bytes to a file of that name in the temporary source folder and returns its path
    // for Store::add. A failed open or a short write is fatal.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// "item: file name" for every document, sorted.
QStringList listing(documents::Store& store, const QHash<qint64, QString>& names) {
    // Builds the list from the keys of countsByItem and each key's documentsOf. An id absent from
    // names prints as #id, so a leftover orphan would show. Sorting removes the hash order.
    QStringList lines;
    const QHash<qint64, int> counts = store.countsByItem();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        for (const documents::Document& d : store.documentsOf(it.key()))
            lines << names.value(d.item, QStringLiteral("#%1").arg(d.item)) + QStringLiteral(": ") +
                         d.fileName;
    lines.sort();
    return lines;
}

}  // namespace

class TestItemDocuments : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppEnvironment> m_env;
    // The source files only feed Store::add and outlive each test function's environment.
    QTemporaryDir m_sources;
    QString folder() const { return m_env->path(); }

private slots:
    void init() {
        m_env = std::make_unique<AppEnvironment>(kNow);
        m_env->prepareQuietStart();
    }
    void cleanup() { m_env.reset(); }

    // No document is ever added here. Deleting an item and opening the lookup must not create the
    // store, so the lookup has no documents column. Once the inner block has destroyed the window,
    // no entry named documents*, hidden ones included, may exist.
    void aHouseholdWithoutDocumentsKeepsItsFolder() {
        addItem(folder(), "Chair");
        addItem(folder(), "Desk");
        {
            ui::ScriptedDialogs dialogs;
            AppWindow app;
            app.w.show();
            dialogs.expectMessage(MessageKind::Information,
                                  QStringLiteral("Delete Item?  Items cannot be undeleted!"),
                                  Button::Yes);
            child<QPushButton>(app.w, "btDelete")->click();
            QCOMPARE(items(app.w).recordCount(), 1);
            int columns = -1;
            QTimer::singleShot(0, [&] {
                if (auto* frm = qobject_cast<TfrmLookup*>(QApplication::activeModalWidget())) {
                    columns = frm->model()->columnCount();
                    frm->close();
                }
            });
            child<QPushButton>(app.w, "btLookup")->click();
            QCOMPARE(columns, int(views::LookupModel::ColumnCount));  // no documents column
        }
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("documents*")},
                                          QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void startUpCollectsOrphansAndTellsOfMissingBytes() {
        addItem(folder(), "Chair");
        addItem(folder(), "Desk");
        const auto [chair, tableId] = itemKey(folder(), "Chair");
        const qint64 desk = itemKey(folder(), "Desk").first;
        // The test relies on this id matching no item. A document recorded for it stands for one
        // whose item was deleted just before a crash.
        const qint64 gone = chair + desk + 10;  // deleted just before a crash
        QString orphanBytes, storeFolder;
        {
            // This store closes at the end of its block, before the window opens. Chair gets a
            // receipt and the gone id gets an orphan photo. Desk gets a manual whose file is then
            // removed, leaving a record without bytes.
            documents::Store store(folder(), tableId);
            storeFolder = store.folder();
            store.add(chair, sourceFile(m_sources, "receipt.pdf", "%PDF receipt"), {},
                      documents::Kind::Receipt);
            orphanBytes = store.filePath(store.add(
                gone, sourceFile(m_sources, "old.jpg", "old photo"), {}, documents::Kind::Photo));
            const documents::Document lost =
                store.add(desk, sourceFile(m_sources, "manual.pdf", "%PDF manual"), {},
                          documents::Kind::Manual);
            QVERIFY(QFile::remove(store.filePath(lost)));
        }
        {
            ui::ScriptedDialogs dialogs;
            // Start-up must tell of exactly one missing file, naming the store's folder with
            // native separators, and still load both items.
            dialogs.expectMessage(
                MessageKind::Information,
                QStringLiteral("Documents whose files are missing from the folder %1: 1.  They are "
                               "still listed with their items; restoring a backup may bring them "
                               "back.")
                    .arg(QDir::toNativeSeparators(storeFolder)));
            AppWindow app;
            app.w.show();
            QCOMPARE(items(app.w).recordCount(), 2);
        }
        // Afterwards the orphan's record and bytes are gone. Desk's manual stays listed although
        // its file is missing.
        documents::Store store(folder(), tableId);
        QCOMPARE(listing(store, {{chair, "Chair"}, {desk, "Desk"}}),
                 (QStringList{"Chair: receipt.pdf", "Desk: manual.pdf"}));
        QVERIFY(!QFileInfo::exists(orphanBytes));
    }

    // The lookup window's last column: each item's number of documents.
    void lookupCountsTheDocuments() {
        // Chair gets two photos, Lamp one receipt and Desk none, giving the expected counts 2, 0
        // and 1.
        for (const char* name : {"Chair", "Desk", "Lamp"}) addItem(folder(), name);
        const auto [chair, tableId] = itemKey(folder(), "Chair");
        const qint64 lamp = itemKey(folder(), "Lamp").first;
        {
            documents::Store store(folder(), tableId);
            store.add(chair, sourceFile(m_sources, "1.jpg", "one"), {}, documents::Kind::Photo);
            store.add(chair, sourceFile(m_sources, "2.jpg", "two"), {}, documents::Kind::Photo);
            store.add(lamp, sourceFile(m_sources, "3.pdf", "three"), {}, documents::Kind::Receipt);
        }
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        QStringList shown;
        bool fits = false;
        // Runs inside the lookup's modal loop and collects the Docs header plus each row's name
        // and count. It also checks that the header's full length plus a vertical scroll bar's
        // width fits in the viewport, so no column needs horizontal scrolling.
        QTimer::singleShot(0, [&] {
            if (auto* frm = qobject_cast<TfrmLookup*>(QApplication::activeModalWidget())) {
                const auto* model = frm->model();
                const int docs = views::LookupModel::DocumentsColumn;
                shown << model->headerData(docs, Qt::Horizontal).toString();
                for (int row = 0; row < model->rowCount(); ++row)
                    shown << model->index(row, 0).data().toString() + QLatin1Char(' ') +
                                 model->index(row, docs).data().toString();
                // Even beside a vertical scroll bar.
                fits = frm->grid->horizontalHeader()->length() +
                           frm->grid->verticalScrollBar()->sizeHint().width() <=
                       frm->grid->viewport()->width();
                frm->close();
            }
        });
        child<QPushButton>(app.w, "btLookup")->click();
        QCOMPARE(shown, (QStringList{"Docs", "Chair 2", "Desk 0", "Lamp 1"}));
        QVERIFY(fits);
    }

    // From the main window's button and from the lookup window's grid (Ctrl+Delete).
    void deletingAnItemTakesItsDocuments_data() {
        // Each row picks where the delete starts and whether its confirmation is accepted.
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<bool>("yes");
        QTest::newRow("button, no keeps") << false << false;
        QTest::newRow("button, yes deletes") << false << true;
        QTest::newRow("lookup, cancel keeps") << true << false;
        QTest::newRow("lookup, ok deletes") << true << true;
    }

    void deletingAnItemTakesItsDocuments() {
        QFETCH(bool, lookup);
        QFETCH(bool, yes);
        addItem(folder(), "Chair");
        addItem(folder(), "Desk");
        const auto [chair, tableId] = itemKey(folder(), "Chair");
        const qint64 desk = itemKey(folder(), "Desk").first;
        QString ownBytes, sharedBytes;
        {
            documents::Store store(folder(), tableId);
            ownBytes = store.filePath(store.add(chair, sourceFile(m_sources, "chair.jpg", "chair"),
                                                {}, documents::Kind::Photo));
            // set.pdf has the same bytes as Desk's set-copy.pdf. After Chair is deleted, the test
            // expects this path to remain while chair.jpg's file goes, because Desk still refers
            // to those bytes.
            sharedBytes = store.filePath(store.add(
                chair, sourceFile(m_sources, "set.pdf", "%PDF set"), {}, documents::Kind::Receipt));
            store.add(desk, sourceFile(m_sources, "set-copy.pdf", "%PDF set"), {},
                      documents::Kind::Receipt);
        }
        {
            ui::ScriptedDialogs dialogs;
            AppWindow app;
            app.w.show();
            // In the lookup path, Ctrl+Delete on the grid asks Delete record? with OK or Cancel,
            // and then the timer closes the lookup. The button path asks with Yes or No instead.
            if (lookup) {
                dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Delete record?"),
                                      yes ? Button::Ok : Button::Cancel);
                QTimer::singleShot(0, [] {
                    if (auto* frm = qobject_cast<TfrmLookup*>(QApplication::activeModalWidget())) {
                        QTest::keyClick(frm->grid, Qt::Key_Delete, Qt::ControlModifier);
                        frm->close();
                    }
                });
                child<QPushButton>(app.w, "btLookup")->click();
            } else {
                dialogs.expectMessage(MessageKind::Information,
                                      QStringLiteral("Delete Item?  Items cannot be undeleted!"),
                                      yes ? Button::Yes : Button::No);
                child<QPushButton>(app.w, "btDelete")->click();
            }
            // One item remains when the deletion is accepted and two when it is refused.
            QCOMPARE(items(app.w).recordCount(), yes ? 1 : 2);
        }
        // Refusing keeps all three documents and both files; accepting leaves only Desk's copy.
        documents::Store store(folder(), tableId);
        const QStringList all{"Chair: chair.jpg", "Chair: set.pdf", "Desk: set-copy.pdf"};
        QCOMPARE(listing(store, {{chair, "Chair"}, {desk, "Desk"}}),
                 yes ? QStringList{"Desk: set-copy.pdf"} : all);
        QCOMPARE(QFileInfo::exists(ownBytes), !yes);
        QVERIFY(QFileInfo::exists(sharedBytes));
    }

    // The advanced filter finds what lacks a receipt: Chair has one, Desk only a photo, Lamp none.
    void advancedFilterTestsTheDocuments() {
        for (const char* name : {"Chair", "Desk", "Lamp"}) addItem(folder(), name);
        const auto [chair, tableId] = itemKey(folder(), "Chair");
        const qint64 desk = itemKey(folder(), "Desk").first;
        {
            documents::Store store(folder(), tableId);
            store.add(chair, sourceFile(m_sources, "r.pdf", "receipt"), {},
                      documents::Kind::Receipt);
            store.add(desk, sourceFile(m_sources, "p.jpg", "photo"), {}, documents::Kind::Photo);
        }
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        bool chosen = false;
        // Inside the filter dialog's modal loop, selects Has a receipt and ticks Use and Negate.
        // chosen stays false unless exactly one such field is listed, and OK is clicked either way
        // so the dialog always closes.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<views::FilterDialog*>(QApplication::activeModalWidget())) {
                const auto found = d->lbFields->findItems("Has a receipt", Qt::MatchExactly);
                chosen = found.size() == 1;
                if (chosen) {
                    d->lbFields->setCurrentItem(found.first());
                    d->cbUse->click();
                    d->cbNegate->click();
                }
                d->btOk->click();
            }
        });
        child<QAction>(app.w, "Advanced1")->trigger();
        QVERIFY(chosen);
        QStringList shown;
        table::Table& t = items(app.w);
        for (t.first(); !t.eof(); t.next()) shown << t.asString("ItemName");
        QCOMPARE(shown, (QStringList{"Desk", "Lamp"}));
        QCOMPARE(child<ui::ClickLabel>(app.w, "lblFilter")->text(), "Filter: On");
    }
};

QTEST_MAIN(TestItemDocuments)
#include "tst_itemdocuments.moc"

// The lookup window and the filter as the main window runs them: the grid's current row and the
// item cursor stay on the same record when an item leaves the filter, and a filter change that
// cannot post the pending edit leaves the filter, its menus and its label as they were.

#include "support/app.h"
#include "support/items.h"

#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::stored;
#include <stdexcept>

using ui::Button;
using ui::MessageKind;

namespace {

const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));
const QString kArrow = QString(QChar(0x25B6));

table::Table* itemsOf(const TfrmMain& w) {
    return &fixture::items(w);
}

// Chair, Rug and Table are marked, insured and cost 100 or more; Desk is none of these. None is
// personal.
void addItems(const QString& folder) {
    table::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("items.dat"));
    t.open();
    struct Item {
        const char* name;
        bool inFilters;
        double cost;
    };
    for (const Item& i : {Item{"Chair", true, 150}, Item{"Desk", false, 50}, Item{"Rug", true, 200},
                          Item{"Table", true, 300}}) {
        t.insert();
        t.setValue("ItemName", QString::fromLatin1(i.name));
        t.setValue("Marked", i.inFilters);
        t.setValue("Insured", i.inFilters);
        t.setValue("Personal", false);
        t.setValue("OriginalCost", i.cost);
        t.post();
    }
}

QStringList shown(table::Table* items) {
    QStringList names;
    const qint64 here = items->recordId();
    for (items->first(); !items->eof(); items->next()) names << items->asString("ItemName");
    items->gotoRecordId(here);
    return names;
}

// Opens the lookup window from the main window, runs the steps while it is open, and closes it
// with its OK button. False when the window did not open.
bool inLookup(TfrmMain& w, const std::function<void(QDialog&)>& steps) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* lookup = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (lookup && lookup->objectName() == QLatin1String("frmLookup")) {
            opened = true;
            steps(*lookup);
            child<QPushButton>(*lookup, "btOK")->click();
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    child<QPushButton>(w, "btLookup")->click();
    return opened;
}

QTableView* gridOf(const QDialog& lookup) {
    return child<QTableView>(lookup, "grid");
}

int columnOf(const QTableView* grid, const char* field) {
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String(field))
            return c;
    return -1;
}

int rowOf(const QTableView* grid, const QString& name) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == name)
            return r;
    return -1;
}

void clickCell(QTableView* grid, const QString& name, const char* field) {
    const QModelIndex index = grid->model()->index(rowOf(grid, name), columnOf(grid, field));
    grid->scrollTo(index);
    // Offscreen, no window manager hands the activation back to the lookup after another modal
    // window (the filter dialog) has closed; the user's click would.
    QApplication::setActiveWindow(grid->window());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Types into a cell of the grid (the first key opens its editor) and hands the value over.
void typeIntoCell(const QString& text) {
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The item each part of the lookup and the main window stands on.
struct Standing {
    QStringList rows;
    QString gridRow;  // the grid's current row
    QString arrow;    // the row indicator
    QString cursor;   // the main window's item cursor
};

Standing standing(const QTableView* grid, const table::Table* items) {
    Standing s;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->index(r, 0).data().toString();
        s.rows << name;
        if (model->headerData(r, Qt::Vertical).toString() == kArrow)
            s.arrow = name;
    }
    if (grid->currentIndex().isValid())
        s.gridRow = model->index(grid->currentIndex().row(), 0).data().toString();
    s.cursor = items->asString("ItemName");
    return s;
}

// Sets the advanced filter "OriginalCost from 100" through its dialog.
void filterCostFrom100(TfrmMain& w) {
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("FilterDialog")) {
            if (dialog)
                dialog->close();
            return;
        }
        auto* fields = child<QListWidget>(*dialog, "lbFields");
        fields->setCurrentItem(fields->findItems("OriginalCost", Qt::MatchExactly).value(0));
        auto* match = child<QWidget>(*dialog, "rgMatch");
        for (QRadioButton* b : match->findChildren<QRadioButton*>())
            if (b->text() == QLatin1String("Range"))
                b->click();
        child<QLineEdit>(*dialog, "edMinimum")->setText(QStringLiteral("100"));
        child<QPushButton>(*dialog, "btOk")->click();
        if (dialog->isVisible())
            dialog->close();
    });
    child<QAction>(w, "Advanced1")->trigger();
}

}  // namespace

class TestLookupFilter : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppEnvironment> m_env;
    QString folder() const { return m_env->path(); }

private slots:
    void init() {
        m_env = std::make_unique<AppEnvironment>(kNow);
        m_env->prepareQuietStart();
        addItems(folder());
    }
    void cleanup() { m_env.reset(); }

    // Under each kind of filter, a change in the grid that takes the middle item out of it; then
    // a change in the first row. Each change must reach the record the grid shows it on.
    void changesReachTheRowTheyAreMadeIn_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("then");
        for (const char* filter : {"Mark/Unmark", "Insured tick", "cost"})
            for (const char* then : {"flag", "cost", "delete"})
                QTest::addRow("%s, then %s", filter, then) << filter << then;
    }
    void changesReachTheRowTheyAreMadeIn() {
        QFETCH(QString, filter);
        QFETCH(QString, then);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        table::Table* items = itemsOf(w);
        if (filter == "Mark/Unmark")
            child<QAction>(w, "Marked1")->trigger();
        else if (filter == "Insured tick")
            child<QAction>(w, "Insure1")->trigger();
        else
            filterCostFrom100(w);
        QCOMPARE(shown(items), (QStringList{"Chair", "Rug", "Table"}));
        if (then == "delete")
            dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Delete record?"),
                                  Button::Ok);

        Standing before, afterLeaving, afterClick;
        const bool opened = inLookup(w, [&](QDialog& lookup) {
            QTableView* grid = gridOf(lookup);
            before = standing(grid, items);
            clickCell(grid, "Rug", "ItemName");
            if (filter == "Mark/Unmark") {
                child<QPushButton>(lookup, "btMark")->click();
            } else if (filter == "Insured tick") {
                clickCell(grid, "Rug", "Insured");
            } else {
                clickCell(grid, "Rug", "OriginalCost");
                typeIntoCell("20");
            }
            QCoreApplication::processEvents();
            afterLeaving = standing(grid, items);

            if (then == "flag") {
                clickCell(grid, "Chair", "Personal");
            } else if (then == "cost") {
                clickCell(grid, "Chair", "OriginalCost");
                typeIntoCell("500");
            } else {
                clickCell(grid, "Chair", "ItemName");
                QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            }
            QCoreApplication::processEvents();
            afterClick = standing(grid, items);
        });
        QVERIFY(opened);
        QCOMPARE(before.rows, (QStringList{"Chair", "Rug", "Table"}));

        // Only the middle item changed, and it left the list; the row now in its place is the
        // current item everywhere.
        QCOMPARE(stored(folder(), "Rug", "Marked"), QVariant(filter != "Mark/Unmark"));
        QCOMPARE(stored(folder(), "Rug", "Insured"), QVariant(filter != "Insured tick"));
        QCOMPARE(stored(folder(), "Rug", "OriginalCost"),
                 QVariant(filter == "cost" ? 20.0 : 200.0));
        QCOMPARE(afterLeaving.rows, (QStringList{"Chair", "Table"}));
        QCOMPARE(afterLeaving.cursor, QStringLiteral("Table"));
        QCOMPARE(afterLeaving.arrow, afterLeaving.cursor);
        QCOMPARE(afterLeaving.gridRow, afterLeaving.cursor);

        // The change in the first row reached Chair, and nothing else.
        if (then == "delete") {
            QCOMPARE(stored(folder(), "Chair", "ItemName"), QVariant("<missing>"));
            QCOMPARE(afterClick.rows, QStringList{"Table"});
        } else {
            QCOMPARE(stored(folder(), "Chair", "Personal"), QVariant(then == "flag"));
            QCOMPARE(stored(folder(), "Chair", "OriginalCost"),
                     QVariant(then == "cost" ? 500.0 : 150.0));
            QCOMPARE(afterClick.rows, (QStringList{"Chair", "Table"}));
            QCOMPARE(afterClick.cursor, QStringLiteral("Chair"));
            QCOMPARE(afterClick.arrow, afterClick.cursor);
        }
        QCOMPARE(stored(folder(), "Rug", "ItemName"), QVariant("Rug"));
        QCOMPARE(stored(folder(), "Rug", "Personal"), QVariant(false));
        for (const char* name : {"Desk", "Table"}) {
            QCOMPARE(stored(folder(), name, "Personal"), QVariant(false));
            QCOMPARE(stored(folder(), name, "Marked"), QVariant(QLatin1String(name) == "Table"));
        }
        QCOMPARE(stored(folder(), "Table", "OriginalCost"), QVariant(300.0));
        // The item page shows the item the lookup left current.
        QCOMPARE(child<QLineEdit>(w, "edName")->text(), items->asString("ItemName"));
        QCOMPARE(items->state(), table::State::Browse);
    }

    // A filter command posts the item being edited before it filters; when that post is refused
    // the table keeps its filter, and so do the condition list, the check marks and the label.
    void refusedPostKeepsTheFilterAsItWas_data() {
        QTest::addColumn<QString>("before");  // a quick filter in force before, or none
        QTest::addColumn<QString>("command");
        QTest::newRow("filter on") << ""
                                   << "Marked1";
        QTest::newRow("filter changed") << "Marked1"
                                        << "UnMarked1";
        QTest::newRow("second group") << "Marked1"
                                      << "Noninsure1";
        QTest::newRow("group back to all") << "Insure1"
                                           << "All3";
        QTest::newRow("clear all filters") << "Marked1"
                                           << "Clearallfilters1";
    }
    void refusedPostKeepsTheFilterAsItWas() {
        QFETCH(QString, before);
        QFETCH(QString, command);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        table::Table* items = itemsOf(w);
        if (!before.isEmpty())
            child<QAction>(w, before.toLatin1().constData())->trigger();
        const char* const entries[] = {"All1", "Marked1",   "UnMarked1",
                                       "All2", "Personal1", "Nonpersonal1",
                                       "All3", "Insure1",   "Noninsure1"};
        const char* const groups[] = {"Markedrecords1Item", "Personalitems1Item",
                                      "Insureditems1Item"};
        const auto checks = [&] {
            QStringList on;
            for (const char* name : entries)
                if (child<QAction>(w, name)->isChecked())
                    on << QString::fromLatin1(name);
            for (const char* name : groups)
                if (child<QAction>(w, name)->isChecked())
                    on << QString::fromLatin1(name);
            return on;
        };
        auto* label = child<QLabel>(w, "lblFilter");
        auto* menu = child<QMenu>(w, "Filter1");
        const QStringList checksBefore = checks();
        const QStringList shownBefore = shown(items);
        const QString labelBefore = label->text();
        const QString titleBefore = menu->title();
        const QString styleBefore = label->styleSheet();

        // The first item shown takes the name of another: its post is refused.
        auto* name = child<QLineEdit>(w, "edName");
        const QString other = shownBefore.value(1);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, other);
        QCOMPARE(items->state(), table::State::Edit);
        dialogs.expectMessage(MessageKind::Error,
                              QStringLiteral("Duplicate item name.  Change the item name."));
        child<QAction>(w, command.toLatin1().constData())->trigger();
        QVERIFY(dialogs.pending().isEmpty());
        QCOMPARE(items->state(), table::State::Edit);
        QCOMPARE(checks(), checksBefore);
        QCOMPARE(label->text(), QStringLiteral("Editing"));

        // Once the edit is dropped, everything shows the filter still in force.
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Cancel Changes?"),
                              Button::Yes);
        child<QPushButton>(w, "btCancel")->click();
        QCOMPARE(shown(items), shownBefore);
        QCOMPARE(label->text(), labelBefore);
        QCOMPARE(label->styleSheet(), styleBefore);
        QCOMPARE(menu->title(), titleBefore);
        QCOMPARE(checks(), checksBefore);

        // The command works once nothing is pending, and the marks follow it.
        child<QAction>(w, command.toLatin1().constData())->trigger();
        if (command == "Clearallfilters1" || command == "All3")
            QCOMPARE(label->text(), QStringLiteral("Filter: Off"));
        else
            QCOMPARE(label->text(), QStringLiteral("Filter: On"));
        if (command != "Clearallfilters1")
            QVERIFY(child<QAction>(w, command.toLatin1().constData())->isChecked());
        QCOMPARE(child<QAction>(w, "Markedrecords1Item")->isChecked(),
                 child<QAction>(w, "Marked1")->isChecked() ||
                     child<QAction>(w, "UnMarked1")->isChecked());
    }
};

QTEST_MAIN(TestLookupFilter)
#include "tst_lookupfilter.moc"

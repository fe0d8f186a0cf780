/*
 * Drives the main window's quick filters and its mark-all and clear-all-marks actions against four
 * seeded items. Chair is marked and personal, Desk is personal and insured, Lamp is marked and
 * insured, and Vase has none of the three flags. Each test function gets a fresh AppEnvironment
 * from init, seeded by addItems, and cleanup destroys it. Dialog answers are queued with
 * expectMessage before the action that shows them, in the order the window asks. shown reads the
 * filtered item names without moving the current record.
 */
#include "support/app.h"
#include "support/items.h"

#include "app/itempage.h"
#include "views/filters.h"

#include "platform/data/dbcontrols.h"
#include "platform/table/table.h"
#include "platform/ui/clicklabel.h"
#include "platform/ui/scripteddialogs.h"
#include "views/lookup.h"
#include "views/lookupmodel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::items;
using ui::Button;
using ui::MessageKind;

namespace {

// Fixed clock given to every AppEnvironment. Mark-all stamps DateChanged with this date, which
// differs from the older date each item is seeded with.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

}  // namespace

class TestFiltersMarks : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppEnvironment> m_env;

    void addItems() {
        struct Item {
            const char* name;
            bool marked, personal, insured;
        };
        // Every item starts with the same old DateChanged, so only records touched by mark-all
        // later carry kNow's date.
        for (const Item& i : {Item{"Chair", true, true, false}, Item{"Desk", false, true, true},
                              Item{"Lamp", true, false, true}, Item{"Vase", false, false, false}})
            fixture::addItem(m_env->path(), {{"ItemName", QString::fromLatin1(i.name)},
                                             {"Marked", i.marked},
                                             {"Personal", i.personal},
                                             {"Insured", i.insured},
                                             {"DateChanged", QDate(2020, 1, 1)}});
    }

    // Walks the items table from first to eof, then returns to the record that was current. The
    // window's controls therefore still show the same item after a check.
    static QStringList shown(TfrmMain& w) {
        QStringList names;
        const qint64 here = items(w).recordId();
        for (items(w).first(); !items(w).eof(); items(w).next())
            names << items(w).asString("ItemName");
        items(w).gotoRecordId(here);
        return names;
    }

private slots:
    void init() {
        m_env = std::make_unique<AppEnvironment>(kNow);
        m_env->prepareQuietStart();
        addItems();
    }
    void cleanup() { m_env.reset(); }

    void quickFiltersCombineAndShowTheirState() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QCOMPARE(child<ui::ClickLabel>(w, "lblFilter")->text(), QStringLiteral("Filter: Off"));
        QCOMPARE(child<QMenu>(w, "Filter1")->title(), QStringLiteral("Filter"));
        child<QAction>(w, "Marked1")->trigger();
        QCOMPARE(shown(w), (QStringList{"Chair", "Lamp"}));
        QVERIFY(child<QMenu>(w, "Markedrecords1")->menuAction()->isChecked());
        QVERIFY(!child<QAction>(w, "All1")->isChecked());
        QCOMPARE(child<ui::ClickLabel>(w, "lblFilter")->text(), QStringLiteral("Filter: On"));
        QVERIFY(
            child<ui::ClickLabel>(w, "lblFilter")->styleSheet().contains(QStringLiteral("red")));
        QCOMPARE(child<QMenu>(w, "Filter1")->title(), QStringLiteral("FILTER"));
        // Once the filter is on, the cursor sits on the first remaining item, Chair.
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Chair"));
        // Filters from different groups combine: marked and insured leaves only Lamp.
        child<QAction>(w, "Insure1")->trigger();
        QCOMPARE(shown(w), QStringList{"Lamp"});
        child<QAction>(w, "Nonpersonal1")->trigger();
        QCOMPARE(shown(w), QStringList{"Lamp"});
        // Personal replaces Non-personal within its group instead of adding to it. Marked, insured
        // and personal together match nothing, and filterList holds three entries, not four.
        child<QAction>(w, "Personal1")->trigger();
        QCOMPARE(shown(w), QStringList{});
        QCOMPARE(w.filterList().count(), 3);
        // All2 drops only the personal group; the marked and insured filters stay, so Lamp comes
        // back.
        child<QAction>(w, "All2")->trigger();
        QVERIFY(!child<QMenu>(w, "Personalitems1")->menuAction()->isChecked());
        QCOMPARE(shown(w), QStringList{"Lamp"});
        // Clearing resets each group's All action, and the label goes back to its navy Off state.
        child<QAction>(w, "Clearallfilters1")->trigger();
        QCOMPARE(shown(w), (QStringList{"Chair", "Desk", "Lamp", "Vase"}));
        QVERIFY(child<QAction>(w, "All1")->isChecked() && child<QAction>(w, "All2")->isChecked() &&
                child<QAction>(w, "All3")->isChecked());
        QVERIFY(!child<QMenu>(w, "Markedrecords1")->menuAction()->isChecked() &&
                !child<QMenu>(w, "Insureditems1")->menuAction()->isChecked());
        QCOMPARE(child<ui::ClickLabel>(w, "lblFilter")->text(), QStringLiteral("Filter: Off"));
        QVERIFY(
            child<ui::ClickLabel>(w, "lblFilter")->styleSheet().contains(QStringLiteral("navy")));
    }

    // The personal filter leaves Chair and Desk. The cursor is put on Desk so the test can show
    // that mark-all returns to where it started.
    void markAllVisitsOnlyFilteredItemsAndStampsThem() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QAction>(w, "Personal1")->trigger();  // Chair, Desk
        items(w).last();
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Desk"));
        // The first run is answered No and changes nothing. Only the second run, answered Yes, is
        // followed by the information message.
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Really mark all items?"),
                              Button::No);
        child<QAction>(w, "Markallitemrecords1")->trigger();
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Really mark all items?"),
                              Button::Yes);
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Marks on items were set"));
        child<QAction>(w, "Markallitemrecords1")->trigger();
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(),
                 QStringLiteral("Desk"));  // back on the same item
        child<QAction>(w, "Clearallfilters1")->trigger();
        // Filters are cleared here. Lamp stays marked from the seed although it was outside the
        // filter, and Vase stays unmarked. Only the two visited items get kNow's date, and that
        // includes Chair, which was already marked.
        QStringList marked, stamped;
        for (items(w).first(); !items(w).eof(); items(w).next()) {
            if (items(w).asBoolean("Marked"))
                marked << items(w).asString("ItemName");
            if (items(w).asDate("DateChanged") == kNow.date())
                stamped << items(w).asString("ItemName");
        }
        QCOMPARE(marked, (QStringList{"Chair", "Desk", "Lamp"}));
        QCOMPARE(stamped, (QStringList{"Chair", "Desk"}));

        dialogs.expectMessage(MessageKind::Confirmation,
                              QStringLiteral("Really clear all marks on items?"), Button::Yes);
        dialogs.expectMessage(MessageKind::Information,
                              QStringLiteral("Marks on all items were cleared"));
        child<QAction>(w, "Clearallmarks1")->trigger();
        child<QAction>(w, "Marked1")->trigger();
        QCOMPARE(shown(w), QStringList{});
    }

    void markingIsRefusedWhileEditing() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        // Typing one character puts the items table into Edit.
        QTest::keyClicks(child<data::DBEdit>(w, "edSerial"), "1");
        // The confirmation is answered Yes, yet the error follows, the record stays in Edit and
        // nothing is marked.
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Really mark all items?"),
                              Button::Yes);
        dialogs.expectMessage(
            MessageKind::Error,
            QStringLiteral(
                "First save or cancel changes made to this item before marking/clearing."));
        child<QAction>(w, "Markallitemrecords1")->trigger();
        QCOMPARE(items(w).state(), table::State::Edit);
        // Cancel leaves Edit so the Marked filter can run. The filter still shows only the seeded
        // Chair and Lamp.
        items(w).cancel();
        child<QAction>(w, "Marked1")->trigger();
        QCOMPARE(shown(w), (QStringList{"Chair", "Lamp"}));  // nothing was marked
    }

    void lookupListsTheFilteredItemsAndMovesTheMainCursor() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QAction>(w, "Marked1")->trigger();  // Chair, Lamp
        int rows = -1;
        // The lookup is modal, so the click below blocks in its event loop, and this zero-delay
        // timer fires inside that loop. It records the row count, selects row 1 (Lamp of the two
        // filtered items) and closes whatever modal window is open, so the test cannot hang.
        QTimer::singleShot(0, [&] {
            if (auto* lookup = qobject_cast<TfrmLookup*>(QApplication::activeModalWidget())) {
                rows = lookup->model()->rowCount();
                lookup->grid->setCurrentIndex(lookup->model()->index(1, 0));
            }
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        child<QPushButton>(w, "btLookup")->click();
        // There are two rows because the lookup lists only what the Marked filter keeps. Closing
        // it moves the main cursor and the caption to the selected Lamp.
        QCOMPARE(rows, 2);
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Lamp"));
        QCOMPARE(child<QLabel>(w, "LblName")->text(),
                 QStringLiteral("Depreciation Schedules - Lamp"));
    }
};

QTEST_MAIN(TestFiltersMarks)
#include "tst_filtersmarks.moc"

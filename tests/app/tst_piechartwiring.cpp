// The pie charts window as the main window opens it from "Pi&e Charts": it sums what the
// main window's filter lets through, says so, and leaves the main window on the last item.

#include "support/app.h"
#include "support/items.h"
#include "support/listfiles.h"

#include "platform/chart/pie3d.h"
#include "platform/data/dbcontrols.h"
#include "platform/ui/scripteddialogs.h"
#include "views/Invpie.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;

class TestPieChartWiring : public QObject {
    Q_OBJECT

private slots:
    void opensOverTheFilteredItems_data() {
        // Each row gives an optional quick filter action, the expected slices as "location=sum" in
        // the order the chart holds them, the item the main window ends on, and whether the filter
        // label shows.
        QTest::addColumn<QString>("filter");  // the quick filter entry chosen first, if any
        QTest::addColumn<QStringList>("slices");
        QTest::addColumn<QString>("lastItem");
        QTest::addColumn<bool>("note");
        // Unfiltered: Kitchen sums Chair 100 + Desk 50 = 150, Hall gets Shelf 30, and the
        // lower-case "kitchen" of Lamp and the Attic of Vase get no slice; Vase, added last, is
        // the last item.
        QTest::newRow("no filter")
            << QString() << QStringList{"Hall=30", "Kitchen=150"} << "Vase" << false;
        // Marked only: Kitchen keeps Chair 100 and Hall keeps Shelf 30, so Shelf is the last item.
        QTest::newRow("marked items")
            << "Marked1" << QStringList{"Hall=30", "Kitchen=100"} << "Shelf" << true;
    }
    void opensOverTheFilteredItems() {
        QFETCH(QString, filter);
        QFETCH(QStringList, slices);
        QFETCH(QString, lastItem);
        QFETCH(bool, note);
        // A fixed clock keeps the run the same on each start.
        AppEnvironment env(QDateTime(QDate(2024, 6, 12), QTime(10, 30)));
        env.prepareQuietStart();
        // Only the locations listed here, one per CRLF line, are expected as slices.
        writeBytes(env.path() + "/CLOCAT.TXT", "Kitchen\r\nHall\r\n");
        struct Item {
            const char* name;
            const char* location;
            double cost;
            bool marked;
        };
        // Quantity is 3 for every item, yet the expected sums are plain OriginalCost, so the chart
        // is expected not to multiply by quantity.
        for (const Item& i : {Item{"Chair", "Kitchen", 100, true},
                              Item{"Desk", "Kitchen", 50, false}, Item{"Lamp", "kitchen", 10, true},
                              Item{"Shelf", "Hall", 30, true}, Item{"Vase", "Attic", 70, false}})
            fixture::addItem(env.path(), {{"ItemName", QString::fromLatin1(i.name)},
                                          {"Location", QString::fromLatin1(i.location)},
                                          {"OriginalCost", i.cost},
                                          {"Quantity", 3},
                                          {"Marked", i.marked}});
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        app.w.show();
        if (!filter.isEmpty())
            child<QAction>(app.w, filter.toLatin1().constData())->trigger();
        // The main window starts on the first item, so the last check shows the pie chart moved
        // it.
        QCOMPARE(child<data::DBEdit>(app.w, "edName")->text(), QStringLiteral("Chair"));

        QStringList shown;
        bool noteShown = false;
        QString title;
        // Triggering the entry blocks in a modal window; a zero timer runs inside that loop to
        // read the window and close it.
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<TFrmPieChart*>(QApplication::activeModalWidget());
            QVERIFY(window);
            title = window->windowTitle();
            const auto* pie = child<chart::Pie3D>(*window, "Chart1");
            for (int s = 0; s < pie->sliceCount(); ++s)
                shown << pie->slice(s).label + u'=' + QString::number(pie->slice(s).value);
            noteShown = child<QLabel>(*window, "lblFilter")->isVisible();
            window->close();
        });
        QAction* entry = child<QAction>(app.w, "PieChart1");
        QVERIFY(entry->isEnabled());
        QCOMPARE(entry->text(), QStringLiteral("Pi&e Charts"));
        entry->trigger();
        QCOMPARE(title, QStringLiteral("Belongo"));
        QCOMPARE(shown, slices);
        QCOMPARE(noteShown, note);
        QCOMPARE(fixture::items(app.w).asString("ItemName"), lastItem);
        QCOMPARE(child<data::DBEdit>(app.w, "edName")->text(), lastItem);
    }
};

// QTEST_MAIN builds the application and runs each private slot, once per data row.
QTEST_MAIN(TestPieChartWiring)
#include "tst_piechartwiring.moc"

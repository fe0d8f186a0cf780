#include "appfixture.h"

#include "app/widgets.h"
#include "platform/data/dbcontrols.h"
#include "platform/table/table.h"
#include "platform/ui/scripteddialogs.h"
#include "views/lookup.h"
#include "views/lookupmodel.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QtTest>

using ui::Button;
using ui::MessageKind;

namespace {

const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

}  // namespace

class TestFiltersMarks : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppEnvironment> m_env;

    void addItems() {
        table::Table t;
        t.setDatabaseName(m_env->path());
        t.setTableName(QStringLiteral("items.dat"));
        t.open();
        struct Item {
            const char* name;
            bool marked, personal, insured;
        };
        for (const Item& i : {Item{"Chair", true, true, false}, Item{"Desk", false, true, true},
                              Item{"Lamp", true, false, true}, Item{"Vase", false, false, false}}) {
            t.insert();
            t.setValue("ItemName", QString::fromLatin1(i.name));
            t.setValue("Marked", i.marked);
            t.setValue("Personal", i.personal);
            t.setValue("Insured", i.insured);
            t.setValue("DateChanged", QDate(2020, 1, 1));
            t.post();
        }
    }

    static QStringList shown(TfrmMain& w) {
        QStringList names;
        const qint64 here = w.tblItems->recordId();
        for (w.tblItems->first(); !w.tblItems->eof(); w.tblItems->next()) names << w.tblItems->asString("ItemName");
        w.tblItems->gotoRecordId(here);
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
        QCOMPARE(w.lblFilter->text(), QStringLiteral("Filter: Off"));
        QCOMPARE(w.Filter1->title(), QStringLiteral("Filter"));
        w.Marked1->trigger();
        QCOMPARE(shown(w), (QStringList{"Chair", "Lamp"}));
        QVERIFY(w.Markedrecords1->menuAction()->isChecked());
        QVERIFY(!w.All1->isChecked());
        QCOMPARE(w.lblFilter->text(), QStringLiteral("Filter: On"));
        QVERIFY(w.lblFilter->styleSheet().contains(QStringLiteral("red")));
        QCOMPARE(w.Filter1->title(), QStringLiteral("FILTER"));
        QCOMPARE(w.edName->text(), QStringLiteral("Chair"));
        w.Insure1->trigger();
        QCOMPARE(shown(w), QStringList{"Lamp"});
        w.Nonpersonal1->trigger();
        QCOMPARE(shown(w), QStringList{"Lamp"});
        w.Personal1->trigger();
        QCOMPARE(shown(w), QStringList{});
        QCOMPARE(w.wwFilterDialog1.count(), 3);
        w.All2->trigger();
        QVERIFY(!w.Personalitems1->menuAction()->isChecked());
        QCOMPARE(shown(w), QStringList{"Lamp"});
        w.Clearallfilters1->trigger();
        QCOMPARE(shown(w), (QStringList{"Chair", "Desk", "Lamp", "Vase"}));
        QVERIFY(w.All1->isChecked() && w.All2->isChecked() && w.All3->isChecked());
        QVERIFY(!w.Markedrecords1->menuAction()->isChecked() && !w.Insureditems1->menuAction()->isChecked());
        QCOMPARE(w.lblFilter->text(), QStringLiteral("Filter: Off"));
        QVERIFY(w.lblFilter->styleSheet().contains(QStringLiteral("navy")));
    }

    void markAllVisitsOnlyFilteredItemsAndStampsThem() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.Personal1->trigger();  // Chair, Desk
        w.tblItems->last();
        QCOMPARE(w.edName->text(), QStringLiteral("Desk"));
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Really mark all items?"), Button::No);
        w.Markallitemrecords1->trigger();
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Really mark all items?"), Button::Yes);
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Marks on items were set"));
        w.Markallitemrecords1->trigger();
        QCOMPARE(w.edName->text(), QStringLiteral("Desk"));  // back on the same item
        w.Clearallfilters1->trigger();
        QStringList marked, stamped;
        for (w.tblItems->first(); !w.tblItems->eof(); w.tblItems->next()) {
            if (w.tblItems->asBoolean("Marked")) marked << w.tblItems->asString("ItemName");
            if (w.tblItems->asDate("DateChanged") == kNow.date()) stamped << w.tblItems->asString("ItemName");
        }
        QCOMPARE(marked, (QStringList{"Chair", "Desk", "Lamp"}));
        QCOMPARE(stamped, (QStringList{"Chair", "Desk"}));

        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Really clear all marks on items?"), Button::Yes);
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Marks on all items were cleared"));
        w.Clearallmarks1->trigger();
        w.Marked1->trigger();
        QCOMPARE(shown(w), QStringList{});
    }

    void markingIsRefusedWhileEditing() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QTest::keyClicks(w.edSerial, "1");
        dialogs.expectMessage(MessageKind::Confirmation, QStringLiteral("Really mark all items?"), Button::Yes);
        dialogs.expectMessage(MessageKind::Error,
                              QStringLiteral("First save or cancel changes made to this item before marking/clearing."));
        w.Markallitemrecords1->trigger();
        QCOMPARE(w.tblItems->state(), table::State::Edit);
        w.tblItems->cancel();
        w.Marked1->trigger();
        QCOMPARE(shown(w), (QStringList{"Chair", "Lamp"}));  // nothing was marked
    }

    void lookupListsTheFilteredItemsAndMovesTheMainCursor() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.Marked1->trigger();  // Chair, Lamp
        int rows = -1;
        QTimer::singleShot(0, [&] {
            if (auto* lookup = qobject_cast<TfrmLookup*>(QApplication::activeModalWidget())) {
                rows = lookup->model()->rowCount();
                lookup->grid->setCurrentIndex(lookup->model()->index(1, 0));
            }
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        w.btLookup->click();
        QCOMPARE(rows, 2);
        QCOMPARE(w.edName->text(), QStringLiteral("Lamp"));
        QCOMPARE(w.LblName->text(), QStringLiteral("Depreciation Schedules - Lamp"));
    }
};

QTEST_MAIN(TestFiltersMarks)
#include "tst_filtersmarks.moc"

#include "appfixture.h"

#include "app/summary.h"
#include "app/widgets.h"
#include "lists/choicelists.h"
#include "platform/data/dbcontrols.h"
#include "platform/data/dbdateedit.h"
#include "platform/data/locate.h"
#include "platform/ui/radiogroup.h"
#include "platform/richtext/dbrichedit.h"
#include "platform/table/table.h"
#include "platform/ui/scripteddialogs.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolTip>
#include <QToolButton>
#include <QtTest>

using ui::Button;
using ui::MessageKind;

namespace {

const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

void addItem(const QString& folder, const QString& name, const QString& model, const QString& location, double cost,
             const QDate& added = QDate(2020, 1, 2)) {
    table::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("items.dat"));
    t.open();
    t.insert();
    t.setValue(QStringLiteral("ItemName"), name);
    t.setValue(QStringLiteral("Model"), model);
    t.setValue(QStringLiteral("Location"), location);
    t.setValue(QStringLiteral("OriginalCost"), cost);
    t.setValue(QStringLiteral("SerialNo"), QStringLiteral("SN-1"));
    t.setValue(QStringLiteral("DateAdded"), added);
    t.post();
}

QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n")) return {QStringLiteral("<no final CR LF>")};
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

class TestItemEditing : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppEnvironment> m_env;
    QString folder() const { return m_env->path(); }

private slots:
    void init() {
        m_env = std::make_unique<AppEnvironment>(kNow);
        m_env->prepareQuietStart();
    }
    void cleanup() { m_env.reset(); }

    void newItemWithClearedFieldsHoldsTheDefaults() {
        addItem(folder(), "Lamp", "A", "living room", 40);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QVERIFY(w.Clearwhenadding1->isChecked());
        QVERIFY(w.Showflybyhints1->isChecked());
        w.Notebook1->setCurrentIndex(3);
        w.btAdd->click();
        QCOMPARE(w.tblItems->state(), table::State::Insert);
        QCOMPARE(w.TabSet1->currentIndex(), 0);
        QCOMPARE(w.Notebook1->currentIndex(), 0);
        QVERIFY(w.tblItems->asBoolean("Paid"));
        QVERIFY(w.tblItems->asBoolean("Personal"));
        QVERIFY(!w.tblItems->asBoolean("Insured"));
        QCOMPARE(w.tblItems->asFloat("Quantity"), 0.0);
        QCOMPARE(w.tblItems->asFloat("Lifetime"), 0.0);
        QVERIFY(w.tblItems->isNull("Location"));
        QCOMPARE(w.tblItems->asDate("DateAdded"), kNow.date());
        QCOMPARE(w.tblItems->asDate("DateChanged"), kNow.date());
        QVERIFY(w.cbPersonal->isChecked());
        QVERIFY(!w.cbInsured->isChecked());
        QCOMPARE(w.edName->text(), QString());
        // While inserting only save and cancel are offered.
        QCOMPARE(w.lblFilter->text(), QStringLiteral("Inserting"));
        QVERIFY(w.btSave->isEnabled() && w.btCancel->isEnabled());
        QVERIFY(!w.btAdd->isEnabled() && !w.btDelete->isEnabled() && !w.nav->isEnabled());
        QVERIFY(!w.NextItem1->isEnabled() && !w.PreviousItems1->isEnabled());
    }

    void newItemCopiesTheCurrentItem() {
        addItem(folder(), "Lamp", "A", "living room", 40);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.Clearwhenadding1->trigger();
        QVERIFY(!w.Clearwhenadding1->isChecked());
        w.btAdd->click();
        QCOMPARE(w.tblItems->asString("Location"), QStringLiteral("living room"));
        QCOMPARE(w.tblItems->asFloat("OriginalCost"), 40.0);
        QVERIFY(w.tblItems->isNull("ItemName"));
        QVERIFY(w.tblItems->isNull("Model"));
        QVERIFY(w.tblItems->isNull("SerialNo"));
        QCOMPARE(w.tblItems->asDate("DateAdded"), kNow.date());
        QCOMPARE(w.cbLocation->currentText(), QStringLiteral("living room"));
        QCOMPARE(w.edName->text(), QString());
    }

    void newItemOnAnEmptyTableHasOnlyDefaults() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.Clearwhenadding1->trigger();
        w.btAdd->click();
        QCOMPARE(w.tblItems->state(), table::State::Insert);
        QVERIFY(w.tblItems->isNull("Location"));
        QVERIFY(w.tblItems->asBoolean("Personal"));
    }

    void duplicateNameKeepsTheTypedValuesOnTheFirstTab() {
        addItem(folder(), "LAMP", "A", "hall", 10);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.btAdd->click();
        QTest::keyClicks(w.edName, "lamp");
        QTest::keyClicks(w.edModel, "a");
        w.NextTab1->trigger();
        QCOMPARE(w.Notebook1->currentIndex(), 1);
        dialogs.expectMessage(MessageKind::Error, QStringLiteral("Duplicate item name.  Change the item name."));
        w.btSave->click();
        QVERIFY(dialogs.transcript().contains(QStringLiteral("beep Warning")));
        QCOMPARE(w.tblItems->state(), table::State::Insert);
        QCOMPARE(w.edName->text(), QStringLiteral("lamp"));
        QCOMPARE(w.edModel->text(), QStringLiteral("a"));
        QCOMPARE(w.TabSet1->currentIndex(), 0);
        QCOMPARE(w.Notebook1->currentIndex(), 0);
        QCOMPARE(w.tblItems->recordCount(), 1);
        // Changing the model makes it unique.
        QTest::keyClicks(w.edModel, "2");
        w.btSave->click();
        QCOMPARE(w.tblItems->state(), table::State::Browse);
        QCOMPARE(w.tblItems->recordCount(), 2);
        QCOMPARE(w.tblItems->asString("Model"), QStringLiteral("a2"));
    }

    void blankNameIsRefusedAndNothingPosted() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.btAdd->click();
        QTest::keyClicks(w.edName, "   ");
        dialogs.expectMessage(MessageKind::Error, QStringLiteral("The item name must not be blank"));
        w.btSave->click();
        QCOMPARE(w.tblItems->state(), table::State::Insert);
        QCOMPARE(w.tblItems->recordCount(), 0);
        // Nothing is remembered when the save stops there.
        QVERIFY(!QFile::exists(lists::ChoiceListPath(lists::Kind::Category)));
    }

    void savingRemembersTypedCategoryAndLocationButNotCondition() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.btAdd->click();
        QTest::keyClicks(w.edName, "Chair");
        QTest::keyClicks(w.cbCategory->lineEdit(), "Seating");
        QTest::keyClicks(w.cbLocation->lineEdit(), "Garage");
        QTest::keyClicks(w.cbCondition->lineEdit(), "Wobbly");
        w.btSave->click();
        QCOMPARE(w.tblItems->state(), table::State::Browse);
        QCOMPARE(w.tblItems->asString("Category"), QStringLiteral("Seating"));
        QCOMPARE(w.tblItems->asString("Condition"), QStringLiteral("Wobbly"));
        QCOMPARE(fileLines(lists::ChoiceListPath(lists::Kind::Category)), QStringList{"Seating"});
        QCOMPARE(fileLines(lists::ChoiceListPath(lists::Kind::Location)), QStringList{"Garage"});
        QVERIFY(!fileLines(lists::ChoiceListPath(lists::Kind::Condition)).contains("Wobbly"));
        QVERIFY(w.cbLocation->items().contains("Garage"));
        QVERIFY(!w.cbCondition->items().contains("Wobbly"));
        // The same value in other letters is not added again.
        w.btAdd->click();
        QTest::keyClicks(w.edName, "Stool");
        QTest::keyClicks(w.cbLocation->lineEdit(), "garage");
        w.btSave->click();
        QCOMPARE(fileLines(lists::ChoiceListPath(lists::Kind::Location)), QStringList{"Garage"});
    }

    void cancelAndDeleteAsk_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no keeps") << false;
        QTest::newRow("yes acts") << true;
    }

    void cancelAndDeleteAsk() {
        QFETCH(bool, yes);
        addItem(folder(), "Chair", "", "hall", 10);
        addItem(folder(), "Desk", "", "office", 20);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QTest::keyClicks(w.edSerial, "X");
        QCOMPARE(w.tblItems->state(), table::State::Edit);
        QCOMPARE(w.lblFilter->text(), QStringLiteral("Editing"));
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Cancel Changes?"), yes ? Button::Yes : Button::No);
        w.btCancel->click();
        QCOMPARE(w.tblItems->state(), yes ? table::State::Browse : table::State::Edit);
        QCOMPARE(w.edSerial->text(), yes ? QStringLiteral("SN-1") : QStringLiteral("SN-1X"));
        if (!yes) w.tblItems->cancel();
        QCOMPARE(w.lblFilter->text(), QStringLiteral("Filter: Off"));

        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Delete Item?  Items cannot be undeleted!"),
                              yes ? Button::Yes : Button::No);
        w.btDelete->click();
        QCOMPARE(w.tblItems->recordCount(), yes ? 1 : 2);
        QCOMPARE(w.edName->text(), yes ? QStringLiteral("Desk") : QStringLiteral("Chair"));
    }

    void movingPostsAndShowsTheNextItem() {
        addItem(folder(), "Chair", "", "hall", 10);
        addItem(folder(), "Desk", "", "office", 20);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QCOMPARE(w.edName->text(), QStringLiteral("Chair"));
        QCOMPARE(w.LblName->text(), QStringLiteral("Depreciation Schedules - Chair"));
        w.NextItem1->trigger();
        QCOMPARE(w.edName->text(), QStringLiteral("Desk"));
        QCOMPARE(w.cbLocation->currentText(), QStringLiteral("office"));
        QCOMPARE(w.lblNotes->text(), QStringLiteral("Notes - Desk"));
        w.NextItem1->trigger();  // at the end nothing happens
        QCOMPARE(w.edName->text(), QStringLiteral("Desk"));
        // While the item is being edited the navigator is greyed; a move (here the cursor's own)
        // takes the typed change with it.
        QTest::keyClicks(w.edSerial, "Z");
        QVERIFY(!w.nav->isEnabled());
        w.tblItems->prior();
        QCOMPARE(w.edName->text(), QStringLiteral("Chair"));
        QVERIFY(w.tblItems->findKey({QStringLiteral("Desk")}));
        QCOMPARE(w.tblItems->asString("SerialNo"), QStringLiteral("SN-1Z"));
        QCOMPARE(w.tblItems->asDate("DateChanged"), kNow.date());
    }

    void navigatorLocatesARecord() {
        addItem(folder(), "Chair", "", "hall", 10);
        addItem(folder(), "Desk", "", "office", 20);
        addItem(folder(), "Lamp", "", "Office", 30);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<data::LocateDialog*>(QApplication::activeModalWidget());
            if (dialog) {
                ran = true;
                dialog->setField(QStringLiteral("Location"));
                dialog->setValue(QStringLiteral("offi"));
                dialog->setMatch(data::LocateMatch::Start);
                dialog->findFirst();
                dialog->findNext();
            }
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        w.nav->button(app::Navigator::Locate)->click();
        QVERIFY(ran);
        QCOMPARE(w.edName->text(), QStringLiteral("Lamp"));
        QCOMPARE(w.LblName->text(), QStringLiteral("Depreciation Schedules - Lamp"));
    }

    void notesAreStoredAsRichText() {
        addItem(folder(), "Chair", "", "hall", 10);
        addItem(folder(), "Desk", "", "office", 20);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.tabEntries.at(2)->trigger();
        QTest::keyClicks(w.edNotes, "Bought in Paris");
        QCOMPARE(w.tblItems->state(), table::State::Edit);
        w.btSave->click();
        QCOMPARE(w.tblItems->state(), table::State::Browse);
        const QByteArray stored = w.tblItems->asBlob("Notes");
        QVERIFY2(stored.startsWith("{\\rtf1") && stored.contains("Bought in Paris"), stored.constData());
        w.NextItem1->trigger();
        QCOMPARE(w.edNotes->toPlainText(), QString());
        QVERIFY(w.tblItems->isNull("Notes"));  // an untouched empty note stays empty
        w.PreviousItems1->trigger();
        QCOMPARE(w.edNotes->toPlainText(), QStringLiteral("Bought in Paris"));
    }

    void depreciationFollowsTheItemAndTheMethod() {
        {
            table::Table t;
            t.setDatabaseName(folder());
            t.setTableName(QStringLiteral("items.dat"));
            t.open();
            t.insert();
            t.setValue("ItemName", QStringLiteral("Piano"));
            t.setValue("OriginalCost", 1000.0);
            t.setValue("SalvageValue", 100.0);
            t.setValue("Lifetime", 5.0);
            t.setValue("DatePurchased", QDate(2003, 5, 1));
            t.post();
            t.insert();
            t.setValue("ItemName", QStringLiteral("Radio"));
            t.post();
        }
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QCOMPARE(w.SgDec->rowCount(), 6);
        QCOMPARE(w.SgDec->item(0, 0)->text(), QStringLiteral("Year"));
        QCOMPARE(w.SgDec->item(1, 0)->text(), QStringLiteral("2004"));
        QCOMPARE(w.SgDec->item(5, 0)->text(), QStringLiteral("2008"));
        QVERIFY(w.LBLNO->isHidden());
        const QString doubleFirst = w.SgDec->item(1, 1)->text();
        w.RadioGroup1->button(1)->click();  // straight line: 180 a year
        QVERIFY(w.SgDec->item(1, 1)->text() != doubleFirst);
        QVERIFY(w.SgDec->item(1, 1)->text().contains(QStringLiteral("180")));
        QCOMPARE(w.sgLine.rowCount(), 6);
        QCOMPARE(w.sgDouble.rowCount(), 6);
        // An item without cost or lifetime shows the warning instead.
        w.NextItem1->trigger();
        QVERIFY(!w.LBLNO->isHidden());
    }

    void flyByHintsCanBeSwitchedOffButNotForTheNavigator() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        auto hintShown = [](QWidget* widget) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(widget, &help);
            const bool shown = QToolTip::isVisible() && QToolTip::text() == widget->toolTip();
            QToolTip::hideText();
            return shown;
        };
        QWidget* first = w.nav->button(app::Navigator::First);
        QVERIFY(hintShown(w.edName));
        QVERIFY(hintShown(first));
        w.Showflybyhints1->trigger();
        QVERIFY(!w.Showflybyhints1->isChecked());
        QVERIFY(!hintShown(w.edName));
        QVERIFY(hintShown(first));
        w.Showflybyhints1->trigger();
        QVERIFY(hintShown(w.edName));
    }

    void tabsCycleBothWays() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        w.tabEntries.at(5)->trigger();
        QCOMPARE(w.Notebook1->currentIndex(), 5);
        w.NextTab1->trigger();
        QCOMPARE(w.Notebook1->currentIndex(), 0);
        w.PreviousTab1->trigger();
        QCOMPARE(w.Notebook1->currentIndex(), 5);
        w.PreviousTab1->trigger();
        QCOMPARE(w.Notebook1->currentIndex(), 4);
        w.TabSet1->setCurrentIndex(2);
        QCOMPARE(w.Notebook1->currentIndex(), 2);
    }

    void summaryFollowsTheItem() {
        addItem(folder(), "Lamp", "", "Living room", 40);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        const QStringList lines = w.Memo1->toPlainText().split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("Item - Lamp"));
        QCOMPARE(lines.value(1), QStringLiteral("Location - Living room"));
        QVERIFY(lines.value(2).startsWith(QStringLiteral("Purchased for ")));
        QVERIFY(lines.value(3).startsWith(QStringLiteral("Date Added ")));
        QTest::keyClicks(w.edName, "s");
        w.edName->updateRecord();
        QCOMPARE(w.Memo1->toPlainText().split('\n').value(0), QStringLiteral("Item - Lamps"));
        QCOMPARE(w.lblPicture->text(), QStringLiteral("Picture - Lamps"));
    }

    void warrantyEndings_data() {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("ending");
        QTest::newRow("100 days, 12 months") << 100 << 12 << "(about 8 months left)";
        QTest::newRow("340 days, 12 months") << 340 << 12 << "(expired)";
        QTest::newRow("299 days, 11 months") << 299 << 11 << "(about 1 months left)";
        QTest::newRow("300 days, 11 months") << 300 << 11 << "(expired)";
        QTest::newRow("long expired") << 2000 << 12 << "(expired)";
    }

    void warrantyEndings() {
        QFETCH(int, daysAgo);
        QFETCH(int, months);
        QFETCH(QString, ending);
        QCOMPARE(app::warrantyEnding(kNow.date().addDays(-daysAgo), months, kNow), ending);
    }

    void summaryLinesDependOnCostAndDates_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QDate>("purchased");
        QTest::addColumn<int>("warranty");
        QTest::addColumn<QStringList>("starts");
        const QStringList base{"Item - Vase", "Location - "};
        QTest::newRow("no cost, no date") << 0.0 << QDate() << 12 << (base + QStringList{"Date Added", "Date Changed"});
        QTest::newRow("cost, date today")
            << 5.0 << kNow.date() << 0
            << (base + QStringList{"Purchased for", "Purchased on", "Date Added", "Date Changed"});
        QTest::newRow("future date") << 5.0 << kNow.date().addDays(3) << 12
                                     << (base + QStringList{"Purchased for", "Date Added", "Date Changed"});
        QTest::newRow("warranty")
            << 0.0 << kNow.date().addDays(-100) << 12
            << (base + QStringList{"Purchased on", "Warranty (months) : 12 (about 8 months left)", "Date Added",
                                   "Date Changed"});
    }

    void summaryLinesDependOnCostAndDates() {
        QFETCH(double, cost);
        QFETCH(QDate, purchased);
        QFETCH(int, warranty);
        QFETCH(QStringList, starts);
        table::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("items.dat"));
        t.open();
        t.insert();
        t.setValue("ItemName", QStringLiteral("Vase"));
        t.setValue("OriginalCost", cost);
        t.setValue("DatePurchased", purchased);
        t.setValue("WarrantyLife", warranty);
        t.post();
        const QStringList lines = app::itemSummary(t.record(), kNow);
        QCOMPARE(lines.size(), starts.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(starts[i]), qPrintable(lines[i] + " / " + starts[i]));
        if (purchased == kNow.date()) QVERIFY(lines[3].endsWith(QStringLiteral(" Today")));
        // A record without the added date shows day zero and no phrase.
        QVERIFY(lines.last().contains(QStringLiteral("1899")));
    }
};

QTEST_MAIN(TestItemEditing)
#include "tst_itemediting.moc"

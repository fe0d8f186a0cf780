/*
 * Drives the main inventory window through Qt Test to check item editing: adding with and without
 * copying the current item, refused saves, cancel and delete prompts, moving and locating, notes,
 * depreciation, hints, tab cycling and the summary text. Each slot starts from a new
 * AppEnvironment built on the fixed clock kNow. It seeds items either through the local addItem
 * helper or through a table::Table opened on the environment folder, then opens an AppWindow under
 * ScriptedDialogs. Any message a click raises has to be queued on ScriptedDialogs before that
 * click. Checks read the record through items(w), widgets by object name through child, and
 * choice-list files through fileLines. A few slots call app::warrantyEnding and app::itemSummary
 * directly with kNow, with no window.
 */
#include "support/app.h"
#include "support/items.h"

#include "app/itempage.h"
#include "views/filters.h"

#include "app/summary.h"
#include "app/widgets.h"
#include "lists/choicelists.h"
#include "platform/data/dbcontrols.h"
#include "platform/data/dbdateedit.h"
#include "platform/data/locate.h"
#include "platform/richtext/dbrichedit.h"
#include "platform/table/table.h"
#include "platform/ui/clicklabel.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/scripteddialogs.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

using fixture::AppEnvironment;
using fixture::AppWindow;
using fixture::child;
using fixture::items;
using ui::Button;
using ui::MessageKind;

namespace {

// Fixed clock given to each AppEnvironment, so default dates and the warranty and summary phrases
// can be compared with kNow.date() instead of the real date.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));

// Seeds one item with the fixed serial number SN-1 and, unless a date is given, an added date of 2
// January 2020; cancelAndDeleteAsk relies on that serial when it checks what Cancel restores.
void addItem(const QString& folder, const QString& name, const QString& model,
             const QString& location, double cost, const QDate& added = QDate(2020, 1, 2)) {
    fixture::addItem(folder, {{QStringLiteral("ItemName"), name},
                              {QStringLiteral("Model"), model},
                              {QStringLiteral("Location"), location},
                              {QStringLiteral("OriginalCost"), cost},
                              {QStringLiteral("SerialNo"), QStringLiteral("SN-1")},
                              {QStringLiteral("DateAdded"), added}});
}

// Reads a choice-list file as lines. A file that can't be opened gives an empty list. Non-empty
// content without a trailing CR LF gives a single marker entry, so a wrong line ending fails the
// comparison. Otherwise it gives the CR LF separated lines with empty ones dropped.
QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        return {QStringLiteral("<no final CR LF>")};
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

// Qt Test fixture; each private slot below is one test, run between init and cleanup.
class TestItemEditing : public QObject {
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so each test starts from a fresh environment; folder()
    // is its path.
    std::unique_ptr<AppEnvironment> m_env;
    QString folder() const { return m_env->path(); }

private slots:
    void init() {
        m_env = std::make_unique<AppEnvironment>(kNow);
        m_env->prepareQuietStart();
    }
    void cleanup() { m_env.reset(); }

    // Clear when adding is on at start, so Add must leave every field at its default. Starting on
    // page 3 also checks that Add brings both the tab bar and the page stack back to the first
    // tab.
    void newItemWithClearedFieldsHoldsTheDefaults() {
        addItem(folder(), "Lamp", "A", "living room", 40);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QVERIFY(child<QAction>(w, "Clearwhenadding1")->isChecked());
        QVERIFY(child<QAction>(w, "Showflybyhints1")->isChecked());
        child<app::ItemPage>(w, "Notebook1")->setCurrentIndex(3);
        child<QPushButton>(w, "btAdd")->click();
        QCOMPARE(items(w).state(), table::State::Insert);
        QCOMPARE(child<QTabBar>(w, "TabSet1")->currentIndex(), 0);
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 0);
        QVERIFY(items(w).asBoolean("Paid"));
        QVERIFY(items(w).asBoolean("Personal"));
        QVERIFY(!items(w).asBoolean("Insured"));
        QCOMPARE(items(w).asFloat("Quantity"), 0.0);
        QCOMPARE(items(w).asFloat("Lifetime"), 0.0);
        QVERIFY(items(w).isNull("Location"));
        // Both dates come from the fixed clock, not from the seeded item.
        QCOMPARE(items(w).asDate("DateAdded"), kNow.date());
        QCOMPARE(items(w).asDate("DateChanged"), kNow.date());
        QVERIFY(child<data::DBCheckBox>(w, "cbPersonal")->isChecked());
        QVERIFY(!child<data::DBCheckBox>(w, "cbInsured")->isChecked());
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QString());
        // While inserting only save and cancel are offered.
        QCOMPARE(child<ui::ClickLabel>(w, "lblFilter")->text(), QStringLiteral("Inserting"));
        QVERIFY(child<QPushButton>(w, "btSave")->isEnabled() &&
                child<QPushButton>(w, "btCancel")->isEnabled());
        // The navigator and the item moves are disabled as well, so the new record can't be left
        // by moving.
        QVERIFY(!child<QPushButton>(w, "btAdd")->isEnabled() &&
                !child<QPushButton>(w, "btDelete")->isEnabled() &&
                !child<app::Navigator>(w, "nav")->isEnabled());
        QVERIFY(!child<QAction>(w, "NextItem1")->isEnabled() &&
                !child<QAction>(w, "PreviousItems1")->isEnabled());
    }

    // With Clear when adding switched off, Add copies the current record. The name, model and
    // serial number start null, and DateAdded is set to today.
    void newItemCopiesTheCurrentItem() {
        addItem(folder(), "Lamp", "A", "living room", 40);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QAction>(w, "Clearwhenadding1")->trigger();
        QVERIFY(!child<QAction>(w, "Clearwhenadding1")->isChecked());
        child<QPushButton>(w, "btAdd")->click();
        QCOMPARE(items(w).asString("Location"), QStringLiteral("living room"));
        QCOMPARE(items(w).asFloat("OriginalCost"), 40.0);
        QVERIFY(items(w).isNull("ItemName"));
        QVERIFY(items(w).isNull("Model"));
        QVERIFY(items(w).isNull("SerialNo"));
        QCOMPARE(items(w).asDate("DateAdded"), kNow.date());
        QCOMPARE(child<data::DBComboBox>(w, "cbLocation")->currentText(),
                 QStringLiteral("living room"));
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QString());
    }

    // On an empty table there is nothing to copy, so even with copying on the new record carries
    // only defaults.
    void newItemOnAnEmptyTableHasOnlyDefaults() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QAction>(w, "Clearwhenadding1")->trigger();
        child<QPushButton>(w, "btAdd")->click();
        QCOMPARE(items(w).state(), table::State::Insert);
        QVERIFY(items(w).isNull("Location"));
        QVERIFY(items(w).asBoolean("Personal"));
    }

    // The seeded LAMP/A matches the typed lamp/a although the case differs, so the save is
    // refused. Moving to the second page first shows that the refusal returns the user to the
    // first tab with the typed text intact.
    void duplicateNameKeepsTheTypedValuesOnTheFirstTab() {
        addItem(folder(), "LAMP", "A", "hall", 10);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QPushButton>(w, "btAdd")->click();
        QTest::keyClicks(child<data::DBEdit>(w, "edName"), "lamp");
        QTest::keyClicks(child<data::DBEdit>(w, "edModel"), "a");
        child<QAction>(w, "NextTab1")->trigger();
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 1);
        // The expected message must be queued before the click that raises it; ScriptedDialogs
        // answers it in place of a real box.
        dialogs.expectMessage(MessageKind::Error,
                              QStringLiteral("Duplicate item name.  Change the item name."));
        child<QPushButton>(w, "btSave")->click();
        // The refusal also beeps, which ScriptedDialogs records in its transcript.
        QVERIFY(dialogs.transcript().contains(QStringLiteral("beep Warning")));
        QCOMPARE(items(w).state(), table::State::Insert);
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("lamp"));
        QCOMPARE(child<data::DBEdit>(w, "edModel")->text(), QStringLiteral("a"));
        QCOMPARE(child<QTabBar>(w, "TabSet1")->currentIndex(), 0);
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 0);
        // Still only the seeded item, so nothing was posted.
        QCOMPARE(items(w).recordCount(), 1);
        // Changing the model makes it unique.
        QTest::keyClicks(child<data::DBEdit>(w, "edModel"), "2");
        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(items(w).state(), table::State::Browse);
        QCOMPARE(items(w).recordCount(), 2);
        // After the post the new record is current, so its model reads a2.
        QCOMPARE(items(w).asString("Model"), QStringLiteral("a2"));
    }

    // Three spaces count as blank, so the save stops at the name check. The absence of the
    // category list file afterwards shows that the check runs before any typed value is
    // remembered.
    void blankNameIsRefusedAndNothingPosted() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QPushButton>(w, "btAdd")->click();
        QTest::keyClicks(child<data::DBEdit>(w, "edName"), "   ");
        dialogs.expectMessage(MessageKind::Error,
                              QStringLiteral("The item name must not be blank"));
        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(items(w).state(), table::State::Insert);
        QCOMPARE(items(w).recordCount(), 0);
        // Nothing is remembered when the save stops there.
        QVERIFY(!QFile::exists(lists::ChoiceListPath(inventory::Kind::Category)));
    }

    // Category and location are learning lists and condition is not. After a save, the first two
    // files hold the typed value and their drop-downs offer it, while Wobbly stays only on the
    // record.
    void savingRemembersTypedCategoryAndLocationButNotCondition() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QPushButton>(w, "btAdd")->click();
        QTest::keyClicks(child<data::DBEdit>(w, "edName"), "Chair");
        QTest::keyClicks(child<data::DBComboBox>(w, "cbCategory")->lineEdit(), "Seating");
        QTest::keyClicks(child<data::DBComboBox>(w, "cbLocation")->lineEdit(), "Garage");
        QTest::keyClicks(child<data::DBComboBox>(w, "cbCondition")->lineEdit(), "Wobbly");
        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(items(w).state(), table::State::Browse);
        QCOMPARE(items(w).asString("Category"), QStringLiteral("Seating"));
        QCOMPARE(items(w).asString("Condition"), QStringLiteral("Wobbly"));
        QCOMPARE(fileLines(lists::ChoiceListPath(inventory::Kind::Category)),
                 QStringList{"Seating"});
        QCOMPARE(fileLines(lists::ChoiceListPath(inventory::Kind::Location)),
                 QStringList{"Garage"});
        QVERIFY(!fileLines(lists::ChoiceListPath(inventory::Kind::Condition)).contains("Wobbly"));
        QVERIFY(child<data::DBComboBox>(w, "cbLocation")->items().contains("Garage"));
        QVERIFY(!child<data::DBComboBox>(w, "cbCondition")->items().contains("Wobbly"));
        // The same value in other letters is not added again.
        child<QPushButton>(w, "btAdd")->click();
        QTest::keyClicks(child<data::DBEdit>(w, "edName"), "Stool");
        // garage differs from the stored Garage only in case, so the location file keeps its
        // single line.
        QTest::keyClicks(child<data::DBComboBox>(w, "cbLocation")->lineEdit(), "garage");
        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(fileLines(lists::ChoiceListPath(inventory::Kind::Location)),
                 QStringList{"Garage"});
    }

    // Each row gives the same answer to both prompts: No must leave everything as it was, and Yes
    // must carry out the cancel and then the delete.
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
        // Typing one character puts the first item, Chair, into Edit without any Edit button.
        QTest::keyClicks(child<data::DBEdit>(w, "edSerial"), "X");
        QCOMPARE(items(w).state(), table::State::Edit);
        QCOMPARE(child<ui::ClickLabel>(w, "lblFilter")->text(), QStringLiteral("Editing"));
        dialogs.expectMessage(MessageKind::Information, QStringLiteral("Cancel Changes?"),
                              yes ? Button::Yes : Button::No);
        child<QPushButton>(w, "btCancel")->click();
        QCOMPARE(items(w).state(), yes ? table::State::Browse : table::State::Edit);
        QCOMPARE(child<data::DBEdit>(w, "edSerial")->text(),
                 yes ? QStringLiteral("SN-1") : QStringLiteral("SN-1X"));
        // After No the edit is still open, so it is cancelled on the table directly to reach
        // Browse before Delete; the filter label then reads Filter: Off in both rows.
        if (!yes)
            items(w).cancel();
        QCOMPARE(child<ui::ClickLabel>(w, "lblFilter")->text(), QStringLiteral("Filter: Off"));

        dialogs.expectMessage(MessageKind::Information,
                              QStringLiteral("Delete Item?  Items cannot be undeleted!"),
                              yes ? Button::Yes : Button::No);
        child<QPushButton>(w, "btDelete")->click();
        // Yes deletes the current Chair and lands on Desk; No keeps both items and stays on Chair.
        QCOMPARE(items(w).recordCount(), yes ? 1 : 2);
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(),
                 yes ? QStringLiteral("Desk") : QStringLiteral("Chair"));
    }

    // The window opens on Chair, the first seeded item. The headings on other pages follow the
    // current item's name.
    void movingPostsAndShowsTheNextItem() {
        addItem(folder(), "Chair", "", "hall", 10);
        addItem(folder(), "Desk", "", "office", 20);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Chair"));
        QCOMPARE(child<QLabel>(w, "LblName")->text(),
                 QStringLiteral("Depreciation Schedules - Chair"));
        child<QAction>(w, "NextItem1")->trigger();
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Desk"));
        QCOMPARE(child<data::DBComboBox>(w, "cbLocation")->currentText(), QStringLiteral("office"));
        QCOMPARE(child<QLabel>(w, "lblNotes")->text(), QStringLiteral("Notes - Desk"));
        child<QAction>(w, "NextItem1")->trigger();  // at the end nothing happens
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Desk"));
        // While the item is being edited the navigator is greyed; a move (here the cursor's own)
        // takes the typed change with it.
        QTest::keyClicks(child<data::DBEdit>(w, "edSerial"), "Z");
        QVERIFY(!child<app::Navigator>(w, "nav")->isEnabled());
        // Moving the table itself, rather than through the greyed navigator, still posts the
        // pending edit. findKey then reads the edit back along with the DateChanged stamp from the
        // fixed clock.
        items(w).prior();
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Chair"));
        QVERIFY(items(w).findKey({QStringLiteral("Desk")}));
        QCOMPARE(items(w).asString("SerialNo"), QStringLiteral("SN-1Z"));
        QCOMPARE(items(w).asDate("DateChanged"), kNow.date());
    }

    // The Locate button runs its dialog modally, so the search is scripted from a zero timer that
    // fires once that dialog's event loop is running.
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
            // ran proves the dialog really was the active modal widget, so a dialog that never
            // opened fails here rather than later.
            auto* dialog = qobject_cast<data::LocateDialog*>(QApplication::activeModalWidget());
            if (dialog) {
                ran = true;
                dialog->setField(QStringLiteral("Location"));
                // Start matching with offi fits office on Desk and Office on Lamp. findFirst stops
                // on Desk and findNext on Lamp, so the comparison must ignore case for Lamp to be
                // reached.
                dialog->setValue(QStringLiteral("offi"));
                dialog->setMatch(data::LocateMatch::Start);
                dialog->findFirst();
                dialog->findNext();
            }
            // Closing whatever is modal lets the Locate click return.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        child<app::Navigator>(w, "nav")->button(app::Navigator::Locate)->click();
        QVERIFY(ran);
        QCOMPARE(child<data::DBEdit>(w, "edName")->text(), QStringLiteral("Lamp"));
        QCOMPARE(child<QLabel>(w, "LblName")->text(),
                 QStringLiteral("Depreciation Schedules - Lamp"));
    }

    // Typed notes are stored as an RTF blob. The second item, never touched, must keep a null
    // Notes field rather than an empty RTF document.
    void notesAreStoredAsRichText() {
        addItem(folder(), "Chair", "", "hall", 10);
        addItem(folder(), "Desk", "", "office", 20);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QAction>(w, "NotesTab1")->trigger();
        QTest::keyClicks(child<data::DBRichEdit>(w, "edNotes"), "Bought in Paris");
        QCOMPARE(items(w).state(), table::State::Edit);
        child<QPushButton>(w, "btSave")->click();
        QCOMPARE(items(w).state(), table::State::Browse);
        const QByteArray stored = items(w).asBlob("Notes");
        // QVERIFY2 prints the stored bytes when the check fails.
        QVERIFY2(stored.startsWith("{\\rtf1") && stored.contains("Bought in Paris"),
                 stored.constData());
        child<QAction>(w, "NextItem1")->trigger();
        QCOMPARE(child<data::DBRichEdit>(w, "edNotes")->toPlainText(), QString());
        QVERIFY(items(w).isNull("Notes"));  // an untouched empty note stays empty
        child<QAction>(w, "PreviousItems1")->trigger();
        QCOMPARE(child<data::DBRichEdit>(w, "edNotes")->toPlainText(),
                 QStringLiteral("Bought in Paris"));
    }

    // Piano has cost 1000, salvage 100 and a five-year life. Its schedule has a header row plus
    // five year rows, 2004 to 2008, after a purchase in May 2003. Radio has neither cost nor
    // lifetime.
    void depreciationFollowsTheItemAndTheMethod() {
        {
            // The table object is destroyed at the end of this block, before the window opens the
            // same items table.
            table::Table t;
            t.setDatabaseName(folder());
            t.setTableName(QString::fromLatin1(core::kItemsTable));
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
        QCOMPARE(child<QTableWidget>(w, "SgDec")->rowCount(), 6);
        QCOMPARE(child<QTableWidget>(w, "SgDec")->item(0, 0)->text(), QStringLiteral("Year"));
        QCOMPARE(child<QTableWidget>(w, "SgDec")->item(1, 0)->text(), QStringLiteral("2004"));
        QCOMPARE(child<QTableWidget>(w, "SgDec")->item(5, 0)->text(), QStringLiteral("2008"));
        QVERIFY(child<QLabel>(w, "LBLNO")->isHidden());
        const QString doubleFirst = child<QTableWidget>(w, "SgDec")->item(1, 1)->text();
        // Straight line spreads (1000 - 100) / 5 = 180 over each year, so the first year's figure
        // differs from the initial method's and contains 180.
        child<ui::RadioGroup>(w, "RadioGroup1")->button(1)->click();  // straight line: 180 a year
        QVERIFY(child<QTableWidget>(w, "SgDec")->item(1, 1)->text() != doubleFirst);
        QVERIFY(
            child<QTableWidget>(w, "SgDec")->item(1, 1)->text().contains(QStringLiteral("180")));
        // Both per-method grids keep the same six rows as the schedule shown.
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->sgLine().rowCount(), 6);
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->sgDouble().rowCount(), 6);
        // An item without cost or lifetime shows the warning instead.
        child<QAction>(w, "NextItem1")->trigger();
        QVERIFY(!child<QLabel>(w, "LBLNO")->isHidden());
    }

    // The menu switch silences hints on the item fields, while the navigator's buttons keep theirs
    // in both states.
    void flyByHintsCanBeSwitchedOffButNotForTheNavigator() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        // A hint counts as shown only when the tooltip is visible with the widget's own text after
        // a synthetic ToolTip help event. Hiding it before and after keeps one check from seeing
        // another's tooltip.
        auto hintShown = [](QWidget* widget) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(widget, &help);
            const bool shown = QToolTip::isVisible() && QToolTip::text() == widget->toolTip();
            QToolTip::hideText();
            return shown;
        };
        QWidget* first = child<app::Navigator>(w, "nav")->button(app::Navigator::First);
        QVERIFY(hintShown(child<data::DBEdit>(w, "edName")));
        QVERIFY(hintShown(first));
        child<QAction>(w, "Showflybyhints1")->trigger();
        QVERIFY(!child<QAction>(w, "Showflybyhints1")->isChecked());
        QVERIFY(!hintShown(child<data::DBEdit>(w, "edName")));
        QVERIFY(hintShown(first));
        child<QAction>(w, "Showflybyhints1")->trigger();
        QVERIFY(hintShown(child<data::DBEdit>(w, "edName")));
    }

    // The item page has seven pages, 0 to 6. Next from the last wraps to 0, Previous from 0 wraps
    // to 6, and setting the tab bar moves the page stack with it.
    void tabsCycleBothWays() {
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        child<QAction>(w, "DocumentsTab1")->trigger();
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 6);
        child<QAction>(w, "NextTab1")->trigger();
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 0);
        child<QAction>(w, "PreviousTab1")->trigger();
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 6);
        child<QAction>(w, "PreviousTab1")->trigger();
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 5);
        child<QTabBar>(w, "TabSet1")->setCurrentIndex(2);
        QCOMPARE(child<app::ItemPage>(w, "Notebook1")->currentIndex(), 2);
    }

    // The summary memo starts with name and location lines, then purchase and added lines whose
    // dates are not compared. A changed name reaches both the memo and the picture heading.
    void summaryFollowsTheItem() {
        addItem(folder(), "Lamp", "", "Living room", 40);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        const QStringList lines = child<QTextEdit>(w, "Memo1")->toPlainText().split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("Item - Lamp"));
        QCOMPARE(lines.value(1), QStringLiteral("Location - Living room"));
        QVERIFY(lines.value(2).startsWith(QStringLiteral("Purchased for ")));
        QVERIFY(lines.value(3).startsWith(QStringLiteral("Date Added ")));
        QTest::keyClicks(child<data::DBEdit>(w, "edName"), "s");
        // The typed s is handed to the record with updateRecord before the memo and the picture
        // heading are read.
        child<data::DBEdit>(w, "edName")->updateRecord();
        QCOMPARE(child<QTextEdit>(w, "Memo1")->toPlainText().split('\n').value(0),
                 QStringLiteral("Item - Lamps"));
        QCOMPARE(child<QLabel>(w, "lblPicture")->text(), QStringLiteral("Picture - Lamps"));
    }

    // Rows sit on both sides of expiry. With 11 months, a purchase 299 days ago still leaves about
    // 1 month, and one more day gives expired. The purchase date is counted back from the fixed
    // clock.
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
        // warrantyEnding is called directly with the purchase date, the warranty months and the
        // fixed clock, with no window.
        QCOMPARE(app::warrantyEnding(kNow.date().addDays(-daysAgo), months, kNow), ending);
    }

    // Each row lists the expected start of every summary line in order. A zero cost drops
    // Purchased for, a missing or future date drops Purchased on, and a warranty line appears only
    // in the row with a past date and a non-zero warranty.
    void summaryLinesDependOnCostAndDates_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QDate>("purchased");
        QTest::addColumn<int>("warranty");
        QTest::addColumn<QStringList>("starts");
        const QStringList base{"Item - Vase", "Location - "};
        QTest::newRow("no cost, no date")
            << 0.0 << QDate() << 12 << (base + QStringList{"Date Added", "Date Changed"});
        QTest::newRow("cost, date today")
            << 5.0 << kNow.date() << 0
            << (base + QStringList{"Purchased for", "Purchased on", "Date Added", "Date Changed"});
        QTest::newRow("future date")
            << 5.0 << kNow.date().addDays(3) << 12
            << (base + QStringList{"Purchased for", "Date Added", "Date Changed"});
        QTest::newRow("warranty") << 0.0 << kNow.date().addDays(-100) << 12
                                  << (base +
                                      QStringList{"Purchased on",
                                                  "Warranty (months) : 12 (about 8 months left)",
                                                  "Date Added", "Date Changed"});
    }

    void summaryLinesDependOnCostAndDates() {
        QFETCH(double, cost);
        QFETCH(QDate, purchased);
        QFETCH(int, warranty);
        QFETCH(QStringList, starts);
        // The record is built on a table object of its own, with no DateAdded set, and is passed
        // straight to itemSummary.
        table::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QString::fromLatin1(core::kItemsTable));
        t.open();
        t.insert();
        t.setValue("ItemName", QStringLiteral("Vase"));
        t.setValue("OriginalCost", cost);
        t.setValue("DatePurchased", purchased);
        t.setValue("WarrantyLife", warranty);
        t.post();
        const QStringList lines = app::itemSummary(t.record(), kNow);
        // Comparing sizes first makes a missing or extra line fail here rather than index past the
        // end below.
        QCOMPARE(lines.size(), starts.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(starts[i]), qPrintable(lines[i] + " / " + starts[i]));
        // Only the date-today row reaches this check; its fourth line, Purchased on, ends with
        // Today.
        if (purchased == kNow.date())
            QVERIFY(lines[3].endsWith(QStringLiteral(" Today")));
        // A record without the added date shows day zero and no phrase.
        QVERIFY(lines.last().contains(QStringLiteral("1899")));
    }

    // A click that comes right after typing is not lost: leaving the field hands the typed value
    // to the record without running a nested event loop, so a release already queued behind the
    // press is not taken before the press itself.
    void clickRightAfterTypingIsNotLost() {
        addItem(folder(), "Lamp", "A", "living room", 40);
        ui::ScriptedDialogs dialogs;
        AppWindow app;
        TfrmMain& w = app.w;
        w.show();
        // The window must be active so that focus can leave the serial field when the press lands
        // on the check box.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* serial = child<data::DBEdit>(w, "edSerial");
        serial->setFocus();
        QTest::keyClicks(serial, "7");
        auto* marked = child<data::DBCheckBox>(w, "cbMarked");
        QVERIFY(!marked->isChecked());
        const QPoint at(6, marked->height() / 2);
        // Posting the release first puts it in the queue ahead of the press, which QTest sends
        // directly. The processEvents call below then delivers the release once the press has been
        // handled.
        QCoreApplication::postEvent(
            marked, new QMouseEvent(QEvent::MouseButtonRelease, at, marked->mapToGlobal(at),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QTest::mousePress(marked, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        // Not down and checked means the press and the release arrived in order as one full click,
        // while the serial number still took the typed 7.
        QVERIFY(!marked->isDown());
        QVERIFY(marked->isChecked());
        QCOMPARE(items(w).asString("SerialNo"), QStringLiteral("SN-17"));
        QVERIFY(items(w).asBoolean("Marked"));
    }
};

// Generates main, which creates the application and runs every test slot of the fixture.
QTEST_MAIN(TestItemEditing)
#include "tst_itemediting.moc"

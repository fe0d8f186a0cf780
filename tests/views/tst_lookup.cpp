/*
 * Tests the lookup dialog TfrmLookup and its LookupModel, which show and change the same table
 * cursor the main window uses. Most slots fill a fixture::Items table with six items through
 * fill(), open a TfrmLookup on items.table and drive it with QTest clicks and keys.
 * ScriptedDialogs answers the message boxes each test expects and records them. PostCounter hooks
 * the table's before-post handler, so tests can count posts and see a fixed stamp in storage.
 * stored() reads what was actually posted through a second cursor, not through the shared one. The
 * last tests count row, row-set and blob reads through table::stats() to check that the model
 * reads lazily.
 */
#include "support/items.h"

#include "core/translation.h"
#include "platform/ui/scripteddialogs.h"
#include "views/lookup.h"
#include "views/lookupmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using views::LookupModel;

namespace {

// The vertical-header text on the row the cursor stands on; other rows show empty text, and a row
// in edit shows "I".
const QString kArrow = QString(QChar(0x25B6));

// In item-name order: Chair, desk, Lamp, Rug, Sofa, Table.
// By cost, highest first: Sofa, desk, Rug, Chair, Lamp, Table (no cost).
// By location: Rug (Attic), Lamp (Bedroom), Chair, Table (Kitchen), Sofa (Living), desk (Office).
void fill(fixture::Items& items) {
    // A null value, stored as an empty field; Lamp and Table get empty costs and flags so tests
    // can check how empties show, toggle and sort.
    const QVariant none;
    // One row of fill(): cost and the three flags are QVariants so that each can also be left
    // empty.
    struct Item {
        const char* name;
        const char* location;
        QVariant cost, marked, personal, insured;
    };
    const Item list[] = {
        {"Chair", "Kitchen", 80, true, true, false}, {"desk", "Office", 250, false, false, true},
        {"Lamp", "Bedroom", 40, none, true, none},   {"Rug", "Attic", 120.5, true, false, false},
        {"Sofa", "Living", 900, false, true, false}, {"Table", "Kitchen", none, true, none, false},
    };
    // Model is the name's first letter upper-cased plus "1", e.g. "desk" gives "D1"; the grid test
    // reads "C1" for Chair.
    for (const Item& i : list)
        items.add({{"ItemName", i.name},
                   {"Model", QString::fromLatin1(i.name).left(1).toUpper() + "1"},
                   {"Location", i.location},
                   {"OriginalCost", i.cost},
                   {"Marked", i.marked},
                   {"Personal", i.personal},
                   {"Insured", i.insured},
                   {"Notes", "a note"}});
    // Leaves the cursor on Chair, the first item in name order, so a lookup opened afterwards
    // starts on row 0 unless a test moves it.
    items.table.first();
}

// Reads through the model, so it returns what the grid would show for the role, e.g. a null
// display value for a check-box column.
QVariant cell(const TfrmLookup& frm, int row, int column, int role = Qt::DisplayRole) {
    return frm.model()->index(row, column).data(role);
}

// The ItemName of every model row in model order, which is the grid's order under the table's
// current index and filter.
QStringList gridNames(const TfrmLookup& frm) {
    QStringList names;
    for (int r = 0; r < frm.model()->rowCount(); ++r)
        names << cell(frm, r, LookupModel::ItemName).toString();
    return names;
}

// -1 when the name is not in the grid, e.g. after a delete or when a filter hides it.
int rowOf(const TfrmLookup& frm, const QString& name) {
    return gridNames(frm).indexOf(name);
}

// The stored record, read through a cursor of its own.
QVariant stored(const fixture::Items& items, const QString& name, const char* field) {
    // A second cursor on the same database and table, so the value comes from storage and not from
    // an edit still pending on items.table.
    table::Table check;
    check.setDatabaseName(items.table.databaseName());
    check.setTableName(items.table.tableName());
    check.open();
    // Uses the sentinel "<missing>" when the key is absent; ctrlDeleteAsks compares against it to
    // prove a delete.
    if (!check.findKey({name}))
        return QStringLiteral("<missing>");
    return check.value(QString::fromLatin1(field));
}

void show(TfrmLookup& frm) {
    frm.show();
    // Waiting for activation lets key clicks and focus changes reach the window; the grid then has
    // focus for type() and pressReturn().
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.grid->setFocus();
}

void clickCell(TfrmLookup& frm, int row, int column) {
    const QModelIndex index = frm.model()->index(row, column);
    // Scrolls first because visualRect of a row outside the viewport gives a point the click would
    // miss.
    frm.grid->scrollTo(index);
    QTest::mouseClick(frm.grid->viewport(), Qt::LeftButton, {},
                      frm.grid->visualRect(index).center());
}

// Types into the focused widget, the cell editor once the first key has opened it.
void type(const QString& text) {
    // Asks for the focus widget before each key because the first key opens the cell editor and
    // moves the focus into it.
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Return in the cell editor hands the value over once the key has been handled.
void pressReturn() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets the deferred hand-over run before the caller checks the editor or the table.
    QCoreApplication::processEvents();
}

// Counts the posts of the item cursor, as the main window's before-post handler sees them.
struct PostCounter {
    // Replaces any before-post handler already set. The lambda captures this, so the counter must
    // stay alive for as long as the table can post.
    explicit PostCounter(table::Table& t) {
        t.onBeforePost = [this](table::Table& table) {
            ++posts;
            // Writing the stamp inside the handler lets tests show, by reading it from storage,
            // that a post went through the handler.
            table.setValue(QStringLiteral("DateChanged"), QDate(2024, 5, 6));
        };
    }
    // Zero until the first post after construction.
    int posts = 0;
};

// The filter test shared by the filter tests; with fill()'s data it keeps Chair, Rug and Table, so
// Lamp's empty Marked does not pass.
bool marked(const table::Record& r) {
    return r.asBoolean(QStringLiteral("Marked"));
}

}  // namespace

// Each slot builds its own dialogs, items and form, so no table state carries over; the
// style-sheet and translation tests restore their global settings themselves.
class TestLookup : public QObject {
    Q_OBJECT

private slots:
    void sortOrderEntries_data() {
        QTest::addColumn<QVector<table::IndexDef>>("indexes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("names");

        // The positional flags are taken as they stand; the fourth one is the only difference
        // between cost and costUp, and it alone adds " - Desc" to the entry text.
        const table::IndexDef primary{QString(), {"ItemName", "Model"}, true, true, true, false};
        const table::IndexDef location{"LocationIndex", {"Location"}, false, false, true, false};
        const table::IndexDef cost{"CostIndex", {"OriginalCost"}, false, false, false, true};
        // An entry shows the index's first field, and its name is the index name; the primary
        // index has an empty name, so its entry's name is "".
        QTest::newRow("the item table")
            << QVector{primary, location, cost}
            << QStringList{"ItemName", "Location", "OriginalCost - Desc"}
            << QStringList{"", "LocationIndex", "CostIndex"};
        // Entries keep the order of the definitions rather than being sorted.
        QTest::newRow("definition order kept")
            << QVector{cost, primary} << QStringList{"OriginalCost - Desc", "ItemName"}
            << QStringList{"CostIndex", ""};
        const table::IndexDef byName{"NameIndex", {"ItemName"}, false, false, false, false};
        // byName starts with ItemName like primary, so only the first of the two gives an entry,
        // with primary's empty name.
        QTest::newRow("same first field listed once")
            << QVector{primary, byName, location} << QStringList{"ItemName", "Location"}
            << QStringList{"", "LocationIndex"};
        const table::IndexDef costUp{"CostUp", {"OriginalCost"}, false, false, false, false};
        // Same field, opposite direction: the texts differ, so both are listed.
        QTest::newRow("direction tells entries apart")
            << QVector{cost, costUp} << QStringList{"OriginalCost - Desc", "OriginalCost"}
            << QStringList{"CostIndex", "CostUp"};
        QTest::newRow("none") << QVector<table::IndexDef>{} << QStringList{} << QStringList{};
    }

    void sortOrderEntries() {
        QFETCH(QVector<table::IndexDef>, indexes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, names);
        QStringList gotTexts, gotNames;
        // Texts and names are compared as separate lists, so a failure shows which of the two went
        // wrong.
        for (const views::SortOrderEntry& e : views::sortOrderEntries(indexes)) {
            gotTexts << e.text;
            gotNames << e.indexName;
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotNames, names);
    }

    void windowAndGrid() {
        ui::ScriptedDialogs dialogs;
        fixture::Formats formats;
        fixture::Items items;
        fill(items);
        TfrmLookup frm(&items.table);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Lookup"));
        QCOMPARE(frm.size(), QSize(610, 385));
        QVERIFY(frm.windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(frm.Label1->text(), QStringLiteral("&Sort Order:"));
        QCOMPARE(frm.Label1->buddy(), frm.wwKeyCombo1);
        QCOMPARE(frm.btMark->text(), QStringLiteral("&Mark/Unmark"));
        QCOMPARE(frm.btOK->text(), QStringLiteral("&OK"));

        const QStringList titles{"ItemName", "Model",    "Location", "OriginalCost",
                                 "Marked",   "Personal", "Insured"};
        // Column widths in characters, in column order, from ItemName (22) to Insured (5).
        const int widths[] = {22, 18, 16, 13, 6, 6, 5};
        QCOMPARE(frm.model()->columnCount(), int(titles.size()));
        for (int c = 0; c < titles.size(); ++c) {
            QCOMPARE(frm.model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            // As many characters as tabled, wider only where the title would be cut.
            const int byCharacters = views::columnWidth(frm.grid->fontMetrics(), widths[c]);
            const int title =
                frm.grid->horizontalHeader()->fontMetrics().horizontalAdvance(titles[c]);
            QVERIFY(frm.grid->columnWidth(c) >= title);
            // Only a title more than 8 pixels narrower than the character width pins the column to
            // exactly that width; otherwise the column may grow to fit the title, so only lower
            // bounds are checked.
            if (title < byCharacters - 8)
                QCOMPARE(frm.grid->columnWidth(c), byCharacters);
            else
                QVERIFY(frm.grid->columnWidth(c) >= byCharacters);
            const Qt::ItemFlags f = frm.model()->index(0, c).flags();
            // OriginalCost is the only text-editable column; Marked, Personal and Insured, the
            // columns from Marked on, are check boxes.
            QCOMPARE(bool(f & Qt::ItemIsEditable), c == LookupModel::OriginalCost);
            QCOMPARE(bool(f & Qt::ItemIsUserCheckable), c >= LookupModel::Marked);
        }
        // Makes sure the width really grows with the character count, so the per-column checks
        // above are not all comparing equal numbers.
        QVERIFY(views::columnWidth(frm.grid->fontMetrics(), 22) >
                views::columnWidth(frm.grid->fontMetrics(), 5));

        QCOMPARE(gridNames(frm), QStringList({"Chair", "desk", "Lamp", "Rug", "Sofa", "Table"}));
        QCOMPARE(cell(frm, 0, LookupModel::Model).toString(), QStringLiteral("C1"));
        QCOMPARE(cell(frm, 0, LookupModel::Location).toString(), QStringLiteral("Kitchen"));
        // Rug's 120.5 shows as written, and Table's empty cost shows as empty text rather than 0.
        QCOMPARE(cell(frm, 3, LookupModel::OriginalCost).toString(), QStringLiteral("120.5"));
        QCOMPARE(cell(frm, 5, LookupModel::OriginalCost).toString(), QString());
        QCOMPARE(cell(frm, 0, LookupModel::Marked, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(cell(frm, 1, LookupModel::Marked, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Lamp's empty Insured shows as unchecked, the same as false.
        QCOMPARE(cell(frm, 2, LookupModel::Insured, Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));                         // empty
        QVERIFY(cell(frm, 0, LookupModel::Marked).isNull());  // a check box, no text

        // Grid options: titles, lines, resizable columns, Tab between cells, wrapping texts, and
        // the selection still highlighted without the focus.
        QVERIFY(!frm.grid->horizontalHeader()->isHidden());
        // The vertical header carries the cursor marker and the edit "I".
        QVERIFY(!frm.grid->verticalHeader()->isHidden());  // the row indicator
        QVERIFY(frm.grid->showGrid());
        QCOMPARE(frm.grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(frm.grid->tabKeyNavigation());
        QVERIFY(frm.grid->wordWrap());
        // Inactive highlight is the same as active, so the chosen row stays visible while the
        // focus is in the sort combo.
        QCOMPARE(frm.grid->palette().color(QPalette::Inactive, QPalette::Highlight),
                 frm.grid->palette().color(QPalette::Active, QPalette::Highlight));

        QStringList entries;
        for (int i = 0; i < frm.wwKeyCombo1->count(); ++i) entries << frm.wwKeyCombo1->itemText(i);
        QCOMPARE(entries, QStringList({"ItemName", "Location", "OriginalCost - Desc"}));
        QCOMPARE(frm.wwKeyCombo1->currentText(), QStringLiteral("ItemName"));
        QVERIFY(!frm.wwKeyCombo1->isEditable());

        // The panel along the bottom, "&OK" 7 pixels from its right edge, "&Mark/Unmark" 5 to the
        // left.
        show(frm);
        // Wider, then narrower than the design width: the 41-pixel panel stays docked to the
        // bottom, the grid fills the rest and both buttons stay anchored to the right edge.
        for (const int width : {610, 900, 400}) {
            frm.resize(width, 385);
            QCoreApplication::processEvents();
            QCOMPARE(frm.Panel1->height(), 41);
            QCOMPARE(frm.Panel1->width(), width);
            QCOMPARE(frm.Panel1->y() + frm.Panel1->height(), frm.height());
            QCOMPARE(frm.grid->geometry(), QRect(0, 0, width, frm.height() - 41));
            QCOMPARE(frm.btOK->geometry().right() + 1, width - 7);
            QCOMPARE(frm.btMark->geometry().right() + 1, frm.btOK->x() - 5);
        }
    }

    // Every column, the three check boxes last, is in view without scrolling sideways, with the
    // vertical scroll bar showing; also under a style sheet, which stops fonts propagating.
    void columnsFitTheWindow_data() {
        QTest::addColumn<QString>("styleSheet");
        QTest::newRow("plain") << QString();
        // A style sheet on the application stops fonts from propagating, so column widths are
        // measured with a different font.
        QTest::newRow("style sheet") << "QToolTip { background-color: #ffffe1; }";
    }

    void columnsFitTheWindow() {
        QFETCH(QString, styleSheet);
        qApp->setStyleSheet(styleSheet);
        // Puts the plain style back even when a check fails and returns early, so later tests are
        // unaffected.
        const auto plainAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        // Forty rows is more than a 385-pixel window shows, so the vertical scroll bar appears and
        // narrows the viewport.
        for (int i = 0; i < 40; ++i)
            items.add({{"ItemName", QStringLiteral("Item %1").arg(i)}, {"Notes", "a note"}});
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(frm.size(), QSize(610, 385));
        QVERIFY(frm.grid->verticalScrollBar()->isVisible());
        // A maximum of 0 means there is nothing to scroll sideways.
        QCOMPARE(frm.grid->horizontalScrollBar()->maximum(), 0);
        const QRect view = frm.grid->viewport()->rect();
        for (int c = 0; c < LookupModel::ColumnCount; ++c) {
            // Uses the top visible row, so every cell rect lies in the viewport vertically and
            // only the horizontal fit is tested.
            const QRect cellRect = frm.grid->visualRect(frm.model()->index(frm.grid->rowAt(0), c));
            QVERIFY2(view.contains(cellRect), qPrintable(LookupModel::fieldName(c)));
        }
    }

    void cursorIsTheCurrentRow() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        // Placing the cursor on Rug before the form exists checks that the grid opens on row 3.
        QVERIFY(items.table.findKey({"Rug"}));
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(frm.grid->currentIndex().row(), 3);
        QCOMPARE(frm.model()->headerData(3, Qt::Vertical).toString(), kArrow);
        QVERIFY(frm.model()->headerData(2, Qt::Vertical).toString().isEmpty());

        // The grid moves the cursor...
        QTest::keyClick(frm.grid, Qt::Key_Down);
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Sofa"));
        clickCell(frm, 1, LookupModel::Location);
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("desk"));
        QCOMPARE(frm.model()->headerData(1, Qt::Vertical).toString(), kArrow);
        QVERIFY(frm.model()->headerData(4, Qt::Vertical).toString().isEmpty());
        // Tab goes from cell to cell, and on to the next row.
        frm.grid->setCurrentIndex(frm.model()->index(1, LookupModel::Insured));
        // Tab from Insured, the last column of desk's row, wraps to ItemName on the next row,
        // which moves the cursor to Lamp.
        QTest::keyClick(frm.grid, Qt::Key_Tab);
        QCOMPARE(frm.grid->currentIndex(), frm.model()->index(2, LookupModel::ItemName));
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Lamp"));
        // ...and follows it.
        items.table.last();
        QCOMPARE(frm.grid->currentIndex().row(), 5);
        QCOMPARE(frm.grid->currentIndex().column(),
                 int(LookupModel::ItemName));  // the column stays
        // While in edit the header shows "I", and the cell shows the unposted value; cancel
        // restores the stored value and the marker.
        items.table.edit();
        QCOMPARE(frm.model()->headerData(5, Qt::Vertical).toString(), QStringLiteral("I"));
        items.table.setValue("Location", "Porch");
        QCOMPARE(cell(frm, 5, LookupModel::Location).toString(),
                 QStringLiteral("Porch"));  // as typed
        items.table.cancel();
        QCOMPARE(cell(frm, 5, LookupModel::Location).toString(), QStringLiteral("Kitchen"));
        QCOMPARE(frm.model()->headerData(5, Qt::Vertical).toString(), kArrow);
    }

    // Each row gives the flag column, the item, whether the space bar is used instead of a click,
    // and the value expected in storage afterwards.
    void checkBoxTogglesAndStoresAtOnce_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("byKey");  // the space bar instead of a click
        QTest::addColumn<bool>("after");
        // From fill(): Sofa Insured false, desk Insured true, Lamp Insured empty, Rug Marked true,
        // desk Personal false, Table Personal empty, Sofa Marked false, Chair Personal true. Chair
        // is row 0, already the current row.
        QTest::newRow("Insured on another row")
            << int(LookupModel::Insured) << "Sofa" << false << true;
        QTest::newRow("Insured off") << int(LookupModel::Insured) << "desk" << false << false;
        QTest::newRow("empty Insured ticks")
            << int(LookupModel::Insured) << "Lamp" << false << true;
        QTest::newRow("Marked off") << int(LookupModel::Marked) << "Rug" << false << false;
        QTest::newRow("Personal on") << int(LookupModel::Personal) << "desk" << false << true;
        QTest::newRow("empty Personal ticks")
            << int(LookupModel::Personal) << "Table" << false << true;
        QTest::newRow("space bar") << int(LookupModel::Marked) << "Sofa" << true << true;
        QTest::newRow("current row") << int(LookupModel::Personal) << "Chair" << false << false;
    }

    void checkBoxTogglesAndStoresAtOnce() {
        QFETCH(int, column);
        QFETCH(QString, item);
        QFETCH(bool, byKey);
        QFETCH(bool, after);
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        TfrmLookup frm(&items.table);
        show(frm);
        const int row = rowOf(frm, item);
        // The field name behind the column, for reading the stored value.
        const char* field = column == LookupModel::Marked     ? "Marked"
                            : column == LookupModel::Personal ? "Personal"
                                                              : "Insured";
        if (byKey) {
            // Clicking ItemName first moves the cursor to the row without toggling anything; the
            // space bar then toggles the current check box.
            clickCell(frm, row, LookupModel::ItemName);
            frm.grid->setCurrentIndex(frm.model()->index(row, column));
            QTest::keyClick(frm.grid, Qt::Key_Space);
        } else {
            clickCell(frm, row, column);  // one click: moves to the row and toggles
        }
        // Toggling posts at once: back in browse, the cursor on the item, the value and stamp
        // stored, exactly one post.
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(items.table.asString("ItemName"), item);
        QCOMPARE(stored(items, item, field), QVariant(after));
        QCOMPARE(stored(items, item, "DateChanged"), QVariant(QDate(2024, 5, 6)));
        QCOMPARE(counter.posts, 1);
        QCOMPARE(cell(frm, row, column, Qt::CheckStateRole).toInt(),
                 int(after ? Qt::Checked : Qt::Unchecked));
        QCOMPARE(frm.grid->currentIndex(), frm.model()->index(row, column));

        // Moving on stores nothing more; a second click toggles back.
        clickCell(frm, row == 0 ? 1 : 0, LookupModel::ItemName);
        QCOMPARE(counter.posts, 1);
        // Clicking the check box again moves back to the row and toggles once more, which is a
        // second post.
        clickCell(frm, row, column);
        QCOMPARE(stored(items, item, field), QVariant(!after));
        QCOMPARE(counter.posts, 2);
    }

    void costEditPosts_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("cost");  // stored afterwards
        QTest::addColumn<int>("posts");
        // One case per kind of typing: a number, typing into an empty cost, a sign, characters the
        // editor refuses, an unchanged value, and a lone "-" that Return cannot take.
        QTest::addColumn<bool>("closes");  // Return takes the value and closes the editor
        QTest::newRow("a number") << "Lamp"
                                  << "123.5" << QVariant(123.5) << 1 << true;
        QTest::newRow("on the empty cost") << "Table"
                                           << "7" << QVariant(7.0) << 1 << true;
        QTest::newRow("negative") << "Lamp"
                                  << "-2.5" << QVariant(-2.5) << 1 << true;
        QTest::newRow("comma refused as typed") << "Lamp"
                                                << "1,5" << QVariant(15.0) << 1 << true;
        QTest::newRow("letters refused as typed") << "Lamp"
                                                  << "x" << QVariant(40.0) << 0 << true;
        QTest::newRow("same value") << "Rug"
                                    << "120.5" << QVariant(120.5) << 0 << true;
        QTest::newRow("unfinished number stays open") << "Lamp"
                                                      << "-" << QVariant(40.0) << 0 << false;
    }

    void costEditPosts() {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QVariant, cost);
        QFETCH(int, posts);
        QFETCH(bool, closes);
        ui::ScriptedDialogs dialogs;
        fixture::Formats formats;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        TfrmLookup frm(&items.table);
        show(frm);
        const int row = rowOf(frm, item);
        clickCell(frm, row, LookupModel::OriginalCost);
        type(typed);
        QVERIFY(frm.grid->editing());
        pressReturn();
        QCOMPARE(frm.grid->editing(), !closes);
        if (!closes)
            frm.accept();  // closing hands the editor's text over; it is no number
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(stored(items, item, "OriginalCost"), cost);
        QCOMPARE(counter.posts, posts);
        if (posts > 0)
            QCOMPARE(stored(items, item, "DateChanged"), QVariant(QDate(2024, 5, 6)));
    }

    void costEditUnderCostOrderFollowsTheItem() {
        ui::ScriptedDialogs dialogs;
        fixture::Formats formats;
        fixture::Items items;
        fill(items);
        // Under CostIndex, highest first: Sofa 900, desk 250, Rug 120.5, Chair 80, Lamp 40, Table
        // with no cost last.
        items.table.setIndexName("CostIndex");
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(gridNames(frm), QStringList({"Sofa", "desk", "Rug", "Chair", "Lamp", "Table"}));
        // Row 4 is Lamp; 500 places it between Sofa's 900 and desk's 250, so after the post it
        // sits on row 1.
        clickCell(frm, 4, LookupModel::OriginalCost);
        type("500");
        pressReturn();
        QCOMPARE(gridNames(frm), QStringList({"Sofa", "Lamp", "desk", "Rug", "Chair", "Table"}));
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Lamp"));
        // QTRY because the grid moves its current index to the item's new row only after the event
        // loop runs.
        QTRY_COMPARE(frm.grid->currentIndex(), frm.model()->index(1, LookupModel::OriginalCost));
        QVERIFY(!frm.grid->editing());
        QCOMPARE(cell(frm, 1, LookupModel::OriginalCost).toString(), QStringLiteral("500"));
    }

    void onlyCostAndFlagsEdit() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        TfrmLookup frm(&items.table);
        show(frm);
        for (const int column :
             {LookupModel::ItemName, LookupModel::Model, LookupModel::Location}) {
            // Moving to row 2 also moves the cursor to Lamp, which is why the later setData calls
            // on row 0 are refused.
            frm.grid->setCurrentIndex(frm.model()->index(2, column));
            QTest::keyClick(frm.grid, 'x');
            // Neither a typed key, nor F2, nor Return opens an editor on these columns, and
            // setData refuses them as well.
            QTest::keyClick(frm.grid, Qt::Key_F2);
            QTest::keyClick(frm.grid, Qt::Key_Return);
            QVERIFY(!frm.grid->editing());
            QVERIFY(!frm.model()->setData(frm.model()->index(2, column), "x"));
        }
        // Only the row the cursor stands on takes a change.
        QVERIFY(!frm.model()->setData(frm.model()->index(0, LookupModel::OriginalCost), "1"));
        QVERIFY(!frm.model()->setData(frm.model()->index(0, LookupModel::Marked), Qt::Unchecked,
                                      Qt::CheckStateRole));
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(counter.posts, 0);
        // Lamp's name is unchanged in storage, so the refused setData calls above wrote nothing.
        QCOMPARE(stored(items, "Lamp", "ItemName"), QVariant("Lamp"));
    }

    void ctrlDeleteAsks_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("current");
        const QStringList all{"Chair", "desk", "Lamp", "Rug", "Sofa", "Table"};
        QTest::newRow("cancel keeps it") << "Lamp" << false << all << "Lamp";
        // Deleting Lamp on row 2 leaves its successor Rug current; deleting Table, the last row,
        // leaves its predecessor Sofa current.
        QTest::newRow("ok deletes, next is current")
            << "Lamp" << true << QStringList{"Chair", "desk", "Rug", "Sofa", "Table"} << "Rug";
        QTest::newRow("last row, previous is current")
            << "Table" << true << QStringList{"Chair", "desk", "Lamp", "Rug", "Sofa"} << "Sofa";
    }

    void ctrlDeleteAsks() {
        QFETCH(QString, item);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        QFETCH(QString, current);
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        TfrmLookup frm(&items.table);
        show(frm);
        clickCell(frm, rowOf(frm, item), LookupModel::Model);
        // Queues the answer for the confirmation; an empty pending list afterwards shows that the
        // expected message was shown and answered.
        dialogs.expectMessage(ui::MessageKind::Confirmation, QStringLiteral("Delete record?"),
                              yes ? ui::Button::Ok : ui::Button::Cancel);
        QTest::keyClick(frm.grid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(dialogs.pending().isEmpty());
        // The confirmation offers OK and Cancel.
        QCOMPARE(dialogs.events().first().buttons, ui::Buttons::OkCancel);
        QCOMPARE(gridNames(frm), left);
        QCOMPARE(items.table.recordCount(), int(left.size()));
        QCOMPARE(stored(items, item, "ItemName"), yes ? QVariant("<missing>") : QVariant(item));
        QCOMPARE(items.table.asString("ItemName"), current);
        QCOMPARE(frm.grid->currentIndex().row(), rowOf(frm, current));
        QCOMPARE(counter.posts, 0);

        // Delete without Ctrl is no command of the grid.
        QTest::keyClick(frm.grid, Qt::Key_Delete);
        QCOMPARE(frm.model()->rowCount(), int(left.size()));
    }

    void ctrlDeleteOnEmptyListAsksNothing() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(frm.model()->rowCount(), 0);
        // On an empty table neither Ctrl+Delete nor Mark/Unmark shows a message or leaves browse.
        QTest::keyClick(frm.grid, Qt::Key_Delete, Qt::ControlModifier);
        frm.btMark->click();
        QCOMPARE(items.table.state(), table::State::Browse);
        QVERIFY(items.table.isEmpty());
        QVERIFY(dialogs.events().isEmpty());
    }

    void sortOrderSwitchesTheSharedCursor_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("order");
        // Each row gives the combo entry, the index name it selects and the grid order under that
        // index.
        QTest::newRow("cost, highest first")
            << "OriginalCost - Desc"
            << "CostIndex" << QStringList{"Sofa", "desk", "Rug", "Chair", "Lamp", "Table"};
        // Location order: Rug in Attic, Lamp in Bedroom, Chair and Table in Kitchen, Sofa in
        // Living, desk in Office.
        QTest::newRow("location") << "Location"
                                  << "LocationIndex"
                                  << QStringList{"Rug", "Lamp", "Chair", "Table", "Sofa", "desk"};
        QTest::newRow("back to the name")
            << "ItemName"
            << "" << QStringList{"Chair", "desk", "Lamp", "Rug", "Sofa", "Table"};
    }

    void sortOrderSwitchesTheSharedCursor() {
        QFETCH(QString, entry);
        QFETCH(QString, index);
        QFETCH(QStringList, order);
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        // Starts on LocationIndex with the cursor on Lamp, so the combo has to open on "Location"
        // and the last case switches back to the name order.
        items.table.setIndexName("LocationIndex");
        QVERIFY(items.table.findKey({"Bedroom"}));  // Lamp
        {
            TfrmLookup frm(&items.table);
            QCOMPARE(frm.wwKeyCombo1->currentText(), QStringLiteral("Location"));
            show(frm);
            const int choice = frm.wwKeyCombo1->findText(entry);
            QVERIFY(choice >= 0);
            frm.wwKeyCombo1->setCurrentIndex(choice);
            // setCurrentIndex does not emit activated, which Qt only emits on user interaction, so
            // the test emits it to run the form's handler.
            emit frm.wwKeyCombo1->activated(choice);
            QCOMPARE(items.table.indexName(), index);
            QCOMPARE(gridNames(frm), order);
            // The cursor stays on its item, and the grid shows it where it now stands.
            QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Lamp"));
            QCOMPARE(frm.grid->currentIndex().row(), order.indexOf("Lamp"));
            QCOMPARE(frm.wwKeyCombo1->currentText(), entry);
            // Escape then closes the form with the cursor on the first row in the new order.
            clickCell(frm, 0, LookupModel::ItemName);
            QTest::keyClick(frm.grid, Qt::Key_Escape);
            QVERIFY(!frm.isVisible());
        }
        // The order holds for the main window after the window is gone.
        QCOMPARE(items.table.asString("ItemName"), order.first());
        QStringList walked{items.table.asString("ItemName")};
        for (items.table.next(); !items.table.eof(); items.table.next())
            walked << items.table.asString("ItemName");
        QCOMPARE(walked, order);
    }

    void sortOrderRefusedWhileEditCannotPost() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        TfrmLookup frm(&items.table);
        show(frm);
        // Any post now fails, so the pending edit below cannot be posted.
        items.table.onBeforePost = [](table::Table&) {
            throw table::Error(QStringLiteral("Refused."));
        };
        items.table.edit();
        items.table.setValue("SerialNo", "SN-1");
        dialogs.expectMessage(ui::MessageKind::Error, QStringLiteral("Refused."));
        const int cost = frm.wwKeyCombo1->findText("OriginalCost - Desc");
        frm.wwKeyCombo1->setCurrentIndex(cost);
        // The switch needs the edit posted first; the post fails, the error is shown, and the
        // index, the edit state, the combo text and the grid order all stay as they were.
        emit frm.wwKeyCombo1->activated(cost);
        QVERIFY(dialogs.pending().isEmpty());
        QCOMPARE(items.table.indexName(), QString());
        QCOMPARE(items.table.state(), table::State::Edit);
        QCOMPARE(frm.wwKeyCombo1->currentText(), QStringLiteral("ItemName"));
        QCOMPARE(gridNames(frm), QStringList({"Chair", "desk", "Lamp", "Rug", "Sofa", "Table"}));
        // Discards the edit that cannot be posted.
        items.table.cancel();
    }

    void markUnmark_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("after");
        // Chair true becomes false, desk false becomes true, and Lamp's empty value becomes true.
        QTest::newRow("marked becomes unmarked") << "Chair" << false;
        QTest::newRow("unmarked becomes marked") << "desk" << true;
        QTest::newRow("empty becomes marked") << "Lamp" << true;
    }

    void markUnmark() {
        QFETCH(QString, item);
        QFETCH(bool, after);
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        TfrmLookup frm(&items.table);
        show(frm);
        const int row = rowOf(frm, item);
        clickCell(frm, row, LookupModel::ItemName);
        // Set up after the click that moves the cursor, so only the button's effect is counted.
        QSignalSpy shown(&items.table, &table::Table::dataChanged);
        frm.btMark->click();
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(stored(items, item, "Marked"), QVariant(after));
        QCOMPARE(stored(items, item, "DateChanged"), QVariant(QDate(2024, 5, 6)));
        QCOMPARE(counter.posts, 1);
        QCOMPARE(shown.count(), 1);  // the item page reloads once, when the controls return
        // Mark/Unmark leaves the table's controls enabled again afterwards.
        QVERIFY(!items.table.controlsDisabled());
        QCOMPARE(cell(frm, row, LookupModel::Marked, Qt::CheckStateRole).toInt(),
                 int(after ? Qt::Checked : Qt::Unchecked));
        QCOMPARE(items.table.asString("ItemName"), item);
    }

    void markUnmarkPostsAnEditInProgress() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        QVERIFY(items.table.findKey({"Sofa"}));
        // An edit on Sofa made before the lookup opens; the button posts it together with the mark
        // in a single post.
        items.table.edit();
        items.table.setValue("SerialNo", "SN-9");  // typed on the item page before the lookup
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(frm.grid->currentIndex().row(), 4);
        frm.btMark->click();
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(stored(items, "Sofa", "Marked"), QVariant(true));
        QCOMPARE(stored(items, "Sofa", "SerialNo"), QVariant("SN-9"));
        QCOMPARE(counter.posts, 1);
    }

    void markUnmarkUnderTheMarkedFilter_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("current");
        // The filtered list is Chair, Rug and Table; the unmarked item drops out, and its
        // successor, or its predecessor when it was last, becomes current.
        QTest::newRow("first of three") << "Chair" << QStringList{"Rug", "Table"} << "Rug";
        QTest::newRow("middle") << "Rug" << QStringList{"Chair", "Table"} << "Table";
        QTest::newRow("last, previous is current")
            << "Table" << QStringList{"Chair", "Rug"} << "Rug";
    }

    void markUnmarkUnderTheMarkedFilter() {
        QFETCH(QString, item);
        QFETCH(QStringList, left);
        QFETCH(QString, current);
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        items.table.setOnFilterRecord(marked);
        items.table.setFiltered(true);
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(gridNames(frm), QStringList({"Chair", "Rug", "Table"}));
        clickCell(frm, rowOf(frm, item), LookupModel::ItemName);
        frm.btMark->click();
        QCOMPARE(stored(items, item, "Marked"), QVariant(false));
        QCOMPARE(gridNames(frm), left);  // it leaves the list
        // The main window's item is the one the grid shows as current, a marked one.
        QCOMPARE(items.table.asString("ItemName"), current);
        QVERIFY(items.table.asBoolean("Marked"));
        QCOMPARE(frm.grid->currentIndex().row(), left.indexOf(current));
        QCOMPARE(frm.model()->headerData(left.indexOf(current), Qt::Vertical).toString(), kArrow);
    }

    void unmarkingTheLastMarkedItemEmptiesTheList() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        items.table.setOnFilterRecord(marked);
        items.table.setFiltered(true);
        TfrmLookup frm(&items.table);
        show(frm);
        // Each click unmarks row 0; the item drops out and the next one becomes row 0, so three
        // clicks empty the list.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(frm.grid->currentIndex().row(), 0);
            frm.btMark->click();
        }
        QCOMPARE(frm.model()->rowCount(), 0);
        QVERIFY(items.table.isEmpty());
        // With nothing left, recNo is 0 and the model reports no current row.
        QCOMPARE(items.table.recNo(), 0);
        QCOMPARE(frm.model()->currentRow(), -1);
        for (const char* name : {"Chair", "Rug", "Table"})
            QCOMPARE(stored(items, name, "Marked"), QVariant(false));
        // Nothing left to mark: the button does nothing.
        frm.btMark->click();
        QVERIFY(dialogs.events().isEmpty());
    }

    void closingKeepsTheChosenRow_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // Escape, a double-click on a cell and OK all accept; only the close box rejects.
        QTest::newRow("escape") << "escape" << int(QDialog::Accepted);
        QTest::newRow("double-click") << "double-click" << int(QDialog::Accepted);
        QTest::newRow("OK") << "ok" << int(QDialog::Accepted);
        QTest::newRow("close box") << "close" << int(QDialog::Rejected);
    }

    void closingKeepsTheChosenRow() {
        QFETCH(QString, how);
        QFETCH(int, result);
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        TfrmLookup frm(&items.table);
        show(frm);
        QTest::keyClick(frm.grid, Qt::Key_Down);
        QTest::keyClick(frm.grid, Qt::Key_Down);
        // Three Downs from Chair reach Rug on row 3, which must stay the cursor's item however the
        // form closes.
        QTest::keyClick(frm.grid, Qt::Key_Down);
        const QModelIndex rug = frm.model()->index(3, LookupModel::Model);
        if (how == "escape") {
            QTest::keyClick(frm.grid, Qt::Key_Escape);
        } else if (how == "double-click") {
            QTest::mouseDClick(frm.grid->viewport(), Qt::LeftButton, {},
                               frm.grid->visualRect(rug).center());
        } else if (how == "ok") {
            QTest::mouseClick(frm.btOK, Qt::LeftButton);
        } else {
            frm.close();
        }
        QVERIFY(!frm.isVisible());
        QCOMPARE(frm.result(), result);
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Rug"));
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(counter.posts, 0);
    }

    void escapeInTheCellEditorOnlyCancelsTheTyping() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        TfrmLookup frm(&items.table);
        show(frm);
        clickCell(frm, 2, LookupModel::OriginalCost);
        type("99");
        QVERIFY(frm.grid->editing());
        // Escape goes to the cell editor, which has the focus, so it only drops the typing; the
        // form stays open and Lamp keeps 40.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(frm.isVisible());
        QVERIFY(!frm.grid->editing());
        QCOMPARE(stored(items, "Lamp", "OriginalCost"), QVariant(40.0));
    }

    void closingPostsTheOpenCellEdit_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("close box") << "close";
        // OK, the close box and accept() all hand over an open editor's text, so each stores 64.25
        // in a single post.
        QTest::newRow("accept") << "accept";
    }

    void closingPostsTheOpenCellEdit() {
        QFETCH(QString, how);
        ui::ScriptedDialogs dialogs;
        fixture::Formats formats;
        fixture::Items items;
        fill(items);
        PostCounter counter(items.table);
        TfrmLookup frm(&items.table);
        show(frm);
        clickCell(frm, 2, LookupModel::OriginalCost);
        type("64.25");
        QVERIFY(frm.grid->editing());
        if (how == "ok")
            QTest::mouseClick(frm.btOK, Qt::LeftButton);
        else if (how == "close")
            frm.close();
        else
            frm.accept();
        QVERIFY(!frm.isVisible());
        QCOMPARE(stored(items, "Lamp", "OriginalCost"), QVariant(64.25));
        QCOMPARE(counter.posts, 1);
        QCOMPARE(items.table.state(), table::State::Browse);
    }

    void noRowsAreAdded() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        TfrmLookup frm(&items.table);
        show(frm);
        // Insert does not add a row, neither in the middle nor after Ctrl+End and two Downs past
        // the last row.
        QTest::keyClick(frm.grid, Qt::Key_Insert);
        QTest::keyClick(frm.grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(frm.grid->currentIndex().row(), 5);
        QTest::keyClick(frm.grid, Qt::Key_Down);
        QTest::keyClick(frm.grid, Qt::Key_Down);
        QTest::keyClick(frm.grid, Qt::Key_Insert);
        QCOMPARE(frm.model()->rowCount(), 6);
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(items.table.recordCount(), 6);
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Table"));
        // The model refuses to insert rows, so the grid can never append one.
        QVERIFY(!frm.model()->insertRows(6, 1));
        QVERIFY(dialogs.events().isEmpty());
    }

    void newItemBeingAddedIsPostedWhenTheGridMoves() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        // An insert still pending before the lookup opens: the model shows only the six stored
        // rows and no current row.
        items.table.insert();
        items.table.setValue("ItemName", "Bench");
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(frm.model()->currentRow(), -1);  // the new item is not stored yet
        QVERIFY(!frm.grid->currentIndex().isValid());
        QCOMPARE(frm.model()->rowCount(), 6);
        // Leaving the pending row posts Bench, which sorts first in name order, so the clicked
        // Lamp moves from row 2 to row 3 and the grid follows it.
        clickCell(frm, 2, LookupModel::ItemName);  // Lamp, before the post moves it down a row
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(gridNames(frm),
                 QStringList({"Bench", "Chair", "desk", "Lamp", "Rug", "Sofa", "Table"}));
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Lamp"));
        QCOMPARE(frm.grid->currentIndex().row(), 3);
    }

    void refusedMoveLeavesTheGridOnTheCursor() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        QVERIFY(items.table.findKey({"Rug"}));
        // Every post fails, so the edit on Rug can never be posted and the cursor cannot leave
        // Rug.
        items.table.onBeforePost = [](table::Table&) {
            throw table::Error(QStringLiteral("Refused."));
        };
        items.table.edit();
        items.table.setValue("SerialNo", "SN-1");  // an edit the item page cannot post
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(frm.grid->currentIndex().row(), 3);
        QCOMPARE(frm.model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("I"));
        dialogs.expectMessage(ui::MessageKind::Error, QStringLiteral("Refused."));
        // The click tries to move to Chair; the post fails, the error is shown, and Chair's
        // Insured is not toggled.
        clickCell(frm, 0, LookupModel::Insured);
        QVERIFY(dialogs.pending().isEmpty());
        // QTRY because the grid returns to row 3 only after the event loop has run.
        QTRY_COMPARE(frm.grid->currentIndex().row(), 3);
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Rug"));
        QCOMPARE(items.table.state(), table::State::Edit);
        QCOMPARE(stored(items, "Chair", "Insured"), QVariant(false));  // the click toggled nothing
        items.table.cancel();
    }

    void modelFollowsTheTable() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        TfrmLookup frm(&items.table);
        show(frm);
        LookupModel* model = frm.model();

        // A post elsewhere that renames and so moves an item.
        QVERIFY(items.table.findKey({"Sofa"}));
        items.table.edit();
        // Renaming Sofa to Armchair moves it to the top of the name order, and the grid follows it
        // to row 0.
        items.table.setValue("ItemName", "Armchair");
        items.table.post();
        QCOMPARE(gridNames(frm),
                 QStringList({"Armchair", "Chair", "desk", "Lamp", "Rug", "Table"}));
        QCOMPARE(frm.grid->currentIndex().row(), 0);

        // Deleting and adding.
        QVERIFY(items.table.findKey({"desk"}));
        // Deleting desk leaves Lamp, its successor, current on row 2.
        items.table.deleteRecord();
        QCOMPARE(gridNames(frm), QStringList({"Armchair", "Chair", "Lamp", "Rug", "Table"}));
        QCOMPARE(frm.grid->currentIndex().row(), 2);
        // Zither sorts last, on row 5, and the grid shows it as current.
        items.add({{"ItemName", "Zither"}});
        QCOMPARE(model->rowCount(), 6);
        QCOMPARE(frm.grid->currentIndex().row(), 5);

        // Switching the index on the cursor itself.
        items.table.setIndexName("LocationIndex");
        QCOMPARE(gridNames(frm),
                 QStringList({"Zither", "Rug", "Lamp", "Chair", "Table", "Armchair"}));
        QCOMPARE(frm.grid->currentIndex().row(), 0);
        items.table.setIndexName(QString());

        // A filter switched on and off, and its test replaced while it stays on.
        items.table.setOnFilterRecord(marked);
        // Zither is not marked, so the cursor goes to Chair on row 0 of the filtered list.
        items.table.setFiltered(true);
        QCOMPARE(gridNames(frm), QStringList({"Chair", "Rug", "Table"}));
        QCOMPARE(frm.grid->currentIndex().row(), 0);
        // Replacing the test while the filter stays on filters again; Table has no cost, so it
        // drops out.
        items.table.setOnFilterRecord([](const table::Record& r) {
            return marked(r) && !r.isNull(QStringLiteral("OriginalCost"));
        });
        QCOMPARE(gridNames(frm), QStringList({"Chair", "Rug"}));
        items.table.setFiltered(false);
        QCOMPARE(model->rowCount(), 6);

        // Closing the table empties the grid; opening it shows the items again.
        items.table.close();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->currentRow(), -1);
        items.table.open();
        QCOMPARE(model->rowCount(), 6);
        QCOMPARE(frm.grid->currentIndex().row(), 0);
        QVERIFY(dialogs.events().isEmpty());
    }

    void textsGoThroughTranslation() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        fill(items);
        // Only these two texts have translations; everything else stays in English.
        core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
            if (english == "Delete record?")
                return QStringLiteral("Datensatz löschen?");
            if (english == "&Mark/Unmark")
                return QStringLiteral("&Markieren");
            return std::nullopt;
        });
        core::setLangOpen(true);
        TfrmLookup frm(&items.table);
        // Translates the form's texts: the button changes, while index names and column titles
        // stay untranslated.
        core::translateForm(&frm);
        QCOMPARE(frm.btMark->text(), QStringLiteral("&Markieren"));
        QCOMPARE(frm.wwKeyCombo1->itemText(0), QStringLiteral("ItemName"));  // index names stay
        QCOMPARE(frm.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ItemName"));
        show(frm);
        dialogs.expectMessage(ui::MessageKind::Confirmation, QStringLiteral("Datensatz löschen?"),
                              ui::Button::Cancel);
        QTest::keyClick(frm.grid, Qt::Key_Delete, Qt::ControlModifier);
        // Resets the global language settings before the checks, so a failing check cannot leave
        // them set for later tests.
        core::setLangOpen(false);
        core::setTranslationLookup(nullptr);
        QVERIFY(dialogs.pending().isEmpty());
        QCOMPARE(frm.model()->rowCount(), 6);
    }

    // Reading rows: a screen at a time, each row once, never a blob; also when a screen spans
    // more pages than one, so that scrolling up needs two new pages at once.
    void readsLazily_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("leastVisible");  // rows on a screen
        // 385 pixels is the design height; 700 shows more rows than one page holds, so scrolling
        // up has to read two pages at once.
        QTest::newRow("as designed") << 385 << 4;
        QTest::newRow("screen of several pages") << 700 << LookupModel::kPageRows + 2;
    }

    void readsLazily() {
        QFETCH(int, height);
        QFETCH(int, leastVisible);
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        // Names are zero-padded to five digits, e.g. 7 gives "Item 00007", so name order is
        // insertion order and row r holds item r.
        const int count = 3000;
        items.table.startTransaction();
        for (int i = 0; i < count; ++i)
            items.add({{"ItemName", QStringLiteral("Item %1").arg(i, 5, 10, QChar('0'))},
                       {"OriginalCost", i},
                       {"Notes", QStringLiteral("notes of item %1").arg(i)},
                       {"Graphic", QByteArray(64, 'x')}});
        items.table.commit();
        items.table.first();

        // A snapshot taken before the form exists, so only the form's reads are counted.
        const table::Stats before = table::stats();
        TfrmLookup frm(&items.table);
        frm.resize(610, height);
        show(frm);
        // Repainting makes the grid ask for its visible rows at once, before the counters are
        // read.
        frm.grid->viewport()->repaint();
        QCOMPARE(frm.model()->rowCount(), count);
        QTableView* grid = frm.grid;
        // Rows from the top visible row to the row under the bottom pixel, both included.
        const int visible = grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1;
        QVERIFY(visible >= leastVisible);
        QCOMPARE(cell(frm, visible - 1, LookupModel::ItemName).toString(),
                 QStringLiteral("Item %1").arg(visible - 1, 5, 10, QChar('0')));
        // A screen costs the pages it touches and what the engine reads ahead after a jump
        // (its batches grow 1, 2, 6, 14, 30...), never the rest of the table.
        const auto screenBudget = [&](int top) {
            // Pages a screen starting at row top touches: with a screen that fits in one page and
            // top = 0, pages = 0 - 0 + 1 = 1; a screen that crosses one page boundary gives 2. The
            // 32 is slack for the engine's read-ahead.
            const int pages =
                (top + visible - 1) / LookupModel::kPageRows - top / LookupModel::kPageRows + 1;
            return quint64(pages * LookupModel::kPageRows + 32);
        };
        const quint64 opening = table::stats().rowLoads - before.rowLoads;
        QVERIFY2(opening <= screenBudget(0),
                 qPrintable(QStringLiteral("%1 rows read to show %2").arg(opening).arg(visible)));
        // Opening the form builds exactly one row set, so the model does not rebuild it as it
        // reads.
        QCOMPARE(table::stats().rowSetBuilds - before.rowSetBuilds,
                 quint64(1));  // the grid's cursor

        // Screen by screen to the bottom: every row read once, and a screen reads about its rows.
        QScrollBar* bar = grid->verticalScrollBar();
        quint64 worst = 0;
        // Steps a screen at a time; worst holds the most rows any single step read.
        for (int top = 0; top <= bar->maximum(); top += visible) {
            const quint64 start = table::stats().rowLoads;
            bar->setValue(top);
            grid->viewport()->repaint();
            worst = std::max(worst, table::stats().rowLoads - start);
        }
        bar->setValue(bar->maximum());
        grid->viewport()->repaint();
        QCOMPARE(cell(frm, count - 1, LookupModel::ItemName).toString(),
                 QStringLiteral("Item 02999"));
        const quint64 down = table::stats().rowLoads - before.rowLoads;
        // About every row once on the way down, with 64 rows of slack.
        QVERIFY2(down <= quint64(count + 64),
                 qPrintable(QStringLiteral("%1 rows read for %2").arg(down).arg(count)));
        QVERIFY2(worst <= quint64(visible + 64),
                 qPrintable(QStringLiteral("%1 rows read for a screen").arg(worst)));

        // Back up, the same.
        const quint64 upStart = table::stats().rowLoads;
        // Going back up reads no more than one pass over the table plus the same slack.
        for (int top = bar->maximum(); top >= 0; top -= visible) {
            bar->setValue(top);
            grid->viewport()->repaint();
        }
        const quint64 up = table::stats().rowLoads - upStart;
        QVERIFY2(up <= quint64(count + 64),
                 qPrintable(QStringLiteral("%1 rows read for %2").arg(up).arg(count)));

        // A jump to the middle reads the rows there only.
        const quint64 jumpStart = table::stats().rowLoads;
        // The scroll value counts rows, so setting it to 1500 puts "Item 01500" in view.
        bar->setValue(count / 2);
        grid->viewport()->repaint();
        QCOMPARE(cell(frm, count / 2, LookupModel::ItemName).toString(),
                 QStringLiteral("Item 01500"));
        const quint64 jump = table::stats().rowLoads - jumpStart;
        QVERIFY2(jump <= screenBudget(bar->value()),
                 qPrintable(QStringLiteral("%1 rows read to show %2").arg(jump).arg(visible)));

        // No blob was read anywhere in the test.
        QCOMPARE(table::stats().blobLoads, before.blobLoads);
        // Scrolling leaves the table's cursor on the first item.
        QCOMPARE(items.table.asString("ItemName"),
                 QStringLiteral("Item 00000"));  // scrolling moves nothing
        QVERIFY(dialogs.events().isEmpty());
    }

    void readsLazilyUnderAFilter() {
        ui::ScriptedDialogs dialogs;
        fixture::Items items;
        const int count = 2000;
        items.table.startTransaction();
        // Every third item is marked, 0, 3, ... 1998, which gives (2000 + 2) / 3 = 667 rows under
        // the filter.
        for (int i = 0; i < count; ++i)
            items.add({{"ItemName", QStringLiteral("Item %1").arg(i, 5, 10, QChar('0'))},
                       {"Marked", i % 3 == 0},
                       {"Notes", QStringLiteral("notes")}});
        items.table.commit();
        items.table.setOnFilterRecord(marked);
        items.table.setFiltered(true);
        const table::Stats before = table::stats();
        TfrmLookup frm(&items.table);
        show(frm);
        QCOMPARE(frm.model()->rowCount(), (count + 2) / 3);
        QScrollBar* bar = frm.grid->verticalScrollBar();
        // Steps ten rows at a time to past the end, so every filtered row is shown once.
        for (int top = 0; top <= bar->maximum() + 10; top += 10) {
            bar->setValue(top);
            frm.grid->viewport()->repaint();
        }
        // The last filtered row is Item 01998 and row 1 is Item 00003, so rows map to records
        // skipping the unmarked ones.
        QCOMPARE(cell(frm, frm.model()->rowCount() - 1, LookupModel::ItemName).toString(),
                 QStringLiteral("Item 01998"));
        QCOMPARE(cell(frm, 1, LookupModel::ItemName).toString(), QStringLiteral("Item 00003"));
        QCOMPARE(table::stats().blobLoads, before.blobLoads);
    }
};

// Creates the QApplication the widgets need and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"

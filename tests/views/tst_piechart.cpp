/*
 * Tests the pie chart window TFrmPieChart and its summing helpers against a fixture item table and
 * list files written into the fixture's folder. A typical test adds items with addItems, writes
 * the grouping's list with writeList, opens the window on the table and reads back the chart's
 * slices, captions and notes. Other tests call views::SumCostsByGroup, AddToTotal and
 * PieSliceColor directly. Sums are checked against fixture::walkTotalsPerGroup and doubles are
 * compared as 17-digit text. A translation installed by a test is undone in cleanup before the
 * next test runs.
 */
#include "support/items.h"
#include "support/listfiles.h"
#include "support/objects.h"
#include "support/piewalk.h"

#include "core/translation.h"
#include "platform/chart/pie3d.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/scripteddialogs.h"
#include "views/Invpie.h"
#include "views/piesums.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <random>

using fixture::child;
using ui::MessageKind;

namespace {

// Text the Hints button is expected to show in a message; hintsAndClosing also uses it as the key
// of a German translation.
const QString kHint = QStringLiteral("Hint: Drag the mouse on top of the chart to change aspects");

// An item of the fixture: its grouping field's value, its cost and its quantity. Names are
// numbered so that each item is its own record.
struct Item {
    QString value;
    // A QVariant so that a row can leave the cost empty, as in the "empty cost reads as zero"
    // case.
    QVariant cost;
    // Defaults to 1; the "quantity is not used" row sets 3 to show it does not scale the cost.
    QVariant quantity = 1;
};

// Numbering continues from the table's record count, so repeated calls never reuse a name. Names
// are zero-padded to six digits (the third record is "Item 000003"), so comparing names as text
// orders them like their numbers, which the filters below rely on.
void addItems(fixture::Items& items, const char* field, const QList<Item>& list) {
    int n = items.table.recordCount();
    for (const Item& i : list)
        items.add({{"ItemName", QStringLiteral("Item %1").arg(++n, 6, 10, QChar(u'0'))},
                   {QString::fromLatin1(field), i.value},
                   {"OriginalCost", i.cost},
                   {"Quantity", i.quantity}});
}

void writeList(const QString& folder, const char* file, const QStringList& lines) {
    QByteArray bytes;
    // Every line, the last one included, ends with CR LF.
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    writeBytes(folder + u'/' + QString::fromLatin1(file), bytes);
}

// The chart's slices as "label=value@r,g,b".
QStringList slices(const chart::Pie3D& pie) {
    QStringList out;
    for (int i = 0; i < pie.sliceCount(); ++i) {
        const chart::Pie3D::Slice& s = pie.slice(i);
        // 17 significant digits show a sum exactly: ten additions of 0.1 without rounding would
        // print digits short of 1 instead of "1".
        out << QStringLiteral("%1=%2@%3,%4,%5")
                   .arg(s.label, QString::number(s.value, 'g', 17))
                   .arg(s.color.red())
                   .arg(s.color.green())
                   .arg(s.color.blue());
    }
    return out;
}

// Turns doubles into 17-digit text so a comparison fails on any differing bit and prints the full
// digits.
QStringList exact(const QList<double>& values) {
    QStringList out;
    for (double v : values) out << QString::number(v, 'g', 17);
    return out;
}

// choice is the button index in RadioGroup1: 0 Location, 1 Purchase Method, 2 Category, 3 Purchase
// Location, 4 Owner, 5 Heir, as groupings_data pairs them.
void choose(TFrmPieChart& window, int choice) {
    child<ui::RadioGroup>(window, "RadioGroup1")->button(choice)->click();
}

}  // namespace

// Lets QTest data columns carry QList<Item>.
Q_DECLARE_METATYPE(Item)

class TestPieChart : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test slot, so each test starts from the same language setting.
    void init() { core::setLangOpen(false); }
    // Removes any translation a test installed, so later tests see the untranslated texts.
    void cleanup() { uninstallTranslation(); }

    // One grouping (categories) with the list and the items of each row; the slices are
    // label=value@colour, in list order.
    void sums_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QStringList>("expected");
        const QString red = QStringLiteral("@255,0,0"), fuchsia = QStringLiteral("@255,0,255"),
                      green = QStringLiteral("@0,128,0"), aqua = QStringLiteral("@0,255,255");
        // Only an exact match counts: 100 + 50 = 150, while "kitchen" with its 10 is left out.
        QTest::newRow("letter case counts")
            << QStringList{"Kitchen"}
            << QList<Item>{{"Kitchen", 100}, {"Kitchen", 50}, {"kitchen", 10}}
            << QStringList{"Kitchen=150" + aqua};
        // Colours follow the position in the list: Bedroom sums to 0 and gets no slice, yet Garage
        // still takes the third colour and Hall the fourth, as if Bedroom were drawn.
        QTest::newRow("a group at zero keeps the next colours")
            << QStringList{"Attic", "Bedroom", "Garage", "Hall"}
            << QList<Item>{{"Attic", 5}, {"Bedroom", 0}, {"Garage", 7}, {"Hall", 9}}
            << QStringList{"Attic=5" + aqua, "Garage=7" + fuchsia, "Hall=9" + green};
        QTest::newRow("quantity is not used")
            << QStringList{"Tools"} << QList<Item>{{"Tools", 200, 3}}
            << QStringList{"Tools=200" + aqua};
        // The list b, A, c, D is ordered A, b, c, D; b sums to -5 and c to 3 - 3 = 0, so only A
        // (first colour) and D (fourth colour, like Hall above) are drawn.
        QTest::newRow("sorted ignoring case, totals at or below zero drawn nowhere")
            << QStringList{"b", "A", "c", "D"}
            << QList<Item>{{"A", 1}, {"b", -5}, {"c", 3}, {"c", -3}, {"D", 4}}
            << QStringList{"A=1" + aqua, "D=4" + green};
        // "Art " and " Books" match nothing, "" and "Toys" are not listed, so Art holds only 2 and
        // Books, at zero, gets no slice.
        QTest::newRow("nothing trimmed, empty and unlisted fields count nowhere")
            << QStringList{"Art", "Books"}
            << QList<Item>{{"Art ", 8}, {" Books", 9}, {"", 10}, {"Toys", 11}, {"Art", 2}}
            << QStringList{"Art=2" + aqua};
        // Ten items of 0.1 must total exactly 1.
        QTest::newRow("cents add up as the user reads them")
            << QStringList{"Decor"} << QList<Item>(10, Item{"Decor", 0.1})
            << QStringList{"Decor=1" + aqua};
        // A duplicated list entry makes two groups that both collect the same item, each with its
        // own colour by position.
        QTest::newRow("a listed text twice gets two slices")
            << QStringList{"Rug", "Rug"} << QList<Item>{{"Rug", 3}}
            << QStringList{"Rug=3" + aqua, "Rug=3" + red};
        QTest::newRow("empty cost reads as zero")
            << QStringList{"Art"} << QList<Item>{{"Art", QVariant()}, {"Art", 4}}
            << QStringList{"Art=4" + aqua};
    }
    // After the slices, window.totals() is checked against the walk per group over
    // window.groups(), which also covers the groups at or below zero that the chart leaves out.
    void sums() {
        QFETCH(QStringList, list);
        QFETCH(QList<Item>, items);
        QFETCH(QStringList, expected);
        fixture::Items data;
        addItems(data, "Category", items);
        writeList(data.folder(), "CCATEG.TXT", list);
        TFrmPieChart window(&data.table, data.folder(), false);
        // Index 2 picks Category, the field addItems filled and whose list CCATEG.TXT was written.
        choose(window, 2);
        QCOMPARE(slices(*child<chart::Pie3D>(window, "Chart1")), expected);
        QCOMPARE(exact(window.totals()),
                 exact(fixture::walkTotalsPerGroup(data.table, "Category", window.groups())));
    }

    // The one-pass sums against the walk per group, on costs whose sums need the rounding of
    // the text the walk keeps (cents, thirds, sums beyond fifteen digits), under a filter.
    void onePassMatchesTheWalkPerGroup() {
        fixture::PinnedItems data;
        // A fixed seed gives the same 600 items on every run.
        std::mt19937 rng(7);
        const QStringList names{"Attic", "attic", "Bedroom", "Hall", "Hall ", "Shed", ""};
        // Cents and thirds need rounding to match the walk; 123456789012.34 and 9.99e14 push sums
        // past fifteen digits; -2.5 and 0 test negative and zero costs.
        const double costs[] = {0.1, 0.2, 0.3, 1.0 / 3, 19.99, 123456789012.34, 9.99e14, -2.5, 0};
        QList<Item> list;
        for (int i = 0; i < 600; ++i)
            list.append({names.at(int(rng() % names.size())), costs[rng() % std::size(costs)]});
        addItems(data, "Location", list);
        // Keeps items from "Item 000100" on, which the zero padding makes a text comparison by
        // number.
        data.table.setOnFilterRecord([](const table::Record& r) {
            return r.asString(QStringLiteral("ItemName")) >= "Item 000100";
        });
        data.table.setFiltered(true);
        // The groups include "", a case-only variant's partner "Attic", "Garage" which no item
        // holds, and "Shed" twice.
        const QStringList groups{"", "Attic", "Bedroom", "Garage", "Hall", "Shed", "Shed"};
        const QList<double> fast = views::SumCostsByGroup(data.table, "Location", groups);
        // The one-pass sum leaves the cursor on the last item.
        QCOMPARE(data.table.asString("ItemName"), QStringLiteral("Item 000600"));
        QCOMPARE(exact(fast), exact(fixture::walkTotalsPerGroup(data.table, "Location", groups)));
        // Attic must collect something under the filter, and Garage, held by no item, must stay at
        // 0.
        QVERIFY(fast.at(1) != 0 && fast.at(3) == 0);
    }

    void addToTotal_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("expected");
        // AddToTotal keeps fifteen significant digits of each sum, as these rows show.
        QTest::newRow("whole") << 100.0 << 50.0 << 150.0;
        // 0.1 + 0.2 gives 0.3 rather than the binary result just above it.
        QTest::newRow("tenths") << 0.1 << 0.2 << 0.3;
        // One third keeps fifteen threes.
        QTest::newRow("thirds") << 0.0 << 1.0 / 3 << 0.333333333333333;
        // 999999999999999 + 2 = 1000000000000001 has sixteen digits and rounds to
        // 1.00000000000000E15.
        QTest::newRow("past fifteen digits") << 999999999999999.0 << 2.0 << 1.00000000000000E15;
        // Even with nothing added, a sixteen-digit total is rounded to fifteen: 1234567890123456
        // becomes 1234567890123460.
        QTest::newRow("sixteen digits rounded") << 1234567890123456.0 << 0.0 << 1234567890123460.0;
        QTest::newRow("negative") << -0.1 << -0.2 << -0.3;
    }
    void addToTotal() {
        QFETCH(double, total);
        QFETCH(double, cost);
        QFETCH(double, expected);
        // Compared as 17-digit text so the check is exact, not fuzzy.
        QCOMPARE(QString::number(views::AddToTotal(total, cost), 'g', 17),
                 QString::number(expected, 'g', 17));
    }

    // Rows 13, 52 and 1000 expect the same colour as row 0, and row 16 the colour of row 1.
    void colours_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("row 0") << 0 << QColor(0, 255, 255);
        QTest::newRow("row 1") << 1 << QColor(255, 0, 0);
        QTest::newRow("row 5") << 5 << QColor(0, 0, 128);
        QTest::newRow("row 13") << 13 << QColor(0, 255, 255);
        QTest::newRow("row 14") << 14 << QColor(0, 0, 0);
        QTest::newRow("row 15") << 15 << QColor(255, 255, 255);
        QTest::newRow("row 16") << 16 << QColor(255, 0, 0);
        QTest::newRow("row 51") << 51 << QColor(0, 0, 255);
        QTest::newRow("row 50") << 50 << QColor(0, 0, 128);
        QTest::newRow("row 52") << 52 << QColor(0, 255, 255);
        QTest::newRow("row 1000") << 1000 << QColor(0, 255, 255);
    }
    void colours() {
        QFETCH(int, row);
        QFETCH(QColor, colour);
        QCOMPARE(views::PieSliceColor(row), colour);
    }

    // Each choice reads its own list file and compares its own field; the foot line names it.
    void groupings_data() {
        // Each row pairs a radio choice with the list file it reads, the item field it compares
        // and the caption expected on the chart's foot line.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        // Caption and field are the same here; rows 1 and 3 show they can differ.
        QTest::newRow("location") << 0 << "CLOCAT.TXT"
                                  << "Location"
                                  << "Location";
        QTest::newRow("purchase method") << 1 << "CPURCH.TXT"
                                         << "PurchaseMethod"
                                         << "Purchase Method";
        QTest::newRow("category") << 2 << "CCATEG.TXT"
                                  << "Category"
                                  << "Category";
        QTest::newRow("purchase location") << 3 << "CPAT.TXT"
                                           << "WherePurchased"
                                           << "Purchase Location";
        QTest::newRow("owner") << 4 << "COWNER.TXT"
                               << "Owner"
                               << "Owner";
        QTest::newRow("heir") << 5 << "CHEIR.TXT"
                              << "Heir"
                              << "Heir";
    }
    void groupings() {
        QFETCH(int, choice);
        QFETCH(QString, file);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        fixture::Items data;
        const char* const fields[] = {"Location",       "PurchaseMethod", "Category",
                                      "WherePurchased", "Owner",          "Heir"};
        const char* const files[] = {"CLOCAT.TXT", "CPURCH.TXT", "CCATEG.TXT",
                                     "CPAT.TXT",   "COWNER.TXT", "CHEIR.TXT"};
        // Every field holds "x", and every list but the chosen one lists it.
        for (int i = 0; i < 6; ++i)
            writeList(data.folder(), files[i], {QString::fromLatin1(fields[i]) + "-only", "x"});
        // All six fields get "x", then the chosen field is overwritten with "<field>-only" below.
        QVariantMap values{{"ItemName", "Vase"}, {"OriginalCost", 40}};
        for (const char* f : fields) values.insert(QString::fromLatin1(f), "x");
        values.insert(field, field + "-only");
        data.add(values);
        // The single item is current before the window opens.
        data.table.first();

        TFrmPieChart window(&data.table, data.folder(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* pie = child<chart::Pie3D>(window, "Chart1");
        // The window opens on choice 0, with Location as the foot line.
        QCOMPARE(child<ui::RadioGroup>(window, "RadioGroup1")->itemIndex(), 0);
        QCOMPARE(pie->foot(), QStringLiteral("Location"));
        if (choice != 0)
            choose(window, choice);
        // The chosen list's "<field>-only" entry gets the one slice of 40 in the first colour, and
        // its "x" entry sums to 0 and is not drawn; a slice "x=40" would mean a wrong field was
        // read.
        QCOMPARE(slices(*pie), QStringList{field + "-only=40@0,255,255"});
        QCOMPARE(pie->foot(), caption);
        // groups() returns the entries read from the chosen list.
        QCOMPARE(window.groups(), (QStringList{field + "-only", "x"}));
        // The list file is still on disk after the window read it.
        QVERIFY(QFile::exists(data.folder() + u'/' + file));
    }

    // No list, or an empty one: an empty chart that says why, no error; the table is untouched.
    void missingOrEmptyList_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }
    void missingOrEmptyList() {
        QFETCH(bool, exists);
        fixture::Items data;
        addItems(data, "Location", {{"Attic", 10}, {"Hall", 20}});
        data.table.first();
        if (exists)
            writeBytes(data.folder() + "/CLOCAT.TXT", {});
        // Records any dialog the window raises; the transcript is checked to be empty at the end.
        ui::ScriptedDialogs dialogs;
        TFrmPieChart window(&data.table, data.folder(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isVisible());
        QCOMPARE(child<chart::Pie3D>(window, "Chart1")->sliceCount(), 0);
        auto* note = child<QLabel>(window, "lblEmpty");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(),
                 QStringLiteral("Nothing to chart: the list file CLOCAT.TXT is missing or empty. "
                                "Add entries to it through the Edit menu."));
        // With nothing to sum, the cursor stays on the first item.
        QCOMPARE(data.table.asString("ItemName"), QStringLiteral("Item 000001"));
        // A list written only now is picked up when the choice changes away and back.
        writeList(data.folder(), "CLOCAT.TXT", {"Hall"});
        choose(window, 2);
        choose(window, 0);
        QVERIFY(!note->isVisible());
        // Attic is not in the new list, so only Hall with 20 is drawn.
        QCOMPARE(slices(*child<chart::Pie3D>(window, "Chart1")), QStringList{"Hall=20@0,255,255"});
        QVERIFY(dialogs.transcript().isEmpty());
    }

    // A list of 100,000 entries, one of them very long: the window opens and draws, and every
    // group counts in the sums, also the thousands of slices too thin to be told apart.
    void hugeList() {
        fixture::Items data;
        QStringList list;
        for (int i = 0; i < 100000; ++i)
            list << QStringLiteral("Room %1").arg(i, 6, 10, QChar(u'0'));
        // Entry 5 becomes a 20000-character name, which sorts after every "Room" entry.
        list[5] = QString(20000, u'Z');
        writeList(data.folder(), "CLOCAT.TXT", list);
        QList<Item> items{{"Room 000000", 3000}};
        // Entries 1, 34, 67 and so on up to 98968 each get one item of cost 1, so 3000 distinct
        // groups plus Room 000000 give 3001 slices.
        for (int i = 0; i < 3000; ++i) items.append({list.at(1 + i * 33), 1});
        // The 3001 inserts are committed in one transaction.
        data.table.startTransaction();
        addItems(data, "Location", items);
        data.table.commit();
        TFrmPieChart window(&data.table, data.folder(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.groups().size(), 100000);
        // The long name is the last group, so groups() holds the entries in sorted order.
        QCOMPARE(window.groups().constLast().size(), 20000);
        const auto* pie = child<chart::Pie3D>(window, "Chart1");
        QCOMPARE(pie->sliceCount(), 3001);
        QCOMPARE(pie->slice(0).label, QStringLiteral("Room 000000"));
        // Room 000000 holds 3000 of the 6000 total.
        QCOMPARE(pie->markText(0), QStringLiteral("50 %"));
        QCOMPARE(pie->slice(3000).color, QColor(0, 255, 255));
        // A non-null grab shows the window can paint with this many slices.
        QVERIFY(!window.grab().isNull());
    }

    void animation() {
        fixture::Items data;
        writeList(data.folder(), "CLOCAT.TXT", {"Attic"});
        addItems(data, "Location", {{"Attic", 1}});
        TFrmPieChart window(&data.table, data.folder(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* timer = child<QTimer>(window, "Timer1");
        auto* pie = child<chart::Pie3D>(window, "Chart1");
        auto* animate = child<QCheckBox>(window, "cbRotate");
        // Ticks every 100 ms, but the test calls Timer1Timer directly instead of waiting.
        QCOMPARE(timer->interval(), 100);
        QVERIFY(!timer->isActive() && !animate->isChecked());
        QCOMPARE(pie->view().rotation, 360.0);
        animate->click();
        QVERIFY(timer->isActive());
        window.Timer1Timer();
        // Each tick adds 4 degrees and wraps past 360: 360 + 4 gives 4.
        QCOMPARE(pie->view().rotation, 4.0);
        pie->setRotation(358);
        window.Timer1Timer();
        // 358 + 4 = 362 wraps to 2.
        QCOMPARE(pie->view().rotation, 2.0);
        // A tick arriving while one is drawing is dropped.
        int reentered = 0;
        // Calls Timer1Timer again from inside the first tick's viewChanged signal; that nested
        // tick must be dropped.
        const auto connection = connect(pie, &chart::Pie3D::viewChanged, this, [&] {
            if (reentered++ == 0)
                window.Timer1Timer();
        });
        window.Timer1Timer();
        disconnect(connection);
        // Only one step was applied, 2 to 6, not two steps to 10.
        QCOMPARE(pie->view().rotation, 6.0);
        animate->click();
        QVERIFY(!timer->isActive());
    }

    void hintsAndClosing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape") << true;
    }
    void hintsAndClosing() {
        QFETCH(bool, escape);
        fixture::Items data;
        installGerman({{kHint, "Tipp: Maus ziehen"}});
        ui::ScriptedDialogs dialogs;
        TFrmPieChart window(&data.table, data.folder(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The window has no close button in its title bar; it closes through BtnClose or Escape.
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(window.size(), QSize(592, 404));
        // BtnPrint is the Hints button; the message is expected with kHint's text even though a
        // German translation of it is installed.
        dialogs.expectMessage(MessageKind::Information, kHint);
        child<QPushButton>(window, "BtnPrint")->click();
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            child<QPushButton>(window, "BtnClose")->click();
        // Both ways of closing must hide the window.
        QVERIFY(!window.isVisible());
    }

    // translateForm reaches the choices, the box's title, "Animate?", "Hints", "&Close" and the
    // note; the caption and the chart's title stay as written.
    void windowTexts() {
        fixture::Items data;
        writeList(data.folder(), "CLOCAT.TXT", {"Attic"});
        // "Belongo" and the chart title are given translations only to show that they stay
        // untranslated.
        installGerman({{"Location", "Standort"},
                       {"Heir", "Erbe"},
                       {"Hints", "Hinweise"},
                       {"&Close", "&Schließen"},
                       {"Note: Filters are activated", "Hinweis: Filter sind aktiv"},
                       {"Select Chart", "Diagramm wählen"},
                       {"Animate?", "Animieren?"},
                       {"Belongo", "X"},
                       {"Pie Chart Comparing Total Costs", "X"}});
        // Passing true makes the filter note visible, so its translation can be checked.
        TFrmPieChart window(&data.table, data.folder(), true);
        core::translateForm(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* group = child<ui::RadioGroup>(window, "RadioGroup1");
        // Only the choices with a translation change; the others keep their text.
        QCOMPARE(group->items(), (QStringList{"Standort", "Purchase Method", "Category",
                                              "Purchase Location", "Owner", "Erbe"}));
        QCOMPARE(group->title(), QStringLiteral("Diagramm wählen"));
        QCOMPARE(group->columns(), 2);
        QCOMPARE(child<QCheckBox>(window, "cbRotate")->text(), QStringLiteral("Animieren?"));
        QCOMPARE(child<QPushButton>(window, "BtnPrint")->text(), QStringLiteral("Hinweise"));
        QCOMPARE(child<QPushButton>(window, "BtnClose")->text(), QStringLiteral("&Schließen"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Belongo"));
        const auto* pie = child<chart::Pie3D>(window, "Chart1");
        QCOMPARE(pie->title(), QStringList{"Pie Chart Comparing Total Costs"});
        // The foot line takes the translated text of the current choice.
        QCOMPARE(pie->foot(), QStringLiteral("Standort"));
        auto* note = child<QLabel>(window, "lblFilter");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Hinweis: Filter sind aktiv"));
    }

    void filterNote_data() {
        QTest::addColumn<bool>("filterOn");
        QTest::newRow("filter on") << true;
        QTest::newRow("filter off") << false;
    }
    void filterNote() {
        QFETCH(bool, filterOn);
        fixture::Items data;
        TFrmPieChart window(&data.table, data.folder(), filterOn);
        // Before show no child widget is visible, whatever the flag.
        QVERIFY(!child<QLabel>(window, "lblFilter")->isVisible());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(child<QLabel>(window, "lblFilter")->isVisible(), filterOn);
    }

    // The sums run with the cursor's controls detached and the hourglass shown, and leave the
    // cursor on its last item with its controls attached again and told once.
    void cursorAndLooks() {
        fixture::Items data;
        writeList(data.folder(), "CLOCAT.TXT", {"Attic", "Hall"});
        addItems(data, "Location", {{"Hall", 5}, {"Attic", 7}, {"Shed", 9}});
        data.table.first();
        int tested = 0, detached = 0, hourglass = 0;
        // Counts the records tested, and for each one whether the table's controls were detached
        // and an override cursor was set.
        data.table.setOnFilterRecord([&](const table::Record&) {
            ++tested;
            detached += data.table.controlsDisabled();
            hourglass += QApplication::overrideCursor() != nullptr;
            return true;
        });
        data.table.setFiltered(true);
        // Enabling the filter may already test records, so the counters start from zero only after
        // it.
        tested = detached = hourglass = 0;
        int moves = 0;
        // Counts dataChanged signals with a negative field, which must happen exactly once while
        // the window sums.
        connect(&data.table, &table::Table::dataChanged, this,
                [&](int field) { moves += field < 0; });
        TFrmPieChart window(&data.table, data.folder(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The sums leave the cursor on the third and last item.
        QCOMPARE(data.table.asString("ItemName"), QStringLiteral("Item 000003"));
        QVERIFY(tested > 0);
        QCOMPARE(detached, tested);
        QCOMPARE(hourglass, tested);
        QVERIFY(!data.table.controlsDisabled());
        QCOMPARE(moves, 1);
        const auto* pie = child<chart::Pie3D>(window, "Chart1");
        QCOMPARE(pie->view().elevation, 315.0);
        QCOMPARE(pie->view().depthPercent, 30);
        QVERIFY(pie->view().view3D);
        // Shed is not listed, so Attic's 7 of 7 + 5 = 12 gives 58.33 %.
        QCOMPARE(pie->markText(0), QStringLiteral("58.33 %"));
        QCOMPARE(pie->legendText(0), QStringLiteral("$ 7 Attic"));
        // The hourglass is removed once summing ends.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// Creates the QApplication the widgets need and runs every private slot, with init and cleanup
// around each.
QTEST_MAIN(TestPieChart)
#include "tst_piechart.moc"

/*
 * Tests the filter dialog against a four-item table fixture. Each test builds an Items fixture, a
 * FilterList and a FilterDialog bound to both, then drives the dialog's widgets: the field list,
 * the match radio group, the value and bound edits, the checkboxes and the buttons. It reads back
 * the conditions list through rows() and, after OK or Cancel, the FilterList and the item names
 * the table cursor shows. The pattern checked throughout is that edits change only the dialog's
 * own conditions. OK copies them into the list and applies them to the table, while Cancel, a
 * refused value or a failed post leaves both untouched.
 */
#include "support/documents.h"
#include "support/items.h"

#include "core/createNew.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/scripteddialogs.h"
#include "views/filterdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVariantMap>
#include <QtTest>

using views::FilterCondition;
using views::FilterDialog;
using views::FilterList;
using views::MatchType;
using views::Subject;

namespace {

// An item table in a temporary folder, open on a cursor, with the date format and decimal
// separator pinned for the test, and a document store for the test that asks for one. In
// item-name order: Desk, Lamp, Sofa, Table.
class Items : public fixture::DocumentedItems {
public:
    // Records are added as Lamp, Sofa, Table, Desk, but shown() reports cursor order. The two
    // "Living Room"/"Living room" locations differ only in letter case. The costs 40, 300, 99.99
    // and 7.5 lie on both sides of the bounds used in the range tests.
    Items() {
        add({{"ItemName", "Lamp"},
             {"Location", "Living Room"},
             {"OriginalCost", 40},
             {"Marked", true},
             {"Personal", true}});
        add({{"ItemName", "Sofa"},
             {"Location", "Living room"},
             {"OriginalCost", 300},
             {"Marked", false},
             {"Personal", true}});
        add({{"ItemName", "Table"},
             {"Location", "Kitchen"},
             {"OriginalCost", 99.99},
             {"Marked", true},
             {"Personal", false}});
        add({{"ItemName", "Desk"},
             {"Location", "Study"},
             {"OriginalCost", 7.5},
             {"Marked", false},
             {"Personal", false}});
    }

    // The item names the cursor shows, in its order; the cursor ends where it was.
    QString shown() {
        // Record id 0 stands for "no record" on an empty table, so the cursor is put back only
        // when there was a current record. The loop below moves the cursor, and tests check
        // asString() after calling shown().
        const qint64 at = table.isEmpty() ? 0 : table.recordId();
        QStringList names;
        for (table.first(); !table.eof(); table.next()) names << table.asString("ItemName");
        if (at)
            table.gotoRecordId(at);
        // With no rows shown the result is the empty string, as the "no store, receipt" row
        // expects.
        return names.join(u',');
    }
};

// The rows of the conditions list: field, match, value, options.
QStringList rows(const FilterDialog& d) {
    // Each row is its four column texts joined by '|'. An empty options column leaves a trailing
    // '|', as in "Where kept|Any part|room|".
    QStringList out;
    for (int i = 0; i < d.tvConditions->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = d.tvConditions->topLevelItem(i);
        out << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(u'|');
    }
    return out;
}

void chooseMatch(FilterDialog& d, MatchType type) {
    // The radio group's button ids are the MatchType values. Clicking goes through the same signal
    // path as a user click, so the dialog updates its editor and conditions.
    d.rgMatch->button(int(type))->click();
}

// Chooses the entry of the field list shown by the text, as a click on it does.
void chooseEntry(FilterDialog& d, const QString& text) {
    // Exactly one entry must carry the text; the document entries such as "Has a receipt" are
    // matched by their shown text.
    const QList<QListWidgetItem*> found = d.lbFields->findItems(text, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    d.lbFields->setCurrentItem(found.first());
}

// Each pair becomes one flag condition. The dialog shows these with the match "Start of text" and
// the value "True" or "False".
FilterList quickList(std::initializer_list<std::pair<const char*, bool>> flags) {
    FilterList list;
    for (const auto& [field, value] : flags) list.append(views::flagCondition(field, value));
    return list;
}

}  // namespace

class TestFilterDialog : public QObject {
    Q_OBJECT

private slots:
    // Checks the entries offered, the editor defaults and how a display label carries into a
    // condition.
    void offersTheFields() {
        Items items;
        FilterList list;
        FilterDialog d(list, items.table);
        QStringList names;
        for (const table::FieldDef& f : views::filterableFields(items.table)) names << f.name;
        QCOMPARE(d.fieldNames(), names);
        // The fields, then the documents tests.
        QStringList entries;
        for (int i = 0; i < d.lbFields->count(); ++i) entries << d.lbFields->item(i)->text();
        // The two document tests come after every filterable field, so field indexes in
        // fieldNames() and in lbFields agree.
        QCOMPARE(entries, names + QStringList({"Has a receipt", "Has no documents"}));
        QVERIFY(!d.fieldNames().contains("Notes"));
        QVERIFY(!d.fieldNames().contains("Graphic"));

        // The defaults: item name, any part, nothing in force.
        QCOMPARE(d.currentField(), "ItemName");
        QCOMPARE(d.rgMatch->itemIndex(), int(MatchType::AnyPart));
        QVERIFY(d.conditions().isEmpty());
        QCOMPARE(d.currentCondition(), -1);
        QVERIFY(d.edValue->isEnabled());
        QVERIFY(!d.edMinimum->isEnabled());
        QVERIFY(!d.btRemove->isEnabled());
        QVERIFY(!d.btClearAll->isEnabled());
        QVERIFY(d.errorText().isEmpty());

        // The label replaces the entry text only. The condition built afterwards keeps fieldName
        // "Location" and gets the label as displayLabel, and rows() shows the label.
        d.setDisplayLabel("Location", "Where kept");
        QCOMPARE(d.lbFields->item(names.indexOf("Location"))->text(), "Where kept");
        d.setCurrentField("Location");
        d.edValue->setText("room");
        QCOMPARE(d.conditions().size(), 1);
        QCOMPARE(d.conditions()[0].fieldName, "Location");
        QCOMPARE(d.conditions()[0].displayLabel, "Where kept");
        QCOMPARE(rows(d), QStringList{"Where kept|Any part|room|"});
    }

    void okApplies() {
        Items items;
        FilterList list;
        FilterDialog d(list, items.table);
        d.setCurrentField("Location");
        // keyClicks types one character at a time, so the condition follows each keystroke rather
        // than a single setText.
        QTest::keyClicks(d.edValue, "ROOM");
        d.cbNegate->setChecked(true);
        QCOMPARE(rows(d), QStringList{"Location|Any part|ROOM|negated"});
        d.setCurrentField("ItemName");
        chooseMatch(d, MatchType::StartOfText);
        d.edValue->setText("L or T");
        d.cbCaseSensitive->setChecked(true);
        QCOMPARE(rows(d), (QStringList{"Location|Any part|ROOM|negated",
                                       "ItemName|Start of text|L or T|case-sensitive"}));
        // Two conditions exist in the dialog, yet neither the list nor the table has changed
        // before OK.
        QVERIFY(list.isEmpty());
        QVERIFY(!items.table.filtered());

        // Worked through: Location not containing "ROOM" in any letter case leaves Kitchen (Table)
        // and Study (Desk). Names starting with "L" or "T", case-sensitive, leave Lamp and Table.
        // Both conditions must hold, which leaves only Table.
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(list.conditions(), d.conditions());
        FilterCondition location;
        // Without setDisplayLabel the label equals the field name.
        location.fieldName = location.displayLabel = "Location";
        location.value = "ROOM";
        location.negate = true;
        QCOMPARE(list.conditions()[0], location);
        QVERIFY(items.table.filtered());
        QCOMPARE(items.shown(), "Table");
    }

    // A numeric range: from the costs 40, 300, 99.99 and 7.5, only 300 (Sofa) and 99.99 (Table)
    // lie within 50 to 500.
    void okAppliesARange() {
        Items items;
        FilterList list;
        FilterDialog d(list, items.table);
        d.setCurrentField("OriginalCost");
        chooseMatch(d, MatchType::Range);
        // Range uses the minimum and maximum edits instead of the value edit, and a range with
        // neither bound tests nothing.
        QVERIFY(d.conditions().isEmpty());  // no bound yet: nothing to test
        QVERIFY(!d.edValue->isEnabled());
        QVERIFY(d.edMinimum->isEnabled());
        QVERIFY(!d.cbCaseSensitive->isEnabled());  // numbers have no letter case
        d.edMinimum->setText("50");
        d.edMaximum->setText("500");
        QCOMPARE(rows(d), QStringList{"OriginalCost|Range|50 to 500|"});
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(items.shown(), "Sofa,Table");
    }

    // Text ranges on Location. Empty bounds are dropped from the shown text ("from", "up to"), and
    // " k " shows trimmed as "k".
    void rangeTexts_data() {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << "a"
                              << "m"
                              << "a to m"
                              << "Lamp,Sofa,Table";
        QTest::newRow("from") << " k "
                              << ""
                              << "from k"
                              << "Desk,Lamp,Sofa,Table";
        // "Kitchen" is kept by the bound "kitchen", so the upper bound is inclusive and, with case
        // sensitivity left off, letter case is ignored. "a to m" drops only Study because "s"
        // comes after "m".
        QTest::newRow("up to") << ""
                               << "kitchen"
                               << "up to kitchen"
                               << "Table";
    }

    void rangeTexts() {
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Items items;
        FilterList list;
        FilterDialog d(list, items.table);
        d.setCurrentField("Location");
        chooseMatch(d, MatchType::Range);
        QVERIFY(d.cbCaseSensitive->isEnabled());  // texts have
        d.edMinimum->setText(minimum);
        d.edMaximum->setText(maximum);
        QCOMPARE(rows(d), QStringList{"Location|Range|" + text + "|"});
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(items.shown(), shown);
    }

    // The list is filtered on Marked (Lamp, Table) with the cursor on Table. The dialog lives in
    // an inner scope, so the checks after it also cover its destruction.
    void cancelRestores() {
        Items items;
        FilterList list = quickList({{"Marked", true}});
        list.apply(items.table);
        items.table.last();
        const QVector<FilterCondition> before = list.conditions();
        {
            FilterDialog d(list, items.table);
            // The removal and the new Location condition change only the dialog's copy; Cancel
            // must discard both.
            d.setCurrentCondition(0);
            d.btRemove->click();
            d.setCurrentField("Location");
            d.edValue->setText("study");
            QCOMPARE(rows(d), QStringList{"Location|Any part|study|"});
            d.btCancel->click();
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        QCOMPARE(list.conditions(), before);
        QVERIFY(items.table.filtered());
        QCOMPARE(items.table.asString("ItemName"), "Table");
        QCOMPARE(items.shown(), "Lamp,Table");
    }

    // Each message is "The value for ItemName cannot be used: " followed by the reason the value
    // parser gives.
    void unreadableValueRefused_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("trailing operator") << "lamp or"
                                           << "The value for ItemName cannot be used: The value "
                                              "ends with \"and\" or \"or\"; put a word after it.";
        QTest::newRow("operator alone") << "and"
                                        << "The value for ItemName cannot be used: The value "
                                           "begins with \"and\" or \"or\"; put a word before it.";
        QTest::newRow("two operators") << "lamp or and desk"
                                       << "The value for ItemName cannot be used: Two operators "
                                          "stand together; put a word between them.";
        QTest::newRow("open quote")
            << "\"lamp"
            << "The value for ItemName cannot be used: A quotation mark is not closed.";
    }

    // The refused value sits in the third condition, behind the existing Personal condition and
    // the Location "room" condition. The editor has moved off it before OK, so the dialog must
    // find it again.
    void unreadableValueRefused() {
        QFETCH(QString, value);
        QFETCH(QString, message);
        Items items;
        // Personal true shows Lamp and Sofa. last() leaves the cursor on Sofa, which the later
        // asString check confirms has not moved.
        FilterList list = quickList({{"Personal", true}});
        list.apply(items.table);
        items.table.last();
        const QVector<FilterCondition> before = list.conditions();

        FilterDialog d(list, items.table);
        d.setCurrentField("Location");
        d.edValue->setText("room");
        d.setCurrentField("ItemName");
        d.edValue->setText(value);
        d.setCurrentField("Location");
        d.btOk->click();
        // A refused OK does not accept, so result() stays Rejected and the dialog remains usable
        // for the correction below.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.errorText(), message);
        QVERIFY(d.lblError->isVisibleTo(&d));
        // The refused condition is shown for correcting.
        QCOMPARE(d.currentCondition(), 2);
        QCOMPARE(d.currentField(), "ItemName");
        QCOMPARE(d.edValue->text(), value);
        QCOMPARE(d.tvConditions->indexOfTopLevelItem(d.tvConditions->currentItem()), 2);
        // Nothing changed.
        QCOMPARE(list.conditions(), before);
        QCOMPARE(items.table.asString("ItemName"), "Sofa");
        QCOMPARE(items.shown(), "Lamp,Sofa");

        // Correcting it clears the message, and OK goes through.
        d.edValue->setText("lamp or sofa");
        QVERIFY(d.errorText().isEmpty());
        QVERIFY(!d.lblError->isVisibleTo(&d));
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(list.count(), 3);
        QCOMPARE(items.shown(), "Lamp,Sofa");
    }

    // Each row gives a field, bounds the field's type cannot read, and the expected message. That
    // message names the first unreadable bound, trimmed, as " many " shows.
    void unreadableRangeRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("message");
        QTest::newRow("cost")
            << "OriginalCost"
            << "ten"
            << "100"
            << "The range of OriginalCost needs numbers; \"ten\" is not a number.";
        QTest::newRow("whole number")
            << "WarrantyLife"
            << "1"
            << " many "
            << "The range of WarrantyLife needs numbers; \"many\" is not a number.";
        QTest::newRow("date")
            << "DatePurchased"
            << ""
            << "31.31.2020"
            << "The range of DatePurchased needs dates such as 12/31/2024; \"31.31.2020\" is not a "
               "date.";
        // The example time is built with the same long-time formatter, so the expected text
        // follows whatever format it yields. The date example is a literal because the fixture
        // pins the date format.
        QTest::newRow("time") << "TimeAdded"
                              << "noon"
                              << ""
                              << "The range of TimeAdded needs times such as " +
                                     sys::formatLongTime(QTime(14, 30)) +
                                     "; \"noon\" is not a time.";
    }

    // After moving the editor to ItemName, a refused OK returns it to the range field and its
    // condition 0, and neither the list nor the table is touched.
    void unreadableRangeRefused() {
        QFETCH(QString, field);
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        QFETCH(QString, message);
        Items items;
        FilterList list;
        FilterDialog d(list, items.table);
        d.setCurrentField(field);
        chooseMatch(d, MatchType::Range);
        d.edMinimum->setText(minimum);
        d.edMaximum->setText(maximum);
        d.setCurrentField("ItemName");
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.errorText(), message);
        QCOMPARE(d.currentField(), field);
        QCOMPARE(d.currentCondition(), 0);
        QVERIFY(list.isEmpty());
        QVERIFY(!items.table.filtered());
    }

    // Existing flag conditions appear as rows. Their fields are bold in the field list, and a
    // field with no condition, such as ItemName at index 0, is not bold.
    void quickFilterConditionsShownAndRemovable() {
        Items items;
        FilterList list = quickList({{"Marked", true}, {"Personal", false}});
        list.apply(items.table);
        QCOMPARE(items.shown(), "Table");

        FilterDialog d(list, items.table);
        QCOMPARE(rows(d),
                 (QStringList{"Marked|Start of text|True|", "Personal|Start of text|False|"}));
        const int marked = d.fieldNames().indexOf("Marked");
        const int personal = d.fieldNames().indexOf("Personal");
        QVERIFY(d.lbFields->item(marked)->font().bold());
        QVERIFY(d.lbFields->item(personal)->font().bold());
        QVERIFY(!d.lbFields->item(0)->font().bold());

        // Choosing a field with a condition loads that condition into the editor, and editing the
        // value rewrites the condition in place.
        d.setCurrentField("Marked");
        QCOMPARE(d.currentCondition(), 0);
        QCOMPARE(d.rgMatch->itemIndex(), int(MatchType::StartOfText));
        QCOMPARE(d.edValue->text(), "True");
        QVERIFY(!d.cbCaseSensitive->isChecked());
        QVERIFY(!d.cbNegate->isChecked());
        d.edValue->setText("False");

        // Selecting a row in the conditions list switches the field editor to that row's field.
        d.tvConditions->setCurrentItem(d.tvConditions->topLevelItem(1));
        QCOMPARE(d.currentField(), "Personal");
        QCOMPARE(d.edValue->text(), "False");
        QVERIFY(d.btRemove->isEnabled());
        // Removing the current condition clears the bold mark, leaves no current condition and
        // empties the value edit.
        d.btRemove->click();
        QCOMPARE(rows(d), QStringList{"Marked|Start of text|False|"});
        QVERIFY(!d.lbFields->item(personal)->font().bold());
        QCOMPARE(d.currentCondition(), -1);
        QVERIFY(d.edValue->text().isEmpty());

        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(list.count(), 1);
        // "False" typed with "Start of text" yields a condition equal to the one flagCondition
        // builds. Marked false shows Sofa and Desk.
        QCOMPARE(list.conditions()[0], views::flagCondition("Marked", false));
        QCOMPARE(items.shown(), "Desk,Sofa");
    }

    // Clear All empties the dialog's conditions and disables itself. On OK the empty list switches
    // the table filter off, and all four items show again.
    void clearAllSwitchesTheFilterOff() {
        Items items;
        FilterList list = quickList({{"Marked", true}, {"Personal", true}, {"Insured", false}});
        list.apply(items.table);
        FilterDialog d(list, items.table);
        QVERIFY(d.btClearAll->isEnabled());
        d.btClearAll->click();
        QVERIFY(d.conditions().isEmpty());
        QVERIFY(!d.btClearAll->isEnabled());
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(list.isEmpty());
        QVERIFY(!items.table.filtered());
        QCOMPARE(items.shown(), "Desk,Lamp,Sofa,Table");
    }

    // A condition is in the list while it has something to test.
    void conditionsFollowTheEditor() {
        // A blank value, the match None, or a Range with no bound takes the condition out of the
        // list. A real value or a bound puts it back, and the match None also disables Negate.
        Items items;
        FilterList list;
        FilterDialog d(list, items.table);
        d.setCurrentField("Location");
        QTest::keyClicks(d.edValue, "ki");
        QCOMPARE(d.conditions().size(), 1);
        QCOMPARE(d.conditions()[0].value, "ki");
        d.edValue->setText("  ");
        QVERIFY(d.conditions().isEmpty());
        d.edValue->setText("kit");
        QCOMPARE(d.conditions().size(), 1);
        chooseMatch(d, MatchType::None);
        QVERIFY(d.conditions().isEmpty());
        QVERIFY(!d.cbNegate->isEnabled());
        chooseMatch(d, MatchType::Exact);
        QCOMPARE(rows(d), QStringList{"Location|Exact|kit|"});
        chooseMatch(d, MatchType::Range);
        QVERIFY(d.conditions().isEmpty());
        d.edMaximum->setText("m");
        QCOMPARE(rows(d), QStringList{"Location|Range|up to m|"});

        // Another field starts empty, with the match "Any part"; coming back shows the condition.
        d.setCurrentField("Owner");
        QCOMPARE(d.currentCondition(), -1);
        QCOMPARE(d.rgMatch->itemIndex(), int(MatchType::AnyPart));
        QVERIFY(d.edMaximum->text().isEmpty());
        d.setCurrentField("Location");
        QCOMPARE(d.currentCondition(), 0);
        QCOMPARE(d.rgMatch->itemIndex(), int(MatchType::Range));
        QCOMPARE(d.edMaximum->text(), "m");
    }

    // Two conditions on one field, as a list can hold: the field shows its first, the list
    // reaches either.
    void twoConditionsOnOneField() {
        // Two conditions are built directly on ItemName, the second with the match None; both go
        // into the list before the dialog opens.
        Items items;
        FilterList list;
        FilterCondition a;
        a.fieldName = "ItemName";
        a.value = "a";
        FilterCondition none = a;
        none.matchType = MatchType::None;
        none.value = "ignored";
        list.append(a);
        list.append(none);
        FilterDialog d(list, items.table);
        // The None condition keeps its value in the list, but its row shows "(no test)" instead of
        // the value.
        QCOMPARE(rows(d), (QStringList{"ItemName|Any part|a|", "ItemName|None|(no test)|"}));
        QCOMPARE(d.currentCondition(), 0);
        d.setCurrentCondition(1);
        QCOMPARE(d.rgMatch->itemIndex(), int(MatchType::None));
        QCOMPARE(d.edValue->text(), "ignored");
        // Both conditions are kept on OK, yet only "a" in any part filters: Lamp, Sofa and Table
        // contain it in some letter case, Desk does not.
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(list.count(), 2);
        QCOMPARE(items.shown(), "Lamp,Sofa,Table");
    }

    // Lamp has a receipt, Sofa a photo; Desk and Table have no document. Without a store no item
    // has any.
    void documentsTestThroughTheDialog_data() {
        // Each row gives: whether a document store is set, the document entry, whether it is
        // negated, and the names shown afterwards.
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("negate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("receipt") << true << "Has a receipt" << false << "Lamp";
        QTest::newRow("no receipt") << true << "Has a receipt" << true << "Desk,Sofa,Table";
        QTest::newRow("no documents") << true << "Has no documents" << false << "Desk,Table";
        QTest::newRow("documents") << true << "Has no documents" << true << "Lamp,Sofa";
        // Without setDocuments no item counts as having documents, so "Has a receipt" shows
        // nothing and "Has no documents" shows every item.
        QTest::newRow("no store, receipt") << false << "Has a receipt" << false << "";
        QTest::newRow("no store, no receipt")
            << false << "Has a receipt" << true << "Desk,Lamp,Sofa,Table";
        QTest::newRow("no store, no documents")
            << false << "Has no documents" << false << "Desk,Lamp,Sofa,Table";
    }

    void documentsTestThroughTheDialog() {
        QFETCH(bool, store);
        QFETCH(QString, entry);
        QFETCH(bool, negate);
        QFETCH(QString, shown);
        Items items;
        if (store) {
            items.addDocument("Lamp", documents::Kind::Receipt);
            items.addDocument("Sofa", documents::Kind::Photo);
        }
        FilterList list;
        FilterDialog d(list, items.table);
        if (store)
            d.setDocuments(&items.store());
        chooseEntry(d, entry);
        // Choosing a documents entry alone puts nothing in force; the "use" checkbox adds the
        // condition.
        d.cbUse->click();
        if (negate)
            d.cbNegate->click();
        // A documents row has empty match and value columns, so the text is the entry, two empty
        // columns, then "negated" or nothing.
        QCOMPARE(rows(d), QStringList{entry + "||" + (negate ? "|negated" : "|")});
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(items.shown(), shown);
    }

    // A documents test has no match, value or letter case; "Use this condition" puts it in the
    // list and takes it out, and it joins the field conditions.
    void documentsTestEditor() {
        // Only Lamp gets a receipt here, so later "Has no documents" keeps Sofa as well as Desk
        // and Table.
        Items items;
        items.addDocument("Lamp", documents::Kind::Receipt);
        FilterList list;
        {
            FilterDialog d(list, items.table);
            d.setDocuments(&items.store());
            QVERIFY(!d.cbUse->isVisibleTo(&d));
            chooseEntry(d, "Has a receipt");
            QCOMPARE(d.currentSubject(), Subject::HasReceipt);
            QVERIFY(d.currentField().isEmpty());
            QVERIFY(d.cbUse->isVisibleTo(&d));
            QVERIFY(!d.cbUse->isChecked());
            // A documents test has no match, so the radio group is disabled with no button chosen,
            // and only Negate stays enabled.
            QVERIFY(!d.rgMatch->isEnabled());
            QCOMPARE(d.rgMatch->itemIndex(), -1);
            QVERIFY(!d.edValue->isEnabled());
            QVERIFY(!d.edMinimum->isEnabled());
            QVERIFY(!d.cbCaseSensitive->isEnabled());
            QVERIFY(d.cbNegate->isEnabled());
            // Choosing the entry, or negating, puts nothing in force.
            d.cbNegate->click();
            QVERIFY(d.conditions().isEmpty());
            d.cbUse->click();
            QCOMPARE(rows(d), QStringList{"Has a receipt|||negated"});
            QVERIFY(d.lbFields->currentItem()->font().bold());

            // Moving to a field hides the "use" checkbox again and restores the usual editor with
            // the match "Any part".
            d.setCurrentField("Personal");
            QVERIFY(!d.cbUse->isVisibleTo(&d));
            QVERIFY(d.rgMatch->isEnabled());
            QCOMPARE(d.rgMatch->itemIndex(), int(MatchType::AnyPart));
            d.edValue->setText("True");
            d.btOk->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.conditions()[0], views::documentCondition(Subject::HasReceipt, true));
        // The first condition equals a negated HasReceipt documents condition. No receipt removes
        // Lamp and Personal "True" removes Desk and Table, leaving Sofa.
        QCOMPARE(items.shown(), "Sofa");

        FilterDialog d(list, items.table);
        d.setDocuments(&items.store());
        QCOMPARE(rows(d), (QStringList{"Has a receipt|||negated", "Personal|Any part|True|"}));
        // Reopening on the saved list loads the documents condition with "use" and Negate both
        // checked. Unchecking "use" removes it and its bold mark.
        d.tvConditions->setCurrentItem(d.tvConditions->topLevelItem(0));
        QCOMPARE(d.currentSubject(), Subject::HasReceipt);
        QVERIFY(d.cbUse->isChecked());
        QVERIFY(d.cbNegate->isChecked());
        d.cbUse->click();
        QCOMPARE(rows(d), QStringList{"Personal|Any part|True|"});
        QVERIFY(!d.lbFields->currentItem()->font().bold());
        d.setCurrentSubject(Subject::HasNoDocuments);
        d.cbUse->click();
        // Choosing Personal makes its condition current, so Remove deletes it and leaves only the
        // new "Has no documents" test.
        d.setCurrentField("Personal");
        d.btRemove->click();
        QCOMPARE(rows(d), QStringList{"Has no documents|||"});
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(items.shown(), "Desk,Sofa,Table");
    }

    // OK with an edit pending posts it first; when that fails the dialog stays open and
    // nothing changes.
    void failingPostOnOk_data() {
        // The "error" row throws a table error, which must be reported in the scripted error
        // message. The "abort" row throws an abort, which shows no message.
        QTest::addColumn<bool>("abort");
        QTest::newRow("error") << false;
        QTest::newRow("abort") << true;
    }

    void failingPostOnOk() {
        QFETCH(bool, abort);
        Items items;
        ui::ScriptedDialogs dialogs;
        if (!abort)
            dialogs.expectMessage(ui::MessageKind::Error, "The disk is full.");
        // Every post attempt throws, so the pending edit on the first record can never be posted
        // while this hook is set.
        items.table.onBeforePost = [abort](table::Table&) {
            if (abort)
                throw table::Abort();
            throw table::Error(QStringLiteral("The disk is full."));
        };
        items.table.first();
        items.table.edit();
        items.table.setValue("Location", "Garage");
        FilterList list;
        FilterDialog d(list, items.table);
        d.edValue->setText("lamp");
        // OK first posts the pending edit. The post fails, so the dialog is not accepted, the list
        // and filter stay unchanged and the table stays in edit mode.
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(list.isEmpty());
        QVERIFY(!items.table.filtered());
        QVERIFY(items.table.editing());
        // Once the hook is cleared the second OK posts the edit and applies "lamp" in any part of
        // ItemName, which shows only Lamp.
        items.table.onBeforePost = nullptr;
        d.btOk->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(list.count(), 1);
        QCOMPARE(items.shown(), "Lamp");
    }
};

// QTEST_MAIN supplies main(), which runs each private slot of TestFilterDialog as a test, once per
// data row where a _data slot exists.
QTEST_MAIN(TestFilterDialog)
#include "tst_filterdialog.moc"

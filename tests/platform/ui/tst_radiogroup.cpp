/*
 * Tests RadioGroup, a titled box of radio buttons with one chosen index. Setting the index from
 * code checks at most one button and never emits clicked, while a user click emits clicked with
 * the new index only when the choice changes. setItems keeps the chosen index when it still fits
 * the new list, and setColumns lays the buttons out in a QGridLayout, column by column.
 */
#include "platform/ui/radiogroup.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

class TestRadioGroup : public QObject {
    Q_OBJECT

private slots:
    void choosing_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("chosen");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << 2 << 2;
        QTest::newRow("none") << -1 << -1;
        // Any index outside the items, including values below -1, clears the choice rather than
        // keeping the earlier one.
        QTest::newRow("past the end") << 3 << -1;
        QTest::newRow("below none") << -2 << -1;
    }
    void choosing() {
        QFETCH(int, set);
        QFETCH(int, chosen);
        ui::RadioGroup group(QStringLiteral("Type"));
        group.setItems({"Double Declining Balance", "Straight Line", "Sum-of-Years"});
        QCOMPARE(group.itemIndex(), -1);
        QSignalSpy clicked(&group, &ui::RadioGroup::clicked);
        // Choosing index 1 first shows that an invalid set clears an existing choice instead of
        // being ignored.
        group.setItemIndex(1);
        group.setItemIndex(set);
        QCOMPARE(group.itemIndex(), chosen);
        int checked = 0;
        for (int i = 0; i < group.count(); ++i) checked += group.button(i)->isChecked();
        // Exactly one button is checked when there is a choice, none when the index is -1.
        QCOMPARE(checked, chosen < 0 ? 0 : 1);
        QCOMPARE(clicked.count(), 0);
    }

    void userPicks() {
        ui::RadioGroup group;
        group.setItems({"Double Declining Balance", "Straight Line", "Sum-of-Years"});
        group.setItemIndex(0);
        group.show();
        QSignalSpy clicked(&group, &ui::RadioGroup::clicked);
        QTest::mouseClick(group.button(2), Qt::LeftButton);
        QCOMPARE(group.itemIndex(), 2);
        QTest::mouseClick(group.button(2), Qt::LeftButton);  // already chosen: nothing changes
        QCOMPARE(clicked.count(), 1);
        // The signal carries the index of the clicked button.
        QCOMPARE(clicked.at(0).at(0).toInt(), 2);
    }

    void newItemsKeepTheChoice_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("chosen");
        QTest::newRow("relabelled") << QStringList{"Doppelt degressiv", "Linear", "Digital"} << 1;
        // Two items still include index 1, so the choice survives; a single item drops it.
        QTest::newRow("fewer, choice kept") << QStringList{"A", "B"} << 1;
        QTest::newRow("choice removed") << QStringList{"A"} << -1;
        QTest::newRow("none left") << QStringList{} << -1;
    }
    void newItemsKeepTheChoice() {
        QFETCH(QStringList, items);
        QFETCH(int, chosen);
        ui::RadioGroup group(QStringLiteral("Type"));
        group.setItems({"Double Declining Balance", "Straight Line", "Sum-of-Years"});
        group.setItemIndex(1);
        group.setItems(items);
        QCOMPARE(group.items(), items);
        QCOMPARE(group.itemIndex(), chosen);
        // Replacing the items leaves the title alone.
        QCOMPARE(group.title(), QStringLiteral("Type"));
    }

    // Items fill a column before the next one starts.
    void columns_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("cols");
        // Rows per column come from rounding count / columns up: five in two gives three rows, so
        // items 0 to 2 fill column 0 and items 3 and 4 fill column 1, while two items in three
        // columns need one row and leave the third column empty.
        QTest::newRow("one column") << 3 << 1 << QList<int>{0, 1, 2} << QList<int>{0, 0, 0};
        QTest::newRow("five in two")
            << 5 << 2 << QList<int>{0, 1, 2, 0, 1} << QList<int>{0, 0, 0, 1, 1};
        QTest::newRow("more columns than items") << 2 << 3 << QList<int>{0, 0} << QList<int>{0, 1};
    }
    void columns() {
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, cols);
        ui::RadioGroup group;
        QStringList items;
        for (int i = 0; i < count; ++i) items << QString::number(i);
        group.setItems(items);
        group.setColumns(columns);
        auto* grid = qobject_cast<QGridLayout*>(group.layout());
        QVERIFY(grid);
        for (int i = 0; i < count; ++i) {
            int row = -1, col = -1, rowSpan = 0, colSpan = 0;
            grid->getItemPosition(grid->indexOf(group.button(i)), &row, &col, &rowSpan, &colSpan);
            QCOMPARE(row, rows[i]);
            QCOMPARE(col, cols[i]);
        }
    }
};

QTEST_MAIN(TestRadioGroup)
#include "tst_radiogroup.moc"

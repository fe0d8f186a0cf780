/*
 * Tests data::locate and data::LocateDialog against a four-record item table. The data-driven test
 * puts the cursor on a start record and runs one search. It then checks the return value, where
 * the cursor ends, that the blob-load counter did not move and that dataChanged fired exactly
 * once. A second test runs searches over a filtered table with an edit in progress. The last test
 * drives the dialog, answering its message box through ui::ScriptedDialogs.
 */
#include "support/items.h"

#include "platform/data/locate.h"
#include "platform/ui/scripteddialogs.h"

#include <QSignalSpy>
#include <QtTest>

using data::LocateMatch;

// Lets LocateMatch serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(data::LocateMatch)

namespace {

// In the table's order: Lamp, lamp shade, Sofa, Table.
void fill(fixture::Items& items) {
    // The records are added in a different order from the table's order given above, so each
    // expected row follows from that order and not from the order of these calls.
    items.add({{"ItemName", "Sofa"},
               {"Location", "Living Room"},
               {"OriginalCost", 300},
               {"Notes", "soft"}});
    items.add({{"ItemName", "Lamp"},
               {"Location", "Living room"},
               {"OriginalCost", 40},
               {"Notes", "bright"}});
    items.add({{"ItemName", "Table"}, {"Location", "Kitchen"}, {"OriginalCost", 99.99}});
    // This is the only record with a DatePurchased value, so the date row matches only here, and
    // the "empty matches empty field" row can stop at the first record, Lamp.
    items.add({{"ItemName", "lamp shade"},
               {"Location", "Bedroom"},
               {"OriginalCost", 12.5},
               {"DatePurchased", QDate(2024, 6, 12)}});
}

}  // namespace

class TestLocate : public QObject {
    Q_OBJECT

private slots:
    void finds_data() {
        QTest::addColumn<QString>("startAt");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<LocateMatch>("match");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("fromNext");
        QTest::addColumn<QString>("found");  // empty: none, the cursor stays at startAt

        // Short aliases keep each row of the table on a few lines.
        const auto E = LocateMatch::Exact;
        const auto S = LocateMatch::Start;
        const auto A = LocateMatch::AnyPart;
        // The start is Table, the last record, and Lamp is still found, so a search without
        // fromNext begins at the top of the table and not at the cursor.
        QTest::newRow("exact ignores case") << "Table"
                                            << "ItemName"
                                            << "LAMP" << E << false << false << "Lamp";
        // Exact compares the whole text, so the prefix "Lam" matches neither Lamp nor lamp shade.
        QTest::newRow("exact is whole text") << "Table"
                                             << "ItemName"
                                             << "Lam" << E << false << false << "";
        // With case on, "lamp" is not equal to "Lamp", and "lamp shade" is longer than "lamp", so
        // nothing matches.
        QTest::newRow("exact with case") << "Table"
                                         << "ItemName"
                                         << "lamp" << E << true << false << "";
        QTest::newRow("start") << "Table"
                               << "ItemName"
                               << "lamp" << S << false << false << "Lamp";
        // With case on, "Lamp" does not start with "lamp", so the search passes it and stops at
        // lamp shade.
        QTest::newRow("start with case") << "Lamp"
                                         << "ItemName"
                                         << "lamp" << S << true << false << "lamp shade";
        // fromNext skips the current record Lamp, even though it would match.
        QTest::newRow("next after current") << "Lamp"
                                            << "ItemName"
                                            << "lamp" << S << false << true << "lamp shade";
        // After lamp shade come only Sofa and Table, and the search does not wrap round to Lamp.
        QTest::newRow("next past the last match") << "lamp shade"
                                                  << "ItemName"
                                                  << "lamp" << S << false << true << "";
        // An empty AnyPart value would match any record, but nothing follows the last record.
        QTest::newRow("next on the last record") << "Table"
                                                 << "ItemName"
                                                 << "" << A << false << true << "";
        QTest::newRow("any part") << "Table"
                                  << "Location"
                                  << "ROOM" << A << false << false << "Lamp";
        QTest::newRow("any part, next") << "Lamp"
                                        << "Location"
                                        << "room" << A << false << true << "lamp shade";
        // With case on, "Room" appears only in Sofa's "Living Room"; Lamp has "Living room" and
        // lamp shade "Bedroom".
        QTest::newRow("any part with case") << "Table"
                                            << "Location"
                                            << "Room" << A << true << false << "Sofa";
        // The stored 12.5 matches the text "12.50", so money is not compared as its plain text
        // form.
        QTest::newRow("money as typed") << "Table"
                                        << "OriginalCost"
                                        << "12.50" << E << false << false << "lamp shade";
        // "99" is the start of Table's 99.99, and Table is the first record in the table whose
        // cost starts that way.
        QTest::newRow("money text start") << "Lamp"
                                          << "OriginalCost"
                                          << "99" << S << false << false << "Table";
        QTest::newRow("date with two-digit year")
            << "Table"
            << "DatePurchased"
            << "6/12/24" << E << false << false << "lamp shade";
        QTest::newRow("empty matches empty field") << "Lamp"
                                                   << "DatePurchased"
                                                   << "" << E << false << false << "Lamp";
        QTest::newRow("no match") << "Sofa"
                                  << "Location"
                                  << "Garage" << A << false << false << "";
    }

    void finds() {
        QFETCH(QString, startAt);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(LocateMatch, match);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, fromNext);
        QFETCH(QString, found);
        fixture::Formats formats;
        fixture::Items items;
        fill(items);
        // findKey positions the cursor on the start record and must succeed before the search
        // means anything.
        QVERIFY(items.table.findKey({startAt}));
        const quint64 blobLoads = table::stats().blobLoads;
        // The spy is set up after positioning, so it counts only the signals the search sends.
        QSignalSpy shown(&items.table, &table::Table::dataChanged);

        QCOMPARE(data::locate(items.table, field, value, match, caseSensitive, fromNext),
                 !found.isEmpty());
        // On failure the cursor must still be on startAt.
        QCOMPARE(items.table.asString("ItemName"), found.isEmpty() ? startAt : found);
        QCOMPARE(table::stats().blobLoads, blobLoads);
        QCOMPARE(shown.count(), 1);  // the controls see where the search ends, not its way
    }

    void postsPendingEditAndKeepsToTheFilter() {
        fixture::Items items;
        fill(items);
        // The filter hides the Bedroom record, lamp shade.
        items.table.setOnFilterRecord([](const table::Record& r) {
            return r.asString("Location") != QLatin1String("Bedroom");
        });
        items.table.setFiltered(true);
        // The first visible record, Lamp, is left in edit mode with a Model value not yet posted.
        items.table.first();
        items.table.edit();
        items.table.setValue("Model", QStringLiteral("L-1"));

        // "lamp s" could only match the hidden lamp shade, so the search fails.
        QVERIFY(!data::locate(items.table, "ItemName", "lamp s", LocateMatch::Start, false, false));
        // Even the failed search leaves the table browsing on Lamp, with the edited Model kept
        // rather than thrown away.
        QCOMPARE(items.table.state(), table::State::Browse);
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Lamp"));
        QCOMPARE(items.table.asString("Model"), QStringLiteral("L-1"));
        QVERIFY(data::locate(items.table, "ItemName", "s", LocateMatch::Start, false, false));
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Sofa"));

        // Notes is one of the fields the dialog leaves out below; a search on it throws
        // table::Error.
        QVERIFY_THROWS_EXCEPTION(table::Error, data::locate(items.table, "Notes", "soft",
                                                            LocateMatch::AnyPart, false, false));
    }

    void dialogOffersFieldsAndTellsNoMatch() {
        fixture::Items items;
        fill(items);
        data::LocateDialog dialog(&items.table);
        const QStringList fields = dialog.fields();
        QCOMPARE(fields.size(), 29);  // all but the two memos and the picture
        QCOMPARE(fields.first(), QStringLiteral("ItemName"));
        QCOMPARE(fields.last(), QStringLiteral("TimeChanged"));
        QVERIFY(!fields.contains("Notes") && !fields.contains("Graphic") &&
                !fields.contains("AppraisalNotes"));
        // The defaults are the first offered field, Exact matching and no case sensitivity.
        QCOMPARE(dialog.field(), QStringLiteral("ItemName"));
        QCOMPARE(dialog.match(), LocateMatch::Exact);
        QVERIFY(!dialog.caseSensitive());

        items.table.last();
        ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(ui::MessageKind::Information,
                              QStringLiteral("No matching record was found."));
        dialog.setValue(QStringLiteral("zzz"));
        // A failed findFirst leaves the cursor on Table, where last() put it.
        QVERIFY(!dialog.findFirst());
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Table"));

        dialog.setField(QStringLiteral("Location"));
        dialog.setMatch(LocateMatch::AnyPart);
        dialog.setValue(QStringLiteral("room"));
        // findFirst from Table finds Lamp, so it also searches from the top.
        QVERIFY(dialog.findFirst());
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Lamp"));
        // findNext continues after Lamp and keeps the field, match mode and value set above.
        QVERIFY(dialog.findNext());
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("lamp shade"));
        QVERIFY(dialogs.pending().isEmpty());
    }
};

QTEST_MAIN(TestLocate)
#include "tst_locate.moc"

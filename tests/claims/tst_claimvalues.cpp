// The value claimed for each item: rounded to cents as the money shown is, and the depreciated
// value equal to what the item's depreciation page shows for the year of the loss.

#include "support/items.h"

#include "claims/gather.h"
#include "claims/valuation.h"
#include "views/depreciation.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

using claims::Basis;

// Checks how claims::gather values an item: toCents is matched against what views::formatMoney
// shows, each depreciated basis against the grid views::DoDepreciation fills for the same record,
// each plain basis against its one money field, and the labelled fields against what the user's
// forms show. Each test fills a fixture::PinnedItems table, sets a claims::Request's basis and
// loss date, and gathers with no document store. The helper claimed covers the one-item case. The
// two registered metatypes let Basis and optional cents be test data columns.
Q_DECLARE_METATYPE(claims::Basis)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// One fixed locale for every formatMoney call here, so the page's cells and the test's own
// formatting use the same separators and symbol.
const QLocale kLocale(QLocale::English, QLocale::UnitedStates);

// The claim of the one item with these values, on that basis, for a loss on that date.
claims::ClaimItem claimed(const QVariantMap& values, Basis basis, const QDate& loss) {
    // The item's name is always Piano, replacing any ItemName in values; prepared is set to the
    // loss date.
    fixture::PinnedItems items;
    QVariantMap record = values;
    record.insert(QStringLiteral("ItemName"), QStringLiteral("Piano"));
    items.add(record);
    claims::Request request;
    request.basis = basis;
    request.lossDate = loss;
    request.prepared = loss;
    const claims::Claim claim = claims::gather(items.table, nullptr, request);
    // qFatal ends the whole run, because QVERIFY returns without a value and cannot be used in a
    // function that returns one.
    if (claim.items.size() != 1)
        qFatal("one item expected");
    return claim.items.front();
}

}  // namespace

class TestClaimValues : public QObject {
    Q_OBJECT

private slots:
    void centsRoundHalfAwayFromZero_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<std::optional<qint64>>("cents");
        QTest::newRow("whole") << 12.0 << std::optional<qint64>(1200);
        // 0.125 is exact in binary, so 12.5 cents is a true half and rounds away from zero to 13;
        // likewise -262.5 gives -263.
        QTest::newRow("a half cent up") << 0.125 << std::optional<qint64>(13);
        // 1.005 is stored as 1.00499999999999989...: the display shows 1.00, so the cents do.
        QTest::newRow("binary just below a half") << 1.005 << std::optional<qint64>(100);
        QTest::newRow("negative half") << -2.625 << std::optional<qint64>(-263);
        QTest::newRow("below a cent") << 0.004 << std::optional<qint64>(0);
        QTest::newRow("half a cent") << 0.005 << std::optional<qint64>(1);
        // 123456712.5 cents, an exact half, becomes 123456713.
        QTest::newRow("millions") << 1234567.125 << std::optional<qint64>(123456713);
        // 33333.33... cents rounds down to 33333.
        QTest::newRow("third") << 1000.0 / 3 << std::optional<qint64>(33333);
        // These two rows expect no cents at all rather than a number.
        QTest::newRow("too large") << 1e14 << std::optional<qint64>();
        QTest::newRow("not a number") << std::nan("") << std::optional<qint64>();
    }
    void centsRoundHalfAwayFromZero() {
        QFETCH(double, amount);
        QFETCH(std::optional<qint64>, cents);
        QCOMPARE(claims::toCents(amount), cents);
        // What a schedule cell shows for the amount, the cents show too.
        if (cents && std::fabs(amount) < 1e7)
            QCOMPARE(views::formatMoney(double(*cents) / 100, kLocale),
                     views::formatMoney(amount, kLocale));
    }

    // Every depreciated basis against the schedules the depreciation page fills for the item.
    void depreciatedValueIsThePageRowOfTheLossYear_data() {
        QTest::addColumn<Basis>("basis");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("salvage");
        QTest::addColumn<double>("lifetime");
        QTest::addColumn<QDate>("purchased");
        QTest::addColumn<QDate>("loss");
        // The page row whose remaining value is claimed: 0 the cost (the year of purchase), -1
        // the last row, -2 none.
        QTest::addColumn<int>("row");

        const struct {
            const char* name;
            Basis basis;
        } methods[] = {{"declining", Basis::DepreciatedDoubleDecliningBalance},
                       {"straight", Basis::DepreciatedStraightLine},
                       {"sum of years", Basis::DepreciatedSumOfYears}};
        const QDate bought(2018, 5, 20);
        for (const auto& m : methods) {
            // Starts a data row named from the method and case, for example "straight first year",
            // with the basis already streamed; each caller streams the remaining columns in the
            // order they were added.
            auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(m.name) + u' ' +
                                                QString::fromLatin1(what)))
                       << m.basis;
            };
            // The expected row is the loss year minus the purchase year: 2019 - 2018 = 1, 2022 -
            // 2018 = 4, 2025 - 2018 = 7.
            row("first year") << 1999.99 << 150.0 << 7.0 << bought << QDate(2019, 1, 2) << 1;
            row("middle year") << 1999.99 << 150.0 << 7.0 << bought << QDate(2022, 7, 1) << 4;
            row("last year") << 1999.99 << 150.0 << 7.0 << bought << QDate(2025, 12, 31) << 7;
            // A loss after the seven years takes the page's last row.
            row("after the lifetime")
                << 1999.99 << 150.0 << 7.0 << bought << QDate(2031, 3, 3) << -1;
            row("year of purchase") << 1999.99 << 150.0 << 7.0 << bought << QDate(2018, 12, 1) << 0;
            row("before the purchase")
                << 1999.99 << 150.0 << 7.0 << bought << QDate(2017, 3, 3) << -2;
            // The rows expecting -2 require an empty claim for that item.
            row("no lifetime") << 1999.99 << 0.0 << 0.0 << bought << QDate(2020, 3, 3) << -2;
            row("one year's lifetime") << 500.0 << 0.0 << 1.0 << bought << QDate(2020, 3, 3) << -2;
            row("no cost") << 0.0 << 0.0 << 5.0 << bought << QDate(2020, 3, 3) << -2;
            row("no purchase date") << 800.0 << 0.0 << 5.0 << QDate() << QDate(2020, 3, 3) << -2;
            // Lifetime 2.5 with a 2020 loss expects page row 2, the year 2020.
            row("rounded lifetime") << 1234.56 << 0.0 << 2.5 << bought << QDate(2020, 3, 3) << 2;
        }
    }
    void depreciatedValueIsThePageRowOfTheLossYear() {
        QFETCH(Basis, basis);
        QFETCH(double, cost);
        QFETCH(double, salvage);
        QFETCH(double, lifetime);
        QFETCH(QDate, purchased);
        QFETCH(QDate, loss);
        QFETCH(int, row);

        fixture::PinnedItems items;
        items.add({{QStringLiteral("ItemName"), QStringLiteral("Piano")},
                   {QStringLiteral("OriginalCost"), cost},
                   {QStringLiteral("SalvageValue"), salvage},
                   {QStringLiteral("Lifetime"), lifetime},
                   {QStringLiteral("DatePurchased"), purchased}});
        items.table.first();
        // The page: the date as its edit shows it, and the grids it fills.
        const views::DepreciationInput in = views::depreciationInput(
            items.table.record(),
            sys::formatShortDate(items.table.asDate(QStringLiteral("DatePurchased"))));
        QTableWidget visible;
        QLabel warning;
        // DoDepreciation gets one grid per method; the one compared is picked by the int of
        // methodOf(basis), the same index passed as its method argument.
        views::ScheduleGrid grids[3];
        const bool filled = views::DoDepreciation(in, &visible, grids[0], grids[1], grids[2],
                                                  &warning, int(claims::methodOf(basis)), kLocale);
        const views::ScheduleGrid& page = grids[int(claims::methodOf(basis))];

        claims::Request request;
        request.basis = basis;
        request.lossDate = loss;
        const claims::Claim claim = claims::gather(items.table, nullptr, request);
        QCOMPARE(claim.items.size(), 1);
        const std::optional<qint64> cents = claim.items.front().claimedCents;
        // The no-value case returns before filled is checked, so it passes whether or not the page
        // filled its grids.
        if (row == -2) {
            QCOMPARE(cents, std::optional<qint64>());
            return;
        }
        QVERIFY(filled);
        QVERIFY(cents);
        // Comparing formatted text means the claim and the page need only agree on the cents
        // shown.
        const QString shown = views::formatMoney(double(*cents) / 100, kLocale);
        if (row == 0) {
            QCOMPARE(shown, views::formatMoney(cost, kLocale));
            return;
        }
        // -1 stands for the last row of whatever length the page produced.
        const int at = row == -1 ? page.rowCount() - 1 : row;
        // For an explicit row, column 0 must name the loss year, proving the row index matches the
        // year; column 3 holds the remaining value that is claimed.
        if (row > 0)
            QCOMPARE(page.cell(at, 0), QString::number(loss.year()));
        QCOMPARE(shown, page.cell(at, 3));
        // With one item, the claim's total is that item's cents.
        QCOMPARE(claim.totalClaimedCents, *cents);
    }

    // The plain bases take their field as it is; an empty field claims nothing and adds nothing.
    void plainBasesTakeTheirField_data() {
        QTest::addColumn<Basis>("basis");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<qint64>>("cents");
        // 14987.5 cents rounds up to 14988.
        QTest::newRow("original") << Basis::OriginalCost << QVariant(149.875)
                                  << std::optional<qint64>(14988);
        QTest::newRow("no original")
            << Basis::OriginalCost << QVariant() << std::optional<qint64>();
        QTest::newRow("replacement")
            << Basis::ReplacementCost << QVariant(20.5) << std::optional<qint64>(2050);
        QTest::newRow("appraised zero")
            << Basis::AppraisedValue << QVariant(0.0) << std::optional<qint64>(0);
        QTest::newRow("no appraisal")
            << Basis::AppraisedValue << QVariant() << std::optional<qint64>();
    }
    void plainBasesTakeTheirField() {
        QFETCH(Basis, basis);
        QFETCH(QVariant, value);
        QFETCH(std::optional<qint64>, cents);
        // Any basis other than the first two reads AppraisalValue.
        const char* field = basis == Basis::OriginalCost      ? "OriginalCost"
                            : basis == Basis::ReplacementCost ? "ReplaceCost"
                                                              : "AppraisalValue";
        QVariantMap values;
        // The other money fields hold something, so that the wrong one would be seen.
        for (const char* other : {"OriginalCost", "ReplaceCost", "AppraisalValue"})
            values.insert(QString::fromLatin1(other), 7777.0);
        // Overwrites the 7777 of the chosen field, also with an empty QVariant, which must give no
        // cents instead of falling back to another field.
        values.insert(QString::fromLatin1(field), value);
        const claims::ClaimItem item = claimed(values, basis, QDate(2024, 6, 1));
        QCOMPARE(item.claimedCents, cents);
    }

    // The fields in the user's forms, in field order, each with a value; nothing for an empty one.
    void fieldsInTheUsersForms() {
        // The Model field is present but empty, so it must produce no line; February 29 checks a
        // leap-day purchase date.
        const claims::ClaimItem item =
            claimed({{QStringLiteral("SerialNo"), QStringLiteral("SN-1")},
                     {QStringLiteral("DatePurchased"), QDate(2020, 2, 29)},
                     {QStringLiteral("OriginalCost"), 1234.5},
                     {QStringLiteral("Insured"), true},
                     {QStringLiteral("Model"), QVariant()}},
                    Basis::OriginalCost, QDate(2024, 6, 1));
        QStringList lines;
        for (const auto& [label, value] : item.fields)
            lines << label + QStringLiteral(" = ") + value;
        const QStringList wanted = {QStringLiteral("Item Name = Piano"),
                                    QStringLiteral("Serial No = SN-1"),
                                    QStringLiteral("Date Purchased = 2/29/2020"),
                                    QStringLiteral("Original Cost = ") + views::formatMoney(1234.5),
                                    QStringLiteral("Insured? = Yes")};
        // On a miss the message lists every produced line joined by |, so the actual labels and
        // values can be seen.
        for (const QString& line : wanted)
            QVERIFY2(lines.contains(line), qPrintable(lines.join(u'|')));
        for (const QString& line : lines) QVERIFY(!line.startsWith(QLatin1String("Model")));
        // Serial No comes before Date Purchased, following field order.
        QVERIFY(lines.indexOf(wanted[1]) < lines.indexOf(wanted[2]));
    }
};

// The widgets made in the depreciation test need the application object that QTEST_MAIN creates
// before it runs each private slot.
QTEST_MAIN(TestClaimValues)
#include "tst_claimvalues.moc"

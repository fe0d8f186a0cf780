/*
 * Tests the depreciation page. It checks the schedules for the declining, straight-line and
 * sum-of-years methods, lifetime rounding, and money formatting across locales. It also checks how
 * DoDepreciation fills the visible table and the three hidden schedule grids. The schedule cases
 * compare numbers within 1e-9 without any widget. Page holds the controls the call writes into, so
 * a case can run the calculation several times and see what each run changes. The cases that
 * expect a failure install scripted dialogs, so no box waits for a person.
 */
#include "support/items.h"

#include "core/createNew.h"
#include "core/translation.h"
#include "inventory/fields.h"
#include "platform/system/formatsettings.h"
#include "platform/table/table.h"
#include "platform/ui/scripteddialogs.h"
#include "views/depreciation.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <limits>

using Rows = QList<std::array<double, 4>>;  // year, depreciation, cumulative, remaining
// Registers Rows as a metatype so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Rows)

namespace {

// The page always formats with the US locale, so amounts read $1,234.56 and negatives appear in
// parentheses. The German locale is used only by the money cases.
const QLocale kUS(QLocale::English, QLocale::UnitedStates);
const QLocale kDE(QLocale::German, QLocale::Germany);

// The page's controls as the main window holds them.
struct Page {
    // SgDec is the visible table: four columns and no rows until a run sizes it. The hidden grids
    // hold the declining, straight-line and sum-of-years schedules, as fillsTheGrids shows by
    // their values.
    QTableWidget SgDec{0, 4};
    views::ScheduleGrid sgDouble, sgLine, sgSum;
    QLabel LBLNO{QStringLiteral("Unable to calculate.  Check cost and/or lifetime.")};

    // method is the index of the chosen method: 0 declining, 1 straight line, 2 sum of years. The
    // result tells whether a schedule could be calculated.
    bool run(const views::DepreciationInput& in, int method) {
        return views::DoDepreciation(in, &SgDec, sgDouble, sgLine, sgSum, &LBLNO, method, kUS);
    }
    // A cell that was never set reads as empty instead of dereferencing a null item.
    QString text(int row, int column) const {
        const QTableWidgetItem* item = SgDec.item(row, column);
        return item ? item->text() : QString();
    }
    QStringList row(int r) const { return {text(r, 0), text(r, 1), text(r, 2), text(r, 3)}; }
    static QStringList row(const views::ScheduleGrid& g, int r) {
        return {g.cell(r, 0), g.cell(r, 1), g.cell(r, 2), g.cell(r, 3)};
    }
    // True only when no cell of the visible table shows text, the header row included.
    bool visibleGridBlank() const {
        for (int r = 0; r < SgDec.rowCount(); ++r)
            for (int c = 0; c < 4; ++c)
                if (!text(r, c).isEmpty())
                    return false;
        return true;
    }
    static bool blank(const views::ScheduleGrid& g) {
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 0; c < 4; ++c)
                if (!g.cell(r, c).isEmpty())
                    return false;
        return true;
    }
};

// The purchase year defaults to 2003, so the first period is 2004. std::nullopt stands for a
// purchase date that is missing or cannot be read, as readsTheItem shows.
views::DepreciationInput input(double cost, double salvage, double lifetime,
                               std::optional<int> year = 2003) {
    views::DepreciationInput in;
    in.cost = cost;
    in.salvage = salvage;
    in.lifetime = lifetime;
    in.startYear = year;
    return in;
}

}  // namespace

class TestDepreciation : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the inputs, whether a schedule is expected, and each period as year,
    // depreciation, cumulative and remaining.
    void schedule_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("salvage");
        QTest::addColumn<double>("lifetime");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("calculates");
        QTest::addColumn<Rows>("rows");  // purchased in 2003

        // These numbers serve both as views::Method values and as the page's method index.
        // Declining takes 2/5 of the remaining value each year: 400, then 600 × 0.4 = 240, 144 and
        // 86.4. The last year is cut to 29.6 so the value stops at the salvage of 100.
        constexpr int DDB = 0, SL = 1, SYD = 2;
        // clang-format off
        QTest::newRow("declining, worked example") << 1000.0 << 100.0 << 5.0 << DDB << true
            << Rows{{2004, 400, 400, 600}, {2005, 240, 640, 360}, {2006, 144, 784, 216},
                    {2007, 86.4, 870.4, 129.6}, {2008, 29.6, 900, 100}};
        // Straight line spreads the base evenly: (1000 − 100) / 5 = 180 a year.
        QTest::newRow("straight, worked example") << 1000.0 << 100.0 << 5.0 << SL << true
            << Rows{{2004, 180, 180, 820}, {2005, 180, 360, 640}, {2006, 180, 540, 460},
                    {2007, 180, 720, 280}, {2008, 180, 900, 100}};
        // Sum of years weights the years 5, 4, 3, 2 and 1 out of 15: 900 × 5/15 = 300, down to
        // 900/15 = 60.
        QTest::newRow("sum of years, worked example") << 1000.0 << 100.0 << 5.0 << SYD << true
            << Rows{{2004, 300, 300, 700}, {2005, 240, 540, 460}, {2006, 180, 720, 280},
                    {2007, 120, 840, 160}, {2008, 60, 900, 100}};
        // With no salvage there is no floor, so the last year is 129.6 × 0.4 = 51.84, leaving
        // 77.76.
        QTest::newRow("declining, salvage 0: no cut") << 1000.0 << 0.0 << 5.0 << DDB << true
            << Rows{{2004, 400, 400, 600}, {2005, 240, 640, 360}, {2006, 144, 784, 216},
                    {2007, 86.4, 870.4, 129.6}, {2008, 51.84, 922.24, 77.76}};
        QTest::newRow("straight, salvage 0") << 1000.0 << 0.0 << 5.0 << SL << true
            << Rows{{2004, 200, 200, 800}, {2005, 200, 400, 600}, {2006, 200, 600, 400},
                    {2007, 200, 800, 200}, {2008, 200, 1000, 0}};
        // The thirds are written as divisions so the expected doubles match the computed ones
        // within 1e-9.
        QTest::newRow("sum of years, salvage 0") << 1000.0 << 0.0 << 5.0 << SYD << true
            << Rows{{2004, 1000 / 3.0, 1000 / 3.0, 2000 / 3.0}, {2005, 800 / 3.0, 600, 400},
                    {2006, 200, 800, 200}, {2007, 400 / 3.0, 2800 / 3.0, 200 / 3.0},
                    {2008, 200 / 3.0, 1000, 0}};
        // After the cut the book value by the formula lies below the salvage value: nothing more.
        QTest::newRow("declining, cut before the end") << 1000.0 << 300.0 << 4.0 << DDB << true
            << Rows{{2004, 500, 500, 500}, {2005, 200, 700, 300}, {2006, 0, 700, 300},
                    {2007, 0, 700, 300}};
        // A lifetime of 2 declines at 2/2, so the whole 1000 would go in the first year. The cut
        // at the salvage leaves 900 in the first year and nothing for the second.
        QTest::newRow("declining, lifetime 2") << 1000.0 << 100.0 << 2.0 << DDB << true
            << Rows{{2004, 900, 900, 100}, {2005, 0, 900, 100}};
        QTest::newRow("straight, lifetime 2") << 1000.0 << 100.0 << 2.0 << SL << true
            << Rows{{2004, 450, 450, 550}, {2005, 450, 900, 100}};
        // Sum of years with weights 2 and 1 out of 3 gives 600 and 300.
        QTest::newRow("sum of years, lifetime 2") << 1000.0 << 100.0 << 2.0 << SYD << true
            << Rows{{2004, 600, 600, 400}, {2005, 300, 900, 100}};
        // Lifetimes round halves to the even neighbour, so 2.5 and 1.5 both become 2, while 2.6
        // becomes 3.
        QTest::newRow("lifetime 2.5 rounds to 2") << 1000.0 << 100.0 << 2.5 << DDB << true
            << Rows{{2004, 900, 900, 100}, {2005, 0, 900, 100}};
        QTest::newRow("lifetime 1.5 rounds to 2") << 1000.0 << 100.0 << 1.5 << SYD << true
            << Rows{{2004, 600, 600, 400}, {2005, 300, 900, 100}};
        QTest::newRow("lifetime 2.6 rounds to 3") << 1000.0 << 100.0 << 2.6 << SL << true
            << Rows{{2004, 300, 300, 700}, {2005, 300, 600, 400}, {2006, 300, 900, 100}};
        // A cost of 1 is the smallest cost that still calculates. A cost of 0.99, further below,
        // does not.
        QTest::newRow("cost exactly 1") << 1.0 << 0.0 << 2.0 << SL << true
            << Rows{{2004, 0.5, 0.5, 0.5}, {2005, 0.5, 1, 0}};
        // A salvage above cost leaves declining and sum of years nothing to take. Straight line
        // divides the negative base instead: (1000 − 1200) / 4 = −50 a year.
        QTest::newRow("salvage above cost, declining") << 1000.0 << 1200.0 << 3.0 << DDB << true
            << Rows{{2004, 0, 0, 1000}, {2005, 0, 0, 1000}, {2006, 0, 0, 1000}};
        QTest::newRow("salvage above cost, sum of years") << 1000.0 << 1200.0 << 3.0 << SYD << true
            << Rows{{2004, 0, 0, 1000}, {2005, 0, 0, 1000}, {2006, 0, 0, 1000}};
        QTest::newRow("salvage above cost, straight") << 1000.0 << 1200.0 << 4.0 << SL << true
            << Rows{{2004, -50, -50, 1050}, {2005, -50, -100, 1100}, {2006, -50, -150, 1150},
                    {2007, -50, -200, 1200}};
        QTest::newRow("salvage equal to cost, declining") << 500.0 << 500.0 << 2.0 << DDB << true
            << Rows{{2004, 0, 0, 500}, {2005, 0, 0, 500}};
        // For each method, a lifetime of 1 or 0, or a cost below 1, gives no schedule and an empty
        // row list.
        for (int m : {DDB, SL, SYD}) {
            const QByteArray tag = "method " + QByteArray::number(m);
            QTest::newRow("lifetime 1, " + tag) << 1000.0 << 0.0 << 1.0 << m << false << Rows{};
            QTest::newRow("lifetime 0, " + tag) << 1000.0 << 0.0 << 0.0 << m << false << Rows{};
            QTest::newRow("cost 0.99, " + tag) << 0.99 << 0.0 << 5.0 << m << false << Rows{};
        }
        // Half a year rounds to 0 and so cannot calculate, just like negative lifetimes and costs.
        QTest::newRow("lifetime 0.5 rounds to 0") << 1000.0 << 0.0 << 0.5 << SL << false << Rows{};
        QTest::newRow("negative lifetime") << 1000.0 << 0.0 << -5.0 << SL << false << Rows{};
        QTest::newRow("negative cost") << -1000.0 << 0.0 << 5.0 << SL << false << Rows{};
        // clang-format on
    }

    void schedule() {
        QFETCH(double, cost);
        QFETCH(double, salvage);
        QFETCH(double, lifetime);
        QFETCH(int, method);
        QFETCH(bool, calculates);
        QFETCH(Rows, rows);

        // The start year is 2003 in every row, so the expected years run from 2004.
        const auto s = views::depreciationSchedule(cost, salvage, lifetime, 2003,
                                                   static_cast<views::Method>(method));
        QCOMPARE(s.has_value(), calculates);
        // canCalculate must agree with the schedule on every row, so the page and the calculation
        // refuse the same inputs.
        QCOMPARE(views::canCalculate(cost, lifetime), calculates);
        if (!s)
            return;
        QCOMPARE(qsizetype(s->size()), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const views::Period& p = (*s)[i];
            const auto& e = rows[i];
            QCOMPARE(p.year, int(e[0]));
            const double got[] = {p.depreciation, p.cumulative, p.remaining};
            for (int c = 0; c < 3; ++c) {
                // The message shows 17 significant digits, so a mismatch in the last bits can be
                // seen in it.
                if (std::fabs(got[c] - e[c + 1]) > 1e-9)
                    QFAIL(qPrintable(QStringLiteral("period %1, column %2: %3, expected %4")
                                         .arg(i + 1)
                                         .arg(c + 1)
                                         .arg(got[c], 0, 'g', 17)
                                         .arg(e[c + 1], 0, 'g', 17)));
            }
        }
    }

    void straightLineRemainingIsNotTheRunningSum() {
        // 0.1 adds up with an error; p * D does not.
        const auto s =
            views::depreciationSchedule(1.0, 0.0, 10.0, 2000, views::Method::StraightLine);
        QVERIFY(s);
        QVERIFY(s->back().remaining == 0.0);        // QCOMPARE would take 1e-16 for zero
        QVERIFY(s->back().cumulative != 10 * 0.1);  // 0.1 summed ten times is 0.9999999999999999
    }

    // Rounding goes to the nearest whole year, with halves going to the even neighbour: 0.5 gives
    // 0, 3.5 gives 4 and −2.5 gives −2. A value that does not fit an int, infinity and NaN all
    // give 0.
    void roundLifetime_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("years");
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("2.4999") << 2.4999 << 2;
        QTest::newRow("2.5001") << 2.5001 << 3;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("10000") << 10000.0 << 10000;
        QTest::newRow("largest int") << double(INT_MAX) << INT_MAX;
        QTest::newRow("beyond int") << 1e12 << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    }

    void roundLifetime() {
        QFETCH(double, stored);
        QFETCH(int, years);
        QCOMPARE(views::roundLifetime(stored), years);
    }

    // A 10,000-year lifetime is capped at kMaxSchedulePeriods periods, but each period keeps the
    // full lifetime's share: 900 / 10000 = 0.09 a year.
    void hugeLifetimeShowsItsFirstPeriods() {
        QElapsedTimer timer;
        timer.start();
        const auto s =
            views::depreciationSchedule(1000, 100, 10000, 2003, views::Method::StraightLine);
        QVERIFY(s);
        QCOMPARE(int(s->size()), views::kMaxSchedulePeriods);
        // Still the schedule of 10,000 years.
        QCOMPARE(s->front().depreciation, 900.0 / 10000);
        // The checks here take the cap as 200: the remaining value is 1000 − 200 × 0.09 = 982, and
        // row 200 of the page shows 2203.
        QCOMPARE(s->back().year, 2003 + views::kMaxSchedulePeriods);
        QCOMPARE(s->back().remaining, 1000 - 200 * (900.0 / 10000));

        Page page;
        QVERIFY(page.run(input(1000, 100, 10000), 2));
        // The page adds one header row to the capped periods.
        QCOMPARE(page.SgDec.rowCount(), views::kMaxSchedulePeriods + 1);
        QCOMPARE(page.sgDouble.rowCount(), views::kMaxSchedulePeriods + 1);
        QCOMPARE(page.text(200, 0), QStringLiteral("2203"));
        // The schedule and the page fill together must finish within two seconds.
        QVERIFY2(timer.elapsed() < 2000, "a stray lifetime must not freeze the page");
    }

    void largestLifetimeDoesNotOverflow() {
        // L * (L + 1) of a 32-bit lifetime does not fit 32 bits.
        const auto s = views::depreciationSchedule(1000, 100, double(INT_MAX), 2003,
                                                   views::Method::SumOfYears);
        QVERIFY(s);
        const double L = INT_MAX;
        // The first year takes 2L / (L(L + 1)) of the base, computed in doubles. With L = INT_MAX
        // the product is about 4.6e18.
        QCOMPARE(s->front().depreciation, 900.0 * 2 * L / (L * (L + 1)));
        // Even the last capped period still depreciates something.
        QVERIFY(s->back().depreciation > 0);
    }

    // Amounts round half away from zero on their decimal value, so 0.125 gives 0.13. From eight
    // digits before the point the shown precision shrinks: eight digits keep one decimal and nine
    // keep none. From ten digits on, the amount is written in E notation without a currency sign.
    void money_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << 86.4 << kUS << "$86.40";
        QTest::newRow("thousands") << 1234.56 << kUS << "$1,234.56";
        QTest::newRow("zero") << 0.0 << kUS << "$0.00";
        QTest::newRow("negative in the locale's style") << -180.0 << kUS << "($180.00)";
        QTest::newRow("half a cent rounds away from zero") << 0.125 << kUS << "$0.13";
        QTest::newRow("negative half a cent") << -0.125 << kUS << "($0.13)";
        QTest::newRow("just below half a cent") << 2.675 << kUS << "$2.67";  // 2.67499999...
        QTest::newRow("a third") << 1000 / 3.0 << kUS << "$333.33";
        QTest::newRow("two thirds") << 2000 / 3.0 << kUS << "$666.67";
        // Floating-point leftovers, and negatives that round to zero, show as $0.00 without
        // parentheses.
        QTest::newRow("float noise is zero") << 1000 - 900.0000000000001 - 100 << kUS << "$0.00";
        QTest::newRow("nothing left shows no sign") << -0.001 << kUS << "$0.00";
        QTest::newRow("seven digits keep cents") << 1234567.891 << kUS << "$1,234,567.89";
        QTest::newRow("eight digits keep one decimal") << 12345678.915 << kUS << "$12,345,678.90";
        QTest::newRow("nine digits keep none") << 123456789.5 << kUS << "$123,456,790.00";
        QTest::newRow("nine digits") << 999999999.4 << kUS << "$999,999,999.00";
        // 999999999.5 rounds up to 1,000,000,000, which has ten digits and so switches to E
        // notation.
        QTest::newRow("rounds up to ten digits") << 999999999.5 << kUS << "1E9";
        QTest::newRow("ten digits") << 1234567890.0 << kUS << "1.23456789E9";
        QTest::newRow("ten digits, short") << 1.25e9 << kUS << "1.25E9";
        QTest::newRow("ten digits, negative") << -12345678901.0 << kUS << "-1.23456789E10";
        QTest::newRow("twenty-one digits") << 1.5e20 << kUS << "1.5E20";
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << kUS << "inf";
        // The German locale puts the euro sign after a no-break space and uses a minus sign
        // instead of parentheses.
        QTest::newRow("comma decimals") << 1234.56 << kDE << "1.234,56\u00a0€";
        QTest::newRow("comma decimals, negative") << -1234.5 << kDE << "-1.234,50\u00a0€";
        // E notation keeps the locale's decimal comma.
        QTest::newRow("comma decimals, ten digits") << 1234567890.0 << kDE << "1,23456789E9";
        QTest::newRow("Arabic digits, ten digits")
            << -1234567890.0 << QLocale(QLocale::Arabic, QLocale::Egypt)
            << QStringLiteral(
                   "\u061C-\u0661\u066B\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669E\u0669");
    }

    void money() {
        QFETCH(double, amount);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(views::formatMoney(amount, locale), text);
    }

    void moneyAsTheLocaleWritesIt() {
        // Amounts the display need not round come out exactly as QLocale writes them, whatever
        // the locale's grouping, digits and negative style.
        const qint64 cents[] = {0,        1,         5,         99,         100,
                                1234,     99999,     100000,    123456,     1234567,
                                12345678, 100000000, 123456789, 1234567890, 99999999900};
        // Twelve locales, C included, with different grouping, digits and negative styles.
        for (const char* name : {"en_US", "de_DE", "es_ES", "en_IN", "ar_EG", "fa_IR", "fr_FR",
                                 "de_CH", "sv_SE", "pt_BR", "ja_JP", "C"}) {
            const QLocale locale(QString::fromLatin1(name));
            for (qint64 c : cents)
                for (int sign : {1, -1}) {
                    // All the amounts stay at or below 999,999,999.00 in whole cents, so none
                    // reaches the digit counts where decimals are dropped or E notation starts.
                    // 12,345,678.90 still ends in zero.
                    const double amount = sign * (double(c) / 100);
                    // −1 × 0.0 is negative zero, so zero is tried only once.
                    if (c == 0 && sign < 0)
                        continue;
                    QCOMPARE(views::formatMoney(amount, locale),
                             locale.toCurrencyString(amount, QString(), 2));
                }
        }
    }

    void fillsTheGrids() {
        Page page;
        // Straight line with cost 1000, salvage 100 and 5 years gives five periods of $180.00
        // under a header row.
        QVERIFY(page.run(input(1000, 100, 5), 1));
        QVERIFY(page.LBLNO.isHidden());
        QCOMPARE(page.SgDec.rowCount(), 6);
        QCOMPARE(page.row(0), (QStringList{"Year", "Depreciation", "Cumulative", "Remaining"}));
        QCOMPARE(page.row(1), (QStringList{"2004", "$180.00", "$180.00", "$820.00"}));
        QCOMPARE(page.row(5), (QStringList{"2008", "$180.00", "$900.00", "$100.00"}));

        // The hidden grids hold all three schedules under an empty header row.
        for (const views::ScheduleGrid* g : {&page.sgDouble, &page.sgLine, &page.sgSum}) {
            // The hidden grids have the same six rows but no header text. Row 6, past the last
            // row, still reads as empty.
            QCOMPARE(g->rowCount(), 6);
            QCOMPARE(Page::row(*g, 0), QStringList(4, QString()));
            QCOMPARE(g->cell(6, 0), QString());
        }
        QCOMPARE(Page::row(page.sgDouble, 5),
                 (QStringList{"2008", "$29.60", "$900.00", "$100.00"}));
        // The visible table shows the chosen grid's rows.
        QCOMPARE(Page::row(page.sgLine, 1), page.row(1));
        QCOMPARE(Page::row(page.sgSum, 2), (QStringList{"2005", "$240.00", "$540.00", "$460.00"}));

        // Another method changes the visible grid only.
        QVERIFY(page.run(input(1000, 100, 5), 0));
        // The declining method now shows $86.40 in 2007, while the straight-line grid keeps its
        // values.
        QCOMPARE(page.row(4), (QStringList{"2007", "$86.40", "$870.40", "$129.60"}));
        QCOMPARE(Page::row(page.sgLine, 1), (QStringList{"2004", "$180.00", "$180.00", "$820.00"}));
        QVERIFY(page.run(input(1000, 100, 5), 2));
        QCOMPARE(page.row(1), Page::row(page.sgSum, 1));

        // The header row and the year column are fixed cells.
        QVERIFY(!(page.SgDec.item(0, 2)->flags() & Qt::ItemIsSelectable));
        // Column 0 stays unselectable below the header, while column 1 is selectable.
        QVERIFY(!(page.SgDec.item(3, 0)->flags() & Qt::ItemIsSelectable));
        QVERIFY(page.SgDec.item(3, 1)->flags() & Qt::ItemIsSelectable);

        // A shorter lifetime shortens every grid.
        QVERIFY(page.run(input(1000, 100, 2), 2));
        // Lifetime 2 shrinks every table to a header and two periods, even after six rows were
        // shown.
        QCOMPARE(page.SgDec.rowCount(), 3);
        QCOMPARE(page.sgDouble.rowCount(), 3);
        QCOMPARE(page.row(2), (QStringList{"2005", "$300.00", "$900.00", "$100.00"}));

        // A method index outside the group fills no rows but keeps the headers.
        QVERIFY(page.run(input(1000, 100, 5), -1));
        // An index of −1 selects no grid. The visible table keeps its six rows and header but has
        // blank data rows. The hidden grids are still filled: the third sum-of-years year is 900 ×
        // 3/15 = $180.00.
        QCOMPARE(page.SgDec.rowCount(), 6);
        QCOMPARE(page.text(0, 0), QStringLiteral("Year"));
        QCOMPARE(page.row(3), QStringList(4, QString()));
        QCOMPARE(page.sgSum.cell(3, 1), QStringLiteral("$180.00"));
    }

    // Each row breaks one of the two conditions the schedule cases show: a cost of at least 1 and
    // a lifetime that rounds to at least 2. The other input stays valid.
    void cannotCalculate_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("lifetime");
        QTest::newRow("cost 0.99") << 0.99 << 5.0;
        QTest::newRow("empty cost") << 0.0 << 5.0;
        QTest::newRow("lifetime 1") << 1000.0 << 1.0;
        QTest::newRow("empty lifetime") << 1000.0 << 0.0;
    }

    void cannotCalculate() {
        QFETCH(double, cost);
        QFETCH(double, lifetime);
        ui::ScriptedDialogs dialogs;  // no message box
        Page page;
        // A good run comes first, so the failing run has to clear rows that held values.
        QVERIFY(page.run(input(1000, 100, 5), 0));
        QVERIFY(!page.run(input(cost, 100, lifetime), 0));
        QVERIFY(!page.LBLNO.isHidden());
        // Blank, headers included, with the rows left as they were.
        QCOMPARE(page.SgDec.rowCount(), 6);
        QVERIFY(page.visibleGridBlank());
        for (const views::ScheduleGrid* g : {&page.sgDouble, &page.sgLine, &page.sgSum}) {
            QCOMPARE(g->rowCount(), 6);
            QVERIFY(Page::blank(*g));
        }
        // A valid input afterwards hides the label again.
        QVERIFY(page.run(input(1000, 100, 5), 0));
        QVERIFY(page.LBLNO.isHidden());
    }

    void missingPurchaseDateShowsTheLabel() {
        ui::ScriptedDialogs dialogs;  // quietly: no error box on every change
        Page page;
        QVERIFY(page.run(input(1000, 100, 5), 1));
        // A missing purchase date fails like a bad cost: all grids are blanked and keep their six
        // rows.
        QVERIFY(!page.run(input(1000, 100, 5, std::nullopt), 1));
        QVERIFY(!page.LBLNO.isHidden());
        QCOMPARE(page.SgDec.rowCount(), 6);
        QVERIFY(page.visibleGridBlank());
        QVERIFY(Page::blank(page.sgDouble) && Page::blank(page.sgLine) && Page::blank(page.sgSum));
        // The scripted dialogs recorded nothing, so the failure shows only in the label.
        QVERIFY(dialogs.events().isEmpty());
    }

    void headersAreTranslated() {
        // The lookup knows two of the four headers, so the other two stay in English.
        core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
            if (english == QLatin1String("Year"))
                return QStringLiteral("Jahr");
            if (english == QLatin1String("Remaining"))
                return QStringLiteral("Restwert");
            return std::nullopt;
        });
        core::setLangOpen(true);
        Page page;
        page.run(input(1000, 100, 5), 0);
        // Translation is switched off and the lookup removed before comparing, because a failed
        // QCOMPARE returns and would leave them set for the following cases.
        core::setLangOpen(false);
        core::setTranslationLookup(nullptr);
        QCOMPARE(page.row(0), (QStringList{"Jahr", "Depreciation", "Cumulative", "Restwert"}));
    }

    void readsTheItem() {
        QTemporaryDir dir;
        // A new items table in a temporary folder holds one record with only a name, cost and
        // lifetime.
        table::files::create(dir.path(), QString::fromLatin1(core::kItemsTable),
                             inventory::ItemsTableDef(false));
        table::Table items;
        items.setDatabaseName(dir.path());
        items.setTableName(QString::fromLatin1(core::kItemsTable));
        items.open();
        items.insert();
        items.setValue(QStringLiteral("ItemName"), QStringLiteral("Lamp"));
        items.setValue(QStringLiteral("OriginalCost"), 1000.0);
        items.setValue(QStringLiteral("Lifetime"), 2.5);
        items.post();  // no salvage value

        auto read = [&](const char* purchased) {
            fixture::Formats formats;
            return views::depreciationInput(items.record(), QString::fromLatin1(purchased));
        };
        const views::DepreciationInput in = read("3/15/2003");
        const views::DepreciationInput noDate = read("");
        // 15.3. has no year, and it reads as no date, just like the empty string.
        const views::DepreciationInput badDate = read("15.3.");

        QCOMPARE(in.cost, 1000.0);
        QCOMPARE(in.salvage, 0.0);
        // The lifetime comes back unrounded; rounding happens only when the schedule is computed.
        QCOMPARE(in.lifetime, 2.5);
        QCOMPARE(in.startYear, std::optional<int>(2003));
        QCOMPARE(noDate.startYear, std::nullopt);
        QCOMPARE(badDate.startYear, std::nullopt);

        items.edit();
        items.clearField(QStringLiteral("OriginalCost"));
        items.clearField(QStringLiteral("Lifetime"));
        items.post();
        // Cleared fields read as 0, which leads to the cannot-calculate path.
        const views::DepreciationInput empty = views::depreciationInput(items.record(), "");
        QCOMPARE(empty.cost, 0.0);
        QCOMPARE(empty.lifetime, 0.0);
    }

    void fillingIsCheap() {
        // Every keystroke on the item page refills the grids; alternate the cost so that every
        // cell changes. Reports the time per refill.
        Page page;
        // The table is shown so that each refill updates an on-screen widget.
        page.SgDec.show();
        double cost = 1000;
        QBENCHMARK {
            cost = cost == 1000 ? 1001 : 1000;
            page.run(input(cost, 100, 200), 1);
        }
        // A lifetime of 200 gives 200 periods plus the header row.
        QCOMPARE(page.SgDec.rowCount(), 201);
    }
};

QTEST_MAIN(TestDepreciation)
#include "tst_depreciation.moc"

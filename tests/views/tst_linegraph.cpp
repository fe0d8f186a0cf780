/*
 * Tests the depreciation chart window by building the three depreciation schedules for a single
 * item bought in 2003 and checking what the window's charts plot from their text cells. The small
 * parsing tests pin down how a money cell becomes a plotted number. Some tests open the window
 * from the main window through withChartWindow, which inspects it while it runs modally. Others
 * construct TFrmLineGraph directly from Schedules grids to check series, legend boxes, layout,
 * printing and translated texts. Each test gets a fresh AppEnvironment from init, and cleanup
 * clears the chart layer's translator so one test's language never reaches the next.
 */
#include "support/app.h"
#include "support/items.h"
#include "support/langfixture.h"
#include "support/pdf.h"

#include "platform/chart/linechart.h"
#include "platform/chart/texts.h"
#include "platform/ui/scripteddialogs.h"
#include "views/Ivlncht.h"
#include "views/depreciation.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

using fixture::child;

namespace {

// Fixed clock handed to every AppEnvironment, so the schedule years and item dates never depend on
// when the tests run.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));
// Point-decimal locale, used by default in Schedules and in the parsing rows.
const QLocale kUS(QLocale::English, QLocale::UnitedStates);
// Comma-decimal locale that writes 1.234,56, which checks that parsing swaps the roles of point
// and comma.
const QLocale kDE(QLocale::German, QLocale::Germany);

// The three schedules as the depreciation page keeps them, for an item bought in 2003.
struct Schedules {
    // One grid per method, in the order charts 1 to 3 show them: Double Declining Balance,
    // Straight Line, Sum-of-Years.
    views::ScheduleGrid sgDouble, sgLine, sgSum;
    // The locale decides how every cell is written, so tests that compare against the running app
    // pass the system locale.
    Schedules(double cost, double salvage, double lifetime, const QLocale& locale = kUS) {
        using views::Method;
        const std::pair<views::ScheduleGrid*, Method> grids[] = {
            {&sgDouble, Method::DoubleDecliningBalance},
            {&sgLine, Method::StraightLine},
            {&sgSum, Method::SumOfYears}};
        // Every grid gets a schedule whose first year is 2003, matching the purchase date that
        // addItem gives by default.
        for (const auto& [grid, method] : grids)
            grid->setSchedule(*views::depreciationSchedule(cost, salvage, lifetime, 2003, method),
                              locale);
    }
};

// Finds the chart named Chart1, Chart2 or Chart3; Chart4 is only looked up as a plain QWidget.
chart::LineChart* chartOf(const QWidget& window, int number) {
    const QByteArray name = "Chart" + QByteArray::number(number);
    return child<chart::LineChart>(window, name.constData());
}

// Collects every plotted value of one series in point order, so a whole series can be compared in
// one QCOMPARE.
QList<double> values(const chart::LineChart* c, int series) {
    QList<double> out;
    for (int p = 0; p < c->pointCount(series); ++p) out << c->pointValue(series, p);
    return out;
}

// Presses "Charts" and runs `check` on the chart window it opens, then closes it. False when no
// window opened.
bool withChartWindow(TfrmMain& w, const std::function<void(TFrmLineGraph&)>& check) {
    // Stays false unless the timer finds a modal TFrmLineGraph.
    bool opened = false;
    // Queued before the click: if the click runs the window modally, its nested event loop fires
    // this timer while the window is open, so check runs and close lets the click return.
    QTimer::singleShot(0, [&] {
        auto* frm = qobject_cast<TFrmLineGraph*>(QApplication::activeModalWidget());
        if (!frm)
            return;
        opened = true;
        check(*frm);
        frm->close();
    });
    child<QPushButton>(w, "BtnLineGraph")->click();
    // Without a window the timer has not run yet.
    QCoreApplication::processEvents();
    // When no window opened, processEvents has already run the timer, which found no modal widget;
    // so the timer cannot fire in a later test.
    return opened;
}

// Stores one item named Piano in the given folder; pass an invalid QVariant as purchased to leave
// out the purchase date.
void addItem(const QString& folder, double cost, double salvage, double lifetime,
             const QVariant& purchased = QDate(2003, 5, 1)) {
    fixture::addItem(folder, {{QStringLiteral("ItemName"), QStringLiteral("Piano")},
                              {QStringLiteral("OriginalCost"), cost},
                              {QStringLiteral("SalvageValue"), salvage},
                              {QStringLiteral("Lifetime"), lifetime},
                              {QStringLiteral("DatePurchased"), purchased}});
}

}  // namespace

class TestLineGraph : public QObject {
    Q_OBJECT

private:
    // Rebuilt for each test, so items and translation tables written to its path never carry over.
    std::unique_ptr<fixture::AppEnvironment> m_env;

private slots:
    void init() {
        // Every test starts at kNow, with the quiet start prepared before any AppWindow is built.
        m_env = std::make_unique<fixture::AppEnvironment>(kNow);
        m_env->prepareQuietStart();
    }
    void cleanup() {
        m_env.reset();
        // The chart layer keeps its translator outside the environment, so it is cleared here by
        // hand.
        chart::setTranslate({});
    }

    // StripToNumber keeps digits and the given separator and drops everything else, including
    // currency signs, grouping marks, minus and parentheses.
    void stripToNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("dollars") << "$1,234.56"
                                 << "."
                                 << "1234.56";
        QTest::newRow("euros, comma separator") << "1.234,56 €"
                                                << ","
                                                << "1234,56";
        QTest::newRow("parentheses and minus") << "-(€ 12,00)"
                                               << ","
                                               << "12,00";
        // A point in the symbol counts as the separator and stays, so "Rs. 1,234.56" keeps a
        // leading point.
        QTest::newRow("a point in the symbol is kept") << "Rs. 1,234.56"
                                                       << "."
                                                       << ".1234.56";
    }
    void stripToNumber() {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, stripped);
        QCOMPARE(views::StripToNumber(text, separator.front()), stripped);
    }

    // chartValue reads a cell in its locale and always yields a magnitude: negatives written with
    // a minus or in parentheses come back positive.
    void chartValue_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::newRow("dollars") << "$1,234.56" << kUS << 1234.56;
        QTest::newRow("comma locale") << "1.234,56 €" << kDE << 1234.56;
        QTest::newRow("negative in parentheses") << "($50.00)" << kUS << 50.0;
        QTest::newRow("negative with a minus") << "-50,00 €" << kDE << 50.0;
        QTest::newRow("symbol with a point") << "Rs. 1,234.56" << kUS << 1234.56;
        // Scientific notation must parse too, with the exponent sign kept even when the mantissa's
        // minus is dropped.
        QTest::newRow("general form") << "1.25E9" << kUS << 1.25e9;
        QTest::newRow("general form, comma") << "-1,25E9" << kDE << 1.25e9;
        QTest::newRow("small exponent") << "1.5E-5" << kUS << 1.5e-5;
        // Short or non-numeric cells plot as zero instead of failing.
        QTest::newRow("two characters") << "12" << kUS << 0.0;
        QTest::newRow("no number") << "n/a" << kUS << 0.0;
    }
    void chartValue() {
        QFETCH(QString, cell);
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QCOMPARE(views::chartValue(cell, locale), value);
    }

    // Whatever the user's locale, a cell as the schedule writes it plots as its amount.
    void chartValueReadsScheduleCells_data() {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale& l :
             {kUS, kDE, QLocale(QLocale::French, QLocale::France),
              QLocale(QLocale::German, QLocale::Switzerland),
              QLocale(QLocale::Hindi, QLocale::India), QLocale(QLocale::Russian, QLocale::Russia),
              QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Japanese, QLocale::Japan)})
            QTest::newRow(qPrintable(l.name())) << l;
    }
    void chartValueReadsScheduleCells() {
        QFETCH(QLocale, locale);
        // Amounts cover fractions, grouping over several thousands, very large values and both
        // signs; each must survive formatMoney then chartValue as its absolute value.
        for (const double amount : {1234.56, -50.0, 0.5, 12345678.9, 1.25e9, -3e12}) {
            const QString cell = views::formatMoney(amount, locale);
            QVERIFY2(qFuzzyCompare(views::chartValue(cell, locale), std::abs(amount)),
                     qPrintable(cell));
        }
    }

    void chartsShowTheSchedules_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("salvage");
        QTest::addColumn<double>("lifetime");
        QTest::addColumn<int>("points");
        // The first depreciation of each chart, as the schedule shows it.
        QTest::addColumn<QList<double>>("firstDepreciation");
        // 1000 cost, 100 salvage, 5 years: declining 2/5 × 1000 = 400, straight (1000 − 100)/5 =
        // 180, sum-of-years 5/15 × 900 = 300.
        QTest::newRow("worked example")
            << 1000.0 << 100.0 << 5.0 << 5 << QList<double>{400, 180, 300};
        // With 60 years, declining 2/60 × 1000 = 33.33, straight 1000/60 = 16.67, sum-of-years
        // 60/1830 × 1000 = 32.79; the charts show only 41 points.
        QTest::newRow("lifetime 60: the first 41 years")
            << 1000.0 << 0.0 << 60.0 << 41 << QList<double>{33.33, 16.67, 32.79};
        // Straight line gives (1000 − 1200)/4 = −50 a year, which plots as 50; the other two
        // methods expect 0.
        QTest::newRow("salvage above cost: negative drawn positive")
            << 1000.0 << 1200.0 << 4.0 << 4 << QList<double>{0, 50, 0};
    }
    void chartsShowTheSchedules() {
        QFETCH(double, cost);
        QFETCH(double, salvage);
        QFETCH(double, lifetime);
        QFETCH(int, points);
        QFETCH(QList<double>, firstDepreciation);
        addItem(m_env->path(), cost, salvage, lifetime);
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow app;
        app.w.show();
        // Built in the system locale, because the app formats its own grids that way and the
        // remaining-value cells are compared across both.
        const Schedules expected(cost, salvage, lifetime, QLocale::system());
        const views::ScheduleGrid* grids[] = {&expected.sgDouble, &expected.sgLine,
                                              &expected.sgSum};
        const char* methods[] = {"Double Declining Balance", "Straight Line", "Sum-of-Years"};
        const bool opened = withChartWindow(app.w, [&](TFrmLineGraph& frm) {
            // The title list holds an empty first line, then the method, then the item name.
            QCOMPARE(frm.windowTitle(), QStringLiteral("Belongo"));
            for (int n = 1; n <= 3; ++n) {
                const chart::LineChart* c = chartOf(frm, n);
                QCOMPARE(c->title(), QStringList({QString(), QString::fromLatin1(methods[n - 1]),
                                                  QStringLiteral("Piano")}));
                QCOMPARE(c->seriesCount(), 3);
                for (int s = 0; s < 3; ++s) {
                    QVERIFY(c->isSeriesVisible(s));
                    QCOMPARE(c->pointCount(s), points);
                }
                QCOMPARE(c->pointValue(0, 0), firstDepreciation.at(n - 1));
                // The last point is the last year shown, with the remaining value of that year.
                const views::Period& last = grids[n - 1]->periods().at(points - 1);
                // Series 2 is the remaining value; its last point must equal the parsed cell in
                // row points, column 3 of the matching grid.
                QVERIFY(qFuzzyCompare(
                    c->pointValue(2, points - 1),
                    views::chartValue(grids[n - 1]->cell(points, 3), QLocale::system())));
                // Labels start the year after purchase and never pass the last year in the shown
                // periods.
                QCOMPARE(c->bottomLabels().value(0), QStringLiteral("2004"));
                for (const QString& label : c->bottomLabels())
                    QVERIFY2(label.toInt() >= 2004 && label.toInt() <= last.year,
                             qPrintable(label));
            }
        });
        QVERIFY(opened);
    }

    void chartsNeedASchedule_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("lifetime");
        QTest::addColumn<QVariant>("purchased");
        QTest::newRow("cost below 1") << 0.99 << 5.0 << QVariant(QDate(2003, 5, 1));
        QTest::newRow("lifetime 1") << 1000.0 << 1.0 << QVariant(QDate(2003, 5, 1));
        QTest::newRow("no purchase date") << 1000.0 << 5.0 << QVariant();
    }
    // Each row lacks something a schedule needs; the button stays enabled, but clicking it opens
    // no window and shows the LBLNO label.
    void chartsNeedASchedule() {
        QFETCH(double, cost);
        QFETCH(double, lifetime);
        QFETCH(QVariant, purchased);
        addItem(m_env->path(), cost, 0, lifetime, purchased);
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow app;
        app.w.show();
        QVERIFY(child<QPushButton>(app.w, "BtnLineGraph")->isEnabled());
        QVERIFY(!withChartWindow(app.w, [](TFrmLineGraph&) {}));
        QVERIFY(!child<QLabel>(app.w, "LBLNO")->isHidden());
    }

    void closeAndEscapeEndTheWindow_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Escape") << true;
    }
    void closeAndEscapeEndTheWindow() {
        QFETCH(bool, escape);
        addItem(m_env->path(), 1000, 100, 5);
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow app;
        app.w.show();
        // Starts at −1, so a check that never ran cannot pass as a count.
        int clicks = -1;
        bool closed = false;
        QVERIFY(withChartWindow(app.w, [&](TFrmLineGraph& frm) {
            auto* close = child<QPushButton>(frm, "btClose");
            QSignalSpy spy(close, &QPushButton::clicked);
            // Escape is expected to reach btClose, so both paths must show exactly one clicked
            // signal.
            if (escape)
                QTest::keyClick(&frm, Qt::Key_Escape);
            else
                QTest::mouseClick(close, Qt::LeftButton);
            clicks = int(spy.count());
            closed = !frm.isVisible();
        }));
        QCOMPARE(clicks, 1);
        QVERIFY(closed);
    }

    // Comma locales write 1.234,56 with a point between thousands; it plots as 1234.56.
    void amountsPlotInTheirLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("written");
        QTest::newRow("comma locale") << kDE << "1.234,56";
        QTest::newRow("point locale") << kUS << "1,234.56";
    }
    void amountsPlotInTheirLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, written);
        // Straight line over two years: 1,234.56 a year.
        const Schedules s(2469.12, 0, 2, locale);
        QVERIFY2(s.sgLine.cell(1, 1).contains(written), qPrintable(s.sgLine.cell(1, 1)));
        TFrmLineGraph frm(s.sgDouble, s.sgLine, s.sgSum, QStringLiteral("Piano"));
        const chart::LineChart* c = chartOf(frm, 2);
        // Series 0 is the yearly depreciation, 1 the running total, 2 what is left.
        QCOMPARE(values(c, 0), QList<double>({1234.56, 1234.56}));
        QCOMPARE(values(c, 1), QList<double>({1234.56, 2469.12}));
        QCOMPARE(values(c, 2), QList<double>({1234.56, 0}));
    }

    void legendBoxesActOnAllCharts_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("series");
        // The legend box names come from their colours; each controls the series with the same
        // index on all three charts.
        QTest::newRow("depreciation") << "cbRed"
                                      << "&Depreciation" << 0;
        QTest::newRow("cumulative") << "cbGreen"
                                    << "&Cumulative" << 1;
        QTest::newRow("remaining") << "cbYellow"
                                   << "&Remaining" << 2;
    }
    void legendBoxesActOnAllCharts() {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(int, series);
        const Schedules s(1000, 100, 5);
        TFrmLineGraph frm(s.sgDouble, s.sgLine, s.sgSum, QStringLiteral("Piano"));
        frm.show();
        auto* check = child<QCheckBox>(frm, qPrintable(box));
        QCOMPARE(check->text(), caption);
        QVERIFY(check->isChecked());
        // Unchecks and then rechecks the box; only the matching series follows it on every chart,
        // and the other two stay visible throughout.
        for (const bool shown : {false, true}) {
            // Clicks near the left edge, where the check indicator sits, instead of at the centre
            // of the caption.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
            QCOMPARE(check->isChecked(), shown);
            for (int n = 1; n <= 3; ++n)
                for (int s2 = 0; s2 < 3; ++s2)
                    QCOMPARE(chartOf(frm, n)->isSeriesVisible(s2), s2 == series ? shown : true);
        }
    }

    void layoutFollowsTheSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("chart1");
        QTest::addColumn<QRect>("chart4");
        QTest::addColumn<int>("closeX");
        QTest::addColumn<int>("printX");
        // Quarters of W / 2 by (H - 37 - 1) / 2; the lower ones 1 pixel below Chart1.
        QTest::newRow("as it opens")
            << QSize(632, 429) << QRect(0, 0, 316, 195) << QRect(316, 196, 316, 195) << 547 << 452;
        // 801 wide halves down to 400; (500 − 38)/2 = 231, lower row at 232.
        QTest::newRow("odd sizes")
            << QSize(801, 500) << QRect(0, 0, 400, 231) << QRect(400, 232, 400, 231) << 716 << 621;
        // Across all rows, the expected values place Close 85 pixels and Print 180 pixels left of
        // the right edge.
        QTest::newRow("larger") << QSize(1200, 838) << QRect(0, 0, 600, 400)
                                << QRect(600, 401, 600, 400) << 1115 << 1020;
    }
    void layoutFollowsTheSize() {
        QFETCH(QSize, size);
        QFETCH(QRect, chart1);
        QFETCH(QRect, chart4);
        QFETCH(int, closeX);
        QFETCH(int, printX);
        const Schedules s(1000, 100, 5);
        TFrmLineGraph frm(s.sgDouble, s.sgLine, s.sgSum, QStringLiteral("Piano"));
        frm.show();
        // The window must open at its design size before the resize.
        QCOMPARE(frm.size(), QSize(632, 429));
        frm.resize(size);
        // Waits for the resize to be applied before reading any child geometry.
        QTRY_COMPARE(frm.size(), size);
        QCOMPARE(chartOf(frm, 1)->geometry(), chart1);
        // Chart2 is top right, Chart3 bottom left, and Chart4 fills the last quarter.
        QCOMPARE(chartOf(frm, 2)->geometry(), chart1.translated(chart4.x(), 0));
        QCOMPARE(chartOf(frm, 3)->geometry(), chart4.translated(-chart4.x(), 0));
        QCOMPARE(child<QWidget>(frm, "Chart4")->geometry(), chart4);
        // The bottom panel is 37 pixels high and spans the full width at the foot of the window.
        QCOMPARE(child<QWidget>(frm, "pnlBottom")->geometry(),
                 QRect(0, size.height() - 37, size.width(), 37));
        QCOMPARE(child<QPushButton>(frm, "btClose")->x(), closeX);
        QCOMPARE(child<QPushButton>(frm, "btPrint")->x(), printX);
    }

    void printPrintsTheChosenChart_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("method");
        QTest::newRow("declining") << "DoubleDecliningBalance1"
                                   << "Double Declining Balance";
        QTest::newRow("straight") << "StraightLine1"
                                  << "Straight Line";
        QTest::newRow("sum of years") << "SumofYears1"
                                      << "Sum-of-Years";
    }
    void printPrintsTheChosenChart() {
        QFETCH(QString, entry);
        QFETCH(QString, method);
        const Schedules s(1000, 100, 5);
        TFrmLineGraph frm(s.sgDouble, s.sgLine, s.sgSum, QStringLiteral("Grand Piano"));
        frm.show();
        auto* menu = child<QMenu>(frm, "PopupMenu1");
        // Print opens a menu with one entry per method, in chart order.
        QCOMPARE(child<QPushButton>(frm, "btPrint")->menu(), menu);
        QStringList entries;
        for (const QAction* a : menu->actions()) entries << a->text();
        QCOMPARE(entries,
                 QStringList({"Double Declining Balance", "Straight Line", "Sum-of-Years"}));

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
        ui::ScriptedDialogs dialogs;
        // The scripted print preview must carry the translated Print Chart title and writes its
        // page to the temporary PDF.
        dialogs.expectPrintPreview(QStringLiteral("Print Chart"), pdf);
        child<QAction>(frm, qPrintable(entry))->trigger();
        const QStringList pages = fixture::pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = pages.first().simplified();
        // The single page must name the chosen method and the item and reach 2008, the fifth year
        // after a 2003 purchase.
        QVERIFY2(text.contains(method) && text.contains(QStringLiteral("Grand Piano")) &&
                     text.contains(QStringLiteral("2008")),
                 qPrintable(text));
        // No other method name may appear, which proves only the chosen chart was printed.
        for (const QString& other : entries)
            if (other != method)
                QVERIFY2(!text.contains(other), qPrintable(text));
    }

    // The window's texts, the titles and the chart layer's own texts are in the user's language.
    void textsAreTranslated() {
        // Texts missing from this table, such as &Depreciation, must stay in English.
        fixture::makeTable(m_env->path(), {{"Straight Line", "Lineair"},
                                           {"Years", "Jaren"},
                                           {"&Remaining", "&Restwaarde"},
                                           {"Depreciation Legend", "Legenda afschrijving"},
                                           {"&Print", "Af&drukken"},
                                           {"Sum-of-Years", "Jaarsommen"},
                                           {"Print Chart", "Grafiek afdrukken"}});
        addItem(m_env->path(), 1000, 100, 5);
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow app;
        app.w.show();
        // Checks the chart layer's own lookup once the app is up, before any chart window exists.
        QCOMPARE(chart::translated(QStringLiteral("Print Chart")),
                 QStringLiteral("Grafiek afdrukken"));
        QVERIFY(withChartWindow(app.w, [](TFrmLineGraph& frm) {
            QCOMPARE(chartOf(frm, 2)->title().value(1), QStringLiteral("Lineair"));
            // The axis title comes from the chart layer's translated text, not from the window.
            QCOMPARE(chartOf(frm, 1)->chart()->axes(Qt::Horizontal).value(0)->titleText(),
                     QStringLiteral("Jaren"));
            QCOMPARE(child<QCheckBox>(frm, "cbYellow")->text(), QStringLiteral("&Restwaarde"));
            QCOMPARE(child<QCheckBox>(frm, "cbRed")->text(), QStringLiteral("&Depreciation"));
            QCOMPARE(child<QLabel>(frm, "lblLegend")->text(),
                     QStringLiteral("Legenda afschrijving"));
            QCOMPARE(child<QPushButton>(frm, "btPrint")->text(), QStringLiteral("Af&drukken"));
            QCOMPARE(child<QAction>(frm, "SumofYears1")->text(), QStringLiteral("Jaarsommen"));
        }));
    }
};

// Creates the application object and runs each private slot as a test, with its _data rows.
QTEST_MAIN(TestLineGraph)
#include "tst_linegraph.moc"

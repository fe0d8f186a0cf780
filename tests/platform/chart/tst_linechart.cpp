/*
 * Shows a chart::LineChart on screen through a Fixture of three yearly series and checks its data
 * and styling. It also checks value labels written by a picture, and how hidden series and the
 * minimum step move the ticks. Further tests cover thinning crowded year labels, clearing, PNG and
 * PDF export, and printing. The Fixture builds and shows the widget before each test reads from
 * it. PDF checks read the written file back as text. Printing is answered by ui::ScriptedDialogs,
 * which gives the preview a PDF path to write to.
 */
#include "support/pdf.h"

#include "platform/chart/linechart.h"
#include "platform/ui/scripteddialogs.h"

#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A depreciation-like chart: three series over five years, shown at a quarter's size.
struct Fixture {
    // The chart is held by value and shown by the constructor below.
    chart::LineChart chart;

    // years sets the number of points per series. size matters because a small chart thins the
    // year labels.
    explicit Fixture(int years = 5, QSize size = QSize(420, 300)) {
        // A fixed US English locale keeps grouped labels such as "12,000" independent of the
        // system locale.
        chart.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        chart.setTitle(
            {QString(), QStringLiteral("Double Declining Balance"), QStringLiteral("Lawn Mower")});
        QFont title(QStringLiteral("Arial"));
        title.setPixelSize(13);
        title.setBold(true);
        chart.setTitleFont(title);
        chart.setBottomAxisTitle(QStringLiteral("Years"));
        chart.setValueFormat(QStringLiteral("####"));
        chart.setValueMinimumStep(1);
        chart.setBackgroundGradient(QColor(192, 192, 192), Qt::yellow);
        chart.addSeries(QStringLiteral("Depreciation"), Qt::red);
        chart.addSeries(QStringLiteral("Cumulative"), Qt::cyan);
        chart.addSeries(QStringLiteral("Remaining"), Qt::yellow);
        // Each year adds one point to all three series under the label 2004 + y. Remaining starts
        // at 12000 and falls by 1100, which puts the axis top at 12000.
        for (int y = 0; y < years; ++y) {
            const QString year = QString::number(2004 + y);
            chart.appendPoint(0, 1000 + 100 * y, year);
            chart.appendPoint(1, 2000 + 1000 * y, year);
            chart.appendPoint(2, 12000 - 1100 * y, year);
        }
        chart.resize(size);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // Lets queued events run after showing, before tests read the laid-out labels.
        QCoreApplication::processEvents();
    }
};

}  // namespace

class TestLineChart : public QObject {
    Q_OBJECT

private slots:
    void seriesAndPoints() {
        Fixture f;
        QCOMPARE(f.chart.seriesCount(), 3);
        QCOMPARE(f.chart.pointCount(2), 5);
        // The last Remaining point is 12000 − 1100 × 4 = 7600.
        QCOMPARE(f.chart.pointValue(2, 4), 12000 - 4400.0);
        QCOMPARE(f.chart.seriesColor(1), QColor(Qt::cyan));
        // No markers and no marks.
        for (QAbstractSeries* series : f.chart.chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            QVERIFY(line);
            QVERIFY(!line->pointsVisible());
            QVERIFY(!line->pointLabelsVisible());
        }
        QVERIFY(!f.chart.chart()->legend()->isVisible());
        const QGradient* gradient = f.chart.chart()->backgroundBrush().gradient();
        QVERIFY(gradient);
        QCOMPARE(gradient->stops().first().second, QColor(192, 192, 192));
        QCOMPARE(gradient->stops().last().second, QColor(Qt::yellow));
        // At 420×300 all five year labels fit, so none are thinned.
        QCOMPARE(f.chart.bottomLabels(), (QStringList{"2004", "2005", "2006", "2007", "2008"}));
    }

    // The value axis is written by its picture and spans the visible series only.
    void valueAxisFormat_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("highest");
        QTest::newRow("whole numbers") << "####"
                                       << "12000";
        QTest::newRow("grouped") << "#,##0"
                                 << "12,000";
        QTest::newRow("money") << "$ #,##0.00"
                               << "$ 12,000.00";
    }
    // Labels run from low to high, so the last one is the top tick, 12000, written by the row's
    // picture.
    void valueAxisFormat() {
        QFETCH(QString, picture);
        QFETCH(QString, highest);
        Fixture f;
        f.chart.setValueFormat(picture);
        const QStringList labels = f.chart.valueLabels();
        QVERIFY(labels.size() >= 3);
        QCOMPARE(labels.last(), highest);
        QCOMPARE(f.chart.ticks().high, 12000.0);
    }

    // With Remaining hidden, the highest visible value is Cumulative's 2000 + 1000 × 4 = 6000. The
    // top tick must stay at most 6000 and within one step of it.
    void seriesVisibility() {
        Fixture f;
        QVERIFY(f.chart.isSeriesVisible(2));
        f.chart.setSeriesVisible(2, false);
        QVERIFY(!f.chart.isSeriesVisible(2));
        QVERIFY(f.chart.isSeriesVisible(0));
        // The remaining value no longer stretches the axis.
        QVERIFY(f.chart.ticks().high <= 6000);
        QVERIFY(f.chart.ticks().high >= 6000 - f.chart.ticks().step);
        QVERIFY(!f.chart.valueLabels().contains(QStringLiteral("12000")));
        f.chart.setSeriesVisible(2, true);
        QCOMPARE(f.chart.ticks().high, 12000.0);
        // All hidden: an axis still.
        for (int s = 0; s < 3; ++s) f.chart.setSeriesVisible(s, false);
        QVERIFY(!f.chart.valueLabels().isEmpty());
    }

    // Small values step by whole numbers when the minimum step is 1.
    void minimumStep() {
        chart::LineChart chart;
        chart.setValueFormat(QStringLiteral("####"));
        chart.setValueMinimumStep(1);
        const int s = chart.addSeries(QStringLiteral("a"), Qt::red);
        chart.appendPoint(s, 0, QStringLiteral("2001"));
        chart.appendPoint(s, 2, QStringLiteral("2002"));
        chart.resize(400, 600);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QCOMPARE(chart.ticks().step, 1.0);
        QCOMPARE(chart.valueLabels(), (QStringList{"0", "1", "2"}));
    }

    // A long schedule in a small chart shows every n-th year, starting with the first.
    void crowdedBottomAxis() {
        // 41 years in 300×200 cannot all be labelled. Some are dropped, but the first year stays.
        Fixture f(41, QSize(300, 200));
        const QStringList labels = f.chart.bottomLabels();
        QVERIFY(labels.size() < 41);
        QVERIFY(labels.size() >= 2);
        QCOMPARE(labels.first(), "2004");
        f.chart.resize(2400, 400);
        // Lets the resize take effect. At 2400 wide all 41 labels fit.
        QCoreApplication::processEvents();
        QCOMPARE(f.chart.bottomLabels().size(), 41);
    }

    void clearSeries() {
        Fixture f;
        // The year labels come from the points, so clearing every series leaves none.
        for (int s = 0; s < 3; ++s) f.chart.clearSeries(s);
        QCOMPARE(f.chart.pointCount(0), 0);
        QVERIFY(f.chart.bottomLabels().isEmpty());
    }

    // PNG and PDF files are real; the PDF keeps the texts.
    void exportFiles() {
        Fixture f;
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("chart.png"));
        // The PNG gets the requested 640×480. Afterwards the chart is back at the widget's own
        // size.
        f.chart.savePng(png, QSize(640, 480));
        QCOMPARE(QImage(png, "PNG").size(), QSize(640, 480));
        QCOMPARE(f.chart.chart()->size(), QSizeF(f.chart.size()));
        const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
        f.chart.savePdf(pdf, f.chart.size());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every PDF file starts with the "%PDF-" header.
        QVERIFY(file.read(5) == "%PDF-");
        const QString text = fixture::pdfText(pdf);
        // Titles, year labels and the value label must be real text in the PDF, not only pixels.
        for (const char* shown :
             {"Double Declining Balance", "Lawn Mower", "Years", "2004", "2008", "12000"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    }

    void printThroughPreview() {
        Fixture f;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        ui::ScriptedDialogs dialogs;
        dialogs.expectPrintPreview(QStringLiteral("Print Chart"), pdf);
        // print() reports success once the scripted preview has written the PDF.
        QVERIFY(f.chart.print());
        const QString text = fixture::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Lawn Mower")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Years")));
    }
};

QTEST_MAIN(TestLineChart)
#include "tst_linechart.moc"

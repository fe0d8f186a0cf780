/*
 * Checks the chart arithmetic with table-driven QtTest cases, without showing any widget: number
 * pictures formatted per locale, pie values laid out as arcs, the size and place of the pie frame,
 * hit testing of slices, and the choice of value-axis ticks. Each `_data` slot declares columns
 * and streams rows in the same order. Its partner slot reads them with QFETCH, so column names and
 * types must match on both sides. SliceArc and AxisTicks are registered as metatypes so they can
 * sit in table columns.
 */
#include "platform/chart/linechart.h"
#include "platform/chart/numberformat.h"
#include "platform/chart/piegeometry.h"

#include <QTest>

#include <cmath>
#include <limits>

// Without these declarations addColumn could not hold SliceArc lists or AxisTicks values.
Q_DECLARE_METATYPE(chart::SliceArc)
Q_DECLARE_METATYPE(chart::AxisTicks)

using chart::SliceArc;

class TestChartMath : public QObject {
    Q_OBJECT

private slots:
    // The pictures the charts use, in English and in a comma locale.
    void formatNumber_data() {
        // Each newRow below streams its values in this column order: picture, value, locale name,
        // expected text.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("expected");
        // A '#' place is an optional digit, so trailing zeros drop out: 25 gives "25 %" and 12.5
        // in de_DE gives "12,5 %".
        const QString mark = QStringLiteral("##0.## %");
        const QString money = QStringLiteral("$ ##,##0.###");
        const QString whole = QStringLiteral("####");
        QTest::newRow("mark whole share") << mark << 25.0 << "en_US"
                                          << "25 %";
        // 100/3 is 33.333…, and with two optional decimals it is cut to 33.33.
        QTest::newRow("mark two decimals") << mark << 100.0 / 3 << "en_US"
                                           << "33.33 %";
        // The row expects a half at the last kept decimal to round upward, giving 0.01.
        QTest::newRow("mark rounds half up") << mark << 0.005 << "en_US"
                                             << "0.01 %";
        // 0.004 rounds to 0.00, and the optional decimals vanish, leaving a single 0.
        QTest::newRow("mark tiny share") << mark << 0.004 << "en_US"
                                         << "0 %";
        QTest::newRow("mark all") << mark << 100.0 << "en_US"
                                  << "100 %";
        QTest::newRow("mark comma locale") << mark << 12.5 << "de_DE"
                                           << "12,5 %";
        // The comma in the picture only asks for grouping. The locale chooses the separators, so
        // de_DE writes "1.234,5".
        QTest::newRow("money grouped") << money << 1234.5 << "en_US"
                                       << "$ 1,234.5";
        QTest::newRow("money millions") << money << 1234567.25 << "en_US"
                                        << "$ 1,234,567.25";
        // Three optional decimals: 0.1235 is rounded at the third place to 0.124.
        QTest::newRow("money three decimals") << money << 0.1235 << "en_US"
                                              << "$ 0.124";
        QTest::newRow("money zero") << money << 0.0 << "en_US"
                                    << "$ 0";
        // The minus sign goes before the literal "$ " prefix, not between the prefix and the
        // digits.
        QTest::newRow("money negative") << money << -1234.5 << "en_US"
                                        << "-$ 1,234.5";
        QTest::newRow("money comma locale") << money << 1234.5 << "de_DE"
                                            << "$ 1.234,5";
        // fr_FR groups with the narrow no-break space U+202F, so the expected string spells it
        // out.
        QTest::newRow("money French spaces")
            << money << 1234.5 << "fr_FR" << QStringLiteral("$ 1\u202f234,5");
        // "####" has no comma, so even 12345678 in the next row stays ungrouped. 1234.4 rounds
        // down to 1234.
        QTest::newRow("whole") << whole << 1234.4 << "en_US"
                               << "1234";
        QTest::newRow("whole no separators") << whole << 12345678.0 << "en_US"
                                             << "12345678";
        // Zero still prints one digit, although every place in the picture is optional.
        QTest::newRow("whole zero shows a digit") << whole << 0.0 << "en_US"
                                                  << "0";
        // Halves round away from zero, so -3.5 becomes -4, not -3.
        QTest::newRow("whole negative rounds away") << whole << -3.5 << "en_US"
                                                    << "-4";
        // -0.001 rounds to zero, and a value that rounds to zero gets no minus sign.
        QTest::newRow("negative to zero has no sign") << mark << -0.001 << "en_US"
                                                      << "0 %";
        // A '0' place is a required digit: 2.5 is padded to "2.50".
        QTest::newRow("fixed decimals") << QStringLiteral("0.00") << 2.5 << "en_US"
                                        << "2.50";
        // Rounding 999.5 carries into a fourth digit, and grouping is applied after the carry,
        // giving "1,000".
        QTest::newRow("carry into grouping") << QStringLiteral("#,##0") << 999.5 << "en_US"
                                             << "1,000";
        // Both single- and double-quoted text is printed literally, so the quoted '#' is not read
        // as a digit place.
        QTest::newRow("quoted text") << QStringLiteral("'Total: '0 \"#\"") << 5.0 << "en_US"
                                     << "Total: 5 #";
        // A picture with no digit places comes back unchanged, whatever the value.
        QTest::newRow("no placeholder") << QStringLiteral("none") << 5.0 << "en_US"
                                        << "none";
        // 1e20 is larger than a 64-bit integer can hold, yet it must still print in full digits
        // without an exponent.
        QTest::newRow("huge value") << whole << 1e20 << "en_US"
                                    << "100000000000000000000";
    }
    void formatNumber() {
        QFETCH(QString, picture);
        QFETCH(double, value);
        QFETCH(QString, localeName);
        QFETCH(QString, expected);
        // QLocale is built from the row's name, so each row is independent of the system locale.
        QCOMPARE(chart::formatNumber(picture, value, QLocale(localeName)), expected);
    }

    // For NaN, only the kept prefix and at least one following character are checked; the text
    // that follows is left open.
    void formatNumberNotANumber() {
        const QString text =
            chart::formatNumber(QStringLiteral("$ ##0"), std::numeric_limits<double>::quiet_NaN(),
                                QLocale(QStringLiteral("en_US")));
        QVERIFY(text.startsWith(QStringLiteral("$ ")));
        QVERIFY(text.size() > 2);
    }

    // Slices share the circle in the order given; what is not above zero gets nothing.
    void sliceArcs_data() {
        // Each expected arc is {slice index, start degrees, span degrees}, with span = value /
        // total × 360. For example {50, 25, 25} has a total of 100, giving 180, 90 and 90.
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QList<SliceArc>>("expected");
        QTest::newRow("order kept, not sorted")
            << QList<double>{50, 25, 25} << 0.0
            << QList<SliceArc>{{0, 0, 180}, {1, 180, 90}, {2, 270, 90}};
        QTest::newRow("small first")
            << QList<double>{1, 3} << 0.0 << QList<SliceArc>{{0, 0, 90}, {1, 90, 270}};
        // A rotation of 360 lays out exactly like 0.
        QTest::newRow("rotation 360 starts at 0")
            << QList<double>{1, 1} << 360.0 << QList<SliceArc>{{0, 0, 180}, {1, 180, 180}};
        // The rotation shifts every start: 94, then 94 + 180 = 274.
        QTest::newRow("rotated") << QList<double>{1, 1} << 94.0
                                 << QList<SliceArc>{{0, 94, 180}, {1, 274, 180}};
        // -90 wraps to 270, and a single slice spans the full 360.
        QTest::newRow("negative rotation")
            << QList<double>{1} << -90.0 << QList<SliceArc>{{0, 270, 360}};
        // 0, -5 and NaN are left out of both the arcs and the total. The total is 40, so 10 gets
        // 90° and 30 gets 270°, and the second arc keeps index 3.
        QTest::newRow("zero and negative skipped, indexes kept")
            << QList<double>{10, 0, -5, 30, std::numeric_limits<double>::quiet_NaN()} << 0.0
            << QList<SliceArc>{{0, 0, 90}, {3, 90, 270}};
        QTest::newRow("nothing above zero") << QList<double>{0, -1} << 0.0 << QList<SliceArc>{};
        QTest::newRow("empty") << QList<double>{} << 0.0 << QList<SliceArc>{};
    }
    void sliceArcs() {
        QFETCH(QList<double>, values);
        QFETCH(double, rotation);
        QFETCH(QList<SliceArc>, expected);
        const QList<SliceArc> arcs = chart::sliceArcs(values, rotation);
        // Sizes are compared first, so the at() calls in the loop stay in range.
        QCOMPARE(arcs.size(), expected.size());
        for (qsizetype i = 0; i < arcs.size(); ++i) {
            QCOMPARE(arcs.at(i).slice, expected.at(i).slice);
            QCOMPARE(arcs.at(i).start, expected.at(i).start);
            QCOMPARE(arcs.at(i).span, expected.at(i).span);
        }
    }

    // 1000 values cycling 1..7 must yield 1000 arcs. The first starts at the rotation of 12, and
    // the last ends at 12 + 360 = 372 within 1e-9. Later starts are therefore not wrapped back
    // below 360, and the summing error stays tiny.
    void thousandSlicesFillTheCircle() {
        QList<double> values;
        for (int i = 0; i < 1000; ++i) values.append(1 + i % 7);
        const QList<SliceArc> arcs = chart::sliceArcs(values, 12);
        QCOMPARE(arcs.size(), 1000);
        QCOMPARE(arcs.first().start, 12.0);
        QVERIFY(std::fabs(arcs.last().start + arcs.last().span - 372.0) < 1e-9);
    }

    // The pie is as large as fits, tilted by the elevation, its wall as deep as asked.
    void pieFrame_data() {
        // An elevation of 270 looks straight down, and 360 looks edge-on. depth is the wall height
        // in percent of the radius, and explode is the largest pull-out in percent.
        QTest::addColumn<double>("elevation");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("view3D");
        QTest::addColumn<double>("explode");
        QTest::newRow("3-D 315") << 315.0 << 30 << true << 0.0;
        QTest::newRow("from above") << 270.0 << 30 << true << 0.0;
        QTest::newRow("edge on") << 360.0 << 30 << true << 0.0;
        QTest::newRow("deep") << 300.0 << 100 << true << 0.0;
        QTest::newRow("2-D ignores elevation") << 315.0 << 30 << false << 0.0;
        QTest::newRow("room for an exploded slice") << 315.0 << 30 << true << 25.0;
    }
    void pieFrame() {
        QFETCH(double, elevation);
        QFETCH(int, depth);
        QFETCH(bool, view3D);
        QFETCH(double, explode);
        const QRectF area(10, 20, 300, 160);
        chart::PieView view;
        view.elevation = elevation;
        view.depthPercent = depth;
        view.view3D = view3D;
        const chart::PieFrame f = chart::pieFrame(area, view, explode);
        // The tilt is elevation − 270, in radians: 315 gives 45°, 270 gives 0 (a circle with no
        // wall), and 360 gives 90° (ry near 0, full wall). 2-D forces 0.
        const double tilt = view3D ? (elevation - 270) * M_PI / 180 : 0;
        QVERIFY(f.rx > 0);
        // The ellipse height follows the tilt: at 315, ry ≈ 0.707 rx.
        QVERIFY(std::fabs(f.ry - f.rx * std::cos(tilt)) < 1e-9);
        // The wall is rx × depth% × sin(tilt). For example, at 315 with depth 30 it is about 0.212
        // rx; in 2-D it is 0.
        QVERIFY(std::fabs(f.depth - (view3D ? f.rx * depth / 100.0 * std::sin(tilt) : 0)) < 1e-9);
        // Fits, pulled-out slices included, and touches the area on one side.
        const double grow = 1 + explode / 100;
        const double width = 2 * f.rx * grow;
        const double height = 2 * f.ry * grow + f.depth;
        QVERIFY(width <= area.width() + 1e-9);
        QVERIFY(height <= area.height() + 1e-9);
        // The pie must touch at least one side, so it is the largest that fits. In 2-D the 300×160
        // area forces 2 rx = 160, giving rx = 80.
        QVERIFY(std::fabs(width - area.width()) < 1e-9 || std::fabs(height - area.height()) < 1e-9);
        // Centred, wall included.
        QVERIFY(std::fabs(f.centre.x() - area.center().x()) < 1e-9);
        // f.centre is the centre of the top face. Adding half the wall centres the whole drawing,
        // wall included.
        QVERIFY(std::fabs((f.centre.y() + f.depth / 2) - area.center().y()) < 1e-9);
    }

    void pieFrameZoomAndOffset() {
        const QRectF area(0, 0, 200, 200);
        chart::PieView view;
        view.view3D = false;
        const chart::PieFrame plain = chart::pieFrame(area, view, 0);
        view.zoomPercent = 150;
        view.offset = QPointF(20, -10);
        const chart::PieFrame zoomed = chart::pieFrame(area, view, 0);
        // A 150 % zoom scales the radius exactly, and the offset moves the centre by exactly (20,
        // -10).
        QCOMPARE(zoomed.rx, plain.rx * 1.5);
        QCOMPARE(zoomed.centre, plain.centre + QPointF(20, -10));
    }

    void sliceAt() {
        // The arcs are slice 0 from 0–180°, slice 1 from 180–270° and slice 2 from 270–360°.
        // rimPoint takes an angle and a fraction of the radius.
        const QList<SliceArc> arcs = chart::sliceArcs({50, 25, 25}, 0);
        chart::PieView view;
        const chart::PieFrame f = chart::pieFrame(QRectF(0, 0, 400, 300), view, 0);
        const QList<double> none;
        // 90°, 225° and 300° fall inside slices 0, 1 and 2. At 1.1 of the radius the point is off
        // the pie, so -1 is returned.
        QCOMPARE(chart::sliceAt(arcs, f, none, f.rimPoint(90, 0.5)), 0);
        QCOMPARE(chart::sliceAt(arcs, f, none, f.rimPoint(225, 0.9)), 1);
        QCOMPARE(chart::sliceAt(arcs, f, none, f.rimPoint(300, 0.2)), 2);
        QCOMPARE(chart::sliceAt(arcs, f, none, f.rimPoint(300, 1.1)), -1);
        // A slice pulled out is found where it is drawn, not where it was.
        const QList<double> explode{0, 0, 50};
        // 1.2 radii along 315°, the middle of slice 2, lies off the resting pie but inside slice 2
        // once that slice is pushed outwards.
        const QPointF moved = f.rimPoint(315, 1.2) + QPointF(0, 0);
        QCOMPARE(chart::sliceAt(arcs, f, none, moved), -1);
        QCOMPARE(chart::sliceAt(arcs, f, explode, moved), 2);
    }

    // Value axis ticks: round steps, never below the minimum step.
    void valueTicks_data() {
        // Each expected AxisTicks is {lower end, upper end, step}. The ends are rounded outwards
        // to whole steps.
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("maxTicks");
        QTest::addColumn<double>("minStep");
        QTest::addColumn<chart::AxisTicks>("expected");
        // 0..1000 with at most 10 intervals gives a step of 100.
        QTest::newRow("thousands") << 0.0 << 1000.0 << 10 << 1.0 << chart::AxisTicks{0, 1000, 100};
        // 0..3 could step by 0.5, as the next row shows, but a minimum step of 1 forces 1.
        QTest::newRow("minimum step holds") << 0.0 << 3.0 << 10 << 1.0 << chart::AxisTicks{0, 3, 1};
        QTest::newRow("no minimum step") << 0.0 << 3.0 << 10 << 0.0 << chart::AxisTicks{0, 3, 0.5};
        // With at most 8 intervals, a step of 100 would need -100..900, which is 10 intervals. A
        // step of 200 covers -200..1000 in 6.
        QTest::newRow("ends rounded out")
            << -20.0 << 830.0 << 8 << 1.0 << chart::AxisTicks{-200, 1000, 200};
        // A single value is widened to one step around it: 150 gives 100..200.
        QTest::newRow("one value")
            << 150.0 << 150.0 << 10 << 1.0 << chart::AxisTicks{100, 200, 100};
        // With no spread at all, the axis falls back to 0..1 at the minimum step.
        QTest::newRow("nothing") << 0.0 << 0.0 << 10 << 1.0 << chart::AxisTicks{0, 1, 1};
        // Allowed only 2 ticks, the whole range becomes one step of 5000.
        QTest::newRow("few ticks") << 0.0 << 5000.0 << 2 << 1.0 << chart::AxisTicks{0, 5000, 5000};
    }
    void valueTicks() {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, maxTicks);
        QFETCH(double, minStep);
        QFETCH(chart::AxisTicks, expected);
        QCOMPARE(chart::valueTicks(min, max, maxTicks, minStep), expected);
    }
};

QTEST_GUILESS_MAIN(TestChartMath)
#include "tst_chartmath.moc"

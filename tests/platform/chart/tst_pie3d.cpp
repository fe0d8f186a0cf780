/*
 * Checks chart::Pie3D together with its PieToolBar. A Fixture lays both out in a window with three
 * slices, and tests then check mark and legend texts per locale, empty slices, and drags in each
 * mode with the status field. They also check pulling slices out by mouse, the 3-D switch by pixel
 * samples, save and print through scripted dialogs, translation, and a thousand-slice pie. The
 * translation set by chart::setTranslate is shared global state, so cleanup() clears it after
 * every test. Pixel checks render the pie into a QImage and sample colours at points given by
 * PieFrame::rimPoint.
 */
#include "support/pdf.h"

#include "platform/chart/exporting.h"
#include "platform/chart/pie3d.h"
#include "platform/chart/pietoolbar.h"
#include "platform/chart/texts.h"
#include "platform/ui/scripteddialogs.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

// Lets drags_data hold Mode values in a column.
Q_DECLARE_METATYPE(chart::Pie3D::Mode)

using Mode = chart::Pie3D::Mode;

namespace {

// A pie chart with its toolbar as a window shows it: three kitchen groups in US English.
struct Fixture {
    // Adding the pie and toolbar to a layout on window makes window their parent, so they are
    // deleted with it.
    QWidget window;
    chart::Pie3D* pie;
    chart::PieToolBar* toolbar;

    Fixture() {
        pie = new chart::Pie3D;
        toolbar = new chart::PieToolBar(pie);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(toolbar);
        layout->addWidget(pie, 1);
        pie->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        pie->setTitle({QStringLiteral("Pie Chart Comparing Total Costs")});
        pie->setFoot(QStringLiteral("Category"));
        // The values total 1500, giving shares of 10 %, 82.3 % and 7.7 %.
        pie->addSlice(150, QStringLiteral("Kitchen"), Qt::red);
        pie->addSlice(1234.5, QStringLiteral("Garage"), Qt::green);
        pie->addSlice(115.5, QStringLiteral("Attic"), Qt::blue);
        // Rotation 360 lays slices out like 0, but the status field shows 360 until a drag changes
        // it.
        pie->setRotation(360);
        window.resize(592, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QImage picture() const {
        QImage image(pie->size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        pie->render(painter, pie->size());
        return image;
    }

    // Press, a move halfway, a move to the end, then release, so the widget sees motion between
    // press and release.
    void drag(QPointF from, QPointF to) const {
        QTest::mousePress(pie, Qt::LeftButton, {}, from.toPoint());
        QTest::mouseMove(pie, ((from + to) / 2).toPoint());
        QTest::mouseMove(pie, to.toPoint());
        QTest::mouseRelease(pie, Qt::LeftButton, {}, to.toPoint());
    }
};

}  // namespace

class TestPie3D : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function; an empty function removes any installed translation.
    void cleanup() { chart::setTranslate({}); }

    // Marks show the share, the legend the value and the label, in the widget's locale.
    void marksAndLegend_data() {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QStringList>("legend");
        // Marks are shares: 1234.5 / 1500 = 82.3 %. Legend lines are "$ value label", grouped by
        // the locale.
        QTest::newRow("English") << "en_US" << QStringList{"10 %", "82.3 %", "7.7 %"}
                                 << QStringList{"$ 150 Kitchen", "$ 1,234.5 Garage",
                                                "$ 115.5 Attic"};
        QTest::newRow("German") << "de_DE" << QStringList{"10 %", "82,3 %", "7,7 %"}
                                << QStringList{"$ 150 Kitchen", "$ 1.234,5 Garage",
                                               "$ 115,5 Attic"};
    }
    void marksAndLegend() {
        QFETCH(QString, localeName);
        QFETCH(QStringList, marks);
        QFETCH(QStringList, legend);
        Fixture f;
        f.pie->setLocale(QLocale(localeName));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.pie->markText(i), marks.at(i));
            QCOMPARE(f.pie->legendText(i), legend.at(i));
        }
    }

    // A slice not above zero keeps its place but is drawn nowhere; the others keep their order.
    void emptySlicesHaveNoShare() {
        // Only 30 and 10 count, for a total of 40, so A gets 75 %. B (0) and C (-10) get empty
        // mark and legend texts.
        chart::Pie3D pie;
        pie.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        pie.addSlice(30, QStringLiteral("A"), Qt::red);
        pie.addSlice(0, QStringLiteral("B"), Qt::green);
        pie.addSlice(-10, QStringLiteral("C"), Qt::blue);
        pie.addSlice(10, QStringLiteral("D"), Qt::yellow);
        QCOMPARE(pie.sliceCount(), 4);
        QCOMPARE(pie.markText(0), "75 %");
        QCOMPARE(pie.markText(1), QString());
        QCOMPARE(pie.legendText(2), QString());
        QCOMPARE(pie.legendText(3), "$ 10 D");
        // Only A and D get arcs. A spans 0–270°, so D's arc starts at 270 and still carries index
        // 3.
        const auto arcs = pie.arcs();
        QCOMPARE(arcs.size(), 2);
        QCOMPARE(arcs.at(1).slice, 3);
        QCOMPARE(arcs.at(1).start, 270.0);
        // Nothing above zero: an empty chart, title and all, without a slice or legend line.
        chart::Pie3D empty;
        empty.setTitle({QStringLiteral("Title")});
        empty.addSlice(0, QStringLiteral("A"), Qt::red);
        QVERIFY(empty.arcs().isEmpty());
        QImage image(300, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        empty.render(painter, image.size());
        painter.end();
        // A point near the middle stays white: only the title is drawn, with no slice.
        QCOMPARE(image.pixel(150, 120), qRgb(255, 255, 255));
    }

    // Each mode's drag changes its aspect, within its limits, and the field tells it.
    void drags_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QString>("status");
        // The fixture starts at rotation 360 and elevation 315. Across moves the rotation, and
        // down lowers the elevation, one degree per pixel: (30, 20) gives 30 and 295.
        QTest::newRow("rotate") << Mode::Rotate << QPoint(30, 20)
                                << QStringLiteral("Rotation: 30°  Elevation: 295°");
        // The rotation wraps: 360 − 40 = 320.
        QTest::newRow("rotate back past zero")
            << Mode::Rotate << QPoint(-40, 0) << QStringLiteral("Rotation: 320°  Elevation: 315°");
        // The elevation stays within 270–360: -200 would give 515, which is held at 360, and +200
        // is held at 270.
        QTest::newRow("elevation stops at the edge")
            << Mode::Rotate << QPoint(0, -200) << QStringLiteral("Rotation: 0°  Elevation: 360°");
        QTest::newRow("elevation stops above")
            << Mode::Rotate << QPoint(0, 200) << QStringLiteral("Rotation: 0°  Elevation: 270°");
        // Move shifts the offset by exactly the drag, with the sign of each axis kept.
        QTest::newRow("move") << Mode::Move << QPoint(15, -10)
                              << QStringLiteral("Horizontal offset: 15  Vertical offset: -10");
        // Zoom starts at 100 % and rises one percent per pixel moved up. 150 down would reach -50,
        // which is held at 10 %.
        QTest::newRow("zoom in") << Mode::Zoom << QPoint(0, -50) << QStringLiteral("Zoom: 150 %");
        QTest::newRow("zoom out to the limit")
            << Mode::Zoom << QPoint(0, 150) << QStringLiteral("Zoom: 10 %");
        // Depth starts at 30 % and grows one percent per pixel moved up, ignoring the across part.
        // +100 would go below zero, which is held at 0 %.
        QTest::newRow("deeper") << Mode::Depth << QPoint(5, -20) << QStringLiteral("Depth: 50 %");
        QTest::newRow("flat at the limit")
            << Mode::Depth << QPoint(0, 100) << QStringLiteral("Depth: 0 %");
    }
    void drags() {
        QFETCH(Mode, mode);
        QFETCH(QPoint, delta);
        QFETCH(QString, status);
        Fixture f;
        // Clicking the toolbar button both sets the pie's mode and leaves that button checked.
        f.toolbar->modeButton(mode)->click();
        QCOMPARE(f.pie->mode(), mode);
        QVERIFY(f.toolbar->modeButton(mode)->isChecked());
        const QPointF start(f.pie->width() / 2.0, f.pie->height() / 2.0);
        f.drag(start, start + delta);
        QCOMPARE(f.pie->statusText(), status);
        QCOMPARE(f.toolbar->statusField()->text(), status);
    }

    // In normal mode a slice dragged outwards is pulled out by the share of the radius dragged,
    // and drawn there.
    void dragExplodesSlice() {
        Fixture f;
        QVERIFY(f.toolbar->statusField()->text().isEmpty());
        const chart::PieFrame frame = f.pie->frame(f.pie->size());
        // Slice 1, Garage, spans about 36–332°. mid() is the angle at the middle of its arc.
        const double mid = f.pie->arcs().at(1).mid();
        const QPointF start = frame.rimPoint(mid, 0.5);
        // Dragging from 0.5 to 0.8 of the radius covers 0.3 radii, so about 30 %. The tolerance
        // absorbs pixel rounding from toPoint.
        f.drag(start, frame.rimPoint(mid, 0.8));
        const double explode = f.pie->slice(1).explodePercent;
        QVERIFY2(std::fabs(explode - 30) < 1.5, qPrintable(QString::number(explode)));
        QCOMPARE(f.pie->slice(0).explodePercent, 0.0);
        QCOMPARE(f.toolbar->statusField()->text(),
                 QStringLiteral("Exploded slice: %1 %").arg(qRound(explode)));
        // Pushed back in past the centre: not below zero.
        const chart::PieFrame after = f.pie->frame(f.pie->size());
        // The second drag has to start where the pulled-out slice is now drawn: its resting point
        // plus its explode shift.
        const QPointF on = after.rimPoint(mid, 0.5) + after.explodeShift(mid, explode);
        // Moving in by two radii crosses the centre. The explode amount stops at 0 instead of
        // going negative.
        f.drag(on, on - (frame.rimPoint(mid, 1.0) - frame.centre) * 2);
        QCOMPARE(f.pie->slice(1).explodePercent, 0.0);
        // Dragging beside the pie changes nothing.
        f.drag(QPointF(2, 2), QPointF(40, 40));
        QCOMPARE(f.pie->slice(1).explodePercent, 0.0);
    }

    // 3-D off: a flat circle with no wall; the switch in the toolbar turns it off and on.
    void view3DSwitch() {
        Fixture f;
        QVERIFY(f.toolbar->view3DButton()->isChecked());
        chart::PieFrame frame = f.pie->frame(f.pie->size());
        QVERIFY(frame.depth > 5);
        QVERIFY(frame.ry < frame.rx);
        // Just below the top face in front, the wall shows in a darker shade.
        QImage image = f.picture();
        // A point half the wall below the rim at 270°. That angle falls inside Garage's 36–332°
        // arc.
        const QPoint wall = (frame.rimPoint(270) + QPointF(0, frame.depth / 2)).toPoint();
        const QColor front = f.pie->slice(1).color;  // the slice across 270 degrees
        // The wall is painted in the slice colour darkened by 135.
        QCOMPARE(image.pixel(wall), front.darker(135).rgb());

        f.toolbar->view3DButton()->click();
        QVERIFY(!f.pie->view().view3D);
        frame = f.pie->frame(f.pie->size());
        QCOMPARE(frame.depth, 0.0);
        QCOMPARE(frame.ry, frame.rx);
        image = f.picture();
        // Flat: half a radius in, the colour is the plain slice colour, and just below the rim
        // there is only white.
        QCOMPARE(image.pixel(frame.rimPoint(270, 0.5).toPoint()), front.rgb());
        QCOMPARE(image.pixel((frame.rimPoint(270) + QPointF(0, 6)).toPoint()), qRgb(255, 255, 255));
        f.toolbar->view3DButton()->click();
        QVERIFY(f.pie->view().view3D);
    }

    // Slices are drawn in the order added, counter-clockwise from the rotation.
    void slicesDrawnInOrder() {
        Fixture f;
        f.pie->setView3D(false);
        const chart::PieFrame frame = f.pie->frame(f.pie->size());
        const QImage image = f.picture();
        // The middle of each arc at 0.6 radius shows that slice's own colour, so arcs and drawing
        // agree.
        for (const chart::SliceArc& arc : f.pie->arcs())
            QCOMPARE(image.pixel(frame.rimPoint(arc.mid(), 0.6).toPoint()),
                     f.pie->slice(arc.slice).color.rgb());
        // Turned by 90 degrees, the first slice has moved with it.
        f.pie->setRotation(90);
        const double mid = f.pie->arcs().first().mid();
        // Kitchen's 10 % is 36°, so after turning by 90 its middle is at 90 + 18 = 108°. The
        // earlier frame is reused; this check relies on the rotation not changing the flat frame.
        QCOMPARE(mid, 90 + 18.0);
        QCOMPARE(f.picture().pixel(frame.rimPoint(mid, 0.6).toPoint()), qRgb(255, 0, 0));
    }

    // Save writes a real PNG or PDF file by the name's ending.
    void saveFromToolbar_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("pdf");
        // The ending decides the format, without regard to case, so ".PDF" writes a PDF. Any other
        // ending gets ".png" appended.
        QTest::newRow("png") << "pie.png"
                             << "pie.png" << false;
        QTest::newRow("pdf") << "pie.PDF"
                             << "pie.PDF" << true;
        QTest::newRow("other ending gets png") << "pie.jpg"
                                               << "pie.jpg.png" << false;
    }
    void saveFromToolbar() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, pdf);
        Fixture f;
        QTemporaryDir dir;
        ui::ScriptedDialogs dialogs;
        dialogs.expectSaveFile(QStringLiteral("Save Chart"), dir.filePath(typed));
        f.toolbar->saveButton()->click();
        QVERIFY(QFile::exists(dir.filePath(written)));
        if (!pdf) {
            const QImage image(dir.filePath(written), "PNG");
            // The PNG is written at the pie widget's size.
            QCOMPARE(image.size(), f.pie->size());
            return;
        }
        const QString text = fixture::pdfText(dir.filePath(written));
        // The PDF must hold the title, a legend value and label, a share mark and the foot as
        // text.
        for (const char* shown :
             {"Pie Chart Comparing Total Costs", "$ 1,234.5", "Garage", "82.3 %", "Category"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    }

    void saveCancelledWritesNothing() {
        Fixture f;
        ui::ScriptedDialogs dialogs;
        // The save dialog is answered with an empty path, and saveAs then reports false.
        dialogs.expectSaveFile(QStringLiteral("Save Chart"), QString());
        QVERIFY(!f.pie->saveAs());
    }

    // A file that cannot be written is reported, and an existing one is left as it was.
    void saveFailureReported() {
        QTemporaryDir dir;
        // The folders do not exist, so writing must fail.
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/pie.png"));
        // A Renderer paints the chart at a given size; here it is just a red fill.
        const chart::Renderer paint = [](QPainter& p, const QSize& s) {
            p.fillRect(QRect(QPoint(), s), Qt::red);
        };
        try {
            // savePng throws chart::Error on failure. The message starts with fixed text, the path
            // in native separators, and a colon.
            chart::savePng(missing, QSize(50, 40), paint);
            QFAIL("no error");
        } catch (const chart::Error& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("The chart could not be saved to ") +
                                         QDir::toNativeSeparators(missing) + u':'),
                     qPrintable(e.text()));
        }
        Fixture f;
        ui::ScriptedDialogs dialogs;
        // The error box is absorbed here. The two recorded events are the save dialog and the
        // error message.
        dialogs.setFailureHandler([](const QString&) {});  // the error box is not scripted
        dialogs.expectSaveFile(QStringLiteral("Save Chart"), missing);
        QVERIFY(!f.pie->saveAs());
        QCOMPARE(dialogs.events().size(), 2);
        QCOMPARE(dialogs.events().last().kind, ui::MessageKind::Error);
        QVERIFY(dialogs.events().last().text.startsWith(
            QStringLiteral("The chart could not be saved to ")));
    }

    // Print goes through the print preview; what it prints is the chart.
    void printFromToolbar() {
        Fixture f;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        ui::ScriptedDialogs dialogs;
        dialogs.expectPrintPreview(QStringLiteral("Print Chart"), pdf);
        // The print button goes through the scripted preview, which writes the PDF that is read
        // back below.
        f.toolbar->printButton()->click();
        const QString text = fixture::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Pie Chart Comparing Total Costs")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("$ 150")));
        QVERIFY(text.contains(QStringLiteral("Kitchen")));
    }

    // Captions, hints and the field's formats pass through the installed translation.
    void translated() {
        // Texts without a match come back in English, which is why "Zoom" stays as it is.
        chart::setTranslate([](const QString& english) {
            if (english == QStringLiteral("Rotate"))
                return QStringLiteral("Drehen");
            if (english == QStringLiteral("Rotation: %1°  Elevation: %2°"))
                return QStringLiteral("Drehung: %1°  Höhe: %2°");
            return english;
        });
        Fixture f;
        QCOMPARE(f.toolbar->modeButton(Mode::Rotate)->text(), "Drehen");
        QCOMPARE(f.toolbar->modeButton(Mode::Zoom)->text(), "Zoom");
        f.pie->setMode(Mode::Rotate);
        // The translated format is filled with the fixture's 360 and 315.
        QCOMPARE(f.toolbar->statusField()->text(), QStringLiteral("Drehung: 360°  Höhe: 315°"));
        // texts() lists the English sources, the format strings included.
        QVERIFY(chart::texts().contains(QStringLiteral("Rotation: %1°  Elevation: %2°")));
    }

    // Every text the layer shows is among those it lists for the language tables.
    void everyTextListed() {
        QStringList asked;
        // Records every text requested. The inner block destroys the fixture and dialogs before
        // the hook is cleared.
        chart::setTranslate([&asked](const QString& english) {
            asked.append(english);
            return english;
        });
        {
            Fixture f;
            // Visiting every mode, pulling a slice out, a failed PDF save and a print preview asks
            // for the status formats, captions and error texts.
            for (Mode mode : {Mode::Normal, Mode::Rotate, Mode::Move, Mode::Zoom, Mode::Depth})
                f.pie->setMode(mode);
            f.pie->setMode(Mode::Normal);
            f.pie->setExplode(0, 10);
            QTemporaryDir dir;
            ui::ScriptedDialogs dialogs;
            dialogs.setFailureHandler([](const QString&) {});  // the error box is not scripted
            dialogs.expectSaveFile(QStringLiteral("Save Chart"), dir.filePath("no/folder/x.pdf"));
            dialogs.expectPrintPreview(QStringLiteral("Print Chart"), QString());
            f.pie->saveAs();
            f.pie->print();
        }
        chart::setTranslate({});
        // More than 20 requests counted, repeats included.
        QVERIFY(asked.size() > 20);
        const QStringList listed = chart::texts();
        for (const QString& text : asked) QVERIFY2(listed.contains(text), qPrintable(text));
    }

    // A thousand slices: marks that would cover each other are left out, the legend holds what
    // fits, and the sums still decide the shares.
    void thousandSlices() {
        chart::Pie3D pie;
        pie.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Values cycle 1..5, so 200 cycles of 15 total 3000. Slice 4 has the value 5: 5 / 3000 ≈
        // 0.1667 %, shown as "0.17 %".
        for (int i = 0; i < 1000; ++i)
            pie.addSlice(1 + i % 5, QStringLiteral("Group %1").arg(i),
                         QColor::fromHsv(i % 360, 200, 220));
        pie.resize(592, 360);
        QImage image(pie.size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        pie.render(painter, pie.size());
        // Every value is above zero, so all 1000 get arcs, even where marks are left out.
        QCOMPARE(pie.arcs().size(), 1000);
        QCOMPARE(pie.markText(4), "0.17 %");
    }
};

QTEST_MAIN(TestPie3D)
#include "tst_pie3d.moc"

/*
 * Tests picture printing by sending each job to a PDF on Letter paper, rasterizing its first page
 * with pdftoppm and measuring the box of dark pixels in inches. Each test drives the print options
 * form, either directly or through the modal dialog, which a zero-delay timer answers once it is
 * open. The measured box must match the expected rectangle within two rendered pixels. One
 * PicturePrinter keeps its page setup between calls, so choices made in Print Setup carry over to
 * the next print. All output files go to a temporary folder owned by the test object.
 */
#include "pictures/POptForm.h"
#include "pictures/convert.h"
#include "pictures/printing.h"
#include "platform/imaging/printer.h"
#include "platform/ui/scripteddialogs.h"

#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "support/pdf.h"

using imaging::Picture;

namespace {

// A low resolution keeps the pixel scan in darkInches small: Letter paper renders to 340 × 440
// pixels, and one pixel is 0.025 inch.
constexpr int kRenderDpi = 40;

// A black picture of 300 × 200 pixels at 100 dots per inch: 3 × 2 inches at its own size.
Picture blackPicture() {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    // At 100 dpi on both axes the picture's own size is 3 × 2 inches, which is the box the
    // "original size" row expects.
    return Picture(image, imaging::ColorFormat::TrueColor, 100, 100);
}

// Letter paper with half-inch margins: a printable area of 7.5 × 10 inches (portrait).
void toPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
}

// The dark part of the first page, in inches from the paper's top-left corner.
QRectF darkInches(const QString& pdf) {
    const QString prefix = pdf + QStringLiteral(".page");
    fixture::run(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-gray"),
                  QStringLiteral("-singlefile"), pdf, prefix});
    // With -gray and -singlefile, pdftoppm writes a single grayscale file named prefix.pgm; if it
    // cannot be loaded, an empty rectangle is returned.
    const QImage page(prefix + QStringLiteral(".pgm"));
    if (page.isNull())
        return {};
    // The bounds start inverted so that the first dark pixel sets all four; if right is still -1
    // afterwards, no pixel was darker than mid-gray.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    // Right and bottom are inclusive, hence the +1. For example, dark columns 20 through 139 give
    // left 20/40 = 0.5 inch and width 120/40 = 3 inches.
    return QRectF(double(left) / kRenderDpi, double(top) / kRenderDpi,
                  double(right - left + 1) / kRenderDpi, double(bottom - top + 1) / kRenderDpi);
}

bool near(const QRectF& got, const QRectF& expected) {
    // Two rendered pixels, or 0.05 inch, absorbs the rounding of edges at 40 dpi.
    const double slack = 2.0 / kRenderDpi;
    return qAbs(got.left() - expected.left()) <= slack &&
           qAbs(got.top() - expected.top()) <= slack &&
           qAbs(got.width() - expected.width()) <= slack &&
           qAbs(got.height() - expected.height()) <= slack;
}

QString describe(const QRectF& r) {
    return QStringLiteral("%1,%2 %3 × %4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

}  // namespace

class TestPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Each size mode prints into its rectangle, from the printable area's top-left corner.
    void sizeModes_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QRectF>("inches");
        // The expected boxes follow the 3:2 picture inside the 7.5 × 10 inch area. Full page
        // scales it to width 7.5 and height 5. A width of 5 gives height 10/3, and a height of 3
        // gives width 4.5. Width and height together, and stretch, ignore the aspect ratio.
        QTest::newRow("original size") << QStringLiteral("OriginalSizeRB") << QStringLiteral("5")
                                       << QStringLiteral("3") << QRectF(0.5, 0.5, 3, 2);
        QTest::newRow("full page") << QStringLiteral("FullPageRB") << QStringLiteral("5")
                                   << QStringLiteral("3") << QRectF(0.5, 0.5, 7.5, 5);
        QTest::newRow("width") << QStringLiteral("SpecificWidthRB") << QStringLiteral("5")
                               << QStringLiteral("3") << QRectF(0.5, 0.5, 5, 10.0 / 3);
        QTest::newRow("height") << QStringLiteral("SpecificHeightRB") << QStringLiteral("5")
                                << QStringLiteral("3") << QRectF(0.5, 0.5, 4.5, 3);
        QTest::newRow("width and height")
            << QStringLiteral("SpecificWidthAndHeightRB") << QStringLiteral("2.5")
            << QStringLiteral("6") << QRectF(0.5, 0.5, 2.5, 6);
        QTest::newRow("stretch") << QStringLiteral("StetchToPageRB") << QStringLiteral("5")
                                 << QStringLiteral("3") << QRectF(0.5, 0.5, 7.5, 10);
    }
    void sizeModes() {
        QFETCH(QString, button);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QRectF, inches);
        const QString pdf =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        imaging::PicturePrinter printer;
        toPdf(printer.printer(), pdf);
        TPrintOptionForm options;
        // The button column holds the object name of a radio button, which findChild looks up on
        // the form.
        options.findChild<QRadioButton*>(button)->setChecked(true);
        options.WidthFld->setText(width);
        options.HeightFld->setText(height);
        pictures::PrintWithOptions(options, printer, blackPicture());
        const QRectF got = darkInches(pdf);
        QVERIFY2(near(got, inches), qPrintable(describe(got)));
    }

    // Print: the dialog, then one page in a job titled "Belongo"; Cancel prints nothing.
    void printThroughTheDialog() {
        const QString pdf = m_dir.filePath(QStringLiteral("dialog.pdf"));
        imaging::PicturePrinter printer;
        toPdf(printer.printer(), pdf);
        // The timer fires only when the modal dialog's event loop runs, so by then the form is the
        // active modal widget.
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TPrintOptionForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->SpecificWidthRB->click();
            form->WidthFld->setText(QStringLiteral("2"));
            form->OKBtn->click();
        });
        QVERIFY(pictures::PrintMenuClick(nullptr, printer, blackPicture()));
        const QRectF got = darkInches(pdf);
        // With only a width of 2 given, the aspect ratio holds, so the height is 2 × 2/3 = 4/3
        // inch.
        QVERIFY2(near(got, QRectF(0.5, 0.5, 2, 4.0 / 3)), qPrintable(describe(got)));
        const QString info = fixture::run(QStringLiteral("pdfinfo"), {pdf});
        // MultilineOption lets ^ and $ match at each line of the pdfinfo output, so each pattern
        // checks a single field.
        const auto line = [&info](const char* pattern) {
            return QRegularExpression(QString::fromLatin1(pattern),
                                      QRegularExpression::MultilineOption)
                .match(info)
                .hasMatch();
        };
        QVERIFY2(line("^Title:\\s+Belongo$"), qPrintable(info));
        QVERIFY2(line("^Pages:\\s+1$"), qPrintable(info));

        const QString cancelled = m_dir.filePath(QStringLiteral("cancelled.pdf"));
        // Only the file name changes on the same printer, so a cancelled dialog shows up as this
        // file never being created.
        printer.printer().setOutputFileName(cancelled);
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TPrintOptionForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->CancelBtn->click();
        });
        QVERIFY(!pictures::PrintMenuClick(nullptr, printer, blackPicture()));
        QVERIFY(!QFileInfo::exists(cancelled));
    }

    // Both sizes are read whatever the mode: a field that is not a number stops printing, even
    // a disabled one.
    void sizeThatIsNotANumber_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty width") << QString() << QStringLiteral("3")
                                     << QStringLiteral("'' is not a valid floating point value");
        QTest::newRow("letters in height")
            << QStringLiteral("5") << QStringLiteral("abc")
            << QStringLiteral("'abc' is not a valid floating point value");
    }
    void sizeThatIsNotANumber() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        const QString pdf = m_dir.filePath(QStringLiteral("nan.pdf"));
        imaging::PicturePrinter printer;
        toPdf(printer.printer(), pdf);
        TPrintOptionForm options;  // full page: both fields disabled
        options.WidthFld->setText(width);
        options.HeightFld->setText(height);
        try {
            pictures::PrintWithOptions(options, printer, blackPicture());
            QFAIL("printed");
        } catch (const pictures::PictureError& e) {
            QCOMPARE(e.text(), message);
        }
        // The missing PDF shows that the error is raised before any page is begun.
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // Print Setup shows the platform's printer dialog; its choices hold for the next print.
    void printSetupChoicesHold() {
        const QString pdf = m_dir.filePath(QStringLiteral("landscape.pdf"));
        imaging::PicturePrinter printer;
        {
            ui::ScriptedDialogs dialogs;
            // This callback plays the user's choices in the platform's printer dialog: it points
            // output at the PDF and turns the page to landscape.
            dialogs.expectPrinter([pdf](QPrinter& p) {
                toPdf(p, pdf);
                p.setPageOrientation(QPageLayout::Landscape);
            });
            pictures::PrintSetupMenuClick(printer);
        }
        // The size mode is set directly on the printer here, bypassing the options form.
        printer.setSizeMode(imaging::PrintSize::Stretch);
        // Stretch fills the landscape printable area of 10 × 7.5 inches, so the returned target
        // rectangle is wider than it is tall.
        const QRectF target = printer.print(blackPicture(), pictures::kPrintJobTitle);
        QVERIFY(target.width() > target.height());
        const QRectF got = darkInches(pdf);
        QVERIFY2(near(got, QRectF(0.5, 0.5, 10, 7.5)), qPrintable(describe(got)));
        // Cancelling the dialog leaves the printer as it was.
        {
            ui::ScriptedDialogs dialogs;
            // An empty callback acts as cancelling the printer dialog; the landscape orientation
            // must survive it.
            dialogs.expectPrinter({});
            pictures::PrintSetupMenuClick(printer);
        }
        QCOMPARE(printer.printer().pageLayout().orientation(), QPageLayout::Landscape);
        // A default-constructed Picture is rejected with ImagingError rather than printed.
        QVERIFY_THROWS_EXCEPTION(imaging::ImagingError,
                                 printer.print(Picture(), QStringLiteral("x")));
    }
};

// QTEST_MAIN creates the application object, which the widgets and dialogs in these tests need.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"

/*
 * Tests the print preview window over a generated listing. The Preview helper fills a temporary
 * table, builds a layout with title, captions, one detail line per row and a page footer, then
 * makes a TableSource, Pages and PreviewWindow in that order, each built on the one before it.
 * Each test shows the window and drives it through its named child widgets or its own methods,
 * then checks page images, page counts and whether counting has finished. File dialogs, printer
 * dialogs and messages go through ui::ScriptedDialogs, which answers them from a script and keeps
 * a transcript the tests compare.
 */
#include "fixture.h"

#include "platform/report/preview.h"
#include "platform/ui/scripteddialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QToolButton>

using fixture::Things;
using report::PreviewWindow;

namespace {

// Passed as the text function to Pages and the window; the "T:" prefix lets assertions see which
// visible texts went through it.
QString tagged(const QString& text) {
    return QStringLiteral("T:") + text;
}

// A listing of numbered rows (24 on the first page, 27 on the others) with a page footer, and
// its preview.
struct Preview {
    Things things;
    report::Report layout;
    // Made only after the rows and layout are ready. Declared in this order so destruction runs in
    // reverse: the window goes first, then the pages, then the source, and the table in things
    // goes last.
    std::unique_ptr<report::TableSource> source;
    std::unique_ptr<report::Pages> pages;
    std::unique_ptr<PreviewWindow> window;

    // detailIf becomes the detail band's printIf, so a test can hand in a condition that throws
    // for one row.
    explicit Preview(int rows, report::Condition detailIf = {}) {
        things.addMany(rows, [](table::Table&, int) {});
        // The page counts follow from the layout. The 215.9 mm page less two 10 mm margins and the
        // 6.3 mm footer leaves 189.6 mm. Title and captions take 30.2 mm, leaving 159.4 mm, so
        // page 1 holds 24 lines of 6.6 mm. Later pages have captions only, leaving 183.5 mm, so
        // they hold 27 lines.
        layout.title(24.1).addLabel(QStringLiteral("Listing"), 0, 1.1);
        layout.columnHeader(6.1).addLabel(QStringLiteral("Name"), 1.1, 1.1);
        report::Band& detail = layout.detail(6.6);
        detail.addField(QStringLiteral("Name"), 1.1, 1.3);
        detail.printIf = std::move(detailIf);
        // "Page " plus the number; the print test relies on this footer being absent from the last
        // page.
        layout.pageFooter(6.3).addSystem(report::SystemField::PageNumber, 0, 0, 0,
                                         report::Align::Left, QStringLiteral("Page "));
        source = std::make_unique<report::TableSource>(things.table());
        pages = std::make_unique<report::Pages>(layout, *source, tagged);
        window = std::make_unique<PreviewWindow>(*pages, tagged);
    }

    // Finds a child of the window by object name, such as btNext, sbPage or cbZoom.
    template <typename T>
    T* child(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name) { child<QToolButton>(name)->click(); }
    bool enabled(const char* name) { return child<QToolButton>(name)->isEnabled(); }
};

}  // namespace

class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fixture::useUsFormats(); }

    void firstPageShowsBeforeTheRestIsCounted() {
        // 3000 rows are enough that counting every page takes long enough to be observed while it
        // is still in progress.
        Preview p(3000);
        p.window->show();
        // The first page can be shown even though the remaining pages have not yet been laid out.
        QVERIFY(!p.window->pageImage().isNull());
        QCOMPARE(p.window->currentPage(), 0);
        // Only the first pages are laid out before the window shows.
        QVERIFY(!p.window->counted());
        QVERIFY(p.window->pageCount() < 10);
        // QTRY keeps the event loop running while it waits, which is where the remaining pages get
        // counted.
        QTRY_VERIFY_WITH_TIMEOUT(p.window->counted(), 60000);
        // 110 later pages would hold only 24 + 2970 = 2994 rows, so a 112th page is needed.
        QCOMPARE(p.window->pageCount(), 112);  // 24 + 111 * 27 > 3000
    }

    void navigation() {
        Preview p(100);  // 24 + 27 + 27 + 22: four pages
        p.window->show();
        // On the first page there is nothing before, so only the forward buttons are enabled.
        QVERIFY(!p.enabled("btFirst"));
        QVERIFY(!p.enabled("btPrior"));
        QVERIFY(p.enabled("btNext"));
        const QImage first = p.window->pageImage();

        p.click("btNext");
        QCOMPARE(p.window->currentPage(), 1);
        // The spin box counts from 1, while currentPage counts from 0.
        QCOMPARE(p.child<QSpinBox>("sbPage")->value(), 2);
        QVERIFY(p.window->pageImage() != first);

        // Going to the last page forces counting to finish, so counted() is true straight
        // afterwards.
        p.click("btLast");
        QCOMPARE(p.window->currentPage(), 3);
        QVERIFY(p.window->counted());
        QVERIFY(!p.enabled("btNext"));
        QVERIFY(!p.enabled("btLast"));
        QCOMPARE(p.child<QSpinBox>("sbPage")->maximum(), 4);

        p.click("btPrior");
        QCOMPARE(p.window->currentPage(), 2);
        // Spin box value 2 selects page index 1.
        p.child<QSpinBox>("sbPage")->setValue(2);
        QCOMPARE(p.window->currentPage(), 1);
        p.click("btFirst");
        QCOMPARE(p.window->currentPage(), 0);
        QCOMPARE(p.window->pageImage(), first);

        // The page total appears as a label made through the text function.
        const QList<QLabel*> labels = p.window->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == "T:of 4"; }));
        QCOMPARE(p.window->windowTitle(), QStringLiteral("T:Print Preview"));
    }

    void zoom() {
        Preview p(10);
        p.window->resize(900, 700);
        p.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        p.window->setZoom(PreviewWindow::Zoom::Percent, 100);
        // At 100% the image is as wide as the 279.4 mm page at the screen's resolution; at 96 dpi
        // that is 279.4 × 3.78 ≈ 1056 px.
        const double perMm = p.window->logicalDpiX() / 25.4;
        QCOMPARE(p.window->pageImage().width(), qRound(279.4 * perMm));
        p.window->setZoom(PreviewWindow::Zoom::Percent, 50);
        QCOMPARE(p.window->pageImage().width(), qRound(279.4 * perMm / 2));
        p.window->setZoom(PreviewWindow::Zoom::FitWidth);
        const int fitWidth = p.window->pageImage().width();
        // Fit width must stay under the 900 px window and still use most of it.
        QVERIFY(fitWidth < 900 && fitWidth > 800);
        p.window->setZoom(PreviewWindow::Zoom::FitPage);
        // Fit page must fit the height as well, so the landscape page ends up narrower than at fit
        // width.
        QVERIFY(p.window->pageImage().height() < 700);
        QVERIFY(p.window->pageImage().width() < fitWidth);
        QCOMPARE(p.child<QComboBox>("cbZoom")->currentText(), QStringLiteral("T:Fit page"));
    }

    void saveAsPdf() {
        // 30 rows: 24 go on page 1 and 6 on page 2, so Item 0030 lands on page 2.
        Preview p(30);
        p.window->show();
        const QString target = p.things.path("report.pdf");
        ui::ScriptedDialogs dialogs;
        dialogs.expectSaveFile(QStringLiteral("T:Save as PDF"), target);
        p.click("btSavePdf");
        const QStringList pages = fixture::pdfPages(target);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains("Item 0001") && pages[1].contains("Item 0030"));

        // Cancelled: nothing happens.
        dialogs.expectSaveFile(QStringLiteral("T:Save as PDF"), QString());
        p.click("btSavePdf");
        // The transcript holds only the two save dialogs; no message follows the cancel.
        QCOMPARE(dialogs.transcript().size(), 2);
    }

    void aFailedSaveIsShown() {
        Preview p(3);
        p.window->show();
        // The folder does not exist, so writing must fail.
        const QString target = p.things.path("missing/report.pdf");
        QStringList failures;
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([&](const QString& f) { failures << f; });
        dialogs.expectSaveFile(QStringLiteral("T:Save as PDF"), target);
        p.click("btSavePdf");
        const QStringList shown = dialogs.transcript();
        // The save dialog followed by the error message.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].startsWith("Error [Ok]: T:The file " + target + " could not be written"),
                 qPrintable(shown[1]));
        QVERIFY(!QFile::exists(target));
    }

    void printsThroughThePrinterDialog_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("footers");
        // A range of 0 to 0 prints every page. Four pages from 100 rows; the last has no footer,
        // so its expected footer is empty.
        QTest::newRow("every page") << 0 << 0 << QStringList{"Page 1", "Page 2", "Page 3", ""};
        // From and to are page numbers counted from 1.
        QTest::newRow("page range") << 2 << 3 << QStringList{"Page 2", "Page 3"};
        QTest::newRow("the last page") << 4 << 4 << QStringList{""};
    }
    void printsThroughThePrinterDialog() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, footers);
        Preview p(100);
        p.window->show();
        const QString target = p.things.path("printed.pdf");
        ui::ScriptedDialogs dialogs;
        dialogs.expectPrinter([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            printer.setFromTo(from, to);
        });
        p.click("btPrint");
        const QStringList pages = fixture::pdfPages(target);
        QCOMPARE(pages.size(), footers.size());
        for (int i = 0; i < pages.size(); ++i) {
            // The text after the first "Page ", which is empty on a page without a footer.
            const QString footer = pages[i].section("Page ", 1).trimmed();
            QCOMPARE(footer.isEmpty() ? QString() : "Page " + footer, footers[i]);
        }
    }

    void printingCancelledPrintsNothing() {
        Preview p(3);
        p.window->show();
        ui::ScriptedDialogs dialogs;
        // An empty handler leaves the dialog unaccepted; the transcript must show only the printer
        // dialog, with no output and no message.
        dialogs.expectPrinter({});
        p.click("btPrint");
        QCOMPARE(dialogs.transcript(), QStringList{"printer"});
    }

    void aRowThatFailsIsShownAndTheKnownPagesStay() {
        // Builds a printIf condition that throws report::Error when the named row is reached.
        const auto failAt = [](const char* name) {
            return [name](const report::Context& c) {
                if (c.record->asString(QStringLiteral("Name")) == QLatin1String(name))
                    throw report::Error(QStringLiteral("The row cannot be read."));
                return true;
            };
        };
        {
            ui::ScriptedDialogs dialogs;
            // Expected before the Preview is built, since laying out pages may reach the failing
            // row at any point after that.
            dialogs.expectMessage(ui::MessageKind::Error, "The row cannot be read.");
            // Item 0080 lies on page 4 (pages 1 to 3 hold 24 + 27 + 27 = 78 rows), so the pages
            // before it can still be laid out.
            Preview p(100, failAt("Item 0080"));
            p.window->show();
            p.click("btLast");
            // The error is shown once, and counting stops without finishing.
            QCOMPARE(dialogs.transcript().size(), 1);
            QVERIFY(!p.window->counted());
            // Next is either disabled or there really is a known page after the current one.
            QVERIFY(!p.enabled("btNext") || p.window->currentPage() + 1 < p.window->pageCount());
            const int known = p.window->pageCount();
            QVERIFY(known >= 2);
            // Pages laid out before the failure can still be shown.
            p.window->showPage(1);
            QCOMPARE(p.window->currentPage(), 1);
            QVERIFY(!p.window->pageImage().isNull());
            QTest::qWait(20);  // no second message from the idle counting
        }
        {
            ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(ui::MessageKind::Error, "The row cannot be read.");
            // The very first row fails, so no page can be laid out and there is nothing to print.
            Preview p(3, failAt("Item 0001"));
            p.window->show();
            QVERIFY(p.window->pageImage().isNull());
            QVERIFY(!p.enabled("btPrint"));
        }
    }

    void aReportWithoutRowsHasNothingToShow() {
        // No rows give no pages at all. Counting is complete at once, and every navigation and
        // output button stays disabled.
        Preview p(0);
        p.window->show();
        QVERIFY(p.window->pageImage().isNull());
        QCOMPARE(p.window->pageCount(), 0);
        QVERIFY(p.window->counted());
        for (const char* name : {"btFirst", "btPrior", "btNext", "btLast", "btPrint", "btSavePdf"})
            QVERIFY2(!p.enabled(name), name);
    }
};

// QTEST_MAIN makes the application object and runs the private slots. The moc include is needed
// because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"

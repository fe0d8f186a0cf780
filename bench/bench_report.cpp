// Measures the report engine on an items table (made by bench_table generate):
//   bench_report <folder> pdf      a listing of every item to PDF, beside a bare QPdfWriter loop
//                                  drawing the same strings at the same places on as many pages
//   bench_report <folder> preview  the preview of that listing: time to the first painted page
//   bench_report - detail          the Item Detail report to PDF through the selection window, on
//                                  10,000 items of its own making (1,000 with a 300 x 200
//                                  picture, 2,000 with notes): time and peak memory
// Each mode runs in a process of its own, so that its peak memory is its own.

#include "itemsgen.h"

#include "platform/report/pages.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "platform/report/values.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"
#include "reports/Invrep.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using bench::figure;

using bench::peakMb;
using bench::resetPeak;

// The layout below is in millimetres, and kDots turns millimetres into dots at the page
// resolution.
constexpr double kDots = report::Pages::kDpi / 25.4;
// kFields, kCaptions and kLefts run in parallel. Entry i is column i's field, its caption, and its
// left edge in millimetres from the page margin.
const char* const kFields[] = {"ItemName", "Model",     "Location",
                               "Category", "Condition", "DatePurchased"};
const char* const kCaptions[] = {"Item Name", "Model",     "Location",
                                 "Category",  "Condition", "Date purchased"};
const double kLefts[] = {1.1, 54.0, 98.4, 147.1, 191.6, 225.4};

QFont font(int points, bool bold = false) {
    QFont f(QStringLiteral("Arial"), points);
    f.setBold(bold);
    return f;
}

// The Simple Listing's frame: title and memo, captions, one line per item, the count, footer.
void buildListing(report::Report& layout) {
    // Band heights and element positions are in millimetres, and the same figures come back in
    // bareLoop so that both draw the same page.
    report::Band& title = layout.title(26.2);
    title
        .addLabel(QStringLiteral("Simple Listing Report"), 0, 1.1, layout.bandWidth(),
                  report::Align::Center)
        .style = report::Style{font(18), Qt::black};
    title.addMemo(2.4, 10.6, 254.3, 12.7).lines = {QStringLiteral("Report is sorted by ItemName")};
    report::Band& header = layout.columnHeader(6.1);
    report::Band& detail = layout.detail(6.6);
    for (int i = 0; i < 6; ++i) {
        report::Element& caption =
            header.addLabel(QString::fromLatin1(kCaptions[i]), kLefts[i], 1.1);
        caption.style = report::Style{font(10, true), Qt::black};
        caption.ruleBelow = true;
        detail.addField(QString::fromLatin1(kFields[i]), kLefts[i], 1.3);
    }
    // The name "items" ties this count over the detail band to the total that the summary prints
    // below.
    layout.addCount(QStringLiteral("items"), detail);
    report::Band& summary = layout.summary(7.7);
    summary.ruleOnTop = true;
    summary.addLabel(QStringLiteral("Number of items:"), 0.8, 0.8).style =
        report::Style{font(9, true), Qt::black};
    summary.addTotal(QStringLiteral("items"), 29.9, 0.8).style =
        report::Style{font(9, true), Qt::black};
    report::Band& footer = layout.pageFooter(6.3);
    footer.addSystem(report::SystemField::PageNumber, 0, 0, 0, report::Align::Left,
                     QStringLiteral("Page "));
    footer.addSystem(report::SystemField::DateTime, 0, 0, layout.bandWidth(), report::Align::Right);
}

// A point is 1/72 inch, so the pixel size is points × kDpi / 72, rounded. This makes text on a
// writer set to kDpi the size it would be on paper.
QFont dotsFont(const QFont& f) {
    QFont out = f;
    out.setPixelSize(qRound(f.pointSizeF() * report::Pages::kDpi / 72.0));
    return out;
}

// The toolkit's limit: the same strings drawn at the same places on as many pages, with the
// strings ready in memory and no layout at all.
double bareLoop(const std::vector<QString>& cells, int rows, const QString& path) {
    const QFont plain = dotsFont(font(9));
    const QFont bold = dotsFont(font(10, true));
    const QFont big = dotsFont(font(18));
    const QFont count = dotsFont(font(9, true));
    // The page is landscape Letter, 279.4 × 215.9 mm. With 10 mm margins the usable width is the
    // 259.4 mm used below, and bottom, at 199.6 mm, is where the 6.3 mm footer starts.
    const double left = 10 * kDots;
    const double bottom = (215.9 - 10 - 6.3) * kDots;
    const QString stamp = QStringLiteral("12/13/2026 5:00:00 AM");
    // Metrics taken on a 1 × 1 image set to kDpi match the PDF writer's resolution, and building
    // them before start keeps them out of the timing.
    QImage measure(1, 1, QImage::Format_RGB32);
    measure.setDotsPerMeterX(qRound(report::Pages::kDpi / 0.0254));
    measure.setDotsPerMeterY(qRound(report::Pages::kDpi / 0.0254));
    const QFontMetricsF plainMetrics(plain, &measure);
    const QFontMetricsF boldMetrics(bold, &measure);
    const QFontMetricsF bigMetrics(big, &measure);
    const QString title = QStringLiteral("Simple Listing Report");
    const QString memo = QStringLiteral("Report is sorted by ItemName");

    const double start = bench::nowMs();
    QPdfWriter writer(path);
    writer.setResolution(report::Pages::kDpi);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    int row = 0;
    int page = 0;
    while (row < rows) {
        if (page > 0)
            writer.newPage();
        double y = 10 * kDots;
        // Only the first page carries the 26.2 mm title band. So page 1 holds 23 rows, starting at
        // 42.3 mm, and later pages hold 27, starting at 16.1 mm.
        if (page == 0) {
            p.setFont(big);
            p.setPen(Qt::black);
            p.drawText(QPointF(left + (259.4 * kDots - bigMetrics.horizontalAdvance(title)) / 2,
                               y + 1.1 * kDots + bigMetrics.ascent()),
                       title);
            p.setFont(plain);
            p.drawText(
                QPointF(left + (2.4 + 254.3 / 2) * kDots - plainMetrics.horizontalAdvance(memo) / 2,
                        y + 10.6 * kDots + plainMetrics.ascent()),
                memo);
            y += 26.2 * kDots;
        }
        p.setFont(bold);
        for (int i = 0; i < 6; ++i) {
            const QString caption = QString::fromLatin1(kCaptions[i]);
            const double x = left + kLefts[i] * kDots;
            p.setPen(Qt::black);
            p.drawText(QPointF(x, y + 1.1 * kDots + boldMetrics.ascent()), caption);
            p.setPen(QPen(Qt::black, 0.25 * kDots));
            const double ruleY = y + 1.1 * kDots + boldMetrics.height();
            p.drawLine(QPointF(x, ruleY),
                       QPointF(x + boldMetrics.horizontalAdvance(caption), ruleY));
        }
        y += 6.1 * kDots;
        p.setFont(plain);
        p.setPen(Qt::black);
        // A row is drawn only if its bottom edge stays above bottom; the 0.01 mm allowance keeps
        // rounding in the repeated additions from dropping the last row.
        for (; row < rows && y + 6.6 * kDots <= bottom + 0.01 * kDots; ++row, y += 6.6 * kDots)
            for (int i = 0; i < 6; ++i)
                p.drawText(
                    QPointF(left + kLefts[i] * kDots, y + 1.3 * kDots + plainMetrics.ascent()),
                    cells[std::size_t(row) * 6 + std::size_t(i)]);
        // While rows remain, the page gets the footer with its page number and the fixed stamp,
        // which keeps the output the same every run. The last page gets the summary instead.
        if (row < rows) {
            p.drawText(QPointF(left, bottom + plainMetrics.ascent()),
                       QStringLiteral("Page ") + QString::number(page + 1));
            p.drawText(QPointF(left + 259.4 * kDots - plainMetrics.horizontalAdvance(stamp),
                               bottom + plainMetrics.ascent()),
                       stamp);
        } else {
            // If the 7.7 mm summary does not fit below the last row, it moves to a fresh page, and
            // page is advanced so the count stays right.
            if (y + 7.7 * kDots > bottom + 0.01 * kDots) {
                writer.newPage();
                ++page;
                y = 10 * kDots;
            }
            p.setPen(QPen(Qt::black, 0.25 * kDots));
            p.drawLine(QPointF(left, y), QPointF(left + 259.4 * kDots, y));
            p.setFont(count);
            p.setPen(Qt::black);
            p.drawText(QPointF(left + 0.8 * kDots, y + 0.8 * kDots + plainMetrics.ascent()),
                       QStringLiteral("Number of items:"));
            p.drawText(QPointF(left + 29.9 * kDots, y + 0.8 * kDots + plainMetrics.ascent()),
                       QString::number(rows));
        }
        ++page;
    }
    p.end();
    return bench::nowMs() - start;
}

// The engine's PDF is timed on its own, and its peak memory is read before the reference loop adds
// any of its own.
int pdfMode(table::Query& items) {
    report::Report layout;
    buildListing(layout);
    QTemporaryDir out;
    report::TableSource source(items);
    report::Pages pages(layout, source);
    const QString enginePdf = out.filePath(QStringLiteral("engine.pdf"));
    double start = bench::nowMs();
    pages.writePdf(enginePdf);
    const double engine = bench::nowMs() - start;
    const int pageCount = pages.pageCount();
    figure("report_listing_pdf", engine, "ms");
    figure("report_listing_pages", pageCount, "pages");
    figure("report_listing_pdf_peak", peakMb(), "MB");

    // The reference's strings, read and formatted beforehand.
    std::vector<QString> cells;
    int rows = 0;
    // The source is walked again after writing, and each cell is formatted by the engine's own
    // displayText, so both PDFs show the same text. This work is not timed.
    for (bool more = source.first(); more; more = source.next(), ++rows)
        for (const char* field : kFields)
            cells.push_back(report::displayText(
                source.record(), source.record().fieldIndex(QString::fromLatin1(field))));
    const QString barePdf = out.filePath(QStringLiteral("bare.pdf"));
    // The reference runs twice and the faster run counts, so the first run's start-up costs do not
    // weigh on the figure.
    double best = bareLoop(cells, rows, barePdf);
    best = std::min(best, bareLoop(cells, rows, barePdf));
    figure("reference_bare_pdf_loop", best, "ms");
    figure("report_listing_pdf_bytes", QFileInfo(enginePdf).size(), "bytes");
    figure("reference_bare_pdf_bytes", QFileInfo(barePdf).size(), "bytes");
    return 0;
}

// From the query's opening, as the user presses Preview, to the first page on the screen.
int previewMode(table::Query& items, double start) {
    report::Report layout;
    buildListing(layout);
    report::TableSource source(items);
    report::Pages pages(layout, source);
    report::PreviewWindow window(pages, {});
    window.show();
    QApplication::processEvents();
    // A null page image after the first round of events means nothing was drawn in time, which
    // makes the exit status 1.
    const bool painted = !window.pageImage().isNull();
    figure("report_preview_first_page", bench::nowMs() - start, "ms");
    if (!painted)
        std::fprintf(stderr, "the first page was not painted\n");
    // Every page counted and the last one shown: memory must not grow with the pages.
    window.lastPage();
    figure("report_preview_last_page", bench::nowMs() - start, "ms");
    figure("report_preview_pages", window.pageCount(), "pages");
    figure("report_preview_peak", peakMb(), "MB");
    return painted ? 0 : 1;
}

// From "Preview" on "Item Detail Report" to the PDF written, as the user would have it.
int detailMode() {
    QTemporaryDir dir;
    bench::Extras extras;
    // One item in 10 gets a picture and one in 5 gets notes, which gives the 1,000 and 2,000 of
    // 10,000 named at the top.
    extras.pictureEvery = 10;
    extras.pictureSize = QSize(300, 200);
    extras.notesEvery = 5;
    bench::generateItems(dir.path(), 10000, 1, extras);
    // The program folder and the settings both point into the temporary folder made above, so the
    // run reads only what it made itself.
    sys::setExeFolder(dir.path());
    sys::setSettingsRoot(dir.filePath(QStringLiteral("settings")));
    table::Table items;
    bench::openItems(items, dir.path());

    TFrmReport window;
    window.setItemsTable(&items);
    const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
    int pageCount = 0;
    // The window's preview is replaced by this callback, which records the page count and writes
    // the PDF. So the timing ends with the file written, and no window is left on the screen.
    window.setPreviewer([&](report::Pages& pages, const QString&) {
        pageCount = pages.pageCount();
        pages.writePdf(pdf);
    });
    window.show();
    QApplication::processEvents();
    // The first entry of the report list is selected, as a user's click would, before Print is
    // pressed.
    window.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(0);
    const double before = bench::residentMb();
    // Resetting the peak makes the figure count only the printing. If the reset fails, the peak
    // also includes building the table, and only a warning is printed.
    if (!resetPeak())
        std::fprintf(stderr, "the peak could not be reset: it counts making the table too\n");
    const double start = bench::nowMs();
    window.BtnPrintClick();
    figure("report_detail_pdf", bench::nowMs() - start, "ms");
    figure("report_detail_pages", pageCount, "pages");
    figure("report_detail_pdf_bytes", QFileInfo(pdf).size(), "bytes");
    figure("report_detail_resident_before", before, "MB");
    figure("report_detail_peak", peakMb(), "MB");
    // A page count of zero means the callback never ran or produced no pages, which makes the exit
    // status 1.
    return pageCount > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_report <folder> pdf|preview, bench_report - detail\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[2]);
    // The detail mode builds its own table, so it ignores the folder argument, which is "-" in the
    // usage line.
    if (mode == QLatin1String("detail"))
        return detailMode();
    // The clock starts before the query opens, because the preview figures measure from the moment
    // the user asks for the listing.
    const double start = bench::nowMs();
    table::Query items;
    items.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    items.setSql(
        {QStringLiteral("Select * from items"), QStringLiteral("order by ItemName, Model")});
    items.open();
    if (mode == QLatin1String("preview")) {
        figure("report_open_query", bench::nowMs() - start, "ms");
        return previewMode(items, start);
    }
    return pdfMode(items);
}

// Measures the inventory views on an items table (made by bench_table generate):
//   bench_views <folder>
// a quick filter applied with its first item shown and with every item counted, the documents
// tests likewise (on a store of its own beside the table's folder), marking every item, opening
// the lookup window and scrolling it through, and one depreciation page with a lifetime of 200.

#include "itemsgen.h"

#include "documents/documentstore.h"
#include "platform/table/table.h"
#include "views/depreciation.h"
#include "views/filters.h"
#include "views/lookup.h"
#include "views/lookupmodel.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using bench::figure;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_views <folder>\n");
        return 2;
    }
    table::Table items;
    bench::openItems(items, QString::fromLocal8Bit(argv[1]));
    items.onBeforePost = bench::stamp;

    // A quick filter: the list applied and the first passing item read.
    views::FilterList filter;
    filter.append(views::flagCondition(QStringLiteral("Insured"), true));
    double start = bench::nowMs();
    filter.apply(items);
    (void)items.asString(QStringLiteral("ItemName"));
    figure("quick_filter_first_item", bench::nowMs() - start, "ms");
    start = bench::nowMs();
    (void)items.recordCount();
    figure("quick_filter_count_all", bench::nowMs() - start, "ms");
    filter.clear();
    filter.apply(items);

    // The documents tests: a receipt for every hundredth item and a photo for the one after it,
    // in a store of a temporary folder (so the table's folder stays as generated). Items that
    // lack a receipt applied with the first shown, then items without documents counted.
    {
        QTemporaryDir storeFolder;
        QTemporaryDir sources;
        documents::Store store(storeFolder.path(), items.tableId());
        int n = 0;
        for (items.first(); !items.eof(); items.next(), ++n) {
            if (n % 100 > 1)
                continue;
            const QString path = sources.filePath(QString::number(n));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(n)) <= 0)
                return 1;
            f.close();
            store.add(items.recordId(), path, {},
                      n % 100 == 0 ? documents::Kind::Receipt : documents::Kind::Photo);
        }
        views::FilterList lacking;
        lacking.append(views::documentCondition(views::Subject::HasReceipt, true));
        start = bench::nowMs();
        lacking.apply(items, &store);
        (void)items.asString(QStringLiteral("ItemName"));
        figure("documents_filter_first_item", bench::nowMs() - start, "ms");
        views::FilterList none;
        none.append(views::documentCondition(views::Subject::HasNoDocuments));
        none.apply(items, &store);
        start = bench::nowMs();
        (void)items.recordCount();
        figure("documents_filter_count_all", bench::nowMs() - start, "ms");
        views::FilterList().apply(items);
    }

    // Mark all, every record stamped.
    start = bench::nowMs();
    const bool marked = views::markAll(items, true);
    figure("mark_all", bench::nowMs() - start, "ms");
    int stamped = 0;
    const QDate today = QDate::currentDate();
    for (items.first(); !items.eof(); items.next())
        stamped += items.asBoolean(QStringLiteral("Marked")) &&
                   items.asDate(QStringLiteral("DateChanged")) == today;
    figure("mark_all_stamped", marked ? stamped : -1, "count");

    // The lookup window: opened and painted, then scrolled screen by screen to the end.
    const quint64 loadsBefore = table::stats().rowLoads;
    start = bench::nowMs();
    {
        TfrmLookup lookup(&items);
        lookup.resize(640, 480);
        lookup.show();
        QApplication::processEvents();
        figure("lookup_open", bench::nowMs() - start, "ms");
        figure("lookup_open_row_loads", double(table::stats().rowLoads - loadsBefore), "count");
        QScrollBar* bar = lookup.grid->verticalScrollBar();
        const quint64 scrollBefore = table::stats().rowLoads;
        start = bench::nowMs();
        int screens = 0;
        for (int v = 0; v < bar->maximum() && screens < 200; v += bar->pageStep(), ++screens) {
            bar->setValue(v);
            QApplication::processEvents();
        }
        const double rowsShown = double(screens) * (bar->pageStep() + 1);
        figure("lookup_scroll_200_screens", bench::nowMs() - start, "ms");
        figure("lookup_scroll_loads_per_row_shown",
               double(table::stats().rowLoads - scrollBefore) / std::max(1.0, rowsShown), "ratio");
    }

    // One depreciation page with the longest lifetime the page offers.
    QTableWidget grid;
    QLabel warning;
    views::ScheduleGrid sgDouble, sgLine, sgSum;
    views::DepreciationInput in;
    in.cost = 12345.67;
    in.salvage = 100;
    in.lifetime = 200;
    in.startYear = 2003;
    views::DoDepreciation(in, &grid, sgDouble, sgLine, sgSum, &warning, 0);
    const int runs = 200;
    start = bench::nowMs();
    for (int i = 0; i < runs; ++i) {
        in.cost = 12345.67 + i;
        views::DoDepreciation(in, &grid, sgDouble, sgLine, sgSum, &warning, i % 3);
    }
    figure("depreciation_lifetime_200", (bench::nowMs() - start) / runs, "ms");
    return 0;
}

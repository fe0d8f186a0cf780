// Measures the pie chart's sums on an items table (made by bench_table generate):
//   bench_pie <folder>
// the total original cost per location for a list of 50 locations (the twelve the items use and
// 38 they do not), summed in one pass over the items, and summed by a walk over every item per
// group with the totals kept as text. Both must give the same totals to the last bit.

#include "itemsgen.h"

#include "platform/table/table.h"
#include "support/piewalk.h"
#include "views/piesums.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using bench::figure;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_pie <folder>\n");
        return 2;
    }
    table::Table items;
    bench::openItems(items, QString::fromLocal8Bit(argv[1]));

    // The list file, as the window reads it.
    QTemporaryDir lists;
    const QString path = lists.path() + QStringLiteral("/CLOCAT.TXT");
    {
        QByteArray text;
        for (const char* room : {"Living room", "Kitchen", "Bedroom", "Attic", "Garage", "Basement",
                                 "Office", "Dining room", "Hall", "Bathroom", "Nursery", "Shed"})
            text += QByteArray(room) + "\r\n";
        for (int i = 1; i <= 38; ++i) text += "Spare room " + QByteArray::number(i) + "\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 1;
    }
    const QStringList groups = views::PieGroups(path);
    const QString field = QStringLiteral("Location");

    double best = 1e18;
    QList<double> fast;
    for (int run = 0; run < 5; ++run) {
        const double start = bench::nowMs();
        fast = views::SumCostsByGroup(items, field, groups);
        best = std::min(best, bench::nowMs() - start);
    }
    figure("pie_sums_one_pass", best, "ms");

    const double start = bench::nowMs();
    const QList<double> walked = fixture::walkTotalsPerGroup(items, field, groups);
    figure("pie_sums_walk_per_group", bench::nowMs() - start, "ms");

    if (groups.size() != 50 || fast != walked) {
        std::fprintf(stderr, "bench_pie: the one-pass totals differ from the walk's\n");
        return 1;
    }
    return 0;
}

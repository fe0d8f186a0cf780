// Measures the table engine on an items table:
//   bench_table generate <folder> <count>
//   bench_table measure <folder>
// Each figure is printed as "<name> <value> <unit>"; run.sh sets them beside the sqlite3 tool.

#include "itemsgen.h"

#include "platform/table/table.h"
#include "safety/export.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::figure;

// The 29 exported fields as text, as a listing would print them.
QByteArray rowText(const table::Table& t, const QList<int>& fields) {
    static QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray line;
    line.reserve(1024);
    for (int f : fields) {
        const QString text = t.record().asString(f);
        const qsizetype at = line.size();
        line.resize(at + text.size() * 3);
        line.resize(encoder.appendToBuffer(line.data() + at, text) - line.constData());
        line += '|';
    }
    line += '\n';
    return line;
}

double walk(table::Table& t, const QList<int>& fields, FILE* sink, int* rows) {
    const double start = bench::nowMs();
    int n = 0;
    for (t.first(); !t.eof(); t.next()) {
        const QByteArray line = rowText(t, fields);
        std::fwrite(line.constData(), 1, size_t(line.size()), sink);
        ++n;
    }
    std::fflush(sink);
    *rows = n;
    return bench::nowMs() - start;
}

int measure(const QString& folder) {
    // Open and stand on the first record; the best of five, each on a fresh open.
    double best = 1e9;
    quint64 blobsDuringOpen = 0;
    for (int i = 0; i < 5; ++i) {
        const quint64 blobs = table::stats().blobLoads;
        const double start = bench::nowMs();
        table::Table t;
        bench::openItems(t, folder);
        (void)t.asString(QStringLiteral("ItemName"));
        best = std::min(best, bench::nowMs() - start);
        blobsDuringOpen += table::stats().blobLoads - blobs;
    }
    figure("open_first_record", best, "ms");
    figure("blobs_read_by_open", double(blobsDuringOpen), "count");

    table::Table t;
    bench::openItems(t, folder);
    figure("memory_open_table", bench::residentMb(), "MB");
    const int total = t.recordCount();
    figure("records", total, "count");

    QList<int> fields;
    for (int i = 0; i < t.fieldCount(); ++i)
        if (!table::isBlobType(t.fieldDef(i).type))
            fields << i;
    FILE* sink = std::fopen("/dev/null", "w");
    int rows = 0;
    // Best of three, as the reference is timed.
    auto bestWalk = [&] {
        double best = 1e12;
        for (int i = 0; i < 3; ++i) best = std::min(best, walk(t, fields, sink, &rows));
        return best;
    };
    const quint64 blobs = table::stats().blobLoads;
    double ms = bestWalk();
    figure("walk_primary_total", ms, "ms");
    figure("walk_primary_step", ms * 1000.0 / std::max(rows, 1), "us");
    figure("blobs_read_by_walk", double(table::stats().blobLoads - blobs), "count");
    t.setIndexName(QStringLiteral("CostIndex"));
    ms = bestWalk();
    figure("walk_cost_total", ms, "ms");
    figure("walk_cost_step", ms * 1000.0 / std::max(rows, 1), "us");
    t.setIndexName(QString());

    // A single step in the middle of the table, and at its start: neither grows with the table.
    t.first();
    t.moveBy(total / 2);
    double start = bench::nowMs();
    for (int i = 0; i < 1000; ++i) t.next();
    figure("next_step_middle", (bench::nowMs() - start), "us");  // 1000 steps in ms = us per step

    std::vector<QString> keys;
    for (t.first(); keys.size() < 1000 && !t.eof(); t.moveBy(97))
        keys.push_back(t.asString(QStringLiteral("ItemName")));
    start = bench::nowMs();
    for (const QString& k : keys) t.findKey({k});
    figure("find_key", (bench::nowMs() - start) * 1000.0 / double(keys.size()), "us");

    start = bench::nowMs();
    for (int i = 0; i < 20; ++i) {
        t.insert();
        t.setValue(QStringLiteral("ItemName"), QStringLiteral("Bench insert %1").arg(i));
        bench::stamp(t);
        t.post();
    }
    figure("insert_post", (bench::nowMs() - start) / 20, "ms");
    start = bench::nowMs();
    for (int i = 0; i < 20; ++i) {
        t.edit();
        t.setValue(QStringLiteral("Location"), QStringLiteral("Bench room %1").arg(i));
        bench::stamp(t);
        t.post();
    }
    figure("edit_post", (bench::nowMs() - start) / 20, "ms");

    // A filter that keeps half the records: first record shown, then the whole count.
    t.setOnFilterRecord(
        [](const table::Record& r) { return r.asBoolean(QStringLiteral("Personal")); });
    start = bench::nowMs();
    t.setFiltered(true);
    (void)t.asString(QStringLiteral("ItemName"));
    figure("filter_first_record", bench::nowMs() - start, "ms");
    start = bench::nowMs();
    const int kept = t.recordCount();
    figure("filter_count_all", bench::nowMs() - start, "ms");
    figure("filter_kept", kept, "count");
    t.setFiltered(false);

    // The comma-delimited export of every record, in item-name order.
    double bestExport = 1e12;
    for (int i = 0; i < 3; ++i) {
        start = bench::nowMs();
        safety::writeExport(t, QStringLiteral("/dev/null"));
        bestExport = std::min(bestExport, bench::nowMs() - start);
    }
    figure("export_csv", bestExport, "ms");

    // One field of every record in one pass, each record stamped, one transaction.
    start = bench::nowMs();
    t.disableControls();
    t.onBeforePost = bench::stamp;
    t.editEach([](table::Table& r) { r.setValue(QStringLiteral("Marked"), true); });
    t.onBeforePost = nullptr;
    t.enableControls();
    figure("bulk_update_all", bench::nowMs() - start, "ms");
    figure("memory_after_bulk", bench::residentMb(), "MB");
    std::fclose(sink);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("generate")) {
            const double start = bench::nowMs();
            bench::generateItems(args[2], args[3].toInt());
            figure("generate", bench::nowMs() - start, "ms");
            return 0;
        }
        if (args.size() == 3 && args[1] == QLatin1String("measure"))
            return measure(args[2]);
    } catch (const table::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::fprintf(stderr, "usage: bench_table generate <folder> <count> | measure <folder>\n");
    return 2;
}

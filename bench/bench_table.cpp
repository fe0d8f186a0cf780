// Measures the table engine on an items table:
//   bench_table generate <folder> <count>
//   bench_table measure <folder>
//   bench_table open <folder>      only the first figure, opening the table
// Each figure is printed as "<name> <value> <unit>"; run.sh sets them beside the sqlite3 tool.

#include "itemsgen.h"

#include "platform/table/table.h"
#include "safety/export.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::figure;

// A line of text put together in a buffer kept from record to record.
struct Line {
    std::vector<char> bytes = std::vector<char>(4096);
    std::size_t size = 0;

    char* room(std::size_t n) {
        if (size + n > bytes.size())
            bytes.resize(std::max(bytes.size() * 2, size + n));
        return bytes.data() + size;
    }

    // UTF-16 to UTF-8; item texts are mostly ASCII, copied a byte a time.
    void append(const QString& text) {
        char* out = room(std::size_t(text.size()) * 3);
        const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* end = p + text.size();
        while (p != end) {
            char32_t c = *p++;
            if (c < 0x80) {
                *out++ = char(c);
                continue;
            }
            if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p))
                c = QChar::surrogateToUcs4(char16_t(c), *p++);
            else if (QChar::isSurrogate(c))
                c = 0xFFFD;
            if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
            } else {
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *out++ = char(0x80 | (c & 0x3F));
        }
        size = std::size_t(out - bytes.data());
    }

    void append(char c) { *room(1) = c, ++size; }
};

// Every walk reads the 29 exported fields of each record as text, as a listing would print
// them, and writes the lines out.
double walk(table::Table& t, const QList<int>& fields, FILE* sink, int* rows) {
    const double start = bench::nowMs();
    int n = 0;
    Line line;
    for (t.first(); !t.eof(); t.next()) {
        line.size = 0;
        for (int f : fields) {
            line.append(t.record().asString(f));
            line.append('|');
        }
        line.append('\n');
        std::fwrite(line.bytes.data(), 1, line.size, sink);
        ++n;
    }
    std::fflush(sink);
    *rows = n;
    return bench::nowMs() - start;
}

// Open and stand on the first record; the best of five, each on a fresh open.
void openFirstRecord(const QString& folder) {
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
}

int measure(const QString& folder) {
    openFirstRecord(folder);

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
        if (args.size() == 3 && args[1] == QLatin1String("open")) {
            openFirstRecord(args[2]);
            return 0;
        }
    } catch (const table::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::fprintf(
        stderr,
        "usage: bench_table generate <folder> <count> | measure <folder> | open <folder>\n");
    return 2;
}

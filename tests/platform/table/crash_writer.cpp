// Writes to a table without end until it is killed: single posts, edits and bulk transactions.
// After each commit it prints "C <name> <version>" for every record the commit made durable.

#include "crash_writer.h"

#include <QCoreApplication>

#include <cstdio>
#include <random>

// Takes the folder from the first argument and the seed from the second, and exits with 2 if
// either is missing.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int seed = atoi(argv[2]);
    std::mt19937 rng(seed);
    table::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("goods"));
    t.open();
    auto say = [](const QString& name, int v) {
        std::printf("C %s %d\n", name.toUtf8().constData(), v);
    };
    // The line is flushed at once, so a reader of the output knows the table opened before any
    // record line arrives.
    std::printf("started\n");
    std::fflush(stdout);
    for (int counter = 0;; ++counter) {
        // Ops 0 to 4 insert, 5 to 7 edit one record, and 8 and 9 edit a batch. An empty table
        // always inserts, since the other branches need a record to land on.
        const unsigned op = rng() % 10;
        const int count = t.recordCount();
        if (op < 5 || count == 0) {
            // The seed and counter make each name unique within a run.
            const QString name = QStringLiteral("n%1-%2").arg(seed).arg(counter);
            t.insert();
            t.setValue(QStringLiteral("ItemName"), name);
            crash::fill(t, name, 0);
            t.post();
            say(name, 0);
        } else if (op < 8) {
            t.first();
            t.moveBy(int(rng() % unsigned(count)));
            const QString name = t.asString(QStringLiteral("ItemName"));
            // The next version is the stored Qty plus one, so each edit builds on what the record
            // last held.
            const int v = int(t.asFloat(QStringLiteral("Qty"))) + 1;
            t.edit();
            crash::fill(t, name, v);
            t.post();
            say(name, v);
        } else {
            t.first();
            t.moveBy(int(rng() % unsigned(count)));
            QList<QPair<QString, int>> done;
            t.startTransaction();
            // A batch edits up to 40 records from a random starting point and stops early at eof.
            for (int i = 0; i < 40 && !t.eof(); ++i, t.next()) {
                const QString name = t.asString(QStringLiteral("ItemName"));
                const int v = int(t.asFloat(QStringLiteral("Qty"))) + 1;
                t.edit();
                crash::fill(t, name, v);
                t.post();
                done.append({name, v});
            }
            t.commit();
            // The batch's lines come only after commit returns.
            for (const auto& [name, v] : done) say(name, v);
        }
        // Flushing every round means that any line printed before a kill has already left the
        // process.
        std::fflush(stdout);
    }
}

/*
 * Starts a separate writer process against one table directory over and over, kills it after a
 * random wait, and collects the "C name version" lines it printed as the records it reported
 * durable. After each kill it opens the table, checks every record with crash::check, and requires
 * each reported name to be present at its reported version or a later one. It also requires that
 * no journal was moved aside, that the files verify after close, and that no goods.dat-mj* file is
 * left. The committed map is kept across runs, so a later run must still hold what any earlier run
 * reported.
 */
#include "crash_writer.h"
#include "support/tables.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Kills a writing process at random moments, many times, and checks after each kill that the
// table opens with every committed record whole and no half record.
class TestTableCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesEveryCommittedRecordWhole() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        table::files::create(dir.path(), QStringLiteral("goods"), fixture::goodsDef());
        const QString writer =
            QCoreApplication::applicationDirPath() + QStringLiteral("/table_crash_writer");
        QVERIFY(QFile::exists(writer));

        // Shared by all runs: a name reported in one run must still be found, at that version or
        // later, after every later kill.
        QHash<QString, int> committed;  // name -> highest version reported durable
        // A fixed seed gives the same kill moments on each test run, so a failing run can be
        // repeated.
        QRandomGenerator rng(20261212);
        const int runs = 30;
        for (int run = 0; run < runs; ++run) {
            QProcess p;
            p.start(writer, {dir.path(), QString::number(run + 1)});
            QVERIFY(p.waitForStarted());
            // The first output shows the writer is running and writing, so the random wait below
            // is timed from inside its work and not from process start-up.
            QVERIFY2(p.waitForReadyRead(20000), "the writer did not start");
            // bounded excludes its upper end, so the kill lands between 30 and 399 ms after the
            // first output.
            QTest::qWait(int(rng.bounded(30, 400)));
            p.kill();
            QVERIFY(p.waitForFinished(20000));
            // Output is read only after the process has ended; a line cut short by the kill lacks
            // three parts and is skipped below.
            const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
            for (const QByteArray& line : lines) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 3 || parts[0] != "C")
                    continue;
                const QString name = QString::fromUtf8(parts[1]);
                // Keeps the highest version per name; the -1 default lets the first report of a
                // name always win. For example, "C lamp 2" then "C lamp 5" leave lamp at 5.
                committed[name] = std::max(committed.value(name, -1), parts[2].toInt());
            }

            table::Table t;
            t.setDatabaseName(dir.path());
            t.setTableName(QStringLiteral("goods"));
            t.open();
            // The journals a kill leaves are the files' own: applied, never set aside.
            QVERIFY(table::files::takeMovedJournals().isEmpty());
            QHash<QString, int> stored;
            for (t.first(); !t.eof(); t.next()) {
                const QString fault = crash::check(t);
                QVERIFY2(fault.isEmpty(),
                         qPrintable(QStringLiteral("run %1: half record %2").arg(run).arg(fault)));
                // Qty, read as a float and truncated, is the version that the checks below
                // compare.
                stored.insert(t.asString(QStringLiteral("ItemName")),
                              int(t.asFloat(QStringLiteral("Qty"))));
            }
            for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
                QVERIFY2(stored.contains(it.key()),
                         qPrintable(QStringLiteral("run %1: lost %2").arg(run).arg(it.key())));
                // ">=" and not "==", because the writer may have stored a newer version whose
                // report never reached the output before the kill.
                QVERIFY2(stored.value(it.key()) >= it.value(),
                         qPrintable(QStringLiteral("run %1: %2 went back to an older version")
                                        .arg(run)
                                        .arg(it.key())));
            }
            t.close();
            table::files::verify(dir.path(), QStringLiteral("goods"));
            // After a clean close, no file matching goods.dat-mj* may remain in the directory.
            QVERIFY(QDir(dir.path())
                        .entryList({QStringLiteral("goods.dat-mj*")}, QDir::Files)
                        .isEmpty());
        }
        // Counts distinct names over all runs, so with 30 runs the writer must have reported at
        // least 31 names as durable.
        QVERIFY2(committed.size() > runs, "the writer committed too little to prove anything");
    }
};

QTEST_GUILESS_MAIN(TestTableCrash)
#include "tst_table_crash.moc"

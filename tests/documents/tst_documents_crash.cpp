/*
 * Runs a separate worker process that adds and removes documents in a data folder, kills it or
 * lets it crash at a chosen step, then reopens the store and checks it. run() starts the worker
 * and reads its one-line reports into m_reported and the counters. It then calls check(), which
 * walks every document the store lists, compares its file bytes against its size and SHA-256, and
 * matches the folder's file names against those hashes. All runs share one data folder, so each
 * check also sees everything earlier runs left behind.
 */
#include "documents/documentstore.h"
#include "platform/table/table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Kills a process adding and removing documents, at random moments and at each step of the way,
// and checks after every kill that the next opening leaves every record with its bytes, no bytes
// without a record, and the index whole.
class TestDocumentsCrash : public QObject {
    Q_OBJECT

    QTemporaryDir m_data, m_sources;
    // Passed to the worker and to the store alike, so both open the same owner's documents.
    const QString m_owner = QStringLiteral("8d3f8f0e-5d7a-4c1b-9e6e-0c9b6f0b2a41");
    // Whether each document the worker reported was there after its last report: an id is given
    // again after its document is removed.
    QHash<qint64, bool> m_reported;
    // Totals over every run of both test functions, checked at the end of killedAtRandomMoments.
    int m_adds = 0, m_removals = 0;
    int m_kills = 0;

    // With no extra arguments the worker is killed waitMs after its first output. With a step and
    // an occurrence it is left to end by itself. Either way it must end by crashing.
    void run(const QStringList& extra, int waitMs) {
        const QString worker =
            QCoreApplication::applicationDirPath() + QStringLiteral("/documents_crash_worker");
        QProcess p;
        p.start(worker, QStringList{m_data.path(), m_sources.path(), m_owner,
                                    QString::number(m_kills + 1)} +
                            extra);
        QVERIFY(p.waitForStarted());
        if (extra.isEmpty()) {
            // Timing starts only once the worker has printed something, so even a zero wait kills
            // it after it has begun.
            QVERIFY2(p.waitForReadyRead(20000), "the worker did not start");
            QTest::qWait(waitMs);
            p.kill();
        }
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        ++m_kills;
        // Each report is a letter and an id: A for an add that returned, W for a removal about to
        // start, R for a removal that returned. Any other line is skipped.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            const qint64 id = parts[1].toLongLong();
            if (parts[0] == "A") {
                m_reported[id] = true;
                ++m_adds;
            } else if (parts[0] == "W") {
                m_reported.remove(id);  // a removal cut short may or may not have happened
            } else if (parts[0] == "R") {
                m_reported[id] = false;
                ++m_removals;
            }
        }
        check();
    }

    void check() {
        const QString where = QStringLiteral("after kill %1").arg(m_kills);
        QSet<QString> referenced;
        {
            // The store is opened fresh for each check and closed at the end of this block, before
            // the folder is listed and the table files are verified.
            documents::Store store(m_data.path(), m_owner);
            QVERIFY2(store.collection().missingBytes.isEmpty(), qPrintable(where));
            const QHash<qint64, int> counts = store.countsByItem();
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                // Files are named by their hash, so two documents with the same bytes add only one
                // name to referenced.
                for (const documents::Document& d : store.documentsOf(it.key())) {
                    QFile f(store.filePath(d));
                    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(where));
                    const QByteArray bytes = f.readAll();
                    QVERIFY2(
                        bytes.size() == d.size &&
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() ==
                                d.sha256.toLatin1(),
                        qPrintable(where + QStringLiteral(": bytes of ") + d.sha256));
                    referenced.insert(d.sha256);
                }
            }
            // A document whose add returned is there, unless a removal that returned took it.
            for (auto it = m_reported.cbegin(); it != m_reported.cend(); ++it) {
                // Ids marked false by an R report, and ids dropped after a W, are not required to
                // be there.
                if (!it.value())
                    continue;
                try {
                    store.document(it.key());
                } catch (const documents::Error&) {
                    QFAIL(qPrintable(where + QStringLiteral(": document %1 lost").arg(it.key())));
                }
            }
        }
        // Hidden and system entries are listed too, so a leftover partial file of any name fails
        // the comparison below.
        const QStringList names =
            QDir(m_data.filePath(QStringLiteral("documents")))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Equal sets mean every referenced hash has a file and no file lacks a document.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()), referenced);
        table::files::verify(m_data.path(), QStringLiteral("documents"));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_data.isValid() && m_sources.isValid());
        // A fixed seed gives the same ten source files on every run, each holding from 1 byte to
        // just under 96 KiB of random bytes.
        QRandomGenerator rng(20260611);
        for (int i = 0; i < 10; ++i) {
            QByteArray bytes(int(rng.bounded(1, 96 * 1024)), '\0');
            for (char& c : bytes) c = char(rng.bounded(256));
            QFile f(m_sources.filePath(QStringLiteral("s%1").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
    }

    void killedAtEachStep() {
        // Seven steps times three occurrences make 21 runs, each crashing at the given occurrence
        // of that step. Runs stop after the first failure, so one fault does not repeat down the
        // log.
        for (documents::Step step :
             {documents::Step::Copying, documents::Step::FileSynced, documents::Step::Renamed,
              documents::Step::FolderSynced, documents::Step::Committed,
              documents::Step::RowRemoved, documents::Step::BytesRemoved})
            for (int occurrence : {1, 2, 5})
                if (!QTest::currentTestFailed())
                    run({QString::number(int(step)), QString::number(occurrence)}, 0);
    }

    void killedAtRandomMoments() {
        QRandomGenerator rng(20260612);
        // Waits range from 0 to 39 ms, since bounded excludes its upper limit.
        for (int i = 0; i < 200 && !QTest::currentTestFailed(); ++i)
            run({}, int(rng.bounded(0, 40)));
        // These counts include the runs of killedAtEachStep, which runs earlier on the same
        // object.
        QVERIFY2(m_adds > 100 && m_removals > 50, "the worker did too little to prove anything");
    }
};

QTEST_GUILESS_MAIN(TestDocumentsCrash)
#include "tst_documents_crash.moc"

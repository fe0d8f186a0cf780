// Adds and removes documents without end until it is killed, or kills itself at the given
// occurrence of a step. Prints "A <id>" when an add has returned, "W <id>" before a removal starts
// and "R <id>" when it has returned.

#include "documents/documentstore.h"

#include <QCoreApplication>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <random>

// Arguments are the data folder, the sources folder, the owner, the seed, and optionally a step
// number and an occurrence count. With fewer than four of them the worker exits with 2.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString data = QString::fromLocal8Bit(argv[1]);
    const QString sources = QString::fromLocal8Bit(argv[2]);
    const QString owner = QString::fromLocal8Bit(argv[3]);
    std::mt19937 rng(unsigned(atoi(argv[4])));
    // The kill settings are read only when both are given. Otherwise killStep is -1 and matches no
    // step.
    const int killStep = argc > 6 ? atoi(argv[5]) : -1;
    int killAt = argc > 6 ? atoi(argv[6]) : 0;

    documents::Store store(data, owner);
    store.setStepHook([&](documents::Step step) {
        // killAt counts down on each occurrence of the chosen step, and the kill comes at the
        // killAt-th one; 0 or 1 kills at the first. stdout is flushed first because SIGKILL ends
        // the process without flushing its buffers.
        if (int(step) == killStep && --killAt <= 0) {
            std::fflush(stdout);
            ::kill(::getpid(), SIGKILL);
        }
    });
    // "started" tells the parent process that the store is open.
    std::printf("started\n");
    std::fflush(stdout);
    for (;;) {
        // Items 1 to 5. Three loops in five add a document and the rest remove one.
        const qint64 item = 1 + qint64(rng() % 5);
        if (rng() % 5 < 3) {
            // Only ten source names exist, so adds often repeat bytes on an item; the
            // DuplicateError this raises is ignored.
            const QString source = sources + QStringLiteral("/s%1").arg(rng() % 10);
            try {
                const documents::Document d =
                    store.add(item, source, QStringLiteral("c"), documents::Kind::Photo);
                std::printf("A %lld\n", static_cast<long long>(d.id));
            } catch (const documents::DuplicateError&) {
            }
        } else {
            const QList<documents::Document> docs = store.documentsOf(item);
            if (docs.isEmpty())
                continue;
            const qint64 id = docs[int(rng() % unsigned(docs.size()))].id;
            // One removal in four takes every document of the item at once.
            const bool wholeItem = rng() % 4 == 0;
            for (const documents::Document& d : docs)
                if (wholeItem || d.id == id)
                    std::printf("W %lld\n", static_cast<long long>(d.id));
            // The "W" lines are flushed before the removal starts, so a kill during it still
            // leaves them visible.
            std::fflush(stdout);
            if (wholeItem) {
                store.removeItem(item, {});
                for (const documents::Document& d : docs)
                    std::printf("R %lld\n", static_cast<long long>(d.id));
            } else {
                store.remove(id);
                std::printf("R %lld\n", static_cast<long long>(id));
            }
        }
        std::fflush(stdout);
    }
}

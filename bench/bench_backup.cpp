// Measures the backup and the restore on an items table:
//   bench_backup <folder>
// The folder holds the table (bench_table generate); the eight list files are added to it when
// missing, so that run.sh can archive the same files with zip and unzip them for reference.
// Each figure is printed as "<name> <value> <unit>".

#include "itemsgen.h"

#include "core/createNew.h"
#include "platform/table/table.h"
#include "safety/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace {

using bench::figure;

struct Timing {
    double wallMs = 1e300;
    double cpuMs =
        1e300;  // this process's processor time, steadier than the wall on a busy machine
};

Timing bestOfThree(const std::function<void()>& prepare, const std::function<void()>& work) {
    Timing best;
    for (int i = 0; i < 3; ++i) {
        prepare();
        const double start = bench::nowMs();
        const std::clock_t cpuStart = std::clock();
        work();
        best.cpuMs =
            std::min(best.cpuMs, double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
        best.wallMs = std::min(best.wallMs, bench::nowMs() - start);
    }
    return best;
}

void addListFiles(const QString& folder) {
    const char* names[] = {"CCATEG.TXT", "CPURCH.TXT", "CLOCAT.TXT", "CPAT.TXT",
                           "COWNER.TXT", "CHEIR.TXT",  "CCOND.TXT",  "CAPPR.TXT"};
    for (const char* name : names) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        if (f.exists() || !f.open(QIODevice::WriteOnly))
            continue;
        for (int i = 0; i < 40; ++i)
            f.write(QStringLiteral("%1 choice %2\r\n")
                        .arg(QString::fromLatin1(name).left(5))
                        .arg(i)
                        .toUtf8());
    }
}

// Copies without flushing each file, as QFile::copy does here, and into new files: the file
// system writes a file cut short and written again out when it is closed. Either would take
// most of the run with hundreds of thousands of documents.
bool copyFiles(const QString& from, const QString& to) {
    std::error_code error;
    for (const QString& name : safety::backupFiles(from)) {
        const std::filesystem::path target = QDir(to).filePath(name).toStdString();
        std::filesystem::remove(target, error);
        std::filesystem::create_directories(target.parent_path(), error);  // documents/<hash>
        if (!std::filesystem::copy_file(QDir(from).filePath(name).toStdString(), target, error))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 ||
        !table::files::exists(args[1], QString::fromLatin1(core::kItemsTable))) {
        std::fprintf(stderr, "usage: bench_backup <folder with an items table>\n");
        return 2;
    }
    const QString data = args[1];
    addListFiles(data);
    QTemporaryDir scratch;
    const QString archive = scratch.filePath(QStringLiteral("itemback.zip"));
    const QString live = scratch.filePath(QStringLiteral("live"));
    QDir().mkdir(live);

    try {
        const Timing backup = bestOfThree([] {}, [&] { safety::writeBackup(data, archive); });
        figure("backup_write", backup.wallMs, "ms");
        figure("backup_write_cpu", backup.cpuMs, "ms");
        figure("backup_size", double(QFileInfo(archive).size()) / (1 << 20), "MB");
        // Each restore replaces a full set of current files, as the command does.
        bool copied = true;
        // The current files are on the disk before the restore begins, as a user's are: the
        // restore flushes what it writes, and would otherwise wait for the copy's flushing too.
        const Timing restore = bestOfThree(
            [&] {
                copied = copyFiles(data, live) && copied;
                ::sync();
            },
            [&] { safety::restoreBackup(archive, live); });
        if (!copied)
            throw safety::Error(QStringLiteral("The data could not be copied for the restore."));
        figure("restore", restore.wallMs, "ms");
        figure("restore_cpu", restore.cpuMs, "ms");
        // The part of the restore that checks the unpacked table.
        const Timing verify = bestOfThree(
            [] {}, [&] { table::files::verify(live, QString::fromLatin1(core::kItemsTable)); });
        figure("restore_verify_table", verify.wallMs, "ms");
    } catch (const safety::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    } catch (const table::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

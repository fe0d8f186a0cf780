// Writes the backup of a data folder again and again until it is killed, the way a backup runs
// in another copy of the program. Ends with 1 when a backup fails.

#include "safety/backup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString dataFolder = QString::fromLocal8Bit(argv[1]);
    const QString archive = QString::fromLocal8Bit(argv[2]);
    for (;;) {
        try {
            safety::writeBackup(dataFolder, archive);
        } catch (const safety::Error& e) {
            std::printf("failed %s\n", qPrintable(e.text()));
            return 1;
        }
    }
}

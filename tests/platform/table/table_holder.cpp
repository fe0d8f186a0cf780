// Holds a table open the way a running copy of the program does, until it is killed.

#include "platform/table/table.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    table::Table t;
    t.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    t.setTableName(QString::fromLocal8Bit(argv[2]));
    try {
        t.open();
    } catch (const table::Error& e) {
        std::printf("failed %s\n", e.what());
        std::fflush(stdout);
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}

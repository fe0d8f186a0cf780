// Settles the data folder as the program does at start-up and prints it, so that a test can run
// the decision from a copied executable, as another user, without opening a window.

#include "app/datafolder.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Belongo"));
    app::CommandLine commandLine;
    try {
        commandLine = app::parseCommandLine(QCoreApplication::arguments().mid(1));
    } catch (const app::UsageError& e) {
        std::fprintf(stderr, "%s\n%s", qPrintable(e.text()),
                     qPrintable(app::usage(QStringLiteral("probe"))));
        return 2;
    }
    try {
        const QString folder =
            app::resolveDataFolder(commandLine, QCoreApplication::applicationDirPath());
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(folder)));
        return 0;
    } catch (const app::DataFolderError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}

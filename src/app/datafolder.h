#pragma once

// Where the program keeps its files (the inventory tables, the language table, the choice lists
// and the help file), and the command line that can name that folder.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace app {

// What the command line asks for, besides Qt's own options (which QApplication takes away first).
struct CommandLine {
    QString dataFolder;  // --data DIR, made absolute; empty when not given
    QStringList files;  // plain arguments, in order: the first is the file the picture editor opens
    bool help = false;  // --help
};

// A command line the program does not understand; the text names the fault.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// A data folder that cannot be created or written, carrying the text shown to the user.
class DataFolderError : public std::runtime_error {
public:
    explicit DataFolderError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// The arguments after the program's name. Throws UsageError for an unknown option beginning with
// "--" and for --data without a folder.
CommandLine parseCommandLine(const QStringList& arguments);
// The usage text, naming the program as it was started.
QString usage(const QString& program);

// The folder an installation keeps its shared files in: share/belongo beside the executable's
// bin folder.
QString sharedFilesFolder(const QString& exeFolder);
// True when the folder exists and a file can be made in it by this process.
bool isWritableFolder(const QString& folder);

using WritableCheck = std::function<bool(const QString& folder)>;

// The data folder: the one named on the command line; else the executable's folder while it can
// be written and is not an installation's bin folder (a program installed for everyone must not
// put files beside itself even when its user could, as root can); else the user's folder.
QString chooseDataFolder(const QString& exeFolder, const QString& namedFolder,
                         const QString& userFolder,
                         const WritableCheck& writable = isWritableFolder);

// Creates the folder when it is missing and places there the files a first start needs (the
// language tables, the help file, the starter lists) that are not there yet, copied from
// `source`; files already there are never replaced. A missing source or source file is skipped.
// Throws DataFolderError, before anything is copied, when the folder cannot be created or written.
void prepareDataFolder(const QString& folder, const QString& source);

// The whole start-up decision for this process: chooses the data folder (the user's folder is
// QStandardPaths::AppDataLocation), prepares it from the installation's shared files, or from
// the executable's folder when there are none, and returns it. Throws DataFolderError.
QString resolveDataFolder(const CommandLine& commandLine, const QString& exeFolder);

}  // namespace app

#include "datafolder.h"

#include "core/translation.h"
#include "lists/choicelists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace app {

namespace {

const QString kDataOption = QStringLiteral("--data");
const QString kLangFolder = QStringLiteral("lang");

// The files a first start places in the data folder, relative to it. The language tables under
// lang/ are added by what the source holds.
QStringList seedFiles() {
    // Lists the four kinds in full, so each of the four starter choice-list files is seeded.
    QStringList files{QStringLiteral("lang.dat"), QStringLiteral("belongo.hlp")};
    for (const inventory::Kind kind : {inventory::Kind::Category, inventory::Kind::PurchaseMethod,
                                       inventory::Kind::Location, inventory::Kind::Condition})
        files << inventory::ListFileName(kind);
    return files;
}

bool samePlace(const QString& a, const QString& b) {
    // Canonical paths resolve symbolic links and "..", so two spellings of one folder compare
    // equal. That stops a folder from being seeded from itself.
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// The fault, then what to do; each sentence is translated on its own.
QString folderMessage(const QString& fault, const QString& folder) {
    // The fault sentence is translated with its %1 placeholder still in place, then filled with
    // the folder in native separators.
    return core::translate(fault).arg(QDir::toNativeSeparators(folder)) + u' ' +
           core::translate(
               QStringLiteral("Name a folder Belongo can keep its files in with --data DIR."));
}

// Copies through a temporary name, so that a failed copy never leaves a half file that a later
// start would take for whole.
void placeFile(const QString& from, const QString& to) {
    // Any leftover partial file from an earlier failed attempt is removed first, because
    // QFile::copy will not overwrite an existing file.
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(from, partial) || !QFile::rename(partial, to)) {
        QFile::remove(partial);
        throw DataFolderError(
            core::translate(QStringLiteral("The file %1 could not be placed in the data folder."))
                .arg(QDir::toNativeSeparators(to)));
    }
    // The owner can read and write the placed file; group and others can only read it.
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                             QFile::ReadOther);
}

}  // namespace

UsageError::UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}

DataFolderError::DataFolderError(const QString& text) : std::runtime_error(text.toStdString()) {}

// Options are recognised only until a bare "--". After that, every argument is a file. A
// single-dash argument is always a file. If --data appears more than once, the last one wins.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!options || !argument.startsWith(QStringLiteral("--"))) {
            result.files << argument;
        } else if (argument == QStringLiteral("--")) {
            options = false;
        } else if (argument == QStringLiteral("--help")) {
            result.help = true;
        } else if (argument == kDataOption || argument.startsWith(kDataOption + u'=')) {
            QString folder;
            if (argument == kDataOption) {
                // The separate form takes the next argument as the folder, even when it begins
                // with "--".
                if (++i == arguments.size())
                    throw UsageError(QStringLiteral("--data needs a folder"));
                folder = arguments.at(i);
            } else {
                // "--data=" leaves an empty folder, which the check below rejects.
                folder = argument.mid(kDataOption.size() + 1);
            }
            if (folder.isEmpty())
                throw UsageError(QStringLiteral("--data needs a folder"));
            // A relative folder is resolved against the current directory and cleaned. For
            // example, "--data=../x" run from /home/u/bin gives /home/u/x.
            result.dataFolder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
        } else {
            throw UsageError(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    return result;
}

QString usage(const QString& program) {
    return QStringLiteral(
               "Usage: %1 [--data DIR] [FILE]\n"
               "  --data DIR  keep the inventory and the program's other files in DIR\n"
               "  --help      show this text\n")
        .arg(program);
}

QString sharedFilesFolder(const QString& exeFolder) {
    return QDir::cleanPath(exeFolder + QStringLiteral("/../share/belongo"));
}

bool isWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    // Trying is the only answer that holds for read-only mounts, ACLs and root alike.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".belongo-write-XXXXXX")));
    // QTemporaryFile deletes its file when it goes out of scope, so the probe leaves nothing
    // behind.
    return probe.open();
}

QString chooseDataFolder(const QString& exeFolder, const QString& namedFolder,
                         const QString& userFolder, const WritableCheck& writable) {
    if (!namedFolder.isEmpty())
        return namedFolder;
    // The executable's folder is chosen only when it has no share folder beside it and can be
    // written.
    if (!QFileInfo(sharedFilesFolder(exeFolder)).isDir() && writable(exeFolder))
        return exeFolder;
    return userFolder;
}

void prepareDataFolder(const QString& folder, const QString& source) {
    // mkpath also creates any missing parent folders.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw DataFolderError(
            folderMessage(QStringLiteral("The data folder %1 cannot be created."), folder));
    if (!isWritableFolder(folder))
        throw DataFolderError(
            folderMessage(QStringLiteral("The data folder %1 cannot be written to."), folder));

    // There is nothing to seed when no source exists or when the source is the data folder itself.
    if (source.isEmpty() || !QFileInfo(source).isDir() || samePlace(source, folder))
        return;
    const QDir from(source);
    const QDir to(folder);
    QStringList files = seedFiles();
    // The language tables are found by listing the *.dat files in the source's lang folder, so a
    // new table needs no change here.
    for (const QString& table :
         QDir(from.filePath(kLangFolder)).entryList({QStringLiteral("*.dat")}, QDir::Files))
        files << kLangFolder + u'/' + table;
    for (const QString& file : files) {
        // Files that are missing from the source are skipped, and files already in the data folder
        // are never replaced. This keeps the user's edited lists.
        if (!QFileInfo(from.filePath(file)).isFile() || QFileInfo::exists(to.filePath(file)))
            continue;
        // The lang subfolder is made only when a table is about to be copied. mkpath also succeeds
        // when the subfolder already exists.
        if (file.startsWith(kLangFolder + u'/') && !to.mkpath(kLangFolder))
            throw DataFolderError(
                folderMessage(QStringLiteral("The data folder %1 cannot be written to."), folder));
        placeFile(from.filePath(file), to.filePath(file));
    }
}

QString resolveDataFolder(const CommandLine& commandLine, const QString& exeFolder) {
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString folder = chooseDataFolder(exeFolder, commandLine.dataFolder, userFolder);
    // No home to keep a user's files in.
    if (folder.isEmpty())
        throw DataFolderError(
            folderMessage(QStringLiteral("The data folder %1 cannot be written to."), exeFolder));
    const QString shared = sharedFilesFolder(exeFolder);
    prepareDataFolder(folder, QFileInfo(shared).isDir() ? shared : exeFolder);
    return folder;
}

}  // namespace app

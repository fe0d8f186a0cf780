#pragma once

// Backup and restore of the user's data: the inventory table's three files, the text files
// beside the executable and the items' documents (their index and the files of the folder
// "documents"), kept in one zip archive that carries a fixed comment.
//
// The steps are plain functions on folders and files; backupData() and restoreData() are the
// two commands of the main window's File menu around them, with their dialogs and messages.

#include "platform/error/usererror.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace table {
class Table;
}

namespace safety {

inline constexpr char kBackupFileName[] = "itemback.zip";
inline constexpr char kBackupComment[] = "Item Backup";

// What a restore accepts from an archive, and so what a backup writes, so that every backup
// can be restored. An archive may hold at most kMaxMembers members (five documents for each of
// 100,000 items, and a thousand for the tables and the list files), none with a control
// character in its name; the members the restore takes may not unpack to more than
// kMaxRestoreSize together, nor to more than the data folder's disk has free (less a margin).
// Beyond kRestoreSizeFloor and kRestoreSizeMultiple times the data the folder holds now, the
// user is asked first: a backup is rarely much larger than the data it replaces, a zip bomb is.
inline constexpr int kMaxMembers = 501000;
inline constexpr qint64 kMaxRestoreSize = qint64(64) << 30;
inline constexpr qint64 kRestoreSizeFloor = qint64(256) << 20;
inline constexpr qint64 kRestoreSizeMultiple = 16;

// A failure the user should read: the text is complete and shown as it is.
class Error : public error::UserError {
public:
    using UserError::UserError;
};

// The files of the folder that a backup takes, by their path in the folder, in the order they are
// stored: items.dat, items.blb and items.idx as far as they exist, then every "*.txt" (any letter
// case) sorted by name, then, when the documents' index documents.dat exists, it and the files of
// the folder "documents" named by their SHA-256 ("documents/<hash>"). No other sub-folder is
// searched.
QStringList backupFiles(const QString& dataFolder);

// A message about a file in the folder, without the folder: a file in it keeps its own name, and
// the folder named alone goes with the word before it ("in", "dans", "в", ... as the language has
// it); a closing full stop goes too. The restore's temporary folder would tell the user nothing.
QString withoutFolder(QString why, const QString& folder);

// Writes the archive of backupFiles() with the comment kBackupComment, each file streamed and
// deflated at level 6. Refuses, writing nothing, what the restore would refuse: more than
// kMaxMembers files, a name with a control character, more than kMaxRestoreSize in all. The archive
// is written under a temporary name in its folder and renamed over the old one only when complete,
// so a failure leaves an earlier archive as it was. While it writes it holds a lock file beside
// the archive ("itemback.zip.lock"), and it removes the temporaries that backups killed on the way
// left there; another backup writing into the same folder at the time is not waited for: the
// archive is then not written. Throws Error.
void writeBackup(const QString& dataFolder, const QString& archivePath);

// The archive's comment, byte for byte as UTF-8; empty when it has none. Throws Error when the
// file is not a readable zip archive.
QByteArray archiveComment(const QString& archivePath);

// Restores the archive into the data folder. Returns false, touching nothing, when the archive's
// comment is not exactly kBackupComment. Otherwise takes the members named items.dat, items.blb,
// items.idx, documents.dat or "*.txt" (by their last path component; items.* and documents.dat in
// any letter case, a text file replacing the one whose name differs only in letter case) and,
// with documents.dat, the members "documents/<hash>" (others under "documents/" are left out);
// the folder "documents" is replaced whole by what the archive holds. An archive without
// documents.dat restored over a folder with one removes the documents: dropDocuments is asked
// first, and without it, or when it answers false, the archive is refused. It unpacks them into a
// temporary folder beside the data, checks that the table they make (and the documents' index)
// opens and reads whole, and only then moves each over the current file; the journals and
// super-journals of the table files it replaces go with them. afterPlace runs once all are in
// place; when it throws, the earlier files are put back and the exception passes on. Any failure
// leaves the data folder as it was and throws Error (or what afterPlace threw). Refused: a
// truncated or damaged archive, more than kMaxMembers members, a member that is a link, a name with
// a control character, a ".." part or an absolute path, members over the size limits above
// (allowLarge is asked with the total and the current data's size in bytes when only the multiple
// is passed; without it, or when it answers false, the archive is refused), a member that unpacks
// to more than it declares, and a table that does not open or is damaged.
bool restoreBackup(const QString& archivePath, const QString& dataFolder,
                   const std::function<void()>& afterPlace = {},
                   const std::function<bool(qint64 total, qint64 current)>& allowLarge = {},
                   const std::function<bool()>& dropDocuments = {});

// The main window's inventory cursors and its documents.
struct BackupTables {
    table::Table* tblItems = nullptr;
    table::Table* tblCopy = nullptr;
    // Close the documents for their files to be copied or replaced, and open them again on what
    // the folder holds (throwing what opening throws); count the documents there are now. Empty
    // where the program keeps no documents.
    std::function<void()> closeDocuments{};
    std::function<void()> openDocuments{};
    std::function<int()> documentCount{};
};

// "&Backup Data": asks for the folder (starting in exeFolder) and writes "itemback.zip" there.
// An item being edited is posted first. Both cursors and the documents are closed around the work
// and reopened on every path, and the display resumes; a failure is shown as an error report.
// Returns true when the archive was written.
bool backupData(const BackupTables& tables, const QString& exeFolder);

// "Restore Data": asks for confirmation and for the archive, then restores it into exeFolder
// with the cursors closed, upgrades and reopens the table (on the earlier data when the restore
// failed) and tells the user the outcome. An item being edited is posted first, so a refused
// restore keeps it. An archive far larger than the current data is restored only after the user
// agrees, and an archive without documents over data with documents only after the user agrees
// to lose them; declining leaves everything as it was, as cancelling does. Any failure, the table
// engine's own included, is reported and leaves the data as it was. Returns true when the data
// was restored.
bool restoreData(const BackupTables& tables, const QString& exeFolder);

}  // namespace safety
